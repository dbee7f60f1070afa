/*
 * Answers water height queries from a grid of cells laid over the owner's bounds, each cell split
 * into two triangles whose planes approximate the ocean surface. The tick only marks the grid
 * stale; the next query or diagnostic draw rebuilds it and empties the caches. Corner heights and
 * triangle planes are then filled on demand, so repeated queries between two ticks reuse the ocean
 * samples. Points outside the grid go straight to the ocean manager.
 */
#include "WaterHeightmapComponent.h"

#include "OceanManager.h"
#include "core/math/Color.h"
#include "core/math/MathUtility.h"
#include "object/Reflection.h"
#include "world/Actor.h"
#include "world/ActorIterator.h"
#include "world/DebugDraw.h"
#include "world/World.h"

#include <cmath>

namespace
{
/// Step of the diagnostic sampling, as a share of the cell size.
constexpr float DrawSampleStep = 0.13f;
/// Keeps a cell count an int32 and the corner count of two axes within an int32 array.
constexpr float MaxCellsPerAxis = 32768.f;

const FColor TriangleColour(40, 200, 255);
const FColor SampleColour(255, 255, 255);

/// Whole cells along an axis of Size cm: halves go up, then at least 1; 1 for a cell size
/// that is not positive or a quotient that is not finite.
int32 CountCells(float Size, float DesiredCellSize)
{
    // Adding 0.5 before the floor rounds to the nearest count: 250 / 100 gives 3 cells, 240 / 100
    // gives 2. A zero cell size yields a non-finite or NaN quotient here, which the next test
    // turns into 1.
    const float Cells = FMath::FloorToFloat(Size / DesiredCellSize + 0.5f);
    if (!(DesiredCellSize > 0.f) || !std::isfinite(Cells) || !(Cells >= 1.f))
    {
        return 1;
    }
    // With both axes at the cap there are 32769 × 32769 = 1,073,807,361 corners, which still fits
    // an int32.
    return static_cast<int32>(FMath::Min(Cells, MaxCellsPerAxis));
}
} // namespace

UClass* UWaterHeightmapComponent::StaticClass()
{
    static UClass* Class = DefineClass<UWaterHeightmapComponent>(
        "/Script/BuoyancyPlugin", "WaterHeightmapComponent", CLASS_EditInlineNew, [](TClassBuilder<UWaterHeightmapComponent>& B) {
            B.Property("DesiredCellSize", &UWaterHeightmapComponent::DesiredCellSize, Reflect::Edit);
            B.Property("bOnlyCollidingComponents", &UWaterHeightmapComponent::bOnlyCollidingComponents, Reflect::Edit);
            B.Property("GridSizeMultiplier", &UWaterHeightmapComponent::GridSizeMultiplier, Reflect::Edit);
            B.Property("bDrawUsedTriangles", &UWaterHeightmapComponent::bDrawUsedTriangles, Reflect::Edit);
            B.Property("bDrawHeightmap", &UWaterHeightmapComponent::bDrawHeightmap, Reflect::Edit);
            B.Property("OceanManager", &UWaterHeightmapComponent::OceanManager, Reflect::Internal);
        });
    return Class;
}

UWaterHeightmapComponent::UWaterHeightmapComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
    SetComponentTickEnabled(true);
}

UWaterHeightmapComponent::~UWaterHeightmapComponent() = default;

void UWaterHeightmapComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Must come before the drawing, so that the samples drawn use the owner's current bounds. A
    // query made earlier in the frame than this tick can still be answered from the previous grid.
    bGridDirty = true;
    if (bDrawHeightmap)
    {
        DrawHeightmap();
    }
}

// ---- Grid ----------------------------------------------------------------------------------

void UWaterHeightmapComponent::UpdateGrid()
{
    if (!bGridDirty)
    {
        return;
    }
    // The world is searched on the first refresh only; later refreshes keep the manager found
    // then.
    if (!bOceanSearched)
    {
        FindOceanManager();
        bOceanSearched = true;
    }
    FVector Origin = FVector::ZeroVector;
    FVector BoxExtent = FVector::ZeroVector;
    if (const AActor* Owner = GetOwner())
    {
        Owner->GetActorBounds(bOnlyCollidingComponents, Origin, BoxExtent, false);
    }
    // The minimum corner of the bounds is the fixed point, and the multiplier stretches the grid
    // from there: an extent of 200 with a multiplier of 1.5 gives a side of 600.
    GridOrigin = FVector2D(Origin.X - BoxExtent.X, Origin.Y - BoxExtent.Y);
    GridSize = FVector2D(BoxExtent.X * 2.f * GridSizeMultiplier, BoxExtent.Y * 2.f * GridSizeMultiplier);
    CellCount = FIntPoint(CountCells(GridSize.X, DesiredCellSize), CountCells(GridSize.Y, DesiredCellSize));
    // Derived from the rounded count, not from DesiredCellSize, so that whole cells fill the grid
    // exactly: 1050 cm at a desired 100 becomes 11 cells of about 95.45 cm.
    CellSize = FVector2D(GridSize.X / static_cast<float>(CellCount.X), GridSize.Y / static_cast<float>(CellCount.Y));
    ResetCaches();
    bGridDirty = false;
}

void UWaterHeightmapComponent::FindOceanManager()
{
    // There is no early exit, so the last manager not pending kill wins. When none is found,
    // OceanManager keeps its value.
    for (TActorIterator<AOceanManager> It(GetWorld()); It; ++It)
    {
        if (!It->IsPendingKill())
        {
            OceanManager = *It;
        }
    }
}

// Needs the new CellCount. Emptying each array before sizing it leaves every entry unset; SetNum
// alone would keep heights and planes of the previous grid.
void UWaterHeightmapComponent::ResetCaches()
{
    // Clearing keeps the arrays' memory, so only a change of cell count reallocates.
    const int32 NumCorners = (CellCount.X + 1) * (CellCount.Y + 1);
    const int32 NumCells = CellCount.X * CellCount.Y;
    CornerHeights.Reset();
    CornerHeights.SetNum(NumCorners);
    LowerTrianglePlanes.Reset();
    LowerTrianglePlanes.SetNum(NumCells);
    UpperTrianglePlanes.Reset();
    UpperTrianglePlanes.SetNum(NumCells);
}

// ---- Lookup --------------------------------------------------------------------------------

float UWaterHeightmapComponent::GetHeightAtLocation(const FVector& Location)
{
    UpdateGrid();
    const float Dx = Location.X - GridOrigin.X;
    const float Dy = Location.Y - GridOrigin.Y;
    // The cell is found in floating point: a zero or non-finite cell size, and a point far
    // outside, land outside the grid before anything becomes an integer.
    const float CellX = FMath::FloorToFloat(Dx / CellSize.X);
    const float CellY = FMath::FloorToFloat(Dy / CellSize.Y);
    // The far edges are exclusive, so I + 1 and J + 1 stay within the corner array. NaN fails
    // these comparisons and counts as outside.
    const bool bInside = CellX >= 0.f && CellX < static_cast<float>(CellCount.X) && CellY >= 0.f && CellY < static_cast<float>(CellCount.Y);
    if (!bInside)
    {
        return IsValid(OceanManager) ? OceanManager->GetWaveHeight(Location, nullptr) : 0.f;
    }
    const int32 I = static_cast<int32>(CellX);
    const int32 J = static_cast<int32>(CellY);
    // Offsets within the cell, cm; the planes are relative to corner (I, J).
    const float Fx = Dx - CellX * CellSize.X;
    const float Fy = Dy - CellY * CellSize.Y;

    // Both triangles share corners (I, J) and (I + 1, J + 1); this picks the third, (I + 1, J) for
    // lower and (I, J + 1) for upper. Equal offsets go to upper.
    const bool bLower = Fx > Fy;
    TOptional<FPlane>& Entry = (bLower ? LowerTrianglePlanes : UpperTrianglePlanes)[I * CellCount.Y + J];
    if (!Entry.IsSet())
    {
        const int32 MidI = bLower ? I + 1 : I;
        const int32 MidJ = bLower ? J : J + 1;
        const FVector WorldA = GetCornerSample(MidI, MidJ);
        const FVector WorldB = GetCornerSample(I, J);
        const FVector WorldC = GetCornerSample(I + 1, J + 1);
        // Cell-relative coordinates keep the products in the plane small, where large world
        // coordinates would cost float precision.
        const FVector A(bLower ? CellSize.X : 0.f, bLower ? 0.f : CellSize.Y, WorldA.Z);
        const FVector B(0.f, 0.f, WorldB.Z);
        const FVector C(CellSize.X, CellSize.Y, WorldC.Z);
        Entry.Emplace(GetTrianglePlane(A, B, C));
        // Reached only when a plane is first computed, so a triangle is drawn at most once per
        // grid refresh, and only if a query touched it.
        if (bDrawUsedTriangles || bDrawHeightmap)
        {
            const UWorld* World = GetWorld();
            DrawDebugLine(World, WorldA, WorldB, TriangleColour);
            DrawDebugLine(World, WorldB, WorldC, TriangleColour);
            DrawDebugLine(World, WorldC, WorldA, TriangleColour);
        }
    }
    const FPlane& Plane = Entry.GetValue();
    if (Plane.W == 0.f)
    {
        return 0.f;
    }
    // Example with 100 cm cells and lower heights A = 10, B = 0, C = 30: the plane is X = -2000, Y
    // = -1000, Z = 0, W = -10000, so Fx = 50, Fy = 20 gives -90000 / -10000 = 9.
    return (Fx * Plane.Y + Fy * Plane.X + Plane.Z) / Plane.W;
}

FVector UWaterHeightmapComponent::GetCornerSample(int32 I, int32 J)
{
    const float X = static_cast<float>(I) * CellSize.X + GridOrigin.X;
    const float Y = static_cast<float>(J) * CellSize.Y + GridOrigin.Y;
    TOptional<float>& Height = CornerHeights[I * (CellCount.Y + 1) + J];
    if (!Height.IsSet())
    {
        // Without a manager the water is answered as 0 and no ocean is asked.
        Height.Emplace(OceanManager ? OceanManager->GetWaveHeight(FVector(X, Y, 0.f), nullptr) : 0.f);
    }
    return FVector(X, Y, Height.GetValue());
}

// Expands the plane equation through three points. The result stores the factor of y in X and the
// factor of x in Y, an order the height lookup relies on. W is twice the signed area of the XY
// footprint, negative for lower and positive for upper triangles; dividing by it cancels the sign.
FPlane UWaterHeightmapComponent::GetTrianglePlane(const FVector& A, const FVector& B, const FVector& C)
{
    const float P0 = (B.Z - A.Z) * C.Y + (A.Y - B.Y) * C.Z - A.Y * B.Z + B.Y * A.Z;
    const float P1 = (A.Z - B.Z) * C.X + (B.X - A.X) * C.Z + B.Z * A.X - A.Z * B.X;
    const float P2 = (B.Y * A.X - A.Y * B.X) * C.Z + (A.Z * B.X - B.Z * A.X) * C.Y + (A.Y * B.Z - B.Y * A.Z) * C.X;
    const float P3 = (A.Y - B.Y) * C.X + (B.X - A.X) * C.Y + B.Y * A.X - A.Y * B.X;
    return FPlane(P1, P0, P2, P3);
}

// ---- Diagnostics ---------------------------------------------------------------------------

void UWaterHeightmapComponent::DrawHeightmap()
{
    UpdateGrid();
    const float StepX = DrawSampleStep * CellSize.X;
    const float StepY = DrawSampleStep * CellSize.Y;
    // A zero or NaN step would keep the loops below from advancing.
    if (!(StepX > 0.f) || !(StepY > 0.f))
    {
        return;
    }
    const UWorld* World = GetWorld();
    for (float X = GridOrigin.X; X < GridOrigin.X + GridSize.X; X += StepX)
    {
        for (float Y = GridOrigin.Y; Y < GridOrigin.Y + GridSize.Y; Y += StepY)
        {
            const float Height = GetHeightAtLocation(FVector(X, Y, 0.f));
            DrawDebugPoint(World, FVector(X, Y, Height), 4.f, SampleColour);
        }
    }
}
