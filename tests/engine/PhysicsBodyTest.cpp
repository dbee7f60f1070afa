// Bodies on primitive components: the step, forces and torques, velocities, mass,
// damping, sub-steps and the transforms they write back.

#include "PhysicsTestHelpers.h"

#include "physics/PhysicalMaterial.h"
#include "world/CapsuleComponent.h"

#include <cmath>
#include <vector>

using namespace PhysicsTest;

namespace
{
// Passed to Tick, this is one physics step per frame, as the sub-step test confirms. The
// hand-worked numbers below depend on that.
constexpr float Frame = 1.f / 60.f;

// A simulating box with no damping, so that velocities can be worked out from force, mass and time
// alone. Extent is half the size along each axis.
UBoxComponent* SpawnFreeBox(FTestWorld& World, const FVector& Location, const FVector& Extent)
{
    UBoxComponent* Box = SpawnSolidBox(World.Get(), Location, Extent, true);
    Box->SetLinearDamping(0.f);
    Box->SetAngularDamping(0.f);
    return Box;
}
} // namespace

TEST(PhysicsStepTest, FreeFallFollowsTheStepInCentimetres)
{
    FTestWorld World;
    UBoxComponent* Box = SpawnFreeBox(World, FVector(0.f, 0.f, 1000.f), FVector(10.f));
    // With g = 980, h = 1/60 and n = 60 the drop is 980 / 3600 * 1830 = 498.1667 cm. The exact
    // curve would give 490, so the tolerance of 0.05 tells the two apart.
    World.Tick(Frame, 60);
    // Velocity first, then position, each step: drop = g h² n (n + 1) / 2.
    EXPECT_NEAR(Box->GetComponentLocation().Z, 1000.f - 498.1667f, 0.05f);
    EXPECT_NEAR(Box->GetPhysicsLinearVelocity().Z, -980.f, 0.01f);
    EXPECT_NEAR(Box->GetOwner()->GetActorLocation().Z, Box->GetComponentLocation().Z, 1e-4f); // the actor follows
    EXPECT_NEAR(Box->GetOwner()->GetVelocity().Z, -980.f, 0.01f);
}

TEST(PhysicsStepTest, GravityCanBeDisabledPerBodyAndChangedPerWorld)
{
    FTestWorld World;
    UBoxComponent* Floating = SpawnFreeBox(World, FVector(0.f, 0.f, 0.f), FVector(10.f));
    Floating->SetEnableGravity(false);
    // Placed 500 cm away so that the two boxes cannot touch.
    UBoxComponent* Falling = SpawnFreeBox(World, FVector(500.f, 0.f, 0.f), FVector(10.f));
    // Set after the boxes exist, so gravity must be read while stepping and not stored at spawn.
    // Six frames at 100 cm/s² give 10 cm/s.
    World->SetGravityZ(-100.f);
    World.Tick(Frame, 6);
    EXPECT_FALSE(Floating->IsGravityEnabled());
    EXPECT_NEAR(Floating->GetComponentLocation().Z, 0.f, 1e-4f);
    EXPECT_NEAR(Falling->GetPhysicsLinearVelocity().Z, -10.f, 1e-3f);
}

TEST(PhysicsForceTest, ForceActsForOneStepAndIsThenCleared)
{
    FTestWorld World;
    NoGravity(World);
    // The size is 100 x 40 x 20 cm, which is 80000 cm³, or 80 kg at the default 1 g/cm³.
    UBoxComponent* Box = SpawnFreeBox(World, FVector::ZeroVector, FVector(50.f, 20.f, 10.f)); // 80 kg
    ASSERT_NEAR(Box->GetMass(), 80.f, 1e-3f);
    // 48000 kg·cm/s² on 80 kg is 600 cm/s², which is 10 cm/s after one step of 1/60 s.
    Box->AddForce(FVector(80.f * 600.f, 0.f, 0.f));
    World.Tick(Frame);
    EXPECT_NEAR(Box->GetPhysicsLinearVelocity().X, 10.f, 1e-3f);
    // A force that was not cleared would bring the speed to 20 in this second step.
    World.Tick(Frame);
    EXPECT_NEAR(Box->GetPhysicsLinearVelocity().X, 10.f, 1e-3f);
    // An acceleration change ignores the mass.
    Box->AddForce(FVector(0.f, 600.f, 0.f), NAME_None, true);
    // 600 cm/s² for one step gives 10 cm/s again. Divided by the 80 kg it would be just 0.125.
    World.Tick(Frame);
    EXPECT_NEAR(Box->GetPhysicsLinearVelocity().Y, 10.f, 1e-3f);
}

TEST(PhysicsForceTest, ForceAtLocationAddsTorqueAboutTheCentreOfMass)
{
    FTestWorld World;
    NoGravity(World);
    UBoxComponent* Box = SpawnFreeBox(World, FVector(200.f, 0.f, 0.f), FVector(50.f, 20.f, 10.f));
    // Lever (50, 0, 0) cm, force (0, 1000, 0): torque 50000 kg·cm²/s² about Z;
    // Izz = m (100² + 40²) / 12 = 77333.3 kg·cm².
    Box->AddForceAtLocation(FVector(0.f, 1000.f, 0.f), FVector(250.f, 0.f, 0.f));
    World.Tick(Frame);
    // 50000 / 77333.3 = 0.646552 rad/s², times 1/60 s = 0.0107759 rad/s. The push also moves the
    // box as a whole: 1000 / 80 / 60 = 0.208333 cm/s.
    EXPECT_NEAR(Box->GetPhysicsAngularVelocityInRadians().Z, 0.0107759f, 2e-6f);
    EXPECT_NEAR(Box->GetPhysicsAngularVelocityInRadians().X, 0.f, 1e-7f);
    EXPECT_NEAR(Box->GetPhysicsLinearVelocity().Y, 0.208333f, 1e-5f);
    // A torque alone: the same spin again.
    Box->AddTorque(FVector(0.f, 0.f, 50000.f));
    World.Tick(Frame);
    // Twice the value because the first spin is still there: damping is off, and the earlier force
    // was cleared and adds nothing more.
    EXPECT_NEAR(Box->GetPhysicsAngularVelocityInRadians().Z, 2.f * 0.0107759f, 4e-6f);
    // At the centre of mass the same force turns nothing.
    UBoxComponent* Other = SpawnFreeBox(World, FVector(-200.f, 0.f, 0.f), FVector(50.f, 20.f, 10.f));
    Other->AddForceAtLocation(FVector(0.f, 1000.f, 0.f), Other->GetCenterOfMass());
    World.Tick(Frame);
    EXPECT_NEAR(Other->GetPhysicsAngularVelocityInRadians().Size(), 0.f, 1e-7f);
}

// The world is never ticked here, so each value read back must come from the setters directly.
TEST(PhysicsVelocityTest, VelocityAtPointAddsSpinAndIsVisibleAtOnce)
{
    FTestWorld World;
    NoGravity(World);
    UBoxComponent* Box = SpawnFreeBox(World, FVector(100.f, 0.f, 0.f), FVector(20.f));
    Box->SetPhysicsLinearVelocity(FVector(100.f, 0.f, 0.f));
    Box->SetPhysicsAngularVelocityInRadians(FVector(0.f, 0.f, 2.f));
    const FBodyInstance* Body = Box->GetBodyInstance();
    ASSERT_TRUE(Body && Body->IsValidBodyInstance());
    // v + ω × r with r = (0, 50, 0) cancels; with r = (10, 0, 0) adds (0, 20, 0).
    EXPECT_TRUE(NearVector(Body->GetUnrealWorldVelocityAtPoint(FVector(100.f, 50.f, 0.f)), FVector::ZeroVector, 1e-3f));
    // Points are given in world space. The box is at X = 100, so 110 is a lever of 10 cm, and 2
    // rad/s times 10 cm adds 20 cm/s along Y.
    EXPECT_TRUE(NearVector(Box->GetPhysicsLinearVelocityAtPoint(FVector(110.f, 0.f, 0.f)), FVector(100.f, 20.f, 0.f), 1e-3f));
    // The last argument adds to the current velocity instead of replacing it, so the 100 along X
    // remains.
    Box->SetPhysicsLinearVelocity(FVector(0.f, 0.f, 5.f), true);
    EXPECT_TRUE(NearVector(Body->GetUnrealWorldVelocity(), FVector(100.f, 0.f, 5.f), 1e-3f));
}

TEST(PhysicsForceTest, BodiesThatDoNotSimulateIgnoreForcesImpulsesAndVelocities)
{
    FTestWorld World;
    UBoxComponent* Box = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 50.f), FVector(10.f), false);
    Box->AddForce(FVector(1e6f, 0.f, 0.f));
    Box->AddForceAtLocation(FVector(1e6f, 0.f, 0.f), FVector(0.f, 0.f, 100.f));
    Box->AddImpulse(FVector(1e6f, 0.f, 0.f));
    Box->SetPhysicsLinearVelocity(FVector(100.f, 0.f, 0.f));
    // The world still has its gravity here, so the unchanged height shows that the body ignores
    // that as well.
    World.Tick(Frame, 3);
    EXPECT_FALSE(Box->IsSimulatingPhysics());
    EXPECT_TRUE(NearVector(Box->GetComponentLocation(), FVector(0.f, 0.f, 50.f), 1e-4f));
    EXPECT_TRUE(Box->GetPhysicsLinearVelocity().IsZero());
    // 20 x 20 x 20 cm is 8000 cm³, or 8 kg.
    EXPECT_NEAR(Box->GetMass(), 8.f, 1e-4f); // it still has a mass
}

TEST(PhysicsForceTest, ImpulsesChangeVelocityAtOnce)
{
    FTestWorld World;
    NoGravity(World);
    UBoxComponent* Box = SpawnFreeBox(World, FVector::ZeroVector, FVector(50.f, 20.f, 10.f)); // 80 kg
    // 800 kg·cm/s over 80 kg is 10 cm/s, read back with no tick between: unlike a force, an
    // impulse does not wait for the step.
    Box->AddImpulse(FVector(800.f, 0.f, 0.f));
    EXPECT_NEAR(Box->GetPhysicsLinearVelocity().X, 10.f, 1e-4f);
    Box->AddImpulse(FVector(0.f, 5.f, 0.f), NAME_None, true);
    EXPECT_NEAR(Box->GetPhysicsLinearVelocity().Y, 5.f, 1e-4f);
    // Off the centre of mass it also spins the box: Δω = r × J / I.
    Box->AddImpulseAtLocation(FVector(0.f, 773.3333f, 0.f), FVector(50.f, 0.f, 0.f));
    // r × J is 50 * 773.3333 = 38666.67, and over the 77333.3 kg·cm² about Z that gives 0.5 rad/s.
    EXPECT_NEAR(Box->GetPhysicsAngularVelocityInRadians().Z, 0.5f, 1e-4f);
}

// One shape with its expected mass. Class is the address of a StaticClass function and is used as
// a tag to choose the component type to spawn.
struct FMassCase
{
    const char* Name;
    UClass* (*Class)();
    float Scale;
    float Density;  // g/cm³, 0 for the default material
    float Expected; // kg
};

TEST(PhysicsMassTest, MassIsVolumeTimesDensityOrTheOverride)
{
    const std::vector<FMassCase> Cases = {
        {"box of 1 m", &UBoxComponent::StaticClass, 1.f, 0.f, 1000.f},
        {"box of 2 m", &UBoxComponent::StaticClass, 2.f, 0.f, 8000.f},
        {"light box", &UBoxComponent::StaticClass, 1.f, 0.5f, 500.f},
        {"sphere r 10", &USphereComponent::StaticClass, 1.f, 0.f, 4.18879f},
        {"capsule r 10 h 30", &UCapsuleComponent::StaticClass, 1.f, 0.f, 16.75516f},
    };
    // One world serves all cases and the shapes pile up at its origin. That is harmless because
    // the world is never ticked and nothing can collide.
    FTestWorld World;
    for (const FMassCase& Case : Cases)
    {
        // A density of 0 leaves the override null, so the default material applies.
        UPhysicalMaterial* Material = Case.Density > 0.f ? NewObject<UPhysicalMaterial>() : nullptr;
        if (Material)
        {
            Material->Density = Case.Density;
        }
        UPrimitiveComponent* Component = nullptr;
        // The size stays the same and the scale does the work: a scale of 2 doubles three axes, so
        // the volume and the mass grow eightfold.
        const FTransform Where(FRotator::ZeroRotator, FVector::ZeroVector, FVector(Case.Scale));
        // One callback for three component types: Cast gives null for the others, so just the
        // matching size is set. It also stores the component's address, which the checks after the
        // branches need.
        auto Setup = [&](UPrimitiveComponent& Primitive) {
            if (auto* Box = Cast<UBoxComponent>(&Primitive))
            {
                Box->BoxExtent = FVector(50.f);
            }
            if (auto* Sphere = Cast<USphereComponent>(&Primitive))
            {
                Sphere->SphereRadius = 10.f;
            }
            if (auto* Capsule = Cast<UCapsuleComponent>(&Primitive))
            {
                Capsule->CapsuleRadius = 10.f;
                Capsule->CapsuleHalfHeight = 30.f;
            }
            Primitive.BodyInstance.PhysMaterialOverride = Material;
            MakeSolid(Primitive);
            Primitive.BodyInstance.bSimulatePhysics = true;
            Component = &Primitive;
        };
        if (Case.Class == &UBoxComponent::StaticClass)
        {
            SpawnRoot<UBoxComponent>(World.Get(), Where, Setup);
        }
        else if (Case.Class == &USphereComponent::StaticClass)
        {
            SpawnRoot<USphereComponent>(World.Get(), Where, Setup);
        }
        else
        {
            SpawnRoot<UCapsuleComponent>(World.Get(), Where, Setup);
        }
        // The capsule's half height includes its caps, so 30 with radius 10 leaves a cylinder 40
        // long: 12566.37 + 4188.79 cm³ = 16.755 kg. The tolerance is one part in ten thousand, to
        // suit masses from 4 to 8000 kg.
        EXPECT_NEAR(Component->GetMass(), Case.Expected, Case.Expected * 1e-4f) << Case.Name;
        EXPECT_NEAR(Component->CalculateMass(), Case.Expected, Case.Expected * 1e-4f) << Case.Name;
        // The override replaces the computed mass whatever the shape, scale or density.
        Component->SetMassOverrideInKg(NAME_None, 42.f);
        EXPECT_FLOAT_EQ(Component->GetMass(), 42.f) << Case.Name;
    }
}

TEST(PhysicsMassTest, CalculateMassWorksBeforeRegistration)
{
    UBoxComponent* Box = NewObject<UBoxComponent>();
    Box->BoxExtent = FVector(50.f, 50.f, 5.f);
    // Works from the shape alone: 100 x 100 x 10 cm is 100 kg. GetMass asks the body instead, and
    // so gives 0 here.
    EXPECT_NEAR(Box->CalculateMass(), 100.f, 1e-2f);
    EXPECT_FLOAT_EQ(Box->GetMass(), 0.f); // no body yet
    // The box has no owning actor to be destroyed with, so the test marks it itself.
    Box->MarkPendingKill();
}

TEST(PhysicsDampingTest, DampingScalesVelocityByOneOverOnePlusRateTimesStep)
{
    FTestWorld World;
    NoGravity(World);
    UBoxComponent* Box = SpawnFreeBox(World, FVector::ZeroVector, FVector(10.f));
    Box->SetLinearDamping(2.f);
    Box->SetAngularDamping(3.f);
    EXPECT_FLOAT_EQ(Box->GetLinearDamping(), 2.f);
    Box->SetPhysicsLinearVelocity(FVector(100.f, 0.f, 0.f));
    Box->SetPhysicsAngularVelocityInRadians(FVector(0.f, 0.f, 1.f));
    World.Tick(Frame);
    // 100 / (1 + 2 / 60) = 96.77419. The spin has its own rate and becomes 1 / 1.05 = 0.95238.
    EXPECT_NEAR(Box->GetPhysicsLinearVelocity().X, 96.77419f, 1e-3f);
    EXPECT_NEAR(Box->GetPhysicsAngularVelocityInRadians().Z, 1.f / (1.f + 3.f / 60.f), 1e-5f);
}

TEST(PhysicsStepTest, SubstepsSplitLongFramesAndRepeatExactly)
{
    FTestWorld Probe;
    const FPhysScene* Scene = Probe->GetPhysicsScene();
    ASSERT_NE(Scene, nullptr);
    // A frame of 0.05 s is three steps of 1/60 s. A frame of 5 s would need 300, so the count
    // stops at MaxSubsteps.
    EXPECT_EQ(Scene->GetNumSubsteps(1.f / 60.f), 1);
    EXPECT_EQ(Scene->GetNumSubsteps(0.05f), 3);
    EXPECT_EQ(Scene->GetNumSubsteps(5.f), Scene->MaxSubsteps);

    // Builds a new world on each call, so that a second run shares nothing with the first.
    auto Run = [] {
        FTestWorld World;
        UBoxComponent* Ground = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, -50.f), FVector(500.f, 500.f, 50.f));
        UBoxComponent* Box = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 60.f), FVector(20.f), true);
        // The spin makes the box land on an edge or corner, so many contacts shape the result and
        // a difference in order would show.
        Box->SetPhysicsAngularVelocityInRadians(FVector(1.f, 2.f, 0.f));
        (void)Ground;
        World.Tick(0.05f, 40);
        return std::vector<float>{Box->GetComponentLocation().X, Box->GetComponentLocation().Y, Box->GetComponentLocation().Z,
            Box->GetComponentQuat().X, Box->GetComponentQuat().W};
    };
    const std::vector<float> First = Run();
    // Exact equality of floats, with no tolerance: the same start must give the same bits.
    EXPECT_EQ(First, Run());
    // The ground's top is at -50 + 50 = 0, so a box with a half size of 20 rests with its centre
    // at 20.
    EXPECT_NEAR(First[2], 20.f, 1.f); // it came to rest on the ground
}

TEST(PhysicsTransformTest, TeleportKeepsOrResetsVelocityAndMovesTheBody)
{
    FTestWorld World;
    NoGravity(World);
    UBoxComponent* Box = SpawnFreeBox(World, FVector::ZeroVector, FVector(10.f));
    Box->SetPhysicsLinearVelocity(FVector(60.f, 0.f, 0.f));
    Box->GetOwner()->SetActorLocation(FVector(1000.f, 0.f, 0.f), false, nullptr, ETeleportType::TeleportPhysics);
    // Read before the tick: the body must move with the actor at once, not at the next step.
    EXPECT_NEAR(Box->GetBodyInstance()->GetCOMPosition().X, 1000.f, 1e-3f);
    World.Tick(Frame);
    // The 60 cm/s survives the teleport and adds 1 cm in one step. The jump of 1000 cm must not be
    // turned into speed.
    EXPECT_NEAR(Box->GetComponentLocation().X, 1001.f, 1e-3f);
    Box->GetOwner()->SetActorLocation(FVector(0.f, 0.f, 0.f), false, nullptr, ETeleportType::ResetPhysics);
    EXPECT_TRUE(Box->GetPhysicsLinearVelocity().IsZero());
    World.Tick(Frame);
    // After the reset the box stays at the origin; a velocity that had been kept would have moved
    // it 1 cm.
    EXPECT_TRUE(NearVector(Box->GetComponentLocation(), FVector::ZeroVector, 1e-4f));
}

TEST(PhysicsTransformTest, SimulationTogglesAndChildrenFollowTheBody)
{
    FTestWorld World;
    UBoxComponent* Box = SpawnFreeBox(World, FVector(0.f, 0.f, 500.f), FVector(10.f));
    USphereComponent* Child = NewObject<USphereComponent>(Box->GetOwner());
    Child->SetupAttachment(Box);
    Child->SetRelativeLocation(FVector(0.f, 0.f, 30.f));
    // Made after the actor was spawned, so it has to be registered by hand, once its attachment
    // and offset are set.
    Child->RegisterComponent();
    World.Tick(Frame, 10);
    EXPECT_NEAR(Child->GetComponentLocation().Z - Box->GetComponentLocation().Z, 30.f, 1e-3f);
    EXPECT_LT(Box->GetComponentLocation().Z, 500.f);
    Box->SetSimulatePhysics(false);
    const float Stopped = Box->GetComponentLocation().Z;
    World.Tick(Frame, 5);
    // Gravity is still on, so an unchanged height shows that the body is no longer being stepped.
    // Its falling speed is dropped too.
    EXPECT_FLOAT_EQ(Box->GetComponentLocation().Z, Stopped);
    EXPECT_TRUE(Box->GetPhysicsLinearVelocity().IsZero());
    // Switching back on must make the body fall again from where it stopped.
    Box->SetSimulatePhysics(true);
    World.Tick(Frame, 5);
    EXPECT_LT(Box->GetComponentLocation().Z, Stopped);
}

TEST(PhysicsTransformTest, KinematicMoveWithoutTeleportPushesWhatItMeets)
{
    // A kinematic paddle moved without teleport carries its speed into the contact.
    auto PushSpeed = [](ETeleportType Teleport) {
        FTestWorld World;
        NoGravity(World);
        UBoxComponent* Paddle = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 0.f), FVector(10.f, 100.f, 100.f));
        // The paddle's face is at 10 and the box's at 21, a gap of 11 cm. At 5 cm per frame the
        // paddle closes it in the third frame, leaving further frames to push.
        UBoxComponent* Ball = SpawnSolidBox(World.Get(), FVector(31.f, 0.f, 0.f), FVector(10.f), true);
        for (int32 Step = 0; Step < 6; ++Step)
        {
            // Moved before the tick, so the step can turn the distance into a speed: 5 cm in 1/60
            // s is 300 cm/s.
            Paddle->AddWorldOffset(FVector(5.f, 0.f, 0.f), false, nullptr, Teleport);
            World.Tick(Frame);
        }
        return Ball->GetPhysicsLinearVelocity().X;
    };
    // The bound of 250 is below the paddle's speed to leave room for the contact solver.
    EXPECT_GT(PushSpeed(ETeleportType::None), 250.f); // the paddle moves at 300 cm/s
}
