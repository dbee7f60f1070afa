// The water height grid over an actor's bounds. Expected cell figures are worked from
// the bounds by hand; expected heights are the corner samples interpolated in double
// precision on the triangle that holds the point.

#include "OceanManager.h"
#include "WaterHeightmapComponent.h"
#include "engine/PhysicsTestHelpers.h"
#include "world/SceneComponent.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace PhysicsTest;

namespace
{
constexpr float RestHeight = 250.f;

/// The default sea with its rest height at RestHeight, at game time 1.5 s.
AOceanManager* SpawnSea(FTestWorld& World)
{
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    USceneComponent* Root = NewObject<USceneComponent>(Ocean);
    Ocean->SetRootComponent(Root);
    Root->RegisterComponent();
    Ocean->SetActorLocation(FVector(0.f, 0.f, RestHeight));
    World->TimeSeconds = 1.5f;
    return Ocean;
}

/// An actor whose bounds are a box of HalfSize (cm) around Center, carrying a grid.
UWaterHeightmapComponent* SpawnGrid(UWorld* World, const FVector& Center, const FVector& HalfSize)
{
    UWaterHeightmapComponent* Grid = nullptr;
    SpawnRoot<UBoxComponent>(World, FTransform(Center), [&](UBoxComponent& Box) {
        Box.BoxExtent = HalfSize;
        Grid = NewObject<UWaterHeightmapComponent>(Box.GetOwner());
    });
    return Grid;
}

double CornerHeight(const UWaterHeightmapComponent& Grid, int32 I, int32 J)
{
    const TOptional<float>& Height = Grid.CornerHeights[I * (Grid.CellCount.Y + 1) + J];
    EXPECT_TRUE(Height.IsSet()) << "corner " << I << ", " << J;
    return Height.Get(0.f);
}

/// The height at world (X, Y) on the triangle of its cell that holds it, from the grid's
/// corner samples, in double precision.
double Interpolated(const UWaterHeightmapComponent& Grid, double X, double Y)
{
    const double Dx = X - Grid.GridOrigin.X;
    const double Dy = Y - Grid.GridOrigin.Y;
    const int32 I = static_cast<int32>(std::floor(Dx / Grid.CellSize.X));
    const int32 J = static_cast<int32>(std::floor(Dy / Grid.CellSize.Y));
    const double U = Dx / Grid.CellSize.X - I; // share of the cell along X
    const double V = Dy / Grid.CellSize.Y - J;
    const double B = CornerHeight(Grid, I, J);
    const double C = CornerHeight(Grid, I + 1, J + 1);
    if (Dx - I * Grid.CellSize.X > Dy - J * Grid.CellSize.Y)
    {
        const double A = CornerHeight(Grid, I + 1, J);
        return B + (A - B) * U + (C - A) * V;
    }
    const double A = CornerHeight(Grid, I, J + 1);
    return B + (C - A) * U + (A - B) * V;
}
} // namespace

TEST(WaterHeightmapTest, GridCoversTheBoundsInWholeCells)
{
    FTestWorld World;
    SpawnSea(World);
    UWaterHeightmapComponent* Grid = SpawnGrid(World.Get(), FVector(2000.f, -1000.f, 0.f), FVector(500.f, 300.f, 50.f));
    EXPECT_EQ(Grid->PrimaryComponentTick.TickGroup, TG_PrePhysics);
    EXPECT_TRUE(Grid->bGridDirty);
    Grid->GetHeightAtLocation(FVector(2000.f, -1000.f, 0.f));
    EXPECT_FALSE(Grid->bGridDirty);
    EXPECT_EQ(Grid->GridOrigin, FVector2D(1500.f, -1300.f));
    EXPECT_EQ(Grid->GridSize, FVector2D(1000.f, 600.f));
    EXPECT_EQ(Grid->CellCount, FIntPoint(3, 2));
    EXPECT_NEAR(Grid->CellSize.X, 333.333f, 1e-3f);
    EXPECT_FLOAT_EQ(Grid->CellSize.Y, 300.f);
    EXPECT_EQ(Grid->CornerHeights.Num(), 12);
    EXPECT_EQ(Grid->LowerTrianglePlanes.Num(), 6);
    EXPECT_EQ(Grid->UpperTrianglePlanes.Num(), 6);

    struct FCase
    {
        float SizeX;           // cm, bounds along X
        float DesiredCellSize; // cm
        int32 CellsX;
    };
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    const std::vector<FCase> Cases = {
        {450.f, 300.f, 2}, // 1.5 cells: halves go up
        {449.f, 300.f, 1},
        {100.f, 300.f, 1}, // less than half a cell: still one
        {1000.f, 0.f, 1},
        {1000.f, -300.f, 1},
        {1000.f, NaN, 1},
        {1000.f, Inf, 1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.SizeX << " cm in cells of " << Case.DesiredCellSize);
        UWaterHeightmapComponent* Sized = SpawnGrid(World.Get(), FVector::ZeroVector, FVector(Case.SizeX / 2.f, 300.f, 50.f));
        Sized->DesiredCellSize = Case.DesiredCellSize;
        const float Height = Sized->GetHeightAtLocation(FVector(10.f, 10.f, 0.f));
        EXPECT_EQ(Sized->CellCount.X, Case.CellsX);
        EXPECT_FLOAT_EQ(Sized->CellSize.X, Case.SizeX / static_cast<float>(Case.CellsX));
        EXPECT_TRUE(std::isfinite(Height));
    }
}

TEST(WaterHeightmapTest, MultiplierStretchesTheGridFromItsMinimumCorner)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnSea(World);
    UWaterHeightmapComponent* Grid = SpawnGrid(World.Get(), FVector::ZeroVector, FVector(300.f, 300.f, 50.f));
    Grid->GridSizeMultiplier = 2.f;
    Grid->GetHeightAtLocation(FVector::ZeroVector);
    EXPECT_EQ(Grid->GridOrigin, FVector2D(-300.f, -300.f));
    EXPECT_EQ(Grid->GridSize, FVector2D(1200.f, 1200.f));
    EXPECT_EQ(Grid->CellCount, FIntPoint(4, 4));

    // Beyond the box toward +X the grid answers; below its minimum corner the ocean does.
    const FVector Stretched(800.f, 100.f, 0.f);
    const float StretchedHeight = Grid->GetHeightAtLocation(Stretched);
    EXPECT_NEAR(StretchedHeight, Interpolated(*Grid, 800.0, 100.0), 1e-3);
    const FVector Below(-301.f, 100.f, 0.f);
    EXPECT_EQ(Grid->GetHeightAtLocation(Below), Ocean->GetWaveHeight(Below, nullptr));
}

TEST(WaterHeightmapTest, LookupsInterpolateTheCornerSamplesOfTheirTriangle)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnSea(World);
    // Square cells of 300 cm from (−600, −300).
    UWaterHeightmapComponent* Grid = SpawnGrid(World.Get(), FVector::ZeroVector, FVector(600.f, 300.f, 50.f));

    // On a corner: the corner's sample, which is the ocean's height there.
    const float OnCorner = Grid->GetHeightAtLocation(FVector(-300.f, 0.f, 999.f));
    EXPECT_NEAR(OnCorner, Ocean->GetWaveHeight(FVector(-300.f, 0.f, 0.f), nullptr), 1e-3f);
    EXPECT_NEAR(CornerHeight(*Grid, 1, 1), Ocean->GetWaveHeight(FVector(-300.f, 0.f, 0.f), nullptr), 1e-4);

    struct FCase
    {
        float X, Y;
        bool bLower; // the triangle below the diagonal, offset in X greater than in Y
    };
    for (const FCase& Case : {FCase{-500.f, -250.f, true}, FCase{-550.f, 200.f, false}, FCase{250.f, 10.f, true}, FCase{410.f, 270.f, false}})
    {
        SCOPED_TRACE(testing::Message() << Case.X << ", " << Case.Y);
        const float Height = Grid->GetHeightAtLocation(FVector(Case.X, Case.Y, 0.f));
        EXPECT_NEAR(Height, Interpolated(*Grid, Case.X, Case.Y), 1e-3);
        const int32 Cell = static_cast<int32>(std::floor((Case.X + 600.f) / 300.f)) * 2 + static_cast<int32>(std::floor((Case.Y + 300.f) / 300.f));
        EXPECT_EQ(Grid->LowerTrianglePlanes[Cell].IsSet(), Case.bLower);
        EXPECT_EQ(Grid->UpperTrianglePlanes[Cell].IsSet(), !Case.bLower);
    }

    // On the diagonal of cell (1, 0) the tie goes to the upper triangle, and in a square cell
    // the lower one gives the same height there.
    Grid->bGridDirty = true;
    const float OnDiagonal = Grid->GetHeightAtLocation(FVector(-200.f, -200.f, 0.f));
    EXPECT_TRUE(Grid->UpperTrianglePlanes[2].IsSet());
    EXPECT_FALSE(Grid->LowerTrianglePlanes[2].IsSet());
    const double B = CornerHeight(*Grid, 1, 0);
    const double C = CornerHeight(*Grid, 2, 1);
    Grid->GetHeightAtLocation(FVector(-110.f, -250.f, 0.f)); // samples the lower triangle's third corner
    const double A = CornerHeight(*Grid, 2, 0);
    EXPECT_NEAR(OnDiagonal, B + (A - B) / 3.0 + (C - A) / 3.0, 1e-3);
}

TEST(WaterHeightmapTest, EachCornerIsSampledOncePerFrame)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnSea(World);
    UWaterHeightmapComponent* Grid = SpawnGrid(World.Get(), FVector::ZeroVector, FVector(600.f, 300.f, 50.f));
    const FVector Corner(0.f, 0.f, 0.f); // corner (2, 1)
    const float Before = Grid->GetHeightAtLocation(Corner);

    // Raise the sea by 1 m: within the frame, every lookup that needs only corners sampled
    // already still sees the old sea, while a corner not yet sampled sees the new one.
    Ocean->SetActorLocation(FVector(0.f, 0.f, RestHeight + 100.f));
    EXPECT_EQ(Grid->GetHeightAtLocation(Corner), Before);
    EXPECT_EQ(Grid->GetHeightAtLocation(FVector(0.f, 0.f, -500.f)), Before);
    const FVector Fresh(-600.f, -300.f, 0.f); // corner (0, 0)
    EXPECT_NEAR(Grid->GetHeightAtLocation(Fresh), Ocean->GetWaveHeight(Fresh, nullptr), 1e-3f);

    // However many lookups touch it, the corner keeps the one sample of this frame.
    for (float X = -600.f; X <= 600.f; X += 37.5f)
    {
        for (float Y = -300.f; Y <= 300.f; Y += 37.5f)
        {
            Grid->GetHeightAtLocation(FVector(X, Y, 0.f));
        }
    }
    EXPECT_EQ(CornerHeight(*Grid, 2, 1), Before);

    // The next frame samples the sea again.
    World.Tick();
    EXPECT_TRUE(Grid->bGridDirty);
    EXPECT_NEAR(Grid->GetHeightAtLocation(Corner), Ocean->GetWaveHeight(Corner, nullptr), 1e-3f);
    EXPECT_GT(Grid->GetHeightAtLocation(Corner), Before + 50.f);
}

TEST(WaterHeightmapTest, PointsOutsideTheGridAskTheLastOcean)
{
    FTestWorld World;
    SpawnSea(World);
    AOceanManager* Last = SpawnSea(World);
    Last->GlobalWaveAmplitude = 3.f;
    UWaterHeightmapComponent* Grid = SpawnGrid(World.Get(), FVector::ZeroVector, FVector(600.f, 300.f, 50.f));
    for (const FVector& Outside : {FVector(-601.f, 0.f, 0.f), FVector(0.f, 300.f, 0.f), FVector(5000.f, -7000.f, 80.f)})
    {
        EXPECT_EQ(Grid->GetHeightAtLocation(Outside), Last->GetWaveHeight(Outside, nullptr)) << Outside.ToString().ToStdString();
    }
    EXPECT_EQ(Grid->GetOceanManager(), Last);
}

TEST(WaterHeightmapTest, WithoutAnOceanEveryLookupIsZero)
{
    FTestWorld World;
    UWaterHeightmapComponent* Grid = SpawnGrid(World.Get(), FVector::ZeroVector, FVector(600.f, 300.f, 50.f));
    EXPECT_EQ(Grid->GetHeightAtLocation(FVector(10.f, 20.f, 0.f)), 0.f);
    EXPECT_EQ(Grid->GetHeightAtLocation(FVector(0.f, 0.f, 0.f)), 0.f);
    EXPECT_EQ(Grid->GetHeightAtLocation(FVector(9000.f, 0.f, 0.f)), 0.f);
    EXPECT_TRUE(Grid->bOceanSearched);

    // A manager placed after the search is never picked up.
    SpawnSea(World);
    World.Tick();
    EXPECT_EQ(Grid->GetHeightAtLocation(FVector(10.f, 20.f, 0.f)), 0.f);
    EXPECT_EQ(Grid->GetOceanManager(), nullptr);
}

TEST(WaterHeightmapTest, DestroyedOceanAnswersZeroOutside)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnSea(World);
    UWaterHeightmapComponent* Grid = SpawnGrid(World.Get(), FVector::ZeroVector, FVector(600.f, 300.f, 50.f));
    EXPECT_NE(Grid->GetHeightAtLocation(FVector(5000.f, 0.f, 0.f)), 0.f);
    Ocean->Destroy();
    EXPECT_EQ(Grid->GetHeightAtLocation(FVector(5000.f, 0.f, 0.f)), 0.f); // pending kill
    World.Tick();                                                         // collected: the reference is cleared
    EXPECT_EQ(Grid->GetOceanManager(), nullptr);
    EXPECT_EQ(Grid->GetHeightAtLocation(FVector(10.f, 20.f, 0.f)), 0.f);
}

TEST(WaterHeightmapTest, OwnerWithoutBoundsAnswersFromTheOcean)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnSea(World);
    AActor* Bare = World.Spawn<AActor>();
    UWaterHeightmapComponent* Grid = NewObject<UWaterHeightmapComponent>(Bare);
    Grid->RegisterComponent();
    // Zero cells: 0 / 0 and x / 0 never become an index.
    for (const FVector& P : {FVector(0.f, 0.f, 0.f), FVector(120.f, -40.f, 0.f), FVector(-1.f, 0.f, 0.f)})
    {
        EXPECT_EQ(Grid->GetHeightAtLocation(P), Ocean->GetWaveHeight(P, nullptr)) << P.ToString().ToStdString();
    }
    EXPECT_EQ(Grid->CellCount, FIntPoint(1, 1));
    EXPECT_EQ(Grid->CellSize, FVector2D(0.f, 0.f));
}

TEST(WaterHeightmapTest, FarFromTheOriginThePlaneKeepsItsPrecision)
{
    // 10 km out, world coordinates are near 1e6 cm: a plane in world coordinates would lose
    // metres to cancellation; relative to the cell's corner it is exact to float rounding.
    FTestWorld World;
    SpawnSea(World);
    UWaterHeightmapComponent* Grid = SpawnGrid(World.Get(), FVector(1e6f, 1e6f, 0.f), FVector(600.f, 300.f, 50.f));
    for (const FVector& P :
        {FVector(1e6f - 410.5f, 1e6f - 250.25f, 0.f), FVector(1e6f + 137.f, 1e6f + 288.5f, 0.f), FVector(1e6f + 300.f, 1e6f, 0.f)})
    {
        SCOPED_TRACE(P.ToString().ToStdString());
        const float Height = Grid->GetHeightAtLocation(P);
        EXPECT_NEAR(Height, Interpolated(*Grid, P.X, P.Y), 1e-2);
    }
}
