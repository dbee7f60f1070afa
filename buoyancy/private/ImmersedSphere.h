#pragma once

// Small helpers shared by the buoyancy models that float bodies on test spheres.

#include "world/PhysicsVolume.h"
#include "world/SceneComponent.h"

namespace BuoyancySphere
{
/// +1, 0 or −1; anything not positive and not zero (NaN included) counts as −1.
inline float SignOf(float Value)
{
    return Value > 0.f ? 1.f : (Value == 0.f ? 0.f : -1.f);
}

/// The submerged share of the sphere's diameter: not ≥ 0 (NaN included) gives 0, ≥ 1 gives 1.
inline float ClampImmersion(float K)
{
    if (!(K >= 0.f))
    {
        return 0.f;
    }
    return K >= 1.f ? 1.f : K;
}

/// Gravity Z of the physics volume Component is in, cm/s².
inline float VolumeGravityZ(const USceneComponent& Component)
{
    const APhysicsVolume* Volume = Component.GetPhysicsVolume();
    return Volume ? Volume->GetGravityZ() : 0.f;
}
} // namespace BuoyancySphere
