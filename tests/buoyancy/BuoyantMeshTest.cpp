// The buoyant mesh on flat water. Expected forces are worked by hand from the pressure
// model: a piece at depth d of area A gets |g| ρ d A against its normal, and one frame
// from rest changes a body's velocity by F / m × dt.

#include "BuoyantMeshComponent.h"
#include "OceanManager.h"
#include "WaterHeightmapComponent.h"
#include "engine/PhysicsTestHelpers.h"
#include "physics/StaticMeshBuilder.h"
#include "world/StaticMesh.h"

#include <algorithm>
#include <vector>

using namespace PhysicsTest;

namespace
{
constexpr float Frame = 1.f / 60.f;
constexpr float Gravity = 980.f;          // cm/s², the test world's
constexpr float WaterDensity = 0.001027f; // kg/cm³, the default

/// A sea without waves: every query answers its rest height, Z = 0.
AOceanManager* SpawnFlatSea(FTestWorld& World)
{
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    Ocean->EnableGerstnerWaves = false;
    return Ocean;
}

/// A 100 × 100 cm plate of two triangles facing −Z.
UStaticMesh* MakeDownwardPlate(UObject* Outer)
{
    const TArray<FVector> Vertices = {FVector(-50.f, -50.f, 0.f), FVector(50.f, -50.f, 0.f), FVector(50.f, 50.f, 0.f), FVector(-50.f, 50.f, 0.f)};
    return StaticMeshBuilder::CreateFromTriangles(Outer, Vertices, {0, 2, 1, 0, 3, 2}, EMeshSimpleCollision::None);
}

/// A closed box of HalfExtent (cm) whose faces are cut into N × N squares of two
/// triangles each, facing outward, with a box as its simple collision.
UStaticMesh* MakeTessellatedBox(UObject* Outer, const FVector& HalfExtent, int32 N)
{
    TArray<FVector> Vertices;
    TArray<uint32> Indices;
    // Each face: a corner and two edges whose cross product points outward.
    const FVector E = HalfExtent;
    const struct
    {
        FVector Origin, U, V;
    } Faces[] = {
        {FVector(-E.X, -E.Y, -E.Z), FVector(0.f, 2.f * E.Y, 0.f), FVector(2.f * E.X, 0.f, 0.f)}, // -Z
        {FVector(-E.X, -E.Y, E.Z), FVector(2.f * E.X, 0.f, 0.f), FVector(0.f, 2.f * E.Y, 0.f)},  // +Z
        {FVector(-E.X, -E.Y, -E.Z), FVector(2.f * E.X, 0.f, 0.f), FVector(0.f, 0.f, 2.f * E.Z)}, // -Y
        {FVector(-E.X, E.Y, -E.Z), FVector(0.f, 0.f, 2.f * E.Z), FVector(2.f * E.X, 0.f, 0.f)},  // +Y
        {FVector(-E.X, -E.Y, -E.Z), FVector(0.f, 0.f, 2.f * E.Z), FVector(0.f, 2.f * E.Y, 0.f)}, // -X
        {FVector(E.X, -E.Y, -E.Z), FVector(0.f, 2.f * E.Y, 0.f), FVector(0.f, 0.f, 2.f * E.Z)},  // +X
    };
    for (const auto& Face : Faces)
    {
        const uint32 First = static_cast<uint32>(Vertices.Num());
        for (int32 I = 0; I <= N; ++I)
        {
            for (int32 J = 0; J <= N; ++J)
            {
                Vertices.Add(Face.Origin + Face.U * (static_cast<float>(I) / N) + Face.V * (static_cast<float>(J) / N));
            }
        }
        const auto At = [&](int32 I, int32 J) { return First + static_cast<uint32>(I * (N + 1) + J); };
        for (int32 I = 0; I < N; ++I)
        {
            for (int32 J = 0; J < N; ++J)
            {
                Indices.Append({At(I, J), At(I + 1, J), At(I + 1, J + 1), At(I, J), At(I + 1, J + 1), At(I, J + 1)});
            }
        }
    }
    return StaticMeshBuilder::CreateFromTriangles(Outer, Vertices, Indices, EMeshSimpleCollision::BoundingBox);
}

/// A simulating box of 1 m carrying a buoyant mesh of Mesh attached to it, set up by Setup.
struct FCarrier
{
    UBoxComponent* Body = nullptr;
    UBuoyantMeshComponent* Mesh = nullptr;
    UWaterHeightmapComponent* Grid = nullptr;
};

template <typename TSetup>
FCarrier SpawnCarrier(UWorld* World, const FVector& Location, UStaticMesh* (*MakeMesh)(UObject*), bool bWithGrid, TSetup Setup)
{
    FCarrier Carrier;
    SpawnRoot<UBoxComponent>(World, FTransform(Location), [&](UBoxComponent& Box) {
        Carrier.Body = &Box;
        Box.BoxExtent = FVector(50.f);
        MakeSolid(Box, ECC_PhysicsBody);
        Box.BodyInstance.bSimulatePhysics = true;
        Box.BodyInstance.bEnableGravity = false;
        Box.BodyInstance.LinearDamping = 0.f;
        Carrier.Mesh = NewObject<UBuoyantMeshComponent>(Box.GetOwner());
        Carrier.Mesh->SetStaticMesh(MakeMesh(Carrier.Mesh));
        Carrier.Mesh->BodyInstance.CollisionEnabled = ECollisionEnabled::NoCollision;
        Carrier.Mesh->SetupAttachment(&Box);
        if (bWithGrid)
        {
            Carrier.Grid = NewObject<UWaterHeightmapComponent>(Box.GetOwner());
        }
        Setup(Carrier);
    });
    return Carrier;
}

float TotalArea(const TArray<FSubmergedTriangle>& Pieces)
{
    float Area = 0.f;
    for (const FSubmergedTriangle& Piece : Pieces)
    {
        Area += 0.5f * ((Piece.B - Piece.A) ^ (Piece.C - Piece.A)).Size();
    }
    return Area;
}

bool HasCorner(const TArray<FSubmergedTriangle>& Pieces, const FVector& Corner)
{
    return std::any_of(Pieces.begin(), Pieces.end(), [&](const FSubmergedTriangle& P) { return P.A == Corner || P.B == Corner || P.C == Corner; });
}
} // namespace

TEST(BuoyantMeshTest, PlateTenCentimetresUnderIsLiftedByItsPressure)
{
    // 980 × 0.001027 × 10 × 10000 = 100646 kg·cm/s² on 1000 kg, over one frame.
    const float ExpectedDv = 100646.f / 1000.f * Frame;
    struct FCase
    {
        const char* Name;
        bool bSea;
        bool bGrid;
    };
    for (const FCase& Case :
        {FCase{"no ocean: the plane Z = 0", false, false}, FCase{"flat sea", true, false}, FCase{"flat sea through a grid", true, true}})
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        if (Case.bSea)
        {
            SpawnFlatSea(World);
        }
        FCarrier Carrier = SpawnCarrier(World.Get(), FVector(0.f, 0.f, -10.f), &MakeDownwardPlate, Case.bGrid, [](FCarrier& C) {
            C.Mesh->bOverrideMass = true;
            C.Mesh->Mass = 1000.f;
        });
        World.Tick(Frame);
        EXPECT_EQ(Carrier.Mesh->GetPhysicsBody(), Carrier.Body);
        EXPECT_FLOAT_EQ(Carrier.Body->GetMass(), 1000.f);
        EXPECT_TRUE(NearVector(Carrier.Body->GetPhysicsLinearVelocity(), FVector(0.f, 0.f, ExpectedDv), 1e-3f));
        EXPECT_NEAR(Carrier.Body->GetPhysicsAngularVelocityInRadians().Size(), 0.f, 1e-5f);
        EXPECT_EQ(Carrier.Mesh->GetWaterHeightmap(), Carrier.Grid);
    }
}

TEST(BuoyantMeshTest, MassFromTheVolumeOfTheCollisionMesh)
{
    struct FCase
    {
        const char* Name;
        UStaticMesh* (*MakeMesh)(UObject*);
        float Scale;
        bool bOverrideMass;
        float ExpectedMass; // kg; 0: the body keeps its own
    };
    const auto Cube = [](UObject* Outer) { return StaticMeshBuilder::CreateBox(Outer, FVector(50.f)); };
    const auto NoMesh = [](UObject*) -> UStaticMesh* { return nullptr; };
    const std::vector<FCase> Cases = {
        {"1 m cube: 1e6 cm³ × 0.0008", Cube, 1.f, false, 800.f},
        {"scaled by 2: eight times the volume", Cube, 2.f, false, 6400.f},
        {"a fixed mass wins", Cube, 1.f, true, 10000.f},
        {"no collision mesh, no volume: the mass stays", NoMesh, 1.f, false, 0.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        FCarrier Carrier = SpawnCarrier(World.Get(), FVector(0.f, 0.f, 500.f), Case.MakeMesh, false, [&](FCarrier& C) {
            C.Mesh->bOverrideMeshDensity = true;
            C.Mesh->bOverrideMass = Case.bOverrideMass;
            C.Mesh->SetRelativeScale3D(FVector(Case.Scale));
        });
        const float OwnMass = Carrier.Body->GetMass();
        ASSERT_GT(OwnMass, 0.f);
        World.Tick(Frame);
        EXPECT_NEAR(Carrier.Body->GetMass(), Case.ExpectedMass > 0.f ? Case.ExpectedMass : OwnMass, 1e-2f);
    }
}

TEST(BuoyantMeshTest, WaterlineCutsTrianglesIntoSubmergedPieces)
{
    // Triangles in the XZ plane over water at Z = 0, so a vertex's depth is its Z. The full
    // triangle is 120 cm wide and 60 cm high: 3600 cm².
    struct FCase
    {
        const char* Name;
        float TipZ;  // cm, the tip at X = 0
        float BaseZ; // cm, the base from X = −60 to 60
        int32 Pieces;
        float Area; // cm² under water
    };
    const std::vector<FCase> Cases = {
        {"all under", -70.f, -10.f, 1, 3600.f},
        {"only the tip under: a quarter", -30.f, 30.f, 1, 900.f},
        {"only the base under: three quarters", 30.f, -30.f, 2, 2700.f},
        {"tip exactly at the waterline counts as above", 0.f, -60.f, 2, 3600.f},
        {"tip at the waterline, base above", 0.f, 60.f, 0, 0.f},
        {"all above", 10.f, 70.f, 0, 0.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FBuoyantMeshVertex Tip{Case.TipZ, FVector(0.f, 0.f, Case.TipZ)};
        const FBuoyantMeshVertex Right{Case.BaseZ, FVector(60.f, 0.f, Case.BaseZ)};
        const FBuoyantMeshVertex Left{Case.BaseZ, FVector(-60.f, 0.f, Case.BaseZ)};
        const FBuoyantMeshTriangle Triangle = UBuoyantMeshComponent::MakeTriangle(Tip, Right, Left);
        EXPECT_TRUE(NearVector(Triangle.Normal, FVector(0.f, Case.TipZ < Case.BaseZ ? -1.f : 1.f, 0.f), 1e-6f));
        EXPECT_GE(Triangle.H.Depth, Triangle.M.Depth);
        EXPECT_GE(Triangle.M.Depth, Triangle.L.Depth);
        TArray<FSubmergedTriangle> Pieces;
        UBuoyantMeshComponent::SplitAtWaterline(Triangle, nullptr, false, Pieces);
        EXPECT_EQ(Pieces.Num(), Case.Pieces);
        EXPECT_NEAR(TotalArea(Pieces), Case.Area, 1e-2f);
        if (Case.Pieces > 0)
        {
            EXPECT_TRUE(HasCorner(Pieces, Triangle.L.Position)); // the deepest vertex is always kept
        }
    }
}

TEST(BuoyantMeshTest, DynamicForceOpposesTheFlowThroughAFace)
{
    // Face facing −Z of 100 cm² moving down at 1 m/s: k = −1 × ρ × 10⁴ × 0.5 = −5.135,
    // F0 = (0, 0, 513.5), result (2.2 − 1.6) × 513.5 = 308.1 upward.
    struct FCase
    {
        const char* Name;
        FVector Velocity;
        FVector Expected;
    };
    const std::vector<FCase> Cases = {
        {"at rest", FVector::ZeroVector, FVector::ZeroVector},
        {"face first into the water", FVector(0.f, 0.f, -100.f), FVector(0.f, 0.f, 308.1f)},
        {"face away from the water", FVector(0.f, 0.f, 100.f), FVector(0.f, 0.f, -308.1f)},
        {"along the face", FVector(100.f, 0.f, 0.f), FVector::ZeroVector},
    };
    for (const FCase& Case : Cases)
    {
        const FVector Force = UBuoyantMeshComponent::ComputeDynamicForce(WaterDensity, Case.Velocity, FVector(0.f, 0.f, -1.f), 100.f);
        EXPECT_TRUE(NearVector(Force, Case.Expected, 1e-2f)) << Case.Name;
    }
}

TEST(BuoyantMeshTest, GridThenMeshThenBody)
{
    FTestWorld World;
    SpawnFlatSea(World);
    // The grid is made after the mesh, so without the order it would tick after it.
    FCarrier Carrier = SpawnCarrier(
        World.Get(), FVector(0.f, 0.f, -10.f), &MakeDownwardPlate, true, [](FCarrier& C) { C.Body->BodyInstance.bSimulatePhysics = false; });
    World.Tick(Frame);
    // The first tick of a body that does not simulate initialises and applies nothing.
    EXPECT_TRUE(Carrier.Mesh->IsBuoyancyInitialized());
    EXPECT_EQ(Carrier.Mesh->GetSections().Num(), 1);
    EXPECT_TRUE(Carrier.Grid->bGridDirty); // no lookup was made
    const auto& BodyPrerequisites = Carrier.Body->PrimaryComponentTick.GetPrerequisites();
    const auto& MeshPrerequisites = Carrier.Mesh->PrimaryComponentTick.GetPrerequisites();
    EXPECT_NE(std::find(BodyPrerequisites.begin(), BodyPrerequisites.end(), &Carrier.Mesh->PrimaryComponentTick), BodyPrerequisites.end());
    EXPECT_NE(std::find(MeshPrerequisites.begin(), MeshPrerequisites.end(), &Carrier.Grid->PrimaryComponentTick), MeshPrerequisites.end());

    // Later frames: the grid resets, then the mesh's lookups rebuild it.
    World.Tick(Frame, 2);
    EXPECT_FALSE(Carrier.Grid->bGridDirty);
}

TEST(BuoyantMeshTest, DestroyedBodyGetsNothing)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FCarrier Carrier = SpawnCarrier(World.Get(), FVector(0.f, 0.f, -10.f), &MakeDownwardPlate, false, [](FCarrier&) {});
    World.Tick(Frame);
    ASSERT_EQ(Carrier.Mesh->GetPhysicsBody(), Carrier.Body);
    Carrier.Body->DestroyComponent();
    World.Tick(Frame); // pending kill this frame, collected at its end
    World.Tick(Frame);
    EXPECT_EQ(Carrier.Mesh->GetPhysicsBody(), nullptr);
}

TEST(BuoyantMeshTest, CrateSettlesAtTheDraftOfItsDensity)
{
    // A flat crate 60 cm high of 500 kg/m³ displaces its weight at a draft of
    // 60 × 0.0005 / 0.001027 cm; that wide it floats upright.
    constexpr double Density = 0.0005;
    const double Draft = 60.0 * Density / static_cast<double>(WaterDensity);
    FTestWorld World;
    SpawnFlatSea(World);
    UBuoyantMeshComponent* Crate = SpawnRoot<UBuoyantMeshComponent>(
        World.Get(), FTransform(FVector(0.f, 0.f, 40.f)), [](UBuoyantMeshComponent& Mesh) {
            Mesh.SetStaticMesh(MakeTessellatedBox(&Mesh, FVector(80.f, 80.f, 30.f), 8));
            MakeSolid(Mesh, ECC_PhysicsBody);
            Mesh.BodyInstance.bSimulatePhysics = true;
            Mesh.BodyInstance.LinearDamping = 1.f;
            Mesh.BodyInstance.AngularDamping = 1.f;
            Mesh.bOverrideMeshDensity = true;
            Mesh.MeshDensity = static_cast<float>(Density);
            NewObject<UWaterHeightmapComponent>(Mesh.GetOwner());
        });
    World.Tick(Frame, 900);
    EXPECT_EQ(Crate->GetPhysicsBody(), Crate);
    EXPECT_NEAR(Crate->GetMass(), 160.0 * 160.0 * 60.0 * Density, 1e-2);
    EXPECT_NEAR(Crate->GetComponentLocation().Z, 30.0 - Draft, 0.3);
    EXPECT_NEAR(Crate->GetPhysicsLinearVelocity().Size(), 0.f, 0.5f);
    EXPECT_NEAR(Crate->GetComponentRotation().Pitch, 0.f, 0.5f);
    EXPECT_NEAR(Crate->GetComponentRotation().Roll, 0.f, 0.5f);
}
