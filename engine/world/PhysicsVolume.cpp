/*
 * Reports the gravity of the world the volume is in, holding no value of its own.
 */
#include "world/PhysicsVolume.h"

#include "object/Reflection.h"
#include "world/World.h"

UClass* APhysicsVolume::StaticClass()
{
    static UClass* Class = DefineClass<APhysicsVolume>("/Script/Engine", "PhysicsVolume", CLASS_None,
        [](TClassBuilder<APhysicsVolume>& B) { B.Function("GetGravityZ", &APhysicsVolume::GetGravityZ, Reflect::Pure); });
    return Class;
}

APhysicsVolume::APhysicsVolume() = default;

float APhysicsVolume::GetGravityZ() const
{
    const UWorld* World = GetWorld();
    // The fallback without a world is about 9.8 m/s² downwards, in cm.
    return World ? World->GetGravityZ() : -980.f;
}
