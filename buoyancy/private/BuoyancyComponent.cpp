/*
 * Keeps a body afloat by sampling the ocean height at a set of test points on every tick and
 * pushing at each point that is under water. Initialisation finds the ocean manager and caches the
 * signed point radius and the body's own damping, so it has to run before the first tick. The tick
 * then sums up how many points are wet, lets a helper add the force for each, and finally limits
 * speed and blends damping by the wet share. A body that does not simulate is simply moved to the
 * water height instead. An optional angular constraint, set up separately, holds the body upright.
 */
#include "BuoyancyComponent.h"

#include "ImmersedSphere.h"
#include "OceanManager.h"
#include "core/math/LinearColor.h"
#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "physics/PhysicsConstraintComponent.h"
#include "world/DebugDraw.h"
#include "world/PrimitiveComponent.h"

namespace
{
using namespace BuoyancySphere;
constexpr float DebugPointSize = 8.f; // pixels

} // namespace

// The function-local static runs the registration on the first call only; later calls return the
// same class pointer.
UClass* UBuoyancyComponent::StaticClass()
{
    static UClass* Class = DefineClass<UBuoyancyComponent>(
        "/Script/BuoyancyPlugin", "BuoyancyComponent", CLASS_None, [](TClassBuilder<UBuoyancyComponent>& B) {
            B.Property("OceanManager", &UBuoyancyComponent::OceanManager, Reflect::EditAdvanced);
            B.Property("MeshDensity", &UBuoyancyComponent::MeshDensity, Reflect::Edit);
            B.Property("FluidDensity", &UBuoyancyComponent::FluidDensity, Reflect::Edit);
            B.Property("FluidLinearDamping", &UBuoyancyComponent::FluidLinearDamping, Reflect::Edit);
            B.Property("FluidAngularDamping", &UBuoyancyComponent::FluidAngularDamping, Reflect::Edit);
            B.Property("VelocityDamper", &UBuoyancyComponent::VelocityDamper, Reflect::EditAdvanced);
            B.Property("ClampMaxVelocity", &UBuoyancyComponent::ClampMaxVelocity, Reflect::Edit);
            B.Property("MaxUnderwaterVelocity", &UBuoyancyComponent::MaxUnderwaterVelocity, Reflect::Edit);
            B.Property("TestPointRadius", &UBuoyancyComponent::TestPointRadius, Reflect::Edit);
            B.Property("TestPoints", &UBuoyancyComponent::TestPoints, Reflect::Edit);
            B.Property("PointDensityOverride", &UBuoyancyComponent::PointDensityOverride, Reflect::EditAdvanced);
            B.Property("DrawDebugPoints", &UBuoyancyComponent::DrawDebugPoints, Reflect::EditAdvanced);
            B.Property("StayUprightStiffness", &UBuoyancyComponent::StayUprightStiffness, Reflect::EditAdvanced);
            B.Property("StayUprightDamping", &UBuoyancyComponent::StayUprightDamping, Reflect::EditAdvanced);
            B.Property("StayUprightDesiredRotation", &UBuoyancyComponent::StayUprightDesiredRotation, Reflect::EditAdvanced);
            B.Property("WaveForceMultiplier", &UBuoyancyComponent::WaveForceMultiplier, Reflect::EditAdvanced);
            B.Property("EnableStayUprightConstraint", &UBuoyancyComponent::EnableStayUprightConstraint, Reflect::EditAdvanced);
            B.Property("EnableWaveForces", &UBuoyancyComponent::EnableWaveForces, Reflect::EditAdvanced);
            B.Property("ConstraintComp", &UBuoyancyComponent::ConstraintComp, Reflect::Internal);
        });
    return Class;
}

UBuoyancyComponent::UBuoyancyComponent() = default;

UBuoyancyComponent::~UBuoyancyComponent() = default;

void UBuoyancyComponent::InitializeComponent()
{
    Super::InitializeComponent();
    // A manager that was already assigned wins over the search. If neither gives one,
    // TickComponent returns at its first check.
    if (!OceanManager)
    {
        OceanManager = FindFirstOceanManager(GetWorld());
    }
    SetupStayUprightConstraint();
    TestPointRadius = FMath::Abs(TestPointRadius);
    // Cached once, while ApplyPointForces also reads TestPointRadius directly, so code that
    // changes the radius later must refresh this value too. With downward gravity it is negative:
    // a radius of 10 gives -10, the offset from a point's centre to its lowest spot.
    SignedTestRadius = TestPointRadius * SignOf(GetGravityZ());
    if (UpdatedPrimitive && !UpdatedPrimitive->IsPendingKill())
    {
        // These are the dry values that TickComponent adds fluid damping to. Reading them back
        // after a tick would count the fluid part twice.
        DefaultLinearDamping = UpdatedPrimitive->GetLinearDamping();
        DefaultAngularDamping = UpdatedPrimitive->GetAngularDamping();
    }
}

void UBuoyancyComponent::BeginPlay()
{
    Super::BeginPlay();
    SetupStayUprightConstraint();
}

// Called from both InitializeComponent and BeginPlay. The second call reuses the existing
// constraint component but rewrites its settings, including the offset taken from the body's
// rotation at that moment.
void UBuoyancyComponent::SetupStayUprightConstraint()
{
    // Without a body there is nothing to hold upright (and nothing to own the constraint).
    if (!EnableStayUprightConstraint || !UpdatedPrimitive || UpdatedPrimitive->IsPendingKill())
    {
        return;
    }
    if (!ConstraintComp)
    {
        ConstraintComp = NewObject<UPhysicsConstraintComponent>(UpdatedPrimitive);
    }
    FConstraintInstance Instance;
    // All linear axes stay free so that the constraint affects rotation without holding the body
    // in place.
    Instance.SetLinearXLimit(LCM_Free, 0.f);
    Instance.SetLinearYLimit(LCM_Free, 0.f);
    Instance.SetLinearZLimit(LCM_Free, 0.f);
    Instance.SetAngularSwing2Limit(ACM_Locked, 0.f);
    Instance.SetAngularTwistLimit(ACM_Locked, 0.f);
    Instance.SetOrientationDriveTwistAndSwing(true, true);
    Instance.SetAngularDriveParams(StayUprightStiffness, StayUprightDamping, 0.f);
    Instance.AngularRotationOffset = StayUprightDesiredRotation + UpdatedPrimitive->GetComponentRotation().GetInverse();

    ConstraintComp->ConstraintInstance = Instance;
    ConstraintComp->SetWorldLocation(UpdatedPrimitive->GetComponentLocation());
    ConstraintComp->AttachToComponent(UpdatedComponent, FAttachmentTransformRules::KeepRelativeTransform);
    // With no second component, the body is constrained against the world rather than against
    // another body.
    ConstraintComp->SetConstrainedComponents(UpdatedPrimitive, NAME_None, nullptr, NAME_None);
}

void UBuoyancyComponent::TickComponent(float /*DeltaTime*/, ELevelTick /*TickType*/, FActorComponentTickFunction* /*ThisTickFunction*/)
{
    if (!OceanManager || !UpdatedComponent || !UpdatedPrimitive)
    {
        return;
    }
    // Only primitive components have bodies that simulate.
    const UPrimitiveComponent* UpdatedBody = static_cast<USceneComponent*>(UpdatedPrimitive) == UpdatedComponent
                                                 ? UpdatedPrimitive
                                                 : Cast<UPrimitiveComponent>(UpdatedComponent);
    if (!UpdatedBody || !UpdatedBody->IsSimulatingPhysics())
    {
        const FVector Location = UpdatedComponent->GetComponentLocation();
        const float WaterZ = OceanManager->GetWaveHeightValue(Location, nullptr, true, false).Z;
        // X and Y come from UpdatedComponent and only the height follows the water. The move is
        // swept, so blocking geometry can stop it.
        UpdatedPrimitive->SetWorldLocation(FVector(Location.X, Location.Y, WaterZ), true, nullptr, ETeleportType::None);
        return;
    }
    const float NumPoints = static_cast<float>(TestPoints.Num());
    // Leaving here also protects the division by the point count below, and the damping stays as
    // it was.
    if (NumPoints < 1.f)
    {
        return;
    }
    // Mass, gravity and body are the same for every point of the tick.
    FTickBody Tick;
    const FBodyInstance* Body = UpdatedPrimitive->GetBodyInstance(NAME_None, true);
    // A null body makes ApplyPointForces use zero velocity, so drag and wave push vanish while
    // buoyancy still acts.
    Tick.Body = Body && Body->IsValidBodyInstance() ? Body : nullptr;
    Tick.Mass = UpdatedPrimitive->GetMass();
    Tick.GravityZ = GetGravityZ();
    Tick.InvNumPoints = 1.f / NumPoints;
    const FTransform& ToWorld = UpdatedComponent->GetComponentTransform();
    int32 Submerged = 0;
    for (int32 Index = 0; Index < TestPoints.Num(); ++Index)
    {
        // Test points are stored in the local space of UpdatedComponent, so they follow its
        // location, rotation and scale.
        const FVector P = ToWorld.TransformPosition(TestPoints[Index]);
        const float WaterZ = OceanManager->GetWaveHeightValue(P, nullptr, true, false).Z;
        const bool bSubmerged = WaterZ > P.Z + SignedTestRadius;
        if (bSubmerged)
        {
            ++Submerged;
            ApplyPointForces(Tick, Index, P, WaterZ);
        }
        if (DrawDebugPoints)
        {
            const FLinearColor Colour = bSubmerged ? FLinearColor(0.f, 0.2f, 0.7f, 0.8f) : FLinearColor(0.8f, 0.7f, 0.2f, 0.8f);
            DrawDebugPoint(GetWorld(), P, DebugPointSize, Colour.ToFColor(true));
        }
    }
    // One wet point is enough to apply the limit. Direction is kept: with a maximum of 1000, a
    // velocity of (0, 0, -1500) becomes (0, 0, -1000).
    if (ClampMaxVelocity && Submerged >= 1)
    {
        const FVector Velocity = UpdatedPrimitive->GetPhysicsLinearVelocity();
        if (Velocity.Size() > MaxUnderwaterVelocity)
        {
            UpdatedPrimitive->SetPhysicsLinearVelocity(Velocity.GetSafeNormal() * MaxUnderwaterVelocity, false);
        }
    }
    const float Share = static_cast<float>(Submerged);
    // Built from the cached default each time, so it never accumulates and returns to the default
    // once no point is wet. With 2 of 4 points wet, fluid damping 1 and default 0.1, the result is
    // 0.25 * 1 * 2 + 0.1 = 0.6.
    UpdatedPrimitive->SetLinearDamping(Tick.InvNumPoints * FluidLinearDamping * Share + DefaultLinearDamping);
    UpdatedPrimitive->SetAngularDamping(Tick.InvNumPoints * FluidAngularDamping * Share + DefaultAngularDamping);
}

// Each point carries an equal share of the lift. For mass 100, mesh density 500, fluid density
// 1000, gravity -980, four points and K of 1, Buoyancy is -980 * 200 * 0.25 = -49000; subtracting
// it below gives an upward force, and four such points lift twice the weight.
void UBuoyancyComponent::ApplyPointForces(const FTickBody& Tick, int32 PointIndex, const FVector& P, float WaterZ)
{
    const float Bottom = P.Z + SignedTestRadius;
    // Immersed fraction of the point's diameter. With radius 10, centre at 100 and water at 105,
    // Bottom is 90 and K is 0.05 * 15 = 0.75.
    const float K = ClampImmersion((0.5f / TestPointRadius) * (WaterZ - Bottom));
    // The override list may be shorter than the point list; points past its end use MeshDensity.
    const float Density = PointDensityOverride.IsValidIndex(PointIndex) ? PointDensityOverride[PointIndex] : MeshDensity;
    const float Mass = Tick.Mass;
    // A density of zero or less displaces no water: such a point gets no buoyancy.
    const float Buoyancy = Density > 0.f ? Tick.GravityZ * (Mass / Density * FluidDensity) * Tick.InvNumPoints * K : 0.f;
    const FVector V = Tick.Body ? Tick.Body->GetUnrealWorldVelocityAtPoint(P) : FVector::ZeroVector;
    // Drag opposes the velocity at this point on each axis and grows with immersion. Unlike
    // buoyancy it is not divided by the point count, so adding points raises the total drag.
    FVector Force(-V.X * VelocityDamper.X * Mass * K, -V.Y * VelocityDamper.Y * Mass * K, -V.Z * VelocityDamper.Z * Mass * K - Buoyancy);
    // Vertical motion is turned into a horizontal push along the wave direction, reversed while
    // the point sinks. It fades as the point goes under: K of 0.75 and a rise of 40 give Q = 10.
    if (EnableWaveForces)
    {
        // The point velocity read for the damping serves here too: nothing has changed it since.
        const float Q = (1.f - K) * FMath::Clamp(V.Z, -20.f, 150.f);
        Force.X += Mass * OceanManager->GlobalWaveDirection.X * Q * WaveForceMultiplier * Tick.InvNumPoints;
        Force.Y += Mass * OceanManager->GlobalWaveDirection.Y * Q * WaveForceMultiplier * Tick.InvNumPoints;
    }
    // Applied at the point rather than the centre of mass, so uneven immersion also turns the
    // body.
    UpdatedPrimitive->AddForceAtLocation(Force, P, NAME_None);
}
