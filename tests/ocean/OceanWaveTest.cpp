// The wave model and the two height queries of the ocean manager. Expected
// figures were worked with tests/ocean/wave_reference.py (double precision).

#include "OceanManager.h"
#include "TestWorld.h"
#include "world/SceneComponent.h"

#include <gtest/gtest.h>

namespace
{
constexpr float RestHeight = 250.f;
constexpr float Tolerance = 2e-3f; // cm, float against double

class OceanWaveTest : public ::testing::Test
{
protected:
    OceanWaveTest()
    {
        auto* Root = NewObject<USceneComponent>(Ocean);
        Ocean->SetRootComponent(Root);
        Root->RegisterComponent();
        Ocean->SetActorLocation(FVector(0.f, 0.f, RestHeight));
        World->TimeSeconds = 1.5f;
    }

    static void ExpectNear(const FVector& Actual, const FVector& Expected, float Tol = Tolerance)
    {
        EXPECT_NEAR(Actual.X, Expected.X, Tol);
        EXPECT_NEAR(Actual.Y, Expected.Y, Tol);
        EXPECT_NEAR(Actual.Z, Expected.Z, Tol);
    }

    FTestWorld World;
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    const FVector Probe = FVector(300.f, 700.f, RestHeight);
};
} // namespace

TEST_F(OceanWaveTest, DefaultSeaAtAWorkedPoint)
{
    ExpectNear(Ocean->GetWaveHeightValue(Probe, World.Get(), false, false), FVector(3.753183f, -1.054830f, 186.931229f));
    ExpectNear(Ocean->GetWaveHeightValue(Probe, World.Get(), true, false), FVector(0.f, 0.f, 186.931229f));
    EXPECT_NEAR(Ocean->GetWaveHeight(Probe, World.Get()), 186.931229f, Tolerance);
}
