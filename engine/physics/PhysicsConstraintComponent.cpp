/*
 * Keeps a joint between two bodies in step with the life of its component. Setting the components
 * stores weak pointers and bone names, then resolves them to bodies and hands those to the
 * constraint instance, which owns the joint. Registration repeats the resolving step when no joint
 * exists, and unregistering or destruction ends the joint before the base class does its own work.
 */
#include "physics/PhysicsConstraintComponent.h"

#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "world/PrimitiveComponent.h"

UClass* UPhysicsConstraintComponent::StaticClass()
{
    static UClass* Class = DefineClass<UPhysicsConstraintComponent>(
        "/Script/Engine", "PhysicsConstraintComponent", CLASS_None, [](TClassBuilder<UPhysicsConstraintComponent>& B) {
            B.Property("ConstraintInstance", &UPhysicsConstraintComponent::ConstraintInstance, Reflect::EditReadOnly);
            B.Function("SetConstrainedComponents", &UPhysicsConstraintComponent::SetConstrainedComponents, Reflect::Callable,
                {"Component1", "BoneName1", "Component2", "BoneName2"});
            B.Function("BreakConstraint", &UPhysicsConstraintComponent::BreakConstraint, Reflect::Callable);
        });
    return Class;
}

UPhysicsConstraintComponent::UPhysicsConstraintComponent() = default;

UPhysicsConstraintComponent::~UPhysicsConstraintComponent() = default;

void UPhysicsConstraintComponent::SetConstrainedComponents(
    UPrimitiveComponent* InComponent1, FName BoneName1, UPrimitiveComponent* InComponent2, FName BoneName2)
{
    Component1 = InComponent1;
    Component2 = InComponent2;
    // The bone names live in the instance, so a later registration can look up the same bodies
    // again.
    ConstraintInstance.ConstraintBone1 = BoneName1;
    ConstraintInstance.ConstraintBone2 = BoneName2;
    InitComponentConstraint();
}

void UPhysicsConstraintComponent::InitComponentConstraint()
{
    UPrimitiveComponent* First = Component1.Get();
    UPrimitiveComponent* Second = Component2.Get();
    if (!First)
    {
        ConstraintInstance.TermConstraint();
        return;
    }
    FBodyInstance* Body1 = First->GetBodyInstance(ConstraintInstance.ConstraintBone1);
    FBodyInstance* Body2 = Second ? Second->GetBodyInstance(ConstraintInstance.ConstraintBone2) : nullptr;
    // A second component without a matching body must stop here: passed on as null, Body2 would
    // mean the world and pin the first body in place.
    if (!Body1 || (Second && !Body2))
    {
        ConstraintInstance.TermConstraint(); // a bone the component does not have
        return;
    }
    ConstraintInstance.InitConstraint(Body1, Body2, GetComponentTransform());
}

void UPhysicsConstraintComponent::OnRegister()
{
    Super::OnRegister();
    // A joint made before registration is kept, not rebuilt at the component's present transform.
    if (!IsConstraintActive() && Component1.IsValid())
    {
        InitComponentConstraint();
    }
}

void UPhysicsConstraintComponent::OnUnregister()
{
    ConstraintInstance.TermConstraint();
    Super::OnUnregister();
}

void UPhysicsConstraintComponent::DestroyComponent(bool bPromoteChildren)
{
    ConstraintInstance.TermConstraint();
    Super::DestroyComponent(bPromoteChildren);
}

void UPhysicsConstraintComponent::BeginDestroy()
{
    // Unregistering, destroying the component and destroying the object can follow one another, so
    // TermConstraint has to accept a joint that is already gone.
    ConstraintInstance.TermConstraint();
    Super::BeginDestroy();
}
