#pragma once

// Bone and attached-body buoyancy: floats the primitive this component is attached to.
// On a skeletal mesh with ApplyForceToBones every bone body is one buoyant sphere at its
// centre of mass, pushed directly and slowed by subtracting a share of its velocity (bone
// mode); otherwise the test points of the point model act on the parent (attached-body
// mode). A parent that does not simulate can be placed on the water surface, and an
// optional constraint keeps the parent upright.

#include "core/Array.h"
#include "core/Name.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"
#include "object/EnumAsByte.h"
#include "world/SceneComponent.h"

class AOceanManager;
class UPrimitiveComponent;
class UScriptStruct;
class USkinnedMeshComponent;
class UWorld;

/// Settings of one bone in bone mode.
struct FStructBoneOverride
{
    static UScriptStruct* StaticStruct(); // reflected struct "StructBoneOverride"

    FName BoneName;          // bone whose body the entry applies to
    float Density = 600.f;   // replaces MeshDensity for that body, kg/m³
    float TestRadius = 10.f; // cm, replaces TestPointRadius for that body (its magnitude is used)
};

class UBuoyancyForceComponent : public USceneComponent
{
public:
    using Super = USceneComponent;
    static UClass* StaticClass(); // reflected class "BuoyancyForceComponent"

    UBuoyancyForceComponent();
    ~UBuoyancyForceComponent() override;

    // ---- Reflected properties, in declaration order ----
    AOceanManager* OceanManager = nullptr;    // the ocean; the world's first when unset at initialisation
    float MeshDensity = 600.f;                // density of the body, in the unit of FluidDensity (kg/m³)
    float FluidDensity = 1025.f;              // density of the water, kg/m³
    float FluidLinearDamping = 1.f;           // 1/s added when every point is under water; bones lose 0.1 × it of their velocity per tick
    float FluidAngularDamping = 1.f;          // 1/s added when every point is under water; bones lose 0.1 × π/180 × it of their spin per tick
    FVector VelocityDamper = FVector(0.1f);   // per-axis factor of the velocity damping force, 1/s
    bool ClampMaxVelocity = false;            // limit the speed while under water
    float MaxUnderwaterVelocity = 1000.f;     // cm/s, the speed limit
    float TestPointRadius = 10.f;             // cm, radius of each test sphere
    TArray<FVector> TestPoints;               // cm, in the parent's local space before its scale
    bool ApplyForceToBones = false;           // bone mode on a skeletal mesh parent
    bool SnapToSurfaceIfNoPhysics = false;    // place a parent that does not simulate on the water
    bool TwoGerstnerIterations = false;       // every water query uses the two-pass height
    TArray<float> PointDensityOverride;       // element j replaces MeshDensity for test point j
    TArray<FStructBoneOverride> BoneOverride; // per-bone density and radius; the last match wins
    bool DrawDebugPoints = false;             // draw the test points and bone spheres
    bool EnableStayUprightConstraint = false; // add the stay-upright constraint to the parent
    float StayUprightStiffness = 50.f;        // 1/s², strength of the stay-upright drive
    float StayUprightDamping = 5.f;           // 1/s, damping of the stay-upright drive
    FRotator StayUprightDesiredRotation = FRotator::ZeroRotator; // degrees, target rotation of the drive
    bool EnableWaveForces = false;                               // add the wave push
    float WaveForceMultiplier = 2.f;                             // scale of the wave push
    TEnumAsByte<ETickingGroup> TickGroup = TG_PrePhysics;        // copied into the tick function at construction only

    // ---- Engine overrides ----
    void InitializeComponent() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    /// Adds a new stay-upright constraint to Target, held against the world; nothing
    /// without Target or with EnableStayUprightConstraint off.
    void SetupStayUprightConstraint(UPrimitiveComponent* Target);

private:
    void TickBones(USkinnedMeshComponent& Parent, float GravityZ);
    void TickAttachedBody(UPrimitiveComponent& Parent);
    void DrawPoint(const FVector& Location, bool bSubmerged) const;

    float DefaultAngularDamping = 0.f; // the parent's own, read at initialisation
    float DefaultLinearDamping = 0.f;  // the parent's own, read at initialisation
    UWorld* CachedWorld = nullptr;     // the component's world, passed to every water query
};
