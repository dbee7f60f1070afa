#pragma once

// A static mesh that floats a rigid body on the triangles of its cooked collision mesh.
// Every frame each collision vertex is placed in the world and measured against the
// water; each triangle is cut at the waterline, and every submerged piece gets a
// hydrostatic force (the water pressure at its centre times its area, along the
// normal) and a pressure drag from the body's velocity there. The forces go to the
// attach parent's body when the parent is a primitive, else to the component's own.
// Heights come from a water height grid on the same actor when there is one.

#include "BuoyantMeshRecords.h"
#include "core/Array.h"
#include "object/WeakObjectPtr.h"
#include "world/StaticMeshComponent.h"

class AOceanManager;
class UWaterHeightmapComponent;
struct FBodyInstance;

class UBuoyantMeshComponent : public UStaticMeshComponent
{
public:
    using Super = UStaticMeshComponent;
    static UClass* StaticClass(); // reflected class "BuoyantMeshComponent"

    UBuoyantMeshComponent();
    ~UBuoyantMeshComponent() override;

    // ---- Reflected properties, in declaration order ----
    bool bVerticalForcesOnly = false;      // apply only the Z of every force, at the same point
    bool bUseWaterPatch = true;            // heights from the actor's water height grid when there is one
    bool bUseStaticForces = true;          // apply the hydrostatic force
    bool bUseDynamicForces = true;         // apply the velocity-dependent pressure force
    AOceanManager* OceanManager = nullptr; // the ocean; the world's first when unset at the first tick
    bool bDrawForceArrows = false;         // diagnostics switch; not read
    bool bDrawWaterline = false;           // draw the waterline of every cut triangle
    bool bDrawVertices = false;            // diagnostics switch; not read
    bool bDrawTriangles = false;           // diagnostics switch; not read
    bool bDrawSubtriangles = false;        // diagnostics switch; not read
    float ForceArrowSize = 1.f;            // diagnostics setting; not read
    bool bOverrideMeshDensity = false;     // at the first tick, set the body's mass to mesh volume × MeshDensity
    float MeshDensity = 0.0008f;           // kg/cm³ (800 kg/m³)
    bool bOverrideMass = false;            // at the first tick, set the body's mass to Mass (after the density override)
    float Mass = 10000.f;                  // kg
    float WaterDensity = 0.001027f;        // kg/cm³ (1027 kg/m³), of both forces

    /// The first call initialises; every call then applies the forces of the frame.
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    /// The component whose body receives the forces; null before the first tick or once destroyed.
    UPrimitiveComponent* GetPhysicsBody() const { return PhysicsBody.Get(); }
    /// The grid found on the owner at the first tick, or null.
    UWaterHeightmapComponent* GetWaterHeightmap() const { return WaterHeightmap; }
    /// The collision triangles read at the first tick.
    const TArray<FBuoyantMeshSection>& GetSections() const { return Sections; }
    /// The first tick has run.
    bool IsBuoyancyInitialized() const { return bBuoyancyInitialized; }

    // ---- Steps of the model ----
    /// Body, ocean, grid, tick order, sections, world, gravity and mass; run by the first tick.
    void InitializeBuoyancy();
    /// Every cooked triangle mesh of the body setup, in order; empty without one.
    TArray<FBuoyantMeshSection> BuildSections() const;
    /// Enclosed volume of the collision mesh under the current world transform, cm³.
    float ComputeMeshVolume() const;
    /// Measures every vertex and applies the forces of every submerged piece.
    void ApplyBuoyancyForces();
    /// Z of a world point (cm) minus the water height at its X and Y; negative under water.
    float GetVertexDepth(const FVector& P);
    /// The triangle of three vertices in index order: its normal and its vertices by depth.
    static FBuoyantMeshTriangle MakeTriangle(const FBuoyantMeshVertex& R1, const FBuoyantMeshVertex& R2, const FBuoyantMeshVertex& R3);
    /// Appends the submerged pieces of Triangle to OutPieces; a vertex at depth 0 counts as above.
    /// With bDrawWaterline the cut is drawn in World.
    static void SplitAtWaterline(
        const FBuoyantMeshTriangle& Triangle, const UWorld* World, bool bDrawWaterline, TArray<FSubmergedTriangle>& OutPieces);
    /// Force on a piece of Triangle and its centre; Body gives the velocity (null: at rest). Zero
    /// force and centre for a piece of no area.
    FTriangleForce ComputeTriangleForce(const FSubmergedTriangle& Piece, const FBuoyantMeshTriangle& Triangle, const FBodyInstance* Body);
    /// Pressure drag (kg·cm/s²) of water of Density (kg/cm³) on a face of unit Normal and Area
    /// (cm²) moving at Velocity (cm/s).
    static FVector ComputeDynamicForce(float Density, const FVector& Velocity, const FVector& Normal, float Area);

private:
    TWeakObjectPtr<UPrimitiveComponent> PhysicsBody;    // does not keep the body alive
    bool bBuoyancyInitialized = false;                  // the first tick has run
    UWorld* CachedWorld = nullptr;                      // world of the first tick, for the ocean's clock
    float GravityMagnitude = 0.f;                       // cm/s², |gravity Z| of the world at the first tick
    TArray<FBuoyantMeshSection> Sections;               // collision triangles read at the first tick
    UWaterHeightmapComponent* WaterHeightmap = nullptr; // the owner's first water height grid

    TArray<FBuoyantMeshVertex> VertexScratch; // one section's vertices this frame
    TArray<FSubmergedTriangle> PieceScratch;  // one triangle's pieces this frame
};
