// Triangle buoyancy: the records, the read-back of triangle copies, the water grid, the depth
// lookup, the waterline cut and split, the ocean search and the messages. Expected areas
// and points are worked by hand from the triangles' coordinates.

#include "AdvancedBuoyancyTestHull.h"
#include "world/Engine.h"
#include "world/SceneComponent.h"

#include <cmath>
#include <vector>

using namespace HullTest;
using PhysicsTest::NearVector;

namespace
{
FBuoyancyVertex Vertex(float X, float Y, float Z, float Depth)
{
    return FBuoyancyVertex{FVector(X, Y, Z), Depth};
}

/// A hull over flat water whose mesh is a box of HalfExtent, not simulating.
struct FFlatHullTest : public ::testing::Test
{
    explicit FFlatHullTest(const FVector& HalfExtent = FVector(100.f, 100.f, 50.f))
    {
        SpawnFlatSea(World);
        Hull = SpawnHull(World.Get(), StaticMeshBuilder::CreateBox(World.Get(), HalfExtent));
    }

    /// One pass over the single triangle A, B, C (world = mesh space here).
    void PassOver(const FVector& A, const FVector& B, const FVector& C)
    {
        Hull.Buoyancy->MeshTriangles = {{A, B, C}};
        Hull.Buoyancy->TriSubmergedArea = {0.f};
        Hull.Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
    }

    FTestWorld World;
    FHull Hull;
};
} // namespace

TEST(AdvancedBuoyancyRecordsTest, TriangleAreaOfPlainAndDegenerateTriangles)
{
    UAdvancedBuoyancyComponent* Buoyancy = NewObject<UAdvancedBuoyancyComponent>();
    struct FCase
    {
        const char* Name;
        FVector A, B, C;
        float Expected; // cm²
    };
    const std::vector<FCase> Cases = {
        {"right triangle 3-4-5", FVector(0.f), FVector(3.f, 0.f, 0.f), FVector(0.f, 4.f, 0.f), 6.f},
        {"tilted, ½ |u × v| = ½ √(1.08e8)", FVector(0.f, 0.f, -10.f), FVector(100.f, 0.f, 10.f), FVector(0.f, 100.f, 10.f), 5196.152f},
        {"zero edge", FVector(1.f, 1.f, 1.f), FVector(1.f, 1.f, 1.f), FVector(5.f, 0.f, 0.f), 0.f},
        {"collinear", FVector(0.f), FVector(1.f, 0.f, 0.f), FVector(7.f, 0.f, 0.f), 0.f},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(Buoyancy->TriangleArea(Case.A, Case.B, Case.C), Case.Expected, 1e-3f * FMath::Max(1.f, Case.Expected)) << Case.Name;
    }
}

TEST(AdvancedBuoyancyRecordsTest, CentreOfPressureFromTheDepthOfTheTopBelowTheSurface)
{
    const FVector Normal(0.f, 0.f, -1.f);
    // Water at Z = 520: the apex above a base 20 cm lower, at depth 20: share (4d + 3h) / (6d + 4h) = 0.7.
    const FForceTriangle ApexAbove(Vertex(0.f, 0.f, 500.f, -20.f), Vertex(-50.f, 0.f, 480.f, -40.f), Vertex(50.f, 0.f, 480.f, -40.f), Normal, false);
    EXPECT_NEAR(ApexAbove.Area, 0.5f * 100.f * 20.f, 1e-2f);
    EXPECT_TRUE(NearVector(ApexAbove.CenterOfPressure, FVector(0.f, 0.f, 486.f), 1e-3f));
    // The base on top at depth 20 (its world Z is 500): share (2d + h) / (2h + 6d) = 60 / 160.
    const FForceTriangle ApexBelow(Vertex(0.f, 0.f, 480.f, -40.f), Vertex(-50.f, 0.f, 500.f, -20.f), Vertex(50.f, 0.f, 500.f, -20.f), Normal, true);
    EXPECT_TRUE(NearVector(ApexBelow.CenterOfPressure, FVector(0.f, 0.f, 492.5f), 1e-3f));
    EXPECT_FALSE(ApexBelow.bSubmerged);
    EXPECT_EQ(ApexBelow.Depth, 0.f);
    EXPECT_EQ(ApexBelow.Center, FVector::ZeroVector);

    // A level piece at the surface (depth 0, height 0) has its centre of pressure at its centroid.
    for (bool bApexBelow : {true, false})
    {
        const FForceTriangle Level(Vertex(0.f, 100.f, 0.f, 0.f), Vertex(-50.f, 0.f, 0.f, 0.f), Vertex(50.f, 0.f, 0.f, 0.f), Normal, bApexBelow);
        EXPECT_TRUE(NearVector(Level.CenterOfPressure, FVector(0.f, 100.f / 3.f, 0.f), 1e-3f)) << bApexBelow;
    }
}

TEST(AdvancedBuoyancyReadBackTest, TrianglesFromIndexAndPositionCopiesSkipIndicesOutsideThePositions)
{
    FTestWorld World;
    UAdvancedBuoyancyComponent* Buoyancy = NewObject<UAdvancedBuoyancyComponent>();
    Buoyancy->FalseVolume = 10.f; // content's own share stays
    const TArray<FVector> Vertices = {FVector(0.f), FVector(30.f, 0.f, 0.f), FVector(0.f, 40.f, 0.f), FVector(30.f, 40.f, 0.f)};
    // The second triangle points past the four vertices.
    FeedTriangles(*Buoyancy, Vertices, {0, 1, 2, 1, 2, 9, 3, 2, 1}, 20);
    ASSERT_EQ(Buoyancy->MeshTriangles.Num(), 2);
    EXPECT_EQ(Buoyancy->MeshTriangles[1][0], FVector(30.f, 40.f, 0.f));
    EXPECT_EQ(Buoyancy->MeshTriangles[1][2], FVector(30.f, 0.f, 0.f));
    ASSERT_EQ(Buoyancy->TriSizes.Num(), 2);
    EXPECT_NEAR(Buoyancy->TriSizes[0], 600.f, 1e-2f);
    EXPECT_NEAR(Buoyancy->TriSizes[1], 600.f, 1e-2f);
    EXPECT_EQ(Buoyancy->TriSubmergedArea, TArray<float>({0.f, 0.f}));
    EXPECT_NEAR(Buoyancy->FalseVolume, 1210.f, 1e-2f);

    // More triangles asked for than the indices hold, and positions too short for a whole vertex.
    TArray<uint8> Short;
    Short.SetNum(8);
    Buoyancy->AppendMeshTriangles({0, 0, 0}, Short, 12, 5);
    TArray<uint8> Positions;
    Positions.SetNum(36);
    Buoyancy->AppendMeshTriangles({0, 1, 2, 0}, Positions, 12, 5);
    EXPECT_EQ(Buoyancy->MeshTriangles.Num(), 3);
}

TEST(AdvancedBuoyancyReadBackTest, InitialisationReadsTheLastLevelOfDetail)
{
    FTestWorld World;
    SpawnFlatSea(World);
    UStaticMesh* Box = StaticMeshBuilder::CreateBox(World.Get(), FVector(200.f, 100.f, 50.f));
    FHull Hull = SpawnHull(World.Get(), Box);
    UAdvancedBuoyancyComponent& B = *Hull.Buoyancy;
    ASSERT_EQ(B.MeshTriangles.Num(), 12);
    // Two faces of 400 × 200, two of 400 × 100, two of 200 × 100.
    EXPECT_NEAR(B.FalseVolume, 280000.f, 1.f);
    EXPECT_EQ(B.TriSizes.Num(), 12);
    ASSERT_EQ(B.TriSubmergedArea.Num(), 12);
    for (float Area : B.TriSubmergedArea)
    {
        EXPECT_EQ(Area, 0.f);
    }
    EXPECT_EQ(Hull.Mesh->LODData.Num(), 1);
    const FCookedTriangleMesh& Cooked = Box->GetBodySetup()->TriMeshes[0];
    for (int32 Corner = 0; Corner < 3; ++Corner)
    {
        EXPECT_EQ(B.MeshTriangles[5][Corner], Cooked.GetVertexArray()[Cooked.GetIndex(5, Corner)]) << Corner;
    }
    // A second initialisation reads them again.
    B.InitializeComponent();
    EXPECT_EQ(B.MeshTriangles.Num(), 24);
    EXPECT_NEAR(B.FalseVolume, 560000.f, 2.f);

    // A coarser level of detail is the one read: one triangle of 600 cm².
    UStaticMesh* Detailed = StaticMeshBuilder::CreateBox(World.Get(), FVector(50.f));
    StaticMeshBuilder::AddRenderLOD(Detailed, {FVector(0.f), FVector(30.f, 0.f, 0.f), FVector(0.f, 40.f, 0.f)}, {0, 1, 2});
    FHull Coarse = SpawnHull(World.Get(), Detailed, FTransform(FVector(1000.f, 0.f, 0.f)));
    ASSERT_EQ(Coarse.Buoyancy->MeshTriangles.Num(), 1);
    EXPECT_NEAR(Coarse.Buoyancy->FalseVolume, 600.f, 1e-2f);
}

TEST(AdvancedBuoyancyReadBackTest, NoRenderDataOr32BitIndicesGiveNoTriangles)
{
    FTestWorld World;
    SpawnFlatSea(World);
    UStaticMesh* Bare = NewObject<UStaticMesh>(World.Get());
    FHull NoData = SpawnHull(World.Get(), Bare);
    EXPECT_EQ(NoData.Buoyancy->MeshTriangles.Num(), 0);
    EXPECT_NEAR(NoData.Buoyancy->GetWaterWeight(), 1.0045f, 1e-6f); // the initialisation went through

    // A last level of detail whose indices need 32 bits.
    UStaticMesh* Wide = StaticMeshBuilder::CreateBox(World.Get(), FVector(50.f));
    TArray<FVector> Vertices;
    Vertices.SetNum(65537);
    Vertices[1] = FVector(30.f, 0.f, 0.f);
    Vertices[65536] = FVector(0.f, 40.f, 0.f);
    StaticMeshBuilder::AddRenderLOD(Wide, Vertices, {0, 1, 65536});
    FHull WideHull = SpawnHull(World.Get(), Wide, FTransform(FVector(1000.f, 0.f, 0.f)));
    EXPECT_EQ(WideHull.Buoyancy->MeshTriangles.Num(), 0);
}

TEST_F(FFlatHullTest, WaterlineCutCountsPiecesAndAreas)
{
    struct FCase
    {
        const char* Name;
        FVector A, B, C;
        int32 Pieces;
        float Area; // cm², submerged
    };
    const std::vector<FCase> Cases = {
        {"dry", FVector(0.f, 0.f, 10.f), FVector(100.f, 0.f, 20.f), FVector(0.f, 100.f, 30.f), 0, 0.f},
        {"lowest at the waterline", FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 10.f), FVector(0.f, 100.f, 20.f), 0, 0.f},
        {"middle at the waterline", FVector(0.f, 0.f, -10.f), FVector(100.f, 0.f, 0.f), FVector(0.f, 100.f, 10.f), 0, 0.f},
        {"highest at the waterline", FVector(0.f, 0.f, -10.f), FVector(100.f, 0.f, -20.f), FVector(0.f, 100.f, 0.f), 0, 0.f},
        // The wet corner's piece is the triangle at half scale: a quarter of 5196.152.
        {"one vertex under", FVector(0.f, 0.f, -10.f), FVector(100.f, 0.f, 10.f), FVector(0.f, 100.f, 10.f), 2, 1299.038f},
        // The dry corner's triangle is at half scale: three quarters of ½ √(1.04e8).
        {"two vertices under", FVector(0.f, 0.f, -10.f), FVector(100.f, 0.f, -10.f), FVector(0.f, 100.f, 10.f), 4, 3824.264f},
        {"whole, not level", FVector(0.f, 0.f, -10.f), FVector(100.f, 0.f, -20.f), FVector(0.f, 100.f, -30.f), 2, 5123.475f},
        {"whole and level", FVector(0.f, 0.f, -10.f), FVector(100.f, 0.f, -10.f), FVector(0.f, 100.f, -10.f), 2, 5000.f},
    };
    for (const FCase& Case : Cases)
    {
        PassOver(Case.A, Case.B, Case.C);
        const UAdvancedBuoyancyComponent& B = *Hull.Buoyancy;
        ASSERT_EQ(B.SubmergedTris.Num(), Case.Pieces) << Case.Name;
        float Sum = 0.f;
        for (const FForceTriangle& Piece : B.SubmergedTris)
        {
            EXPECT_TRUE(Piece.bSubmerged) << Case.Name;
            EXPECT_TRUE(std::isfinite(Piece.Area) && !Piece.CenterOfPressure.ContainsNaN()) << Case.Name;
            Sum += Piece.Area;
        }
        EXPECT_NEAR(Sum, Case.Area, 0.05f) << Case.Name;
        EXPECT_NEAR(B.SubmergedVolume, Case.Area, 0.05f) << Case.Name;
        // The slam record keeps the submerged area, or its last value when dry.
        EXPECT_NEAR(B.TriSubmergedArea[0], Case.Area, 0.05f) << Case.Name;
    }
}

TEST_F(FFlatHullTest, SplitCutsAlongTheMiddleVertexAndIsDiscardedByTheNextPass)
{
    UAdvancedBuoyancyComponent& B = *Hull.Buoyancy;
    // Water at Z = 0, so depths equal Z. P on H–L at M's height: (0, 50, −20).
    const TArray<FForceTriangle> Pieces = B.SplitTriangle(
        Vertex(0.f, 0.f, -10.f, -10.f), Vertex(100.f, 0.f, -20.f, -20.f), Vertex(0.f, 100.f, -30.f, -30.f), FVector(0.f, 0.f, -1.f));
    ASSERT_EQ(Pieces.Num(), 2);
    const FForceTriangle& Lower = Pieces[0];
    const FForceTriangle& Upper = Pieces[1];
    EXPECT_TRUE(NearVector(Lower.M.Position, FVector(0.f, 50.f, -20.f), 1e-4f));
    EXPECT_FLOAT_EQ(Lower.M.Depth, -20.f);
    EXPECT_NEAR(Lower.Area, 2561.738f, 0.05f);
    EXPECT_NEAR(Upper.Area, 2561.738f, 0.05f);
    EXPECT_TRUE(NearVector(Lower.Center, FVector(100.f / 3.f, 50.f, -70.f / 3.f), 1e-3f));
    EXPECT_NEAR(Lower.Depth, -70.f / 3.f, 1e-3f);
    // Upper: apex (0, 0, −10) at depth 10, base midpoint (50, 25, −20): share 70 / 100.
    EXPECT_TRUE(NearVector(Upper.CenterOfPressure, FVector(35.f, 17.5f, -17.f), 1e-3f));
    // Lower: apex (0, 100, −30) 10 cm below the base at depth 20: share 50 / 140 from the base.
    EXPECT_TRUE(NearVector(Lower.CenterOfPressure, FVector(50.f - 50.f * 5.f / 14.f, 25.f + 75.f * 5.f / 14.f, -20.f - 10.f * 5.f / 14.f), 1e-3f));
    EXPECT_EQ(B.SubmergedTris.Num(), 2);
    EXPECT_NEAR(B.SubmergedVolume, 5123.475f, 0.05f);

    // Level: no division by zero; the lower piece is the whole triangle, the upper one has no area.
    const TArray<FForceTriangle> Level = B.SplitTriangle(
        Vertex(0.f, 0.f, -10.f, -10.f), Vertex(100.f, 0.f, -10.f, -10.f), Vertex(0.f, 100.f, -10.f, -10.f), FVector(0.f, 0.f, -1.f));
    EXPECT_NEAR(Level[0].Area, 5000.f, 0.05f);
    EXPECT_EQ(Level[1].Area, 0.f);
    EXPECT_TRUE(NearVector(Level[0].CenterOfPressure, FVector(100.f / 3.f, 100.f / 3.f, -10.f), 1e-3f));
    EXPECT_FALSE(Level[1].CenterOfPressure.ContainsNaN());
    // M at H's height: the upper piece has no area.
    const TArray<FForceTriangle> Flat = B.SplitTriangle(
        Vertex(0.f, 0.f, -10.f, -10.f), Vertex(100.f, 0.f, -10.f, -10.f), Vertex(0.f, 100.f, -30.f, -30.f), FVector(0.f, 0.f, -1.f));
    EXPECT_EQ(Flat[1].Area, 0.f);
    EXPECT_NEAR(Flat[0].Area, 0.5f * 100.f * std::sqrt(100.f * 100.f + 20.f * 20.f), 0.05f);
    EXPECT_EQ(B.SubmergedTris.Num(), 6);

    PassOver(FVector(0.f, 0.f, 10.f), FVector(100.f, 0.f, 20.f), FVector(0.f, 100.f, 30.f));
    EXPECT_EQ(B.SubmergedTris.Num(), 0);
    EXPECT_EQ(B.SubmergedVolume, 0.f);
}

TEST(AdvancedBuoyancyGridTest, TwentyPointsOverTheFootprintMoveWithTheMesh)
{
    FTestWorld World;
    World->TimeSeconds = 3.25f;
    AOceanManager* Ocean = World.Spawn<AOceanManager>(); // the default sea
    const FTransform Where(FRotator(0.f, 90.f, 0.f), FVector(1000.f, 2000.f, 0.f));
    FHull Hull = SpawnHull(World.Get(), StaticMeshBuilder::CreateBox(World.Get(), FVector(200.f, 60.f, 50.f)), Where);
    Hull.Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
    const TArray<FVector>& Grid = Hull.Buoyancy->AdvancedGridHeight;
    ASSERT_EQ(Grid.Num(), 20);
    for (int32 Index = 0; Index < 20; ++Index)
    {
        // Column Index / 4 along local X from −200 in steps of 100, row Index % 4 along local Y
        // from −60 in steps of 40; turned 90° about Z, local (x, y) lies at world (1000 − y, 2000 + x).
        const float LocalX = -200.f + 100.f * static_cast<float>(Index / 4);
        const float LocalY = -60.f + 40.f * static_cast<float>(Index % 4);
        const FVector G(1000.f - LocalY, 2000.f + LocalX, 0.f);
        EXPECT_NEAR(Grid[Index].X, G.X, 1e-2f) << Index;
        EXPECT_NEAR(Grid[Index].Y, G.Y, 1e-2f) << Index;
        EXPECT_NEAR(Grid[Index].Z, Ocean->GetWaveHeightValue(G, World.Get(), false, true).Z, 1e-3f) << Index;
    }
}

TEST(AdvancedBuoyancyGridTest, DepthFromTheNearestGridPointOrTheOcean)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FHull Hull = SpawnHull(World.Get(), StaticMeshBuilder::CreateBox(World.Get(), FVector(200.f, 60.f, 50.f)));
    UAdvancedBuoyancyComponent& B = *Hull.Buoyancy;
    // Before the first pass there is no grid: the ocean answers (water at 0).
    EXPECT_FLOAT_EQ(B.GetOceanDepthFromGrid(FVector(0.f, 0.f, 30.f), false), 30.f);
    B.TickComponent(Frame, LEVELTICK_All, nullptr);
    for (int32 Index = 0; Index < 20; ++Index)
    {
        B.AdvancedGridHeight[Index].Z = 100.f * static_cast<float>(Index); // marks each point
    }
    struct FCase
    {
        const char* Name;
        float X, Y;
        int32 Expected; // grid index 4 × column + row
    };
    const std::vector<FCase> Cases = {
        {"centre: column 2, row 1.5 rounds up", 0.f, 0.f, 10},
        {"first corner", -200.f, -60.f, 0},
        {"last corner", 200.f, 60.f, 19},
        {"outside: nearest edge point", 900.f, -500.f, 16},
        {"column 0.5 rounds up", -150.f, -60.f, 4},
        {"column 0.4975 rounds down", -150.5f, -60.f, 0},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_FLOAT_EQ(B.GetOceanDepthFromGrid(FVector(Case.X, Case.Y, 5000.f), false), 5000.f - 100.f * static_cast<float>(Case.Expected))
            << Case.Name;
    }
    // Asked for the ocean directly, the grid is ignored.
    EXPECT_FLOAT_EQ(B.GetOceanDepthFromGrid(FVector(0.f, 0.f, 40.f), true), 40.f);

    // No extent along X: column 0 for every point.
    B.LocalBoundsMax.X = B.LocalBoundsMin.X;
    EXPECT_FLOAT_EQ(B.GetOceanDepthFromGrid(FVector(150.f, 0.f, 5000.f), false), 5000.f - 100.f * 2.f);
    // A grid shortened by content is not read: the ocean answers.
    B.AdvancedGridHeight.SetNum(5);
    EXPECT_FLOAT_EQ(B.GetOceanDepthFromGrid(FVector(200.f, 60.f, 25.f), false), 25.f);
}

TEST(AdvancedBuoyancyOceanTest, TheLastManagerWinsAndTheTickSearchesUntilOneExists)
{
    FTestWorld World;
    AOceanManager* First = World.Spawn<AOceanManager>();
    AOceanManager* Second = World.Spawn<AOceanManager>();
    UStaticMesh* Mesh = StaticMeshBuilder::CreateBox(World.Get(), FVector(50.f));
    FHull Hull = SpawnHull(World.Get(), Mesh, FTransform::Identity, [&](FHull& H) { H.Buoyancy->TheOcean = First; });
    EXPECT_EQ(Hull.Buoyancy->TheOcean, Second);
    EXPECT_EQ(Hull.Buoyancy->GetCachedWorld(), World.Get());
    EXPECT_FLOAT_EQ(Hull.Buoyancy->Gravity, -980.f);
    EXPECT_NEAR(Hull.Buoyancy->GetWaterWeight(), 1.0045f, 1e-6f);
    EXPECT_EQ(Hull.Buoyancy->PrimaryComponentTick.TickGroup, TG_PrePhysics);

    FTestWorld Empty;
    FHull Alone = SpawnHull(Empty.Get(), StaticMeshBuilder::CreateBox(Empty.Get(), FVector(50.f)));
    Empty.Tick(Frame);
    EXPECT_EQ(Alone.Buoyancy->TheOcean, nullptr);
    EXPECT_EQ(Alone.Buoyancy->AdvancedGridHeight.Num(), 0);
    AOceanManager* Late = Empty.Spawn<AOceanManager>();
    Empty.Tick(Frame);
    EXPECT_EQ(Alone.Buoyancy->TheOcean, Late);
    EXPECT_EQ(Alone.Buoyancy->AdvancedGridHeight.Num(), 0); // the finding frame computes nothing
    Empty.Tick(Frame);
    EXPECT_EQ(Alone.Buoyancy->AdvancedGridHeight.Num(), 20);
}

TEST(AdvancedBuoyancyMessagesTest, AMissingMeshIsReportedAtInitialisationAndEveryPass)
{
    struct FCase
    {
        const char* Name;
        bool bMeshComponent; // a static mesh component without a mesh, else a plain scene component
        const char* Text;
    };
    for (const FCase& Case : {FCase{"no mesh component", false, "Mesh Missed"}, FCase{"no mesh asset", true, "Mesh Mesh Missed"}})
    {
        FTestWorld World;
        SpawnFlatSea(World);
        GEngine->ClearOnScreenDebugMessages();
        UAdvancedBuoyancyComponent* Buoyancy = nullptr;
        const auto Setup = [&](USceneComponent& Root) {
            Buoyancy = NewObject<UAdvancedBuoyancyComponent>(Root.GetOwner());
            Buoyancy->SetupAttachment(&Root);
        };
        if (Case.bMeshComponent)
        {
            PhysicsTest::SpawnRoot<UStaticMeshComponent>(World.Get(), FTransform::Identity, Setup);
        }
        else
        {
            PhysicsTest::SpawnRoot<USceneComponent>(World.Get(), FTransform::Identity, Setup);
        }
        World.Tick(Frame);
        const TArray<FOnScreenDebugMessage>& Messages = GEngine->GetOnScreenDebugMessages();
        ASSERT_EQ(Messages.Num(), UE_BUILD_SHIPPING ? 0 : 2) << Case.Name;
        for (const FOnScreenDebugMessage& Message : Messages)
        {
            EXPECT_EQ(Message.Text, FString(Case.Text)) << Case.Name;
            EXPECT_EQ(Message.Key, -1);
            EXPECT_FLOAT_EQ(Message.TimeToDisplay, 2.f);
            EXPECT_EQ(Message.DisplayColor, FColor::Red);
            EXPECT_EQ(Message.TextScale, FVector2D(1.f, 1.f));
        }
        EXPECT_EQ(Buoyancy->AdvancedGridHeight.Num(), 0) << Case.Name;
        EXPECT_EQ(Buoyancy->GetWaterWeight(), 0.f) << Case.Name;
        // Forces need a mesh; without one they do nothing.
        Buoyancy->ApplyForce(FForceTriangle());
        Buoyancy->ApplySlamForce(FVector(1.f), FVector::ZeroVector);
        GEngine->ClearOnScreenDebugMessages();
    }
}
