#pragma once

// Base of components that move another component of their actor.

#include "world/ActorComponent.h"

#include "core/math/Vector.h"

class USceneComponent;
class UPrimitiveComponent;

class UMovementComponent : public UActorComponent
{
public:
    using Super = UActorComponent;
    static UClass* StaticClass(); // reflected class "MovementComponent"

    UMovementComponent();

    USceneComponent* UpdatedComponent = nullptr;     // component moved; defaults to the owner's root
    UPrimitiveComponent* UpdatedPrimitive = nullptr; // UpdatedComponent as a primitive, or null
    FVector Velocity = FVector::ZeroVector;          // world space, cm/s
    bool bAutoRegisterUpdatedComponent = true;       // take the owner's root at initialisation

    void InitializeComponent() override;
    virtual void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
    /// Gravity of the world's physics volume, cm/s² (negative is down).
    virtual float GetGravityZ() const;
};
