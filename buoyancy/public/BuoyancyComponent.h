#pragma once

// Point buoyancy: makes the body of its updated component float. Every frame each test
// point under the water adds a buoyancy force and a velocity damping force at that point,
// optionally a push along the sea's wave direction; then the speed under water can be
// clamped and the body's damping rises with the share of submerged points. A body that
// does not simulate is placed on the water surface instead. An optional constraint keeps
// the body upright.

#include "core/Array.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"
#include "world/MovementComponent.h"

class AOceanManager;
class UPhysicsConstraintComponent;
struct FBodyInstance;

class UBuoyancyComponent : public UMovementComponent
{
public:
    using Super = UMovementComponent;
    static UClass* StaticClass(); // reflected class "BuoyancyComponent"

    UBuoyancyComponent();
    ~UBuoyancyComponent() override;

    // ---- Reflected properties, in declaration order ----
    AOceanManager* OceanManager = nullptr;                       // the ocean; the world's first when unset at initialisation
    float MeshDensity = 600.f;                                   // density of the body, in the unit of FluidDensity (kg/m³)
    float FluidDensity = 1025.f;                                 // density of the water, kg/m³
    float FluidLinearDamping = 1.f;                              // 1/s of linear damping added when every point is under water
    float FluidAngularDamping = 1.f;                             // 1/s of angular damping added when every point is under water
    FVector VelocityDamper = FVector(0.1f);                      // per-axis factor of the velocity damping force, 1/s
    bool ClampMaxVelocity = false;                               // limit the body's speed while under water
    float MaxUnderwaterVelocity = 1000.f;                        // cm/s, the speed limit
    float TestPointRadius = 10.f;                                // cm, radius of the sphere around each test point
    TArray<FVector> TestPoints;                                  // cm, in the updated component's local space before its scale
    TArray<float> PointDensityOverride;                          // element j replaces MeshDensity for test point j
    bool DrawDebugPoints = false;                                // draw the test points
    float StayUprightStiffness = 50.f;                           // 1/s², strength of the stay-upright drive
    float StayUprightDamping = 5.f;                              // 1/s, damping of the stay-upright drive
    FRotator StayUprightDesiredRotation = FRotator::ZeroRotator; // degrees, target rotation of the drive
    float WaveForceMultiplier = 2.f;                             // scale of the wave push

    // ---- Engine overrides ----
    void InitializeComponent() override;
    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    /// The stay-upright constraint once created; null before.
    UPhysicsConstraintComponent* GetConstraintComponent() const { return ConstraintComp; }
    /// TestPointRadius × the sign of the gravity at initialisation, cm.
    float GetSignedTestRadius() const { return SignedTestRadius; }

protected:
    bool EnableStayUprightConstraint = false;              // create the stay-upright constraint
    bool EnableWaveForces = false;                         // add the wave push
    UPhysicsConstraintComponent* ConstraintComp = nullptr; // the stay-upright constraint

    /// Creates the constraint once, or updates it, holding UpdatedPrimitive upright against the world.
    void SetupStayUprightConstraint();

private:
    /// What every point of one tick shares.
    struct FTickBody
    {
        const FBodyInstance* Body = nullptr; // null when missing or not valid
        float Mass = 0.f;                    // kg
        float GravityZ = 0.f;                // cm/s²
        float InvNumPoints = 0.f;
    };
    /// Forces of one submerged test point at world P with water height WaterZ, cm.
    void ApplyPointForces(const FTickBody& Tick, int32 PointIndex, const FVector& P, float WaterZ);

    float SignedTestRadius = 0.f;      // cm
    float DefaultLinearDamping = 0.f;  // the body's own, read at initialisation
    float DefaultAngularDamping = 0.f; // the body's own, read at initialisation
};
