// Destructible chunk buoyancy over flat water at Z = 0 (an ocean without waves). Expected
// velocities are one frame of the force model worked by hand: from rest the step gives
// Δv = (F / m + g) × dt for each chunk.

#include "BuoyantDestructible.h"
#include "BuoyantDestructibleComponent.h"
#include "OceanManager.h"
#include "engine/PhysicsTestHelpers.h"
#include "physics/PartBody.h"
#include "world/DestructibleMesh.h"

#include <vector>

using namespace PhysicsTest;

namespace
{
constexpr float Frame = 1.f / 60.f;

AOceanManager* SpawnFlatSea(FTestWorld& World)
{
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    Ocean->EnableGerstnerWaves = false; // every query answers the rest height, Z = 0
    return Ocean;
}

/// Cubes of Edge cm on a grid of Count × Count × Count centred on the origin, each of the
/// mass that gives it a density of 600 kg/m³.
UDestructibleMesh* MakeCrate(int32 Count, float Edge)
{
    UDestructibleMesh* Mesh = NewObject<UDestructibleMesh>();
    const float Mass = 600.f * FMath::Pow(Edge / 100.f, 3.f);
    for (int32 X = 0; X < Count; ++X)
    {
        for (int32 Y = 0; Y < Count; ++Y)
        {
            for (int32 Z = 0; Z < Count; ++Z)
            {
                FDestructibleChunk Chunk;
                Chunk.Location = (FVector(X, Y, Z) - FVector(0.5f * (Count - 1))) * Edge;
                Chunk.Size = FVector(Edge);
                Chunk.Mass = Mass;
                Mesh->Chunks.Add(Chunk);
            }
        }
    }
    Mesh->DamageThreshold = 10.f;
    return Mesh;
}

/// A buoyant destructible actor at Location with Mesh, set up by Setup before it registers.
template <typename TSetup>
UBuoyantDestructibleComponent* SpawnFloating(UWorld* World, const FVector& Location, UDestructibleMesh* Mesh, TSetup Setup)
{
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform Where(Location);
    auto* Actor = static_cast<ABuoyantDestructible*>(World->SpawnActor(ABuoyantDestructible::StaticClass(), &Where, Params));
    UBuoyantDestructibleComponent* Component = Actor->BuoyantDestructibleComponent;
    Component->DestructibleMesh = Mesh;
    MakeSolid(*Component, ECC_PhysicsBody);
    Component->BodyInstance.bSimulatePhysics = true;
    Component->BodyInstance.LinearDamping = 0.f;
    Setup(*Component);
    Actor->FinishSpawning(Where);
    return Component;
}

UBuoyantDestructibleComponent* SpawnFloating(UWorld* World, const FVector& Location, UDestructibleMesh* Mesh)
{
    return SpawnFloating(World, Location, Mesh, [](UBuoyantDestructibleComponent&) {});
}
} // namespace

TEST(BuoyantDestructibleTest, TheActorHoldsItsComponentAsRootAndTheComponentFindsTheOcean)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnFlatSea(World);
    UBuoyantDestructibleComponent* Component = SpawnFloating(World.Get(), FVector(0.f, 0.f, 500.f), MakeCrate(1, 50.f));
    AActor* Actor = Component->GetOwner();
    EXPECT_EQ(Actor->GetRootComponent(), Component);
    EXPECT_EQ(Component->GetFName(), FName("DestructibleComponent0"));
    EXPECT_EQ(Component->OceanManager, Ocean);
    EXPECT_EQ(Component->PrimaryComponentTick.TickGroup, TG_PrePhysics);
    EXPECT_TRUE(Component->PrimaryComponentTick.bCanEverTick);
}

TEST(BuoyantDestructibleTest, EachChunkCarriesItsOwnBuoyancyWhereTheSphereMeetsTheWater)
{
    // r = 10 and g = −980: bottom = P.Z − 10, k = (0 − bottom) / 20, B = m 1025 |g| k / ρ.
    // The intact crate is one chunk with the whole mass, which cancels.
    struct FCase
    {
        const char* Name;
        float CentreZ; // cm, the crate's centre of mass
        float Density; // ChunkDensity
        float ExpectedDvZ;
    };
    const float G = 980.f * Frame;
    const float Balance = 10.f - 20.f * 600.f / 1025.f; // k = 600 / 1025: buoyancy equals weight
    const std::vector<FCase> Cases = {
        {"one radius under: k = 1", -10.f, 600.f, (1025.f / 600.f - 1.f) * G},
        {"half under: k = 0.5", 0.f, 600.f, (0.5f * 1025.f / 600.f - 1.f) * G},
        {"at rest where k = 600/1025", Balance, 600.f, 0.f},
        {"water at the bottom of the sphere", 10.f, 600.f, -G},
        {"density 0 floats nothing", -10.f, 0.f, -G},
        {"negative density floats nothing", -10.f, -600.f, -G},
    };
    for (const FCase& Case : Cases)
    {
        FTestWorld World;
        SpawnFlatSea(World);
        UBuoyantDestructibleComponent* Crate = SpawnFloating(World.Get(), FVector(0.f, 0.f, Case.CentreZ), MakeCrate(2, 50.f),
            [&](UBuoyantDestructibleComponent& C) { C.ChunkDensity = Case.Density; });
        ASSERT_EQ(Crate->GetNumVisibleChunks(), 1);
        World.Tick(Frame);
        EXPECT_NEAR(Crate->GetChunkBody(0)->GetUnrealWorldVelocity().Z, Case.ExpectedDvZ, 2e-3f) << Case.Name;
    }
}

TEST(BuoyantDestructibleTest, TheRadiusIsMadePositiveAndSignedByGravityEveryTick)
{
    FTestWorld World;
    SpawnFlatSea(World);
    UBuoyantDestructibleComponent* Crate = SpawnFloating(World.Get(), FVector(0.f, 0.f, 500.f), MakeCrate(1, 50.f));
    Crate->TestPointRadius = -15.f;
    World.Tick(Frame);
    EXPECT_FLOAT_EQ(Crate->TestPointRadius, 15.f);
    EXPECT_FLOAT_EQ(Crate->GetSignedTestRadius(), -15.f);
    World->SetGravityZ(0.f);
    World.Tick(Frame);
    EXPECT_FLOAT_EQ(Crate->GetSignedTestRadius(), 0.f);
}

TEST(BuoyantDestructibleTest, DampingFollowsEachChunksImmersionAndThresholdsAreWrittenEveryTick)
{
    FTestWorld World;
    NoGravity(World);
    SpawnFlatSea(World);
    // Two cubes one above the other, 100 cm apart: the lower one in the water, the upper out.
    UDestructibleMesh* Mesh = MakeCrate(1, 50.f);
    Mesh->Chunks.Add(Mesh->Chunks[0]);
    Mesh->Chunks[1].Location = FVector(0.f, 0.f, 100.f);
    UBuoyantDestructibleComponent* Crate = SpawnFloating(World.Get(), FVector(0.f, 0.f, -50.f), Mesh, [](UBuoyantDestructibleComponent& C) {
        C.BodyInstance.LinearDamping = 0.25f;
        C.BodyInstance.AngularDamping = 0.5f;
        C.FluidLinearDamping = 2.f;
        C.FluidAngularDamping = 3.f;
        C.ChunkSleepThreshold = 7.f;
    });
    Crate->Fracture();
    FBodyInstance* Wet = Crate->GetChunkBody(1);
    FBodyInstance* Dry = Crate->GetChunkBody(2);
    Dry->SetStabilizationThreshold(99.f); // overwritten by the next tick
    World.Tick(Frame);
    EXPECT_FLOAT_EQ(Wet->LinearDamping, 0.25f + 2.f);
    EXPECT_FLOAT_EQ(Wet->AngularDamping, 0.5f + 3.f);
    EXPECT_FLOAT_EQ(Dry->LinearDamping, 0.25f);
    EXPECT_FLOAT_EQ(Dry->AngularDamping, 0.5f);
    for (const FBodyInstance* Chunk : {Wet, Dry})
    {
        EXPECT_FLOAT_EQ(Chunk->GetSleepThreshold(), 7.f);
        EXPECT_FLOAT_EQ(Chunk->GetStabilizationThreshold(), 10.f);
    }
    // Lifted out, the wet chunk has its own damping back on the same tick.
    PartBody::Move(*Wet, FTransform(FVector(0.f, 0.f, 300.f)), ETeleportType::TeleportPhysics);
    Crate->ChunkStabilizationThreshold = 4.f;
    Crate->TickComponent(Frame, LEVELTICK_All, nullptr);
    EXPECT_FLOAT_EQ(Wet->LinearDamping, 0.25f);
    EXPECT_FLOAT_EQ(Wet->GetStabilizationThreshold(), 4.f);
}

TEST(BuoyantDestructibleTest, TheSpeedLimitHoldsOnlyInTheWater)
{
    FTestWorld World;
    NoGravity(World);
    SpawnFlatSea(World);
    UDestructibleMesh* Mesh = MakeCrate(1, 50.f);
    Mesh->Chunks.Add(Mesh->Chunks[0]);
    Mesh->Chunks[1].Location = FVector(0.f, 0.f, 100.f);
    UBuoyantDestructibleComponent* Crate = SpawnFloating(
        World.Get(), FVector(0.f, 0.f, -50.f), Mesh, [](UBuoyantDestructibleComponent& C) { C.ClampMaxVelocity = true; });
    Crate->Fracture();
    const FVector Fast = FVector(0.6f, 0.8f, 0.f) * 1500.f;
    Crate->GetChunkBody(1)->SetLinearVelocity(Fast, false);
    Crate->GetChunkBody(2)->SetLinearVelocity(Fast, false);
    Crate->TickComponent(Frame, LEVELTICK_All, nullptr);
    EXPECT_TRUE(NearVector(Crate->GetChunkBody(1)->GetUnrealWorldVelocity(), FVector(0.6f, 0.8f, 0.f) * 1000.f, 1e-2f));
    EXPECT_TRUE(NearVector(Crate->GetChunkBody(2)->GetUnrealWorldVelocity(), Fast, 1e-2f));
}

TEST(BuoyantDestructibleTest, WithoutAnOceanNothingIsTouched)
{
    FTestWorld World;
    UBuoyantDestructibleComponent* Crate = SpawnFloating(World.Get(), FVector(0.f, 0.f, -100.f), MakeCrate(1, 50.f));
    ASSERT_EQ(Crate->OceanManager, nullptr);
    World.Tick(Frame);
    EXPECT_NEAR(Crate->GetChunkBody(0)->GetUnrealWorldVelocity().Z, -980.f * Frame, 1e-3f);
    EXPECT_FLOAT_EQ(Crate->GetChunkBody(0)->GetStabilizationThreshold(), 0.f);
}

TEST(BuoyantDestructibleTest, ACrateFracturedOnTheWaterFloatsAsChunksThatComeToRest)
{
    // Eight 50 cm cubes of 600 kg/m³ with 25 cm test spheres: each settles with its centre at
    // 25 − 50 × 600 / 1025 = −4.27 cm.
    FTestWorld World;
    SpawnFlatSea(World);
    UBuoyantDestructibleComponent* Crate = SpawnFloating(
        World.Get(), FVector(0.f, 0.f, 100.f), MakeCrate(2, 50.f), [](UBuoyantDestructibleComponent& C) { C.TestPointRadius = 25.f; });
    World.Tick(Frame, 180); // dropped in, it floats whole for three seconds
    ASSERT_EQ(Crate->GetNumVisibleChunks(), 1);
    Crate->ApplyDamage(10.f, Crate->GetComponentLocation() + FVector(0.f, 0.f, 50.f), FVector(0.f, 0.f, -1.f), 1000.f);
    ASSERT_TRUE(Crate->IsFractured());
    ASSERT_EQ(Crate->GetNumVisibleChunks(), 8);

    const float RestZ = 25.f - 50.f * 600.f / 1025.f;
    float SettledAfter = -1.f; // s after the fracture when every chunk was first at rest
    for (int32 Step = 1; Step <= 60 * 30 && SettledAfter < 0.f; ++Step)
    {
        World.Tick(Frame);
        bool bAllAtRest = true;
        for (const uint16 Index : Crate->GetVisibleChunkIndices())
        {
            const FBodyInstance* Chunk = Crate->GetChunkBody(Index);
            bAllAtRest = bAllAtRest && FMath::Abs(Chunk->GetCOMPosition().Z - RestZ) < 1.f && Chunk->GetUnrealWorldVelocity().Size() < 1.f;
        }
        if (bAllAtRest)
        {
            SettledAfter = Step * Frame;
        }
    }
    EXPECT_GT(SettledAfter, 0.f) << "the chunks did not come to rest within 30 s";
    EXPECT_LT(SettledAfter, 20.f);
    for (const uint16 Index : Crate->GetVisibleChunkIndices())
    {
        EXPECT_NEAR(Crate->GetChunkBody(Index)->GetCOMPosition().Z, RestZ, 1.f) << Index;
    }
}
