#pragma once

// The volume whose gravity applies everywhere in a world.

#include "world/Actor.h"

class APhysicsVolume : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "PhysicsVolume"

    APhysicsVolume();

    /// Gravity, cm/s² (negative is down): the world's.
    float GetGravityZ() const;
};
