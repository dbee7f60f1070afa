// Bone and attached-body buoyancy over flat water at Z = 0 (an ocean without waves) unless a
// test says otherwise. Expected velocities are one frame of the force model worked by hand:
// from rest the step gives Δv = (F / M + g) × dt.

#include "BuoyancyForceComponent.h"
#include "OceanManager.h"
#include "engine/PhysicsTestHelpers.h"
#include "physics/PhysicsConstraintComponent.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"

#include <vector>

using namespace PhysicsTest;

namespace
{
constexpr float Frame = 1.f / 60.f;

AOceanManager* SpawnFlatSea(FTestWorld& World)
{
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    Ocean->EnableGerstnerWaves = false; // every query answers the rest height, Z = 0
    return Ocean;
}

/// A sphere bone of Mass kg, Offset from the mesh origin.
FSkeletalMeshBone SphereBone(const char* Name, const char* Parent, const FVector& Offset, float Mass)
{
    FSkeletalMeshBone Bone;
    Bone.Name = FName(Name);
    Bone.Parent = Parent ? FName(Parent) : NAME_None;
    Bone.Location = Offset;
    Bone.Shape = SBS_Sphere;
    Bone.Size = FVector(20.f);
    Bone.Mass = Mass;
    return Bone;
}

struct FFloatingMesh
{
    USkeletalMeshComponent* Mesh = nullptr;
    UBuoyancyForceComponent* Buoyancy = nullptr;
};

/// A simulating skeletal mesh of Bones at Location, with a buoyancy component attached to it
/// and set up by Setup before both register.
template <typename TSetup>
FFloatingMesh SpawnMesh(UWorld* World, const FVector& Location, const TArray<FSkeletalMeshBone>& Bones, TSetup Setup, bool bSimulate = true)
{
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform Where(Location);
    auto* Actor = static_cast<ASkeletalMeshActor*>(World->SpawnActor(ASkeletalMeshActor::StaticClass(), &Where, Params));
    FFloatingMesh Out;
    Out.Mesh = Actor->GetSkeletalMeshComponent();
    USkeletalMesh* Asset = NewObject<USkeletalMesh>();
    Asset->Bones = Bones;
    Out.Mesh->SkeletalMesh = Asset;
    MakeSolid(*Out.Mesh, ECC_PhysicsBody);
    Out.Mesh->BodyInstance.bSimulatePhysics = bSimulate;
    Out.Mesh->BodyInstance.LinearDamping = 0.f;
    Out.Buoyancy = NewObject<UBuoyancyForceComponent>(Actor);
    Out.Buoyancy->SetupAttachment(Out.Mesh);
    Setup(*Out.Buoyancy);
    Actor->FinishSpawning(Where);
    return Out;
}

struct FFloatingBox
{
    UBoxComponent* Body = nullptr;
    UBuoyancyForceComponent* Buoyancy = nullptr;
};

/// A simulating box of 1 m (1000 kg) with a buoyancy component attached to it.
template <typename TSetup>
FFloatingBox SpawnBox(UWorld* World, const FVector& Location, TSetup Setup, bool bSimulate = true)
{
    FFloatingBox Out;
    Out.Body = SpawnRoot<UBoxComponent>(World, FTransform(Location), [&](UBoxComponent& Box) {
        Box.BoxExtent = FVector(50.f);
        MakeSolid(Box, ECC_PhysicsBody);
        Box.BodyInstance.bSimulatePhysics = bSimulate;
        Out.Buoyancy = NewObject<UBuoyancyForceComponent>(Box.GetOwner());
        Out.Buoyancy->SetupAttachment(&Box);
        Setup(*Out.Buoyancy);
    });
    return Out;
}
} // namespace

TEST(BuoyancyForceTest, InitialisationFindsTheOceanAndTicksBeforePhysics)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnFlatSea(World);
    FFloatingBox Box = SpawnBox(World.Get(), FVector::ZeroVector, [](UBuoyancyForceComponent& B) { B.TestPointRadius = -15.f; });
    EXPECT_EQ(Box.Buoyancy->OceanManager, Ocean);
    EXPECT_FLOAT_EQ(Box.Buoyancy->TestPointRadius, 15.f);
    EXPECT_EQ(Box.Buoyancy->PrimaryComponentTick.TickGroup, TG_PrePhysics);
    EXPECT_TRUE(Box.Buoyancy->IsActive());
    // Content can set TickGroup; it is read only by the constructor.
    EXPECT_NE(UBuoyancyForceComponent::StaticClass()->FindPropertyByName(FName("TickGroup")), nullptr);
}

TEST(BuoyancyForceTest, BoneOneRadiusUnderWaterLiftsByItsOwnDensityAndTheLastOverrideWins)
{
    // One 10 kg bone whose centre of mass is one radius under the water: k = 1 and
    // B = (−1 / ρ) M 1025 g, so Δv = (1025 / ρ − 1) |g| dt.
    struct FCase
    {
        const char* Name;
        TArray<FStructBoneOverride> Overrides;
        float BoneZ;
        float ExpectedDvZ; // cm/s after one frame from rest
    };
    const std::vector<FCase> Cases = {
        {"mesh density, r = 10", {}, -10.f, (1025.f / 600.f - 1.f) * 980.f * Frame},
        // The later entry for the bone wins; its radius −15 acts as 15, so z = −15 is one radius
        // under (taken as −15, the water would sit at the bottom of the sphere: no lift).
        {"last override wins", {{FName("a"), 300.f, 5.f}, {FName("b"), 100.f, 1.f}, {FName("a"), 1200.f, -15.f}}, -15.f,
            (1025.f / 1200.f - 1.f) * 980.f * Frame},
        {"override for another bone", {{FName("b"), 100.f, 1.f}}, -10.f, (1025.f / 600.f - 1.f) * 980.f * Frame},
        {"density 0 floats nothing", {{FName("a"), 0.f, 10.f}}, -10.f, -980.f * Frame},
        {"negative density floats nothing", {{FName("a"), -600.f, 10.f}}, -10.f, -980.f * Frame},
        {"above the water", {}, 50.f, -980.f * Frame},
    };
    for (const FCase& Case : Cases)
    {
        FTestWorld World;
        SpawnFlatSea(World);
        FFloatingMesh Float = SpawnMesh(
            World.Get(), FVector(0.f, 0.f, Case.BoneZ), {SphereBone("a", nullptr, FVector::ZeroVector, 10.f)}, [&](UBuoyancyForceComponent& B) {
                B.ApplyForceToBones = true;
                B.BoneOverride = Case.Overrides;
            });
        World.Tick(Frame);
        EXPECT_NEAR(Float.Mesh->GetPhysicsLinearVelocity(FName("a")).Z, Case.ExpectedDvZ, 2e-3f) << Case.Name;
    }
}

TEST(BuoyancyForceTest, SubmergedBoneLosesATenthOfItsVelocityAndTheAngularFactorOfItsSpin)
{
    // No gravity: no buoyancy, only the drag. Deep under water k = 1.
    FTestWorld World;
    NoGravity(World);
    SpawnFlatSea(World);
    FFloatingMesh Float = SpawnMesh(World.Get(), FVector(0.f, 0.f, -100.f), {SphereBone("a", nullptr, FVector::ZeroVector, 10.f)},
        [](UBuoyancyForceComponent& B) { B.ApplyForceToBones = true; });
    Float.Mesh->SetPhysicsLinearVelocity(FVector(100.f, 0.f, 0.f), false, FName("a"));
    Float.Mesh->SetPhysicsAngularVelocityInRadians(FVector(0.f, 0.f, 2.f), false, FName("a"));
    World.Tick(Frame);
    // The damping force −0.1 × 100 × M acts through the step; the tenth is taken at once.
    EXPECT_NEAR(Float.Mesh->GetPhysicsLinearVelocity(FName("a")).X, 100.f * 0.9f - 0.1f * 100.f * Frame, 1e-3f);
    EXPECT_NEAR(Float.Mesh->GetPhysicsAngularVelocityInRadians(FName("a")).Z, 2.f * (1.f - 0.0017453292f), 1e-5f);
    // Bone mode leaves the parent's damping alone.
    EXPECT_FLOAT_EQ(Float.Mesh->GetLinearDamping(), 0.f);
}

TEST(BuoyancyForceTest, BoneModeFloatsEachBoneOnItsOwnAndClampsItsSpeed)
{
    FTestWorld World;
    NoGravity(World);
    SpawnFlatSea(World);
    // Two bones joined without limits: one under water, one high above it.
    FSkeletalMeshBone Dry = SphereBone("dry", "wet", FVector(0.f, 0.f, 200.f), 10.f);
    Dry.Swing1Limit = Dry.Swing2Limit = Dry.TwistLimit = 180.f;
    FFloatingMesh Float = SpawnMesh(
        World.Get(), FVector(0.f, 0.f, -100.f), {SphereBone("wet", nullptr, FVector::ZeroVector, 10.f), Dry}, [](UBuoyancyForceComponent& B) {
            B.ApplyForceToBones = true;
            B.ClampMaxVelocity = true;
        });
    Float.Mesh->SetPhysicsLinearVelocity(FVector(0.f, 2000.f, 0.f), false, FName("wet"));
    Float.Mesh->SetPhysicsLinearVelocity(FVector(0.f, 2000.f, 0.f), false, FName("dry"));
    Float.Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
    // The wet bone loses a tenth (1800 cm/s), then the clamp sets 1000; the dry bone gets nothing.
    EXPECT_TRUE(NearVector(Float.Mesh->GetPhysicsLinearVelocity(FName("wet")), FVector(0.f, 1000.f, 0.f), 1e-2f));
    EXPECT_TRUE(NearVector(Float.Mesh->GetPhysicsLinearVelocity(FName("dry")), FVector(0.f, 2000.f, 0.f), 1e-2f));
}

TEST(BuoyancyForceTest, AttachedModeLiftsTheParentAndLeavesTheBonesAlone)
{
    // A skeletal parent without ApplyForceToBones runs the test points on its root body: both
    // bones are deep under water, but only the root's test point lifts, by B = |g| M 1025 / 600
    // with M the root's 10 kg. The jointed pair of 20 kg then gains (B − 20 kg |g|) dt / 20 kg.
    FTestWorld World;
    SpawnFlatSea(World);
    FFloatingMesh Float = SpawnMesh(World.Get(), FVector(0.f, 0.f, -100.f),
        {SphereBone("root", nullptr, FVector::ZeroVector, 10.f), SphereBone("leg", "root", FVector(0.f, 0.f, -300.f), 10.f)},
        [](UBuoyancyForceComponent& B) { B.TestPoints = {FVector::ZeroVector}; });
    World.Tick(Frame);
    const float Expected = (10.f * 980.f * 1025.f / 600.f - 20.f * 980.f) * Frame / 20.f;
    EXPECT_NEAR(Float.Mesh->GetPhysicsLinearVelocity(FName("root")).Z, Expected, 0.3f);
    EXPECT_NEAR(Float.Mesh->GetPhysicsLinearVelocity(FName("leg")).Z, Expected, 0.3f);
    // One of one points submerged: the parent's damping rises by FluidLinearDamping.
    EXPECT_FLOAT_EQ(Float.Mesh->GetLinearDamping(), 1.f);
}

TEST(BuoyancyForceTest, AttachedModeWavePushFollowsTheDisplacementEvenFullySubmerged)
{
    FTestWorld World;
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    Ocean->GlobalWaveSpeed = 0.f; // the waves stand still, so the test reads what the tick read
    Ocean->GlobalWaveDirection = FVector2D(0.6f, 0.8f);
    const FVector Point(120.f, -40.f, -300.f);
    const FVector Water = Ocean->GetWaveHeightValue(Point, World.Get(), false, false);
    const float H = FVector2D(Water.X, Water.Y).Size();
    ASSERT_GT(H, 1.f);
    NoGravity(World); // no lift: only the push
    FFloatingBox Box = SpawnBox(World.Get(), Point, [](UBuoyancyForceComponent& B) {
        B.TestPoints = {FVector::ZeroVector, FVector::ZeroVector};
        B.EnableWaveForces = true;
    });
    World.Tick(Frame);
    // Each of the two points pushes (1/2) × 2 × direction × M × h: Δv = 2 × direction × h × dt.
    const FVector V = Box.Body->GetPhysicsLinearVelocity();
    EXPECT_NEAR(V.X, 2.f * 0.6f * H * Frame, 1e-3f);
    EXPECT_NEAR(V.Y, 2.f * 0.8f * H * Frame, 1e-3f);
}

TEST(BuoyancyForceTest, ParentThatDoesNotSimulateSnapsOnlyWhenAsked)
{
    for (const bool bSnap : {false, true})
    {
        FTestWorld World;
        SpawnFlatSea(World);
        FFloatingBox Box = SpawnBox(
            World.Get(), FVector(30.f, 40.f, 250.f), [bSnap](UBuoyancyForceComponent& B) { B.SnapToSurfaceIfNoPhysics = bSnap; }, false);
        World.Tick(Frame);
        EXPECT_TRUE(NearVector(Box.Body->GetComponentLocation(), FVector(30.f, 40.f, bSnap ? 0.f : 250.f), 1e-3f)) << bSnap;
    }
}

TEST(BuoyancyForceTest, StayUprightConstraintGoesOnTheParentAndIsSkippedWithoutOne)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FFloatingBox Box = SpawnBox(World.Get(), FVector::ZeroVector, [](UBuoyancyForceComponent& B) { B.EnableStayUprightConstraint = true; });
    int32 Constraints = 0;
    for (USceneComponent* Child : Box.Body->GetAttachChildren())
    {
        if (auto* Constraint = Cast<UPhysicsConstraintComponent>(Child))
        {
            ++Constraints;
            EXPECT_TRUE(Constraint->IsConstraintActive());
            EXPECT_EQ(Constraint->GetConstrainedComponent1(), Box.Body);
        }
    }
    EXPECT_EQ(Constraints, 1);
    Box.Buoyancy->SetupStayUprightConstraint(nullptr); // skipped, not a crash
}
