#pragma once

// The sea the ocean tests share: a manager with a root component at the rest
// height, in a world at game time 1.5 s, and the default surface at the probe
// worked with tests/ocean/wave_reference.py (double precision).

#include "OceanManager.h"
#include "TestWorld.h"
#include "world/SceneComponent.h"

#include <gtest/gtest.h>

namespace OceanTestSea
{
/// World Z of the manager, cm.
inline constexpr float RestHeight = 250.f;
/// cm, float against double.
inline constexpr float Tolerance = 2e-3f;
/// Default sea at the probe (300, 700) and wave time 1.5 s, undamped: displacement and height, cm.
inline const FVector DefaultWave(3.753183f, -1.054830f, 186.931229f);

inline void ExpectNear(const FVector& Actual, const FVector& Expected, float Tol = Tolerance)
{
    EXPECT_NEAR(Actual.X, Expected.X, Tol);
    EXPECT_NEAR(Actual.Y, Expected.Y, Tol);
    EXPECT_NEAR(Actual.Z, Expected.Z, Tol);
}

/// A manager with a root component at the rest height, in a world at game time 1.5 s.
class FOceanTest : public ::testing::Test
{
protected:
    FOceanTest()
    {
        auto* Root = NewObject<USceneComponent>(Ocean);
        Ocean->SetRootComponent(Root);
        Root->RegisterComponent();
        Ocean->SetActorLocation(FVector(0.f, 0.f, RestHeight));
        World->TimeSeconds = 1.5f;
    }

    FTestWorld World;
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    const FVector Probe = FVector(300.f, 700.f, RestHeight);
};
} // namespace OceanTestSea
