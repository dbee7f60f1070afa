/*
 * Holds the component a mover acts on and reports the gravity that applies to it. At
 * initialisation the owner's root is adopted unless a target was set earlier; that path goes
 * through SetUpdatedComponent, which keeps the plain pointer and its primitive view in step.
 * Gravity is asked of the world on each call and not stored.
 */
#include "world/MovementComponent.h"

#include "object/Reflection.h"
#include "world/Actor.h"
#include "world/PhysicsVolume.h"
#include "world/PrimitiveComponent.h"
#include "world/World.h"

UClass* UMovementComponent::StaticClass()
{
    static UClass* Class = DefineClass<UMovementComponent>(
        "/Script/Engine", "MovementComponent", CLASS_None, [](TClassBuilder<UMovementComponent>& B) {
            B.Property("UpdatedComponent", &UMovementComponent::UpdatedComponent, Reflect::ReadOnly);
            B.Property("UpdatedPrimitive", &UMovementComponent::UpdatedPrimitive, Reflect::ReadOnly);
            B.Property("Velocity", &UMovementComponent::Velocity, Reflect::ReadWrite);
            B.Function("GetGravityZ", &UMovementComponent::GetGravityZ, Reflect::Pure);
        });
    return Class;
}

UMovementComponent::UMovementComponent()
{
    // Movement runs before the physics step of its frame.
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
    bWantsInitializeComponent = true;
}

void UMovementComponent::InitializeComponent()
{
    Super::InitializeComponent();
    // A target chosen before initialisation wins over the owner's root.
    if (bAutoRegisterUpdatedComponent && !UpdatedComponent && GetOwner())
    {
        SetUpdatedComponent(GetOwner()->GetRootComponent());
    }
}

void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    UpdatedComponent = NewUpdatedComponent;
    // Null when the new target is not a primitive, so test it before use.
    UpdatedPrimitive = Cast<UPrimitiveComponent>(NewUpdatedComponent);
}

float UMovementComponent::GetGravityZ() const
{
    const UWorld* World = GetWorld();
    // Without a world the answer is 0, not a default gravity.
    return World ? World->GetDefaultPhysicsVolume()->GetGravityZ() : 0.f;
}
