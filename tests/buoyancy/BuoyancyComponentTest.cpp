// Point buoyancy on a crate over flat water at Z = 0 (an ocean manager without waves).
// Expected velocities are one frame of the force model worked by hand: from rest the step
// gives Δv = (F / M + g) × dt.

#include "BuoyancyComponent.h"
#include "OceanManager.h"
#include "engine/PhysicsTestHelpers.h"
#include "physics/PhysicsConstraintComponent.h"

#include <vector>

using namespace PhysicsTest;

namespace
{
constexpr float Frame = 1.f / 60.f;

struct FCrate
{
    UBoxComponent* Body = nullptr;
    UBuoyancyComponent* Buoyancy = nullptr;
};

/// A simulating crate of 1 m (1000 kg) at Location with a buoyancy component set up by Setup.
template <typename TSetup>
FCrate SpawnCrate(UWorld* World, const FVector& Location, TSetup Setup, bool bSimulate = true)
{
    FCrate Crate;
    Crate.Body = SpawnRoot<UBoxComponent>(World, FTransform(Location), [&](UBoxComponent& Box) {
        Box.BoxExtent = FVector(50.f);
        MakeSolid(Box, ECC_PhysicsBody);
        Box.BodyInstance.bSimulatePhysics = bSimulate;
        Crate.Buoyancy = NewObject<UBuoyancyComponent>(Box.GetOwner());
        Setup(*Crate.Buoyancy);
    });
    return Crate;
}

void SetProtected(UBuoyancyComponent& Buoyancy, const char* Name, bool bValue)
{
    FProperty* Property = UBuoyancyComponent::StaticClass()->FindPropertyByName(FName(Name));
    ASSERT_NE(Property, nullptr);
    *static_cast<bool*>(Property->ContainerPtrToValuePtr(&Buoyancy)) = bValue;
}

AOceanManager* SpawnFlatSea(FTestWorld& World)
{
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    Ocean->EnableGerstnerWaves = false; // every query answers the rest height, Z = 0
    return Ocean;
}
} // namespace

TEST(BuoyancyTest, InitialisationFindsTheOceanSignsTheRadiusAndReadsTheDamping)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnFlatSea(World);
    FCrate Crate = SpawnCrate(World.Get(), FVector::ZeroVector, [](UBuoyancyComponent& Buoyancy) { Buoyancy.TestPointRadius = -15.f; });
    EXPECT_EQ(Crate.Buoyancy->OceanManager, Ocean);
    EXPECT_EQ(Crate.Buoyancy->UpdatedComponent, Crate.Body);
    EXPECT_EQ(Crate.Buoyancy->UpdatedPrimitive, Crate.Body);
    EXPECT_FLOAT_EQ(Crate.Buoyancy->TestPointRadius, 15.f);
    EXPECT_FLOAT_EQ(Crate.Buoyancy->GetSignedTestRadius(), -15.f);
    EXPECT_EQ(Crate.Buoyancy->PrimaryComponentTick.TickGroup, TG_PrePhysics);

    World->SetGravityZ(0.f);
    FCrate Weightless = SpawnCrate(World.Get(), FVector(500.f, 0.f, 0.f), [](UBuoyancyComponent&) {});
    EXPECT_FLOAT_EQ(Weightless.Buoyancy->GetSignedTestRadius(), 0.f);
}

TEST(BuoyancyTest, OnePointTwoRadiiUnderLiftsByTheDensityRatio)
{
    // Point at the origin, radius 10: bottom at −10, water at 0 is 10 cm above it... and at
    // +10 (the crate 10 cm lower) 20 cm above it: k = 1, B = |g| M 1025 / 600.
    struct FCase
    {
        const char* Name;
        float CrateZ;      // the test point is at the crate's centre
        float ExpectedDvZ; // cm/s after one frame from rest
    };
    const std::vector<FCase> Cases = {
        {"k = 1", -10.f, 11.56944f},
        {"water at the bottom of the sphere", 10.f, -16.33333f},
        {"above the water", 100.f, -16.33333f},
    };
    for (const FCase& Case : Cases)
    {
        FTestWorld World;
        SpawnFlatSea(World);
        FCrate Crate = SpawnCrate(
            World.Get(), FVector(0.f, 0.f, Case.CrateZ), [](UBuoyancyComponent& Buoyancy) { Buoyancy.TestPoints = {FVector::ZeroVector}; });
        World.Tick(Frame);
        EXPECT_NEAR(Crate.Body->GetPhysicsLinearVelocity().Z, Case.ExpectedDvZ, 1e-3f) << Case.Name;
        EXPECT_NEAR(Crate.Body->GetPhysicsAngularVelocityInRadians().Size(), 0.f, 1e-6f) << Case.Name;
    }
}

TEST(BuoyancyTest, EachPointCarriesItsShareAndTheDampingFollowsTheSubmergedCount)
{
    FTestWorld World;
    SpawnFlatSea(World);
    // Two points deep under water, two well above it, placed so that no torque arises.
    FCrate Crate = SpawnCrate(World.Get(), FVector::ZeroVector, [](UBuoyancyComponent& Buoyancy) {
        Buoyancy.TestPoints = {FVector(50.f, 0.f, -100.f), FVector(-50.f, 0.f, -100.f), FVector(50.f, 0.f, 100.f), FVector(-50.f, 0.f, 100.f)};
    });
    const float DefaultDamping = Crate.Body->GetLinearDamping();
    World.Tick(Frame);
    EXPECT_NEAR(Crate.Body->GetPhysicsLinearVelocity().Z, -2.38194f, 1e-3f);
    EXPECT_FLOAT_EQ(Crate.Body->GetLinearDamping(), 1.f * 2.f / 4.f + DefaultDamping);
    EXPECT_FLOAT_EQ(Crate.Body->GetAngularDamping(), 1.f * 2.f / 4.f + 0.f);
    // Lifted clear of the water the body gets its own damping back.
    Crate.Body->GetOwner()->SetActorLocation(FVector(0.f, 0.f, 500.f), false, nullptr, ETeleportType::ResetPhysics);
    World.Tick(Frame);
    EXPECT_FLOAT_EQ(Crate.Body->GetLinearDamping(), DefaultDamping);
}

TEST(BuoyancyTest, ShortDensityOverrideLeavesTheRestAtMeshDensity)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FCrate Crate = SpawnCrate(World.Get(), FVector(0.f, 0.f, -100.f), [](UBuoyancyComponent& Buoyancy) {
        Buoyancy.TestPoints = {FVector(0.f, 30.f, 0.f), FVector(0.f, -30.f, 0.f)};
        Buoyancy.PointDensityOverride = {300.f};
    });
    World.Tick(Frame);
    // B/M = |g| 1025 (1/300 + 1/600) / 2.
    EXPECT_NEAR(Crate.Body->GetPhysicsLinearVelocity().Z, 25.52083f, 2e-3f);
    // The lighter point on +Y lifts more: the crate rolls.
    EXPECT_GT(FMath::Abs(Crate.Body->GetPhysicsAngularVelocityInRadians().X), 1e-4f);
}

TEST(BuoyancyTest, DensityOfZeroOrLessGivesNoBuoyancy)
{
    for (const float Density : {0.f, -600.f})
    {
        FTestWorld World;
        SpawnFlatSea(World);
        FCrate Crate = SpawnCrate(World.Get(), FVector(0.f, 0.f, -100.f), [Density](UBuoyancyComponent& Buoyancy) {
            Buoyancy.TestPoints = {FVector::ZeroVector};
            Buoyancy.MeshDensity = Density;
        });
        World.Tick(Frame);
        EXPECT_NEAR(Crate.Body->GetPhysicsLinearVelocity().Z, -16.33333f, 1e-3f) << Density;
        EXPECT_FALSE(Crate.Body->GetComponentLocation().ContainsNaN());
        EXPECT_FLOAT_EQ(Crate.Body->GetLinearDamping(), 1.f + 0.01f) << Density; // still counted as under water
    }
}

TEST(BuoyancyTest, WavePushFollowsTheVerticalSpeedAtPartialImmersion)
{
    // Radius 10 and water 5 cm above the bottom of the sphere: k = 0.25. The default wave
    // direction is +Y and the multiplier 2, so Δv_y = q × 2 × dt with q = 0.75 × clamp(v_z).
    struct FCase
    {
        float VerticalSpeed;
        float CrateZ;
        float ExpectedDvY;
    };
    const std::vector<FCase> Cases = {
        {300.f, 5.f, 0.75f * 150.f * 2.f / 60.f}, {-100.f, 5.f, 0.75f * -20.f * 2.f / 60.f}, {300.f, -50.f, 0.f}, // fully under water
    };
    for (const FCase& Case : Cases)
    {
        FTestWorld World;
        SpawnFlatSea(World);
        FCrate Crate = SpawnCrate(World.Get(), FVector(0.f, 0.f, Case.CrateZ), [](UBuoyancyComponent& Buoyancy) {
            Buoyancy.TestPoints = {FVector::ZeroVector};
            SetProtected(Buoyancy, "EnableWaveForces", true);
        });
        Crate.Body->SetLinearDamping(0.f);
        Crate.Body->SetPhysicsLinearVelocity(FVector(0.f, 0.f, Case.VerticalSpeed));
        Crate.Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
        World->GetPhysicsScene()->Step(Frame);
        EXPECT_NEAR(Crate.Body->GetPhysicsLinearVelocity().Y, Case.ExpectedDvY, 1e-3f) << Case.VerticalSpeed << " at " << Case.CrateZ;
    }
}

TEST(BuoyancyTest, SpeedIsClampedOnlyWithAPointUnderWater)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FCrate Wet = SpawnCrate(World.Get(), FVector(0.f, 0.f, -100.f), [](UBuoyancyComponent& Buoyancy) {
        Buoyancy.TestPoints = {FVector::ZeroVector};
        Buoyancy.ClampMaxVelocity = true;
    });
    FCrate Dry = SpawnCrate(World.Get(), FVector(500.f, 0.f, 300.f), [](UBuoyancyComponent& Buoyancy) {
        Buoyancy.TestPoints = {FVector::ZeroVector};
        Buoyancy.ClampMaxVelocity = true;
    });
    Wet.Body->SetPhysicsLinearVelocity(FVector(0.f, 1200.f, -900.f));
    Dry.Body->SetPhysicsLinearVelocity(FVector(0.f, 1500.f, 0.f));
    Wet.Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
    Dry.Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
    EXPECT_TRUE(NearVector(Wet.Body->GetPhysicsLinearVelocity(), FVector(0.f, 800.f, -600.f), 1e-2f));
    EXPECT_TRUE(NearVector(Dry.Body->GetPhysicsLinearVelocity(), FVector(0.f, 1500.f, 0.f), 1e-3f));
}

TEST(BuoyancyTest, BodyThatDoesNotSimulateSitsOnTheWaterAtItsOwnXY)
{
    FTestWorld World;
    AOceanManager* Ocean = SpawnFlatSea(World);
    USceneComponent* SeaRoot = NewObject<USceneComponent>(Ocean);
    Ocean->SetRootComponent(SeaRoot);
    SeaRoot->RegisterComponent();
    SeaRoot->SetWorldLocation(FVector(0.f, 0.f, 40.f)); // the rest height follows the manager
    FCrate Crate = SpawnCrate(
        World.Get(), FVector(120.f, -30.f, 500.f), [](UBuoyancyComponent& Buoyancy) { Buoyancy.TestPoints = {FVector::ZeroVector}; }, false);
    Crate.Body->SetLinearDamping(0.25f);
    World.Tick(Frame, 2);
    EXPECT_TRUE(NearVector(Crate.Body->GetComponentLocation(), FVector(120.f, -30.f, 40.f), 1e-3f));
    EXPECT_FLOAT_EQ(Crate.Body->GetLinearDamping(), 0.25f);
    // The move sweeps: something in the way stops it.
    Crate.Body->GetOwner()->SetActorLocation(FVector(120.f, -30.f, 500.f));
    SpawnSolidBox(World.Get(), FVector(120.f, -30.f, 300.f), FVector(100.f, 100.f, 10.f));
    World.Tick(Frame);
    EXPECT_NEAR(Crate.Body->GetComponentLocation().Z, 360.f, 0.5f);
}

TEST(BuoyancyTest, WithoutAnOceanNothingHappens)
{
    FTestWorld World;
    FCrate Crate = SpawnCrate(
        World.Get(), FVector(0.f, 0.f, -100.f), [](UBuoyancyComponent& Buoyancy) { Buoyancy.TestPoints = {FVector::ZeroVector}; });
    EXPECT_EQ(Crate.Buoyancy->OceanManager, nullptr);
    Crate.Body->SetLinearDamping(0.3f);
    World.Tick(Frame);
    EXPECT_NEAR(Crate.Body->GetPhysicsLinearVelocity().Z, -16.33333f, 1e-3f);
    EXPECT_FLOAT_EQ(Crate.Body->GetLinearDamping(), 0.3f);
    // A manager placed later is not picked up.
    SpawnFlatSea(World);
    World.Tick(Frame);
    EXPECT_EQ(Crate.Buoyancy->OceanManager, nullptr);
}

TEST(BuoyancyTest, StayUprightConstraintIsCreatedOnceAndHoldsTheBody)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FCrate Crate = SpawnCrate(World.Get(), FVector(0.f, 0.f, -20.f), [](UBuoyancyComponent& Buoyancy) {
        Buoyancy.TestPoints = {FVector(50.f, 50.f, -50.f), FVector(-50.f, 50.f, -50.f), FVector(50.f, -50.f, -50.f), FVector(-50.f, -50.f, -50.f)};
        SetProtected(Buoyancy, "EnableStayUprightConstraint", true);
    });
    UPhysicsConstraintComponent* Constraint = Crate.Buoyancy->GetConstraintComponent();
    ASSERT_NE(Constraint, nullptr);
    EXPECT_EQ(Constraint->GetOuter(), Crate.Body);
    EXPECT_FALSE(Constraint->IsRegistered());
    EXPECT_TRUE(Constraint->IsConstraintActive());
    EXPECT_TRUE(Crate.Buoyancy->HasBegunPlay()); // BeginPlay set it up again on the same component
    int32 Constraints = 0;
    const FUObjectArray& Objects = FUObjectArray::Get();
    for (int32 Index = 0; Index < Objects.Num(); ++Index)
    {
        const UObject* Object = Objects.GetObject(Index);
        Constraints += Object && Object->GetOuter() == Crate.Body && Object->IsA<UPhysicsConstraintComponent>() ? 1 : 0;
    }
    EXPECT_EQ(Constraints, 1);
    // Pitch and roll are locked: a tipping push leaves it level.
    Crate.Body->SetPhysicsAngularVelocityInRadians(FVector(3.f, 3.f, 0.f));
    World.Tick(Frame, 120);
    EXPECT_NEAR(Crate.Body->GetComponentRotation().Pitch, 0.f, 1.f);
    EXPECT_NEAR(Crate.Body->GetComponentRotation().Roll, 0.f, 1.f);
}

TEST(BuoyancyTest, StayUprightWithoutAPrimitiveIsSkipped)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    AActor* Actor = World->SpawnActor(AActor::StaticClass(), static_cast<const FTransform*>(nullptr), Params);
    USceneComponent* Root = NewObject<USceneComponent>(Actor);
    Actor->SetRootComponent(Root);
    UBuoyancyComponent* Buoyancy = NewObject<UBuoyancyComponent>(Actor);
    SetProtected(*Buoyancy, "EnableStayUprightConstraint", true);
    Buoyancy->TestPoints = {FVector::ZeroVector};
    Actor->FinishSpawning(FTransform::Identity);
    EXPECT_EQ(Buoyancy->UpdatedComponent, Root);
    EXPECT_EQ(Buoyancy->UpdatedPrimitive, nullptr);
    EXPECT_EQ(Buoyancy->GetConstraintComponent(), nullptr);
    World.Tick(Frame);
}

TEST(BuoyancyTest, CrateSettlesWhereBuoyancyMeetsWeight)
{
    // Four points at the bottom corners; at rest each is immersed k = 600 / 1025, so the
    // water stands 20 k − 10 = 1.707 cm above every point.
    FTestWorld World;
    SpawnFlatSea(World);
    FCrate Crate = SpawnCrate(World.Get(), FVector(0.f, 0.f, 200.f), [](UBuoyancyComponent& Buoyancy) {
        Buoyancy.TestPoints = {FVector(50.f, 50.f, -50.f), FVector(-50.f, 50.f, -50.f), FVector(50.f, -50.f, -50.f), FVector(-50.f, -50.f, -50.f)};
    });
    World.Tick(Frame, 900);
    EXPECT_NEAR(Crate.Body->GetComponentLocation().Z, 50.f - 1.707f, 0.2f);
    EXPECT_NEAR(Crate.Body->GetPhysicsLinearVelocity().Size(), 0.f, 0.5f);
    EXPECT_NEAR(Crate.Body->GetComponentRotation().Pitch, 0.f, 0.5f);
}

TEST(BuoyancyTest, VelocityDampingOpposesTheMotionInProportionToImmersion)
{
    // One point at the centre, radius 10: at Z 0 half immersed (k = 0.5), at −50 whole. The
    // horizontal force is −v × damper × M × k, so Δv = −v × damper × k × dt.
    struct FCase
    {
        float CrateZ;
        float K;
    };
    const FVector Velocity(200.f, -100.f, 0.f);
    const FVector Damper(0.1f, 0.3f, 0.1f);
    for (const FCase& Case : {FCase{0.f, 0.5f}, FCase{-50.f, 1.f}})
    {
        FTestWorld World;
        SpawnFlatSea(World);
        FCrate Crate = SpawnCrate(World.Get(), FVector(0.f, 0.f, Case.CrateZ), [&](UBuoyancyComponent& Buoyancy) {
            Buoyancy.TestPoints = {FVector::ZeroVector};
            Buoyancy.VelocityDamper = Damper;
            // Only the damper force slows the body: no damping of the body's own or from the water.
            Buoyancy.FluidLinearDamping = 0.f;
            Cast<UPrimitiveComponent>(Buoyancy.GetOwner()->GetRootComponent())->BodyInstance.LinearDamping = 0.f;
        });
        Crate.Body->SetPhysicsLinearVelocity(Velocity);
        Crate.Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
        World->GetPhysicsScene()->Step(Frame);
        const FVector After = Crate.Body->GetPhysicsLinearVelocity();
        EXPECT_NEAR(After.X, 200.f - 200.f * 0.1f * Case.K * Frame, 1e-3f) << Case.CrateZ;
        EXPECT_NEAR(After.Y, -100.f + 100.f * 0.3f * Case.K * Frame, 1e-3f) << Case.CrateZ;
        EXPECT_NEAR(Crate.Body->GetPhysicsAngularVelocityInRadians().Size(), 0.f, 1e-5f) << Case.CrateZ;
    }
}

TEST(BuoyancyTest, WavePushFollowsTheGlobalWaveDirectionInX)
{
    // k = 0.25 at Z 5: q = 0.75 × clamp(v_z, −20, 150), Δv = direction × q × 2 × dt.
    struct FCase
    {
        FVector2D Direction;
        float VerticalSpeed;
        FVector2D ExpectedDv;
    };
    const std::vector<FCase> Cases = {
        {FVector2D(0.6f, 0.8f), 300.f, FVector2D(0.6f * 112.5f * 2.f / 60.f, 0.8f * 112.5f * 2.f / 60.f)},
        {FVector2D(-1.f, 0.f), -100.f, FVector2D(-1.f * -15.f * 2.f / 60.f, 0.f)},
    };
    for (const FCase& Case : Cases)
    {
        FTestWorld World;
        AOceanManager* Ocean = SpawnFlatSea(World);
        Ocean->GlobalWaveDirection = Case.Direction;
        FCrate Crate = SpawnCrate(World.Get(), FVector(0.f, 0.f, 5.f), [](UBuoyancyComponent& Buoyancy) {
            Buoyancy.TestPoints = {FVector::ZeroVector};
            SetProtected(Buoyancy, "EnableWaveForces", true);
        });
        Crate.Body->SetLinearDamping(0.f);
        Crate.Body->SetPhysicsLinearVelocity(FVector(0.f, 0.f, Case.VerticalSpeed));
        Crate.Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
        World->GetPhysicsScene()->Step(Frame);
        const FVector After = Crate.Body->GetPhysicsLinearVelocity();
        EXPECT_NEAR(After.X, Case.ExpectedDv.X, 1e-3f) << Case.Direction.X << ", " << Case.Direction.Y;
        EXPECT_NEAR(After.Y, Case.ExpectedDv.Y, 1e-3f) << Case.Direction.X << ", " << Case.Direction.Y;
    }
}
