/*
 * Floats the primitive it is attached to by testing spheres against the wave height and pushing
 * the submerged ones against gravity. InitializeComponent finds an ocean manager and records the
 * parent's damping; each tick then takes one path. A parent that is not simulating may be snapped
 * to the water height, a skeletal mesh may get one sphere per bone body, and otherwise TestPoints
 * are used as spheres fixed in the parent's space. Both force paths measure immersion as the part
 * of the sphere's diameter under water and scale lift and drag by it.
 */
#include "BuoyancyForceComponent.h"

#include "ImmersedSphere.h"
#include "OceanManager.h"
#include "core/math/LinearColor.h"
#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "physics/PhysicsConstraintComponent.h"
#include "world/DebugDraw.h"
#include "world/PhysicsVolume.h"
#include "world/PrimitiveComponent.h"
#include "world/SkeletalMeshComponent.h"

namespace
{
using namespace BuoyancySphere;
constexpr float DebugPointSize = 8.f;               // pixels
constexpr float AngularDragPerTick = 0.0017453292f; // 0.1 × π/180

} // namespace

UScriptStruct* FStructBoneOverride::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FStructBoneOverride>(
        "/Script/BuoyancyPlugin", "StructBoneOverride", [](TStructBuilder<FStructBoneOverride>& B) {
            B.Property("BoneName", &FStructBoneOverride::BoneName, Reflect::Edit);
            B.Property("Density", &FStructBoneOverride::Density, Reflect::Edit);
            B.Property("TestRadius", &FStructBoneOverride::TestRadius, Reflect::Edit);
        });
    return Struct;
}

UClass* UBuoyancyForceComponent::StaticClass()
{
    using C = UBuoyancyForceComponent;
    static UClass* Class = DefineClass<C>("/Script/BuoyancyPlugin", "BuoyancyForceComponent", CLASS_None, [](TClassBuilder<C>& B) {
        B.Property("OceanManager", &C::OceanManager, Reflect::EditAdvanced);
        B.Property("MeshDensity", &C::MeshDensity, Reflect::Edit);
        B.Property("FluidDensity", &C::FluidDensity, Reflect::Edit);
        B.Property("FluidLinearDamping", &C::FluidLinearDamping, Reflect::Edit);
        B.Property("FluidAngularDamping", &C::FluidAngularDamping, Reflect::Edit);
        B.Property("VelocityDamper", &C::VelocityDamper, Reflect::EditAdvanced);
        B.Property("ClampMaxVelocity", &C::ClampMaxVelocity, Reflect::Edit);
        B.Property("MaxUnderwaterVelocity", &C::MaxUnderwaterVelocity, Reflect::Edit);
        B.Property("TestPointRadius", &C::TestPointRadius, Reflect::Edit);
        B.Property("TestPoints", &C::TestPoints, Reflect::Edit);
        B.Property("ApplyForceToBones", &C::ApplyForceToBones, Reflect::Edit);
        B.Property("SnapToSurfaceIfNoPhysics", &C::SnapToSurfaceIfNoPhysics, Reflect::Edit);
        B.Property("TwoGerstnerIterations", &C::TwoGerstnerIterations, Reflect::Edit);
        B.Property("PointDensityOverride", &C::PointDensityOverride, Reflect::EditAdvanced);
        B.Property("BoneOverride", &C::BoneOverride, Reflect::EditAdvanced);
        B.Property("DrawDebugPoints", &C::DrawDebugPoints, Reflect::EditAdvanced);
        B.Property("EnableStayUprightConstraint", &C::EnableStayUprightConstraint, Reflect::EditAdvanced);
        B.Property("StayUprightStiffness", &C::StayUprightStiffness, Reflect::EditAdvanced);
        B.Property("StayUprightDamping", &C::StayUprightDamping, Reflect::EditAdvanced);
        B.Property("StayUprightDesiredRotation", &C::StayUprightDesiredRotation, Reflect::EditAdvanced);
        B.Property("EnableWaveForces", &C::EnableWaveForces, Reflect::EditAdvanced);
        B.Property("WaveForceMultiplier", &C::WaveForceMultiplier, Reflect::EditAdvanced);
        B.Property("TickGroup", &C::TickGroup, Reflect::EditAdvanced);
    });
    return Class;
}

UBuoyancyForceComponent::UBuoyancyForceComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // InitializeComponent is called only for components that ask for it; without this flag no
    // ocean manager would be looked up and the default damping would not be recorded.
    bWantsInitializeComponent = true;
    bAutoActivate = true;
    PrimaryComponentTick.TickGroup = TickGroup;
}

UBuoyancyForceComponent::~UBuoyancyForceComponent() = default;

void UBuoyancyForceComponent::InitializeComponent()
{
    UActorComponent::InitializeComponent();
    CachedWorld = GetWorld();
    if (!OceanManager)
    {
        OceanManager = FindFirstOceanManager(CachedWorld);
    }
    // A negative radius would put the tested bottom of the sphere above its centre under downward
    // gravity, so the sign is dropped here, before a tick uses the value.
    TestPointRadius = FMath::Abs(TestPointRadius);
    if (UPrimitiveComponent* Parent = Cast<UPrimitiveComponent>(GetAttachParent()))
    {
        SetupStayUprightConstraint(Parent);
        // Read before any tick has run: TickAttachedBody writes the parent's damping as these
        // defaults plus a fluid share, so reading them later would take in the fluid part and
        // count it twice.
        DefaultLinearDamping = Parent->GetLinearDamping();
        DefaultAngularDamping = Parent->GetAngularDamping();
    }
}

// Ties Target to a constraint that leaves translation free and drives its orientation with
// StayUprightStiffness and StayUprightDamping. The settings are copied when this runs, so changing
// the fields afterwards does not alter a constraint already built.
void UBuoyancyForceComponent::SetupStayUprightConstraint(UPrimitiveComponent* Target)
{
    if (!EnableStayUprightConstraint || !Target)
    {
        return;
    }
    FConstraintInstance Instance;
    Instance.SetLinearXLimit(LCM_Free, 0.f);
    Instance.SetLinearYLimit(LCM_Free, 0.f);
    Instance.SetLinearZLimit(LCM_Free, 0.f);
    Instance.SetAngularSwing2Limit(ACM_Locked, 0.f);
    Instance.SetAngularTwistLimit(ACM_Locked, 0.f);
    Instance.SetOrientationDriveTwistAndSwing(true, true);
    Instance.SetAngularDriveParams(StayUprightStiffness, StayUprightDamping, 0.f);
    Instance.AngularRotationOffset = StayUprightDesiredRotation + Target->GetComponentRotation().GetInverse();

    UPhysicsConstraintComponent* Constraint = NewObject<UPhysicsConstraintComponent>(Target);
    Constraint->ConstraintInstance = Instance;
    Constraint->SetWorldLocation(Target->GetComponentLocation());
    Constraint->AttachToComponent(Target, FAttachmentTransformRules::KeepRelativeTransform);
    Constraint->SetConstrainedComponents(Target, NAME_None, nullptr, NAME_None);
    Constraint->RegisterComponent();
}

void UBuoyancyForceComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    UActorComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    UPrimitiveComponent* Parent = Cast<UPrimitiveComponent>(GetAttachParent());
    // TickBones and TickAttachedBody use OceanManager without testing it, so this check has to
    // stay ahead of them.
    if (!IsActive() || !OceanManager || !Parent)
    {
        return;
    }
    if (!Parent->IsSimulatingPhysics())
    {
        if (SnapToSurfaceIfNoPhysics)
        {
            const FVector Location = Parent->GetComponentLocation();
            const float WaterZ = OceanManager->GetWaveHeightValue(Location, CachedWorld, true, TwoGerstnerIterations).Z;
            Parent->SetWorldLocation(FVector(Location.X, Location.Y, WaterZ), false, nullptr, ETeleportType::None);
        }
        return;
    }
    const float GravityZ = VolumeGravityZ(*Parent);
    USkeletalMeshComponent* Skeletal = Cast<USkeletalMeshComponent>(Parent);
    if (Skeletal && ApplyForceToBones)
    {
        TickBones(*Skeletal, GravityZ);
    }
    else
    {
        TickAttachedBody(*Parent);
    }
}

// Treats each bone that has a valid body with gravity on as one sphere at its centre of mass, and
// applies force, then drag, then the speed limit straight to that body.
void UBuoyancyForceComponent::TickBones(USkinnedMeshComponent& Parent, float GravityZ)
{
    TArray<FName> BoneNames;
    Parent.GetBoneNames(BoneNames);
    for (const FName BoneName : BoneNames)
    {
        FBodyInstance* Body = Parent.GetBodyInstance(BoneName, false);
        if (!Body || !Body->IsValidBodyInstance() || !Body->bEnableGravity)
        {
            continue;
        }
        const FVector P = Body->GetMassSpace().GetTranslation();
        const float WaterZ = OceanManager->GetWaveHeightValue(P, CachedWorld, true, TwoGerstnerIterations).Z;
        float Density = MeshDensity;
        float Radius = TestPointRadius;
        // There is no early exit, so when a bone is listed twice the last entry wins. The radius
        // sign is dropped here because InitializeComponent does that for TestPointRadius alone.
        for (const FStructBoneOverride& Override : BoneOverride)
        {
            if (Override.BoneName == BoneName)
            {
                Density = Override.Density;
                Radius = FMath::Abs(Override.TestRadius);
            }
        }
        const float Bottom = P.Z + SignOf(GravityZ) * Radius;
        const bool bSubmerged = WaterZ > Bottom;
        if (bSubmerged)
        {
            // Dividing by twice the radius gives the share of the diameter under water. With
            // downward gravity, P.Z 0, Radius 10 and WaterZ 5, Bottom is -10 and the share is 15 ×
            // 0.05 = 0.75.
            const float K = ClampImmersion((WaterZ - Bottom) * (0.5f / FMath::Abs(Radius)));
            // Mass / Density is the bone's volume, so buoyancy is the weight of the fluid filling
            // that volume. With Mass 6, Density 600, FluidDensity 1000, GravityZ -980 and K 1 it
            // is +9800, against a weight of 5880.
            const float Mass = Parent.CalculateMass(BoneName);
            // A density of zero or less displaces no water: such a bone gets no buoyancy.
            const float Buoyancy = Density > 0.f ? (-1.f / Density) * Mass * FluidDensity * GravityZ * K : 0.f;
            const FVector V = Body->GetUnrealWorldVelocity();
            FVector Force(-V.X * VelocityDamper.X * K * Mass, -V.Y * VelocityDamper.Y * K * Mass, -Mass * VelocityDamper.Z * V.Z * K + Buoyancy);
            if (EnableWaveForces)
            {
                // The wave push is strongest on a bone that is barely wet and vanishes at full
                // immersion. With K 0.75 and an upward speed of 400, the clamp gives 150 and Q is
                // 37.5.
                const float Q = (1.f - K) * FMath::Clamp(Body->GetUnrealWorldVelocity().Z, -20.f, 150.f);
                Force.X += OceanManager->GlobalWaveDirection.X * Mass * Q * WaveForceMultiplier;
                Force.Y += OceanManager->GlobalWaveDirection.Y * Mass * Q * WaveForceMultiplier;
            }
            Body->AddForce(Force, true, false);
            // The second argument adds to the present velocity instead of replacing it, so this
            // takes away a fraction per tick: FluidLinearDamping 1 removes a tenth of the speed.
            Body->SetLinearVelocity(-Body->GetUnrealWorldVelocity() * (FluidLinearDamping * 0.1f), true);
            Body->SetAngularVelocityInRadians(-Body->GetUnrealWorldAngularVelocityInRadians() * (FluidAngularDamping * AngularDragPerTick), true);
            if (ClampMaxVelocity)
            {
                const FVector Velocity = Body->GetUnrealWorldVelocity();
                if (Velocity.Size() > MaxUnderwaterVelocity)
                {
                    Body->SetLinearVelocity(Velocity.GetSafeNormal() * MaxUnderwaterVelocity, false);
                }
            }
        }
        if (DrawDebugPoints)
        {
            DrawPoint(P, bSubmerged);
        }
    }
}

// Spreads buoyancy over TestPoints, which are in the parent's local space, and applies each
// point's force at its own position, so uneven immersion also turns the body.
void UBuoyancyForceComponent::TickAttachedBody(UPrimitiveComponent& Parent)
{
    const float NumPoints = static_cast<float>(TestPoints.Num());
    // An empty list stops here, which keeps the division below from dividing by zero and leaves
    // the body's damping untouched.
    if (NumPoints < 1.f)
    {
        return;
    }
    const float InvNumPoints = 1.f / NumPoints;
    const FBodyInstance* Found = Parent.GetBodyInstance(NAME_None, true);
    const FBodyInstance* Body = Found && Found->IsValidBodyInstance() ? Found : nullptr;
    const float Mass = Parent.GetMass();
    const FTransform& ToWorld = Parent.GetComponentTransform();
    int32 Submerged = 0;
    for (int32 Index = 0; Index < TestPoints.Num(); ++Index)
    {
        const FVector P = ToWorld.TransformPosition(TestPoints[Index]);
        // The third argument is false only when wave forces are on, the one case in which the X
        // and Y of the result are read.
        const FVector Water = OceanManager->GetWaveHeightValue(P, CachedWorld, !EnableWaveForces, TwoGerstnerIterations);
        const float GravityZ = VolumeGravityZ(Parent);
        const float Bottom = P.Z + SignOf(GravityZ) * TestPointRadius;
        // With gravity off on the parent every point counts as dry, so the damping falls back to
        // the defaults below.
        const bool bSubmerged = Water.Z > Bottom && Parent.IsGravityEnabled();
        if (bSubmerged)
        {
            ++Submerged;
            const float K = ClampImmersion((0.5f / TestPointRadius) * (Water.Z - Bottom));
            // PointDensityOverride runs parallel to TestPoints by index; points past its end use
            // MeshDensity. With Mass 100, density 500, FluidDensity 1000, GravityZ -980 and 4
            // points, each lifts 49000 at full immersion, 196000 together against a weight of
            // 98000.
            const float Density = PointDensityOverride.IsValidIndex(Index) ? PointDensityOverride[Index] : MeshDensity;
            // A density of zero or less displaces no water: such a point gets no buoyancy.
            const float Lift = Density > 0.f ? Mass * (-1.f / Density) * FluidDensity * GravityZ * InvNumPoints : 0.f;
            // Without a valid body the velocity is zero, so the damper terms drop out and the lift
            // remains.
            const FVector V = Body ? Body->GetUnrealWorldVelocityAtPoint(P) : FVector::ZeroVector;
            FVector Force(-V.X * VelocityDamper.X * Mass * K, -V.Y * VelocityDamper.Y * Mass * K, (Lift - V.Z * VelocityDamper.Z * Mass) * K);
            if (EnableWaveForces)
            {
                const float Push = FVector2D(Water.X, Water.Y).Size();
                Force.X += InvNumPoints * WaveForceMultiplier * OceanManager->GlobalWaveDirection.X * Mass * Push;
                Force.Y += InvNumPoints * WaveForceMultiplier * OceanManager->GlobalWaveDirection.Y * Mass * Push;
            }
            Parent.AddForceAtLocation(Force, P, NAME_None);
        }
        if (DrawDebugPoints)
        {
            DrawPoint(P, bSubmerged);
        }
    }
    if (ClampMaxVelocity && Submerged >= 1)
    {
        const FVector Velocity = Parent.GetPhysicsLinearVelocity();
        if (Velocity.Size() > MaxUnderwaterVelocity)
        {
            Parent.SetPhysicsLinearVelocity(Velocity.GetSafeNormal() * MaxUnderwaterVelocity, false);
        }
    }
    // Fluid damping grows with the share of submerged points: 2 of 4 points with
    // FluidLinearDamping 1 and a default of 0.01 give 0.51. This also runs with none submerged,
    // which brings the defaults back once the body leaves the water.
    const float Share = static_cast<float>(Submerged);
    Parent.SetLinearDamping(InvNumPoints * FluidLinearDamping * Share + DefaultLinearDamping);
    Parent.SetAngularDamping(InvNumPoints * FluidAngularDamping * Share + DefaultAngularDamping);
}

void UBuoyancyForceComponent::DrawPoint(const FVector& Location, bool bSubmerged) const
{
    const FLinearColor Colour = bSubmerged ? FLinearColor(0.f, 0.2f, 0.7f, 0.8f) : FLinearColor(0.8f, 0.7f, 0.2f, 0.8f);
    DrawDebugPoint(CachedWorld, Location, DebugPointSize, Colour.ToFColor(true));
}
