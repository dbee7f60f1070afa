#pragma once

// Triangle buoyancy: floats a simulating static mesh by the triangles of its render mesh.
// The triangles of the mesh's lowest level of detail are read once, at initialisation.
// Every frame the ocean is sampled on a grid of 5 × 4 points over the mesh's footprint,
// each triangle is cut at the waterline and its submerged part split into pieces with a
// horizontal edge; each piece gets a hydrostatic force at its centre of pressure and a
// drag force at its centroid, and each triangle whose wetted area grew a slam force.

#include "BuoyancyVertex.h"
#include "ForceTriangle.h"
#include "core/Array.h"
#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"
#include "core/math/Vector2D.h"
#include "world/SceneComponent.h"

#include <array>

struct FBodyInstance;

class AOceanManager;
class UStaticMeshComponent;
class UWorld;

class UAdvancedBuoyancyComponent : public USceneComponent
{
public:
    using Super = USceneComponent;
    static UClass* StaticClass(); // reflected class "AdvancedBuoyancyComponent"

    UAdvancedBuoyancyComponent();

    // ---- Reflected properties, in declaration order ----
    bool bUseDrag = true;                                  // apply viscous and pressure drag
    bool bDebugOn = false;                                 // diagnostics switch; no computation reads it
    AOceanManager* TheOcean = nullptr;                     // the ocean; replaced by every GetOcean that finds one
    float WaterDensity = 1025.f;                           // kg/m³; read once, at initialisation
    float Gravity = 0.f;                                   // cm/s², the world's gravity Z from initialisation
    float MeshDensity = 800.f;                             // kg/m³; no force reads it
    UStaticMeshComponent* BuoyantMesh = nullptr;           // the floating mesh and its body; null: the attach parent
    FTransform MeshTransform;                              // BuoyantMesh's world transform as last copied by the pass
    float FalseVolume = 0.f;                               // cm², reference area of the slam; the read-back adds the mesh area
    float BuoyancyReductionCoefficient = 0.f;              // fraction taken off the vertical hydrostatic force
    float BuoyancyPitchReductionCoefficient = 0.f;         // fore-aft reduction of the vertical hydrostatic force
    float DensityCorrection = 1.f;                         // no computation reads it
    float DensityCorrectionModifier = 0.1f;                // factor of the hydrostatic force
    float SubmergedVolume = 0.f;                           // cm², area of the pieces split since the pass began
    float ImpactCoefficient = 20.f;                        // slam force factor
    FVector DragCoefficient = FVector(15.f, 15.f, 1.f);    // pressure drag: linear factor, quadratic factor, angle exponent
    FVector SuctionCoefficient = FVector(15.f, 15.f, 1.f); // suction drag: linear factor, quadratic factor, angle exponent
    float ViscousDragCoefficient = 0.09f;                  // viscous drag factor
    float MaxSlamAcceleration = 3000.f;                    // cm/s², speed over frame time at which the slam is full
    TArray<FVector> AdvancedGridHeight;                    // the 20 grid points of the pass: world X, world Y (cm), water height (world Z, cm)
    TArray<FForceTriangle> SubmergedTris;                  // the submerged pieces of the pass
    TArray<float> TriSizes;                                // cm², mesh-space area of each mesh triangle
    TArray<float> TriSubmergedArea;                        // cm², per mesh triangle, its submerged area at its last submerged pass

    // ---- Reflected functions ----
    /// Hydrostatic and drag force of one piece on BuoyantMesh's body.
    void ApplyForce(FForceTriangle TriForce);
    /// A world-space force (kg·cm/s²) at a world point (cm) on BuoyantMesh's body.
    void ApplySlamForce(FVector SlamForce, FVector TriCenter);
    /// Diagnostic hook: changes nothing.
    void DrawDebugStuff(FForceTriangle TriForce, FColor DebugColor);
    /// TheOcean = the last ocean manager of the world, when there is one.
    void GetOcean();
    /// Position's Z minus the water height there (cm, negative under water): from the nearest
    /// grid point, or with bJustGetHeightAtLocation from the ocean directly. Position is world space, cm.
    float GetOceanDepthFromGrid(FVector Position, bool bJustGetHeightAtLocation);
    /// MeshDensity = NewDensity (kg/m³); NewWaterDensity changes nothing.
    void SetMeshDensity(float NewDensity, float NewWaterDensity);
    /// Cuts H, M, L (ordered by world Z, highest first) along the horizontal through M into a
    /// lower and an upper piece with InArrow as their normal; both are also collected.
    TArray<FForceTriangle> SplitTriangle(FBuoyancyVertex H, FBuoyancyVertex M, FBuoyancyVertex L, FVector InArrow);
    /// Area of a triangle, in the squared unit of its coordinates.
    float TriangleArea(FVector A, FVector B, FVector C);

    // ---- Engine overrides ----
    void InitializeComponent() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    /// Appends the triangles of a 16-bit index copy and a position copy (FVector at every
    /// Stride bytes) to MeshTriangles, TriSizes, TriSubmergedArea and FalseVolume. A
    /// triangle with an index outside the positions is skipped.
    void AppendMeshTriangles(const TArray<uint16>& Indices, const TArray<uint8>& Positions, int32 Stride, int32 NumTriangles);
    /// The world the component took at initialisation.
    UWorld* GetCachedWorld() const { return CachedWorld; }
    /// kg·cm/s² per cm³, the weight of one cubic centimetre of water from initialisation.
    float GetWaterWeight() const { return WaterWeight; }

    // ---- Run-time state (not reflected) ----
    TArray<std::array<FVector, 3>> MeshTriangles; // three corners per mesh triangle, mesh space (cm, unscaled)
    FVector LocalBoundsMin = FVector::ZeroVector; // mesh space, cm
    FVector LocalBoundsMax = FVector::ZeroVector; // mesh space, cm

private:
    /// MeshTransform during a pass as the columns of its matrix, and the grid's cells, for many points.
    struct FPassFrame
    {
        FPassFrame(const FTransform& Transform, const FVector& BoundsMin, const FVector& BoundsMax);
        /// Mesh space (cm) to world space (cm).
        FVector ToWorld(const FVector& Local) const { return Translation + AxisX * Local.X + AxisY * Local.Y + AxisZ * Local.Z; }
        /// World Z (cm) of a mesh-space point (cm).
        float WorldZ(const FVector& Local) const { return Translation.Z + AxisX.Z * Local.X + AxisY.Z * Local.Y + AxisZ.Z * Local.Z; }
        /// World space (cm) to mesh space (cm); a zero scale gives 0 on its axis.
        FVector ToLocal(const FVector& World) const
        {
            const FVector D = World - Translation;
            return FVector((UnitX | D) * InvScale.X, (UnitY | D) * InvScale.Y, (UnitZ | D) * InvScale.Z);
        }

        FVector Translation;         // cm
        FVector AxisX, AxisY, AxisZ; // the mesh's axes in world space, scaled
        FVector UnitX, UnitY, UnitZ; // the same, unit length
        FVector InvScale;            // 1 / scale, 0 for a zero scale
        FVector2D GridOrigin;        // mesh space, cm: the first grid point
        FVector2D GridCells;         // grid cells per cm along mesh X and Y
    };

    /// Forces summed as the body sums them: their total and its moment about the centre of mass.
    struct FForceSum
    {
        FVector Origin;                       // the body's centre of mass, world cm
        FVector Force = FVector::ZeroVector;  // kg·cm/s²
        FVector Torque = FVector::ZeroVector; // kg·cm²/s²
        bool bAny = false;                    // a force was added
        /// Adds Force (world) at world Location (cm) when it is finite and longer than 1e-8.
        void Add(const FVector& InForce, const FVector& Location);
    };

    /// Finds BuoyantMesh (or the static-mesh attach parent); false with the on-screen message.
    bool FindMesh();
    /// Copies the triangles of the mesh's lowest level of detail.
    void ReadMeshTriangles();
    /// One frame: grid, waterline cut, slam forces, then the pieces' forces.
    void UpdateBuoyancy();
    /// Fills AdvancedGridHeight from the ocean.
    void FillWaterGrid();
    /// Index of the grid point nearest to a mesh-space point (cm).
    int32 GridIndex(const FVector& Local) const;
    /// Brings CornerCells up to date with MeshTriangles and the bounds.
    void UpdateCornerCells();
    /// Depth (cm) of a world point at mesh-space Local from the grid of this pass.
    float GridDepth(const FVector& Position, const FVector& Local) const;
    /// GridDepth of a world point for the frame of this pass.
    float PassDepth(const FPassFrame& Frame, const FVector& Position) const;
    /// Splits the submerged part of one mesh triangle at world corners C with depths D;
    /// returns its submerged area (cm²), or a negative value when nothing is under water.
    float SubmergeTriangle(const FPassFrame& Frame, const FVector C[3], const float D[3], const FVector& Normal);
    /// Orders a piece by world Z, splits it and returns its area, cm².
    float SplitPiece(const FPassFrame& Frame, FBuoyancyVertex A, FBuoyancyVertex B, FBuoyancyVertex C, const FVector& Normal);
    /// The slam of triangle Index with submerged area Area (cm²) at centroid Centroid (world, cm).
    void ApplyTriangleSlam(
        const FBodyInstance* Body, float Mass, int32 Index, float Area, const FVector& Centroid, const FVector& Normal, FForceSum& Sum);
    /// Hydrostatic and drag force of one piece, with the mesh's current frame.
    void ApplyPieceForce(const FForceTriangle& TriForce, const FPassFrame& Frame, const FBodyInstance* Body, FForceSum& Sum);
    /// Hands the summed forces to BuoyantMesh's body.
    void AddBodyForces(const FForceSum& Sum);

    UWorld* CachedWorld = nullptr; // the component's world, from initialisation
    // The corners never move in mesh space, so their nearest grid points are found once.
    TArray<uint8> CornerCells;                    // grid index of every corner, three per mesh triangle
    FVector CornerCellsMin = FVector::ZeroVector; // LocalBoundsMin they were found with, cm
    FVector CornerCellsMax = FVector::ZeroVector; // LocalBoundsMax they were found with, cm
    float WaterWeight = 0.f;                      // kg·cm/s² per cm³
};
