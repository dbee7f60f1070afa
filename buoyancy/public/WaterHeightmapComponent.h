#pragma once

// A per-frame grid of water heights over the owner's bounding box. The ocean is sampled
// once per grid corner and frame; a height inside the grid is interpolated on the
// triangle of the cell that holds the point, and a height outside it comes from the
// ocean directly.

#include "core/Array.h"
#include "core/Optional.h"
#include "core/math/IntPoint.h"
#include "core/math/Plane.h"
#include "core/math/Vector.h"
#include "core/math/Vector2D.h"
#include "world/ActorComponent.h"

class AOceanManager;

class UWaterHeightmapComponent : public UActorComponent
{
public:
    using Super = UActorComponent;
    static UClass* StaticClass(); // reflected class "WaterHeightmapComponent"

    UWaterHeightmapComponent();
    ~UWaterHeightmapComponent() override;

    // ---- Reflected properties, in declaration order ----
    float DesiredCellSize = 300.f;         // cm, wished edge of a cell; the real one divides the grid into whole cells
    bool bOnlyCollidingComponents = false; // the box covers only the owner's components with collision enabled
    float GridSizeMultiplier = 1.f;        // grid size as a multiple of the box size, stretched toward +X and +Y
    bool bDrawUsedTriangles = false;       // draw each grid triangle whose plane is computed
    bool bDrawHeightmap = false;           // sample and draw the whole grid every tick

    /// Absolute water height (world Z, cm) at Location's X and Y (world, cm); Location.Z is not
    /// used. 0 without an ocean manager. Rebuilds the grid first when it is dirty.
    float GetHeightAtLocation(const FVector& Location);
    /// Marks the grid dirty, so the next lookup rebuilds it from the owner's current bounds.
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    /// The ocean that supplies the corner heights; null until the first lookup, or when none was found.
    AOceanManager* GetOceanManager() const { return OceanManager; }

    // ---- Run-time state (not reflected) ----
    FVector2D GridSize = FVector2D::ZeroVector;   // cm, extent of the grid along X and Y
    FVector2D GridOrigin = FVector2D::ZeroVector; // world X and Y of the grid's minimum corner, cm
    FIntPoint CellCount = FIntPoint::ZeroValue;   // cells along X and Y, each at least 1 once built
    FVector2D CellSize = FVector2D::ZeroVector;   // cm, GridSize / CellCount
    /// Water height (world Z, cm) of corner (i, j) at entry i × (CellCount.Y + 1) + j, this frame.
    TArray<TOptional<float>> CornerHeights;
    /// Height planes of cell (i, j)'s triangles at entry i × CellCount.Y + j, this frame: lower
    /// (corners (i, j), (i+1, j), (i+1, j+1)) and upper (corners (i, j), (i, j+1), (i+1, j+1)).
    /// Each is relative to corner (i, j): the height at offsets (x, y) cm from that corner is
    /// (x × Y + y × X + Z) / W.
    TArray<TOptional<FPlane>> LowerTrianglePlanes;
    TArray<TOptional<FPlane>> UpperTrianglePlanes;
    bool bOceanSearched = false; // the ocean manager search has run
    bool bGridDirty = true;      // the grid is rebuilt before the next lookup

private:
    /// Rebuilds the grid from the owner's bounds when it is dirty.
    void UpdateGrid();
    /// Keeps the last ocean manager of the world.
    void FindOceanManager();
    /// Clears the three caches and sizes them for CellCount.
    void ResetCaches();
    /// World X and Y of corner (i, j) (cm) and its water height this frame (world Z, cm).
    FVector GetCornerSample(int32 I, int32 J);
    /// Height plane through three samples whose X and Y are offsets from the cell's corner (i, j), cm;
    /// A is the middle corner of the triangle, B corner (i, j), C corner (i+1, j+1). See the plane caches.
    static FPlane GetTrianglePlane(const FVector& A, const FVector& B, const FVector& C);
    /// The sample grid of the diagnostics.
    void DrawHeightmap();

    AOceanManager* OceanManager = nullptr; // found by the component's own search only
};
