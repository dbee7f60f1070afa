#pragma once

// A component that joins two primitive components' bodies, or one body and the world,
// with a constraint instance placed at the component's world transform.
//
// The joint exists from SetConstrainedComponents until it is broken, the component is
// destroyed, or either body goes; registration is not needed for it to act. A registered
// component also breaks its joint when it unregisters, and joins again on registration
// when its components are set and the joint is gone.

#include "object/WeakObjectPtr.h"
#include "physics/ConstraintInstance.h"
#include "world/SceneComponent.h"

class UPrimitiveComponent;

class UPhysicsConstraintComponent : public USceneComponent
{
public:
    using Super = USceneComponent;
    static UClass* StaticClass(); // reflected class "PhysicsConstraintComponent"

    UPhysicsConstraintComponent();
    ~UPhysicsConstraintComponent() override;

    FConstraintInstance ConstraintInstance; // the joint's settings and state

    /// Joins Component1 to Component2 (the world when null) at this component's world
    /// transform, replacing an earlier joint. A bone name picks that bone's body on a component
    /// with bones; naming a bone the component does not have leaves no joint.
    void SetConstrainedComponents(UPrimitiveComponent* Component1, FName BoneName1, UPrimitiveComponent* Component2, FName BoneName2);
    void BreakConstraint() { ConstraintInstance.TermConstraint(); } // frees the joint
    /// (Re)creates the joint from the components set; nothing when the first has no body.
    void InitComponentConstraint();
    bool IsConstraintActive() const { return ConstraintInstance.IsValidConstraintInstance(); } // the joint exists
    UPrimitiveComponent* GetConstrainedComponent1() const { return Component1.Get(); }
    UPrimitiveComponent* GetConstrainedComponent2() const { return Component2.Get(); }

    void DestroyComponent(bool bPromoteChildren = false) override;
    void BeginDestroy() override;

protected:
    void OnRegister() override;
    void OnUnregister() override;

private:
    TWeakObjectPtr<UPrimitiveComponent> Component1;
    TWeakObjectPtr<UPrimitiveComponent> Component2;
};
