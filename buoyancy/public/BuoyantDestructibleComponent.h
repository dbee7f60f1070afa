#pragma once

// Destructible chunk buoyancy: a destructible mesh that floats every visible chunk on its
// own (the whole mesh while intact, its pieces once broken), with one test sphere at each
// chunk's centre of mass: buoyancy, velocity damping and an optional wave push, the chunk's
// damping switched by its own immersion, its sleep and stabilisation thresholds, and an
// optional speed limit.

#include "core/math/Vector.h"
#include "world/DestructibleComponent.h"

class AOceanManager;

class UBuoyantDestructibleComponent : public UDestructibleComponent
{
public:
    using Super = UDestructibleComponent;
    static UClass* StaticClass(); // reflected class "BuoyantDestructibleComponent"

    UBuoyantDestructibleComponent();

    // ---- Reflected properties, in declaration order ----
    AOceanManager* OceanManager = nullptr;    // the ocean; the world's first when unset at initialisation
    float ChunkDensity = 600.f;               // kg/m³, density of every chunk
    float FluidDensity = 1025.f;              // kg/m³, density of the water
    float FluidLinearDamping = 1.f;           // 1/s added to a chunk's linear damping while it is in the water
    float FluidAngularDamping = 1.f;          // 1/s added to a chunk's angular damping while it is in the water
    FVector VelocityDamper = FVector(0.1f);   // per-axis factor of the velocity damping force, 1/s
    bool ClampMaxVelocity = false;            // limit the speed of chunks in the water
    float MaxUnderwaterVelocity = 1000.f;     // cm/s, the speed limit
    float TestPointRadius = 10.f;             // cm, radius of each chunk's test sphere; made non-negative every tick
    bool DrawDebugPoints = false;             // draw each chunk's test point
    bool EnableWaveForces = false;            // add the horizontal wave push
    float WaveForceMultiplier = 2.f;          // scale of the wave push
    float ChunkSleepThreshold = 0.f;          // cm²/s², given to every visible chunk's body every tick
    float ChunkStabilizationThreshold = 10.f; // cm²/s², given to every visible chunk's body every tick

    // ---- Engine overrides ----
    void InitializeComponent() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    /// TestPointRadius with the sign of the gravity at the last tick, cm.
    float GetSignedTestRadius() const { return SignedTestRadius; }

private:
    float SignedTestRadius = 0.f;      // cm
    float DefaultAngularDamping = 0.f; // the component's own, read at initialisation
    float DefaultLinearDamping = 0.f;  // the component's own, read at initialisation
};
