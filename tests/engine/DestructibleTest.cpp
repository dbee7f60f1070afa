// Destructible meshes: one root chunk while intact, free chunk bodies once fractured by
// damage or a hard impulse; the chunk bodies' poses, thresholds and stabilisation; asset files.

#include "PhysicsTestHelpers.h"
#include "object/AssetLoader.h"
#include "world/DestructibleComponent.h"
#include "world/DestructibleMesh.h"

#include <filesystem>
#include <fstream>
#include <type_traits>
#include <vector>

using namespace PhysicsTest;

namespace
{
// Length of one simulation step in seconds.
constexpr float Frame = 1.f / 60.f;

/// Two 50 cm cubes side by side along X, 100 kg and 50 kg; fractured by 10 damage or 1000 kg·cm/s.
UDestructibleMesh* MakePair()
{
    UDestructibleMesh* Mesh = NewObject<UDestructibleMesh>();
    FDestructibleChunk Left;
    // The centres sit half an edge either side of the origin, so the cubes touch at x = 0.
    Left.Location = FVector(-25.f, 0.f, 0.f);
    Left.Mass = 100.f;
    FDestructibleChunk Right;
    Right.Location = FVector(25.f, 0.f, 0.f);
    Right.Mass = 50.f;
    // The order here fixes the indices used in the tests: 0 is the intact root, Left becomes chunk
    // 1 and Right chunk 2.
    Mesh->Chunks = {Left, Right};
    Mesh->DamageThreshold = 10.f;
    Mesh->ImpulseThreshold = 1000.f;
    return Mesh;
}

// Spawns the pair as the root component at Location, with its own new mesh, so a test can change
// one pair without touching another.
UDestructibleComponent* SpawnPair(UWorld* World, const FVector& Location, bool bSimulate = true)
{
    return SpawnRoot<UDestructibleComponent>(World, FTransform(Location), [&](UDestructibleComponent& D) {
        D.DestructibleMesh = MakePair();
        MakeSolid(D, ECC_PhysicsBody);
        D.BodyInstance.bSimulatePhysics = bSimulate;
        // Without damping, the velocities checked in the tests are not slowed by the simulation.
        D.BodyInstance.LinearDamping = 0.f;
    });
}
} // namespace

TEST(DestructibleTest, IntactItIsOneRootChunkWithTheWholeMass)
{
    // Pins the element type of the index list at compile time; the expression inside decltype is
    // not evaluated.
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(std::declval<UDestructibleComponent>().GetVisibleChunkIndices()[0])>, uint16>);
    FTestWorld World;
    UDestructibleComponent* Pair = SpawnPair(World.Get(), FVector(0.f, 0.f, 500.f));
    EXPECT_EQ(Pair->PrimaryComponentTick.TickGroup, TG_PrePhysics);
    EXPECT_FALSE(Pair->IsFractured());
    ASSERT_EQ(Pair->GetNumVisibleChunks(), 1);
    EXPECT_EQ(Pair->GetVisibleChunkIndices()[0], 0);
    // While intact, index 0 is the component's own BodyInstance and the chunk indices answer null.
    // Fracturing swaps this around.
    EXPECT_EQ(Pair->GetChunkBody(0), &Pair->BodyInstance);
    EXPECT_EQ(Pair->GetChunkBody(1), nullptr);
    // The root weighs 100 + 50 kg. The centre check that follows tells volume from mass: weighted
    // by mass, the centre would sit about 8.3 cm towards the heavier left cube.
    EXPECT_FLOAT_EQ(Pair->GetChunkBody(0)->GetBodyMass(), 150.f);
    EXPECT_TRUE(Pair->IsSimulatingPhysics());
    // Whole-mesh centre of mass by volume: the two equal cubes meet at the origin.
    EXPECT_TRUE(NearVector(Pair->GetChunkBody(0)->GetCOMPosition(), FVector(0.f, 0.f, 500.f), 1e-2f));
    TArray<FName> Names;
    Pair->GetBoneNames(Names);
    // One name for the root plus one for each of the two chunks, with the list position equal to
    // the chunk index.
    ASSERT_EQ(Names.Num(), 3);
    EXPECT_EQ(Names[0], FName("Root"));
    EXPECT_EQ(Names[2], FName("Chunk_2"));

    Pair->UnregisterComponent();
    // An unregistered component shows no chunks at all, not even the root.
    EXPECT_EQ(Pair->GetNumVisibleChunks(), 0);
}

TEST(DestructibleTest, DamageAtTheThresholdFracturesAndTheChunksKeepTheRootsMotion)
{
    FTestWorld World;
    NoGravity(World);
    UDestructibleComponent* Pair = SpawnPair(World.Get(), FVector(0.f, 0.f, 500.f));
    // Just under the threshold of 10. The component must stay whole, so that the motion set next
    // belongs to the root body.
    Pair->ApplyDamage(9.9f, FVector(25.f, 0.f, 500.f), FVector::ZeroVector, 0.f);
    EXPECT_FALSE(Pair->IsFractured());

    // The motion is given before the break because the chunks have to take it over from the root
    // at that moment.
    Pair->SetPhysicsLinearVelocity(FVector(100.f, 0.f, 0.f));
    Pair->SetPhysicsAngularVelocityInRadians(FVector(0.f, 0.f, 1.f));
    // 10 damage breaks it; 250 kg·cm/s up at the right cube's centre push only that cube.
    Pair->ApplyDamage(10.f, FVector(25.f, 0.f, 500.f), FVector(0.f, 0.f, 1.f), 250.f);
    ASSERT_TRUE(Pair->IsFractured());
    ASSERT_EQ(Pair->GetNumVisibleChunks(), 2);
    EXPECT_EQ(Pair->GetVisibleChunkIndices()[0], 1);
    EXPECT_EQ(Pair->GetVisibleChunkIndices()[1], 2);
    EXPECT_EQ(Pair->GetChunkBody(0), nullptr);
    EXPECT_FALSE(Pair->IsSimulatingPhysics()); // the root chunk is gone
    FBodyInstance* Left = Pair->GetChunkBody(1);
    FBodyInstance* Right = Pair->GetChunkBody(2);
    ASSERT_NE(Left, nullptr);
    ASSERT_NE(Right, nullptr);
    EXPECT_FLOAT_EQ(Left->GetBodyMass(), 100.f);
    EXPECT_FLOAT_EQ(Right->GetBodyMass(), 50.f);
    EXPECT_EQ(Right->BoneName, FName("Chunk_2"));
    // v + ω × r with r = ±25 cm along X, and the right cube's 250 / 50 = 5 cm/s up.
    EXPECT_TRUE(NearVector(Left->GetUnrealWorldVelocity(), FVector(100.f, -25.f, 0.f), 1e-2f));
    EXPECT_TRUE(NearVector(Right->GetUnrealWorldVelocity(), FVector(100.f, 25.f, 5.f), 1e-2f));
    EXPECT_TRUE(NearVector(Right->GetUnrealWorldAngularVelocityInRadians(), FVector(0.f, 0.f, 1.f), 1e-4f));
    // No step has run since the break, so the chunk must be exactly where it was as part of the
    // whole mesh.
    EXPECT_TRUE(NearVector(Right->GetUnrealWorldTransform().GetLocation(), FVector(25.f, 0.f, 500.f), 1e-2f));
    // A box chunk's frame is at its centre, so its centre of mass has no offset there, unlike the
    // hull chunks tested further down.
    EXPECT_TRUE(NearVector(Right->GetMassSpaceLocal().GetLocation(), FVector::ZeroVector, 1e-3f));

    // The chunks are free: a step later they have moved apart.
    World.Tick(Frame);
    // The right cube rises at 5 cm/s, about 0.08 cm in one frame, while the left one has no
    // vertical speed.
    EXPECT_GT(Right->GetCOMPosition().Z, Left->GetCOMPosition().Z);
}

TEST(DestructibleTest, AnImpulseAboveTheThresholdAtAPointFractures)
{
    struct FCase
    {
        float Impulse; // kg·cm/s
        bool bFractures;
    };
    // An impulse equal to the threshold does not fracture; it has to be greater. Damage differs,
    // as reaching its threshold is enough.
    for (const FCase& Case : std::vector<FCase>{{1000.f, false}, {1001.f, true}})
    {
        FTestWorld World;
        NoGravity(World);
        UDestructibleComponent* Pair = SpawnPair(World.Get(), FVector::ZeroVector);
        // The point is the centre of the left cube, so after a break the push gives that chunk no
        // spin and leaves the right one alone.
        Pair->AddImpulseAtLocation(FVector(0.f, Case.Impulse, 0.f), FVector(-25.f, 0.f, 0.f));
        EXPECT_EQ(Pair->IsFractured(), Case.bFractures) << Case.Impulse;
        if (Case.bFractures)
        {
            // After the break the impulse goes to the chunk at the point: 1001 / 100 kg.
            EXPECT_NEAR(Pair->GetChunkBody(1)->GetUnrealWorldVelocity().Y, 10.01f, 1e-3f);
            EXPECT_NEAR(Pair->GetChunkBody(2)->GetUnrealWorldVelocity().Y, 0.f, 1e-4f);
        }
        else
        {
            // The unbroken pair takes the impulse as one 150 kg body, about 6.67 cm/s. Striking
            // off centre also turns it, but that does not change the velocity of its centre of
            // mass.
            EXPECT_NEAR(Pair->GetPhysicsLinearVelocity().Y, 1000.f / 150.f, 1e-3f);
        }
    }
}

TEST(DestructibleTest, HullChunksHaveTheirCentreOfMassInTheirFrame)
{
    FTestWorld World;
    NoGravity(World);
    UDestructibleComponent* Hull = SpawnRoot<UDestructibleComponent>(World.Get(), FTransform(FVector::ZeroVector), [](UDestructibleComponent& D) {
        UDestructibleMesh* Mesh = NewObject<UDestructibleMesh>();
        FDestructibleChunk Chunk;
        Chunk.Location = FVector(100.f, 0.f, 0.f);
        Chunk.Shape = SBS_Hull;
        for (int32 Corner = 0; Corner < 8; ++Corner)
        {
            // The three low bits of Corner pick x, y and z, giving the corners of a 20 cm cube; 5
            // is binary 101 and gives (20, 0, 20). The cube starts at the chunk's origin and is
            // not centred on it.
            Chunk.HullPoints.Add(FVector(Corner & 1 ? 20.f : 0.f, Corner & 2 ? 20.f : 0.f, Corner & 4 ? 20.f : 0.f));
        }
        // The list holds two copies of the chunk, so moving the second one leaves the first at x =
        // 100.
        Mesh->Chunks = {Chunk, Chunk};
        Mesh->Chunks[1].Location = FVector(-100.f, 0.f, 0.f);
        D.DestructibleMesh = Mesh;
        D.BodyInstance.bSimulatePhysics = true;
    });
    // Breaks the mesh directly, with no damage or impulse that could set the chunks moving.
    Hull->Fracture();
    const FBodyInstance* Chunk = Hull->GetChunkBody(1);
    ASSERT_NE(Chunk, nullptr);
    // The middle of a cube reaching from 0 to 20 is (10, 10, 10) in the chunk's own frame.
    EXPECT_TRUE(NearVector(Chunk->GetMassSpaceLocal().GetLocation(), FVector(10.f), 0.1f));
    const FVector COM = Chunk->GetUnrealWorldTransform().TransformPosition(Chunk->GetMassSpaceLocal().GetLocation());
    // Chunk location plus local centre: 100 + 10 along X, and 10 on the other axes.
    EXPECT_TRUE(NearVector(COM, FVector(110.f, 10.f, 10.f), 0.1f));
}

TEST(DestructibleTest, StabilisationZeroesSlowChunksAtEachStep)
{
    // ½ v²: 4 cm/s carries 8 cm²/s², below the threshold of 10; 5 cm/s carries 12.5.
    struct FCase
    {
        float Speed; // cm/s
        float Expected;
    };
    for (const FCase& Case : std::vector<FCase>{{4.f, 0.f}, {5.f, 5.f}})
    {
        FTestWorld World;
        NoGravity(World);
        UDestructibleComponent* Pair = SpawnPair(World.Get(), FVector::ZeroVector);
        Pair->Fracture();
        FBodyInstance* Chunk = Pair->GetChunkBody(1);
        // The threshold is compared with kinetic energy per unit of mass, so the chunk's 100 kg
        // play no part in it.
        Chunk->SetStabilizationThreshold(10.f);
        Chunk->SetLinearVelocity(FVector(Case.Speed, 0.f, 0.f), false);
        EXPECT_NEAR(Chunk->GetMassNormalizedKineticEnergy(), 0.5f * Case.Speed * Case.Speed, 1e-3f);
        World.Tick(Frame);
        // One step is enough to stop the slow chunk completely, while the faster one keeps its
        // full speed instead of being slowed a little.
        EXPECT_NEAR(Chunk->GetUnrealWorldVelocity().X, Case.Expected, 1e-4f) << Case.Speed;
    }
}

TEST(DestructibleTest, SleepThresholdDecidesWhenAChunkMayRest)
{
    FTestWorld World;
    NoGravity(World);
    UDestructibleComponent* Pair = SpawnPair(World.Get(), FVector::ZeroVector);
    Pair->Fracture();
    FBodyInstance* Never = Pair->GetChunkBody(1);
    FBodyInstance* Soon = Pair->GetChunkBody(2);
    // With a threshold of 0, a chunk that still moves has too much energy to rest, however slow it
    // is.
    Never->SetSleepThreshold(0.f);
    Soon->SetSleepThreshold(100.f); // below about 14 cm/s
    // Both chunks move at 1 cm/s, or 0.5 cm²/s². The threshold is what separates them, since that
    // is far below 100 but above 0.
    Never->SetLinearVelocity(FVector(1.f, 0.f, 0.f), false);
    Soon->SetLinearVelocity(FVector(1.f, 0.f, 0.f), false);
    // 240 frames are 4 seconds, twice the delay before sleep.
    World.Tick(Frame, 240); // the library lets a slow body sleep after 2 s
    EXPECT_TRUE(Never->IsInstanceAwake());
    EXPECT_FALSE(Soon->IsInstanceAwake());
    EXPECT_FLOAT_EQ(Soon->GetSleepThreshold(), 100.f);
}

TEST(DestructibleTest, AssetFilesGiveTheChunksAndBadOnesAreRefusedWithTheReason)
{
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "selvarine_destructible";
    std::filesystem::create_directories(Dir);
    struct FCase
    {
        const char* File;
        const char* Json;
        const char* Expected; // empty: loads
    };
    // Each bad file has one defect, and Expected is a fragment of the message that must name it.
    // Matching a fragment leaves the rest of the wording free to change.
    const std::vector<FCase> Cases = {
        {"good.destructible",
            R"({ "DamageThreshold": 5, "Chunks": [ { "Location": [-10, 0, 0], "Size": [20, 20, 20], "Mass": 3 },
                                                   { "Shape": "SBS_Hull", "HullPoints": [[0,0,0],[1,0,0],[0,1,0],[0,0,1]], "Mass": 1 } ] })",
            ""},
        {"none.destructible", R"({ "Chunks": [] })", "between 1 and"},
        {"weightless.destructible", R"({ "Chunks": [ { "Mass": 0 } ] })", "Mass"},
        {"round.destructible", R"({ "Chunks": [ { "Shape": "SBS_Sphere" } ] })", "SBS_Box or SBS_Hull"},
        {"flat.destructible", R"({ "Chunks": [ { "Shape": "SBS_Hull", "HullPoints": [[0,0,0],[1,0,0],[0,1,0]] } ] })", "four points"},
        {"thin.destructible", R"({ "Chunks": [ { "Size": [20, 0, 20] } ] })", "Size"},
        {"unknown.destructible", R"({ "Pieces": [] })", "Pieces"},
    };
    // One cache serves all the cases; the file names differ, so no case can be answered with
    // another's result.
    FAssetLoaders::FLoadCache Cache;
    for (const FCase& Case : Cases)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before Load reads it.
        std::ofstream((Dir / Case.File).string()) << Case.Json;
        FString Error;
        UObject* Loaded = Cache.Load(FString((Dir / Case.File).string()), UDestructibleMesh::StaticClass(), Error);
        if (*Case.Expected == '\0')
        {
            auto* Mesh = Cast<UDestructibleMesh>(Loaded);
            // The mesh is dereferenced below, so a failed load or cast has to end the test here,
            // with the loader's message.
            ASSERT_NE(Mesh, nullptr) << *Error;
            ASSERT_EQ(Mesh->Chunks.Num(), 2);
            EXPECT_FLOAT_EQ(Mesh->DamageThreshold, 5.f);
            EXPECT_EQ(Mesh->Chunks[1].Shape, SBS_Hull);
            continue;
        }
        EXPECT_EQ(Loaded, nullptr) << Case.File;
        // A null result alone could come from the wrong check; the message shows that the intended
        // rule refused the file.
        EXPECT_NE(Error.ToStdString().find(Case.Expected), std::string::npos) << Case.File << ": " << *Error;
    }
    std::filesystem::remove_all(Dir);
}
