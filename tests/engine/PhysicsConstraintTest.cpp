// Constraints: joints to the world and between bodies, locked and free axes, the angular
// drive and its target, and what happens without registration or when a body goes.

#include "PhysicsTestHelpers.h"

#include "physics/PhysicsConstraintComponent.h"

using namespace PhysicsTest;

namespace
{
// At this step length 60 ticks simulate one second, so the tick counts below read directly as
// time.
constexpr float Frame = 1.f / 60.f;

/// A constraint component made the way a component without an actor makes one: outer the
/// body, attached to it, never registered.
UPhysicsConstraintComponent* MakeConstraint(UPrimitiveComponent* Body)
{
    UPhysicsConstraintComponent* Constraint = NewObject<UPhysicsConstraintComponent>(Body);
    // The location is set before attaching because KeepWorldTransform keeps whatever world place
    // the component has at that moment. The joint therefore sits at the centre of the body.
    Constraint->SetWorldLocation(Body->GetComponentLocation());
    Constraint->AttachToComponent(Body, FAttachmentTransformRules::KeepWorldTransform);
    return Constraint;
}

// Locks the three linear axes and leaves the angular settings at their defaults. It returns a
// value, so a test can change single axes on its own copy before handing it to a component.
FConstraintInstance LinearLocked()
{
    FConstraintInstance Instance;
    Instance.SetLinearXLimit(LCM_Locked, 0.f);
    Instance.SetLinearYLimit(LCM_Locked, 0.f);
    Instance.SetLinearZLimit(LCM_Locked, 0.f);
    return Instance;
}
} // namespace

TEST(PhysicsConstraintTest, UnregisteredConstraintToTheWorldHoldsTheBody)
{
    FTestWorld World;
    UBoxComponent* Box = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 500.f), FVector(20.f), true);
    UPhysicsConstraintComponent* Constraint = MakeConstraint(Box);
    // The settings go in before SetConstrainedComponents, since that call forms the joint and the
    // test expects it active right after.
    Constraint->ConstraintInstance = LinearLocked();
    Constraint->SetConstrainedComponents(Box, NAME_None, nullptr, NAME_None);
    // This is the premise of the test: if the component were registered, the checks below would
    // say nothing about unregistered constraints.
    ASSERT_FALSE(Constraint->IsRegistered());
    EXPECT_TRUE(Constraint->IsConstraintActive());
    World.Tick(Frame, 60);
    EXPECT_NEAR(Box->GetComponentLocation().Z, 500.f, 1.f); // unheld it would fall 498 cm
    Constraint->BreakConstraint();
    // Falling from rest for 30 ticks at 980 cm/s² covers about 127 cm, which puts the box near
    // 373, well under the bound of 400.
    World.Tick(Frame, 30);
    EXPECT_LT(Box->GetComponentLocation().Z, 400.f);
}

TEST(PhysicsConstraintTest, LimitedLinearAxisStopsAtItsLimit)
{
    FTestWorld World;
    UBoxComponent* Box = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 500.f), FVector(20.f), true);
    UPhysicsConstraintComponent* Constraint = MakeConstraint(Box);
    FConstraintInstance Instance = LinearLocked();
    // Replaces only the Z lock; X and Y stay locked. The box drops from 500 until it is 50 cm from
    // where the joint formed, which gives the 450 below. That fall takes about a third of a
    // second, so 120 ticks leave time to settle.
    Instance.SetLinearZLimit(LCM_Limited, 50.f);
    Constraint->ConstraintInstance = Instance;
    Constraint->SetConstrainedComponents(Box, NAME_None, nullptr, NAME_None);
    World.Tick(Frame, 120);
    EXPECT_NEAR(Box->GetComponentLocation().Z, 450.f, 2.f);
    EXPECT_NEAR(Box->GetComponentLocation().X, 0.f, 0.5f);
}

TEST(PhysicsConstraintTest, OrientationDriveTurnsTheBodyToItsTarget)
{
    FTestWorld World;
    NoGravity(World);
    UBoxComponent* Box = SpawnSolidBox(World.Get(), FVector::ZeroVector, FVector(50.f, 20.f, 10.f), true);
    // With the body's own damping at zero, the turning has to be brought to rest by the
    // constraint.
    Box->SetAngularDamping(0.f);
    UPhysicsConstraintComponent* Constraint = MakeConstraint(Box);
    FConstraintInstance Instance = LinearLocked();
    Instance.SetAngularSwing2Limit(ACM_Locked, 0.f);
    Instance.SetAngularTwistLimit(ACM_Locked, 0.f);
    Instance.SetOrientationDriveTwistAndSwing(true, true);
    Instance.SetAngularDriveParams(50.f, 10.f, 0.f);
    // FRotator takes pitch, yaw and roll in that order, so the 30 is a yaw, about the one angular
    // axis not locked above.
    Instance.AngularRotationOffset = FRotator(0.f, 30.f, 0.f);
    Constraint->ConstraintInstance = Instance;
    Constraint->SetConstrainedComponents(Box, NAME_None, nullptr, NAME_None);
    // A push about X and Y meets the locked axes; the drive turns the free yaw to 30°.
    Box->SetPhysicsAngularVelocityInRadians(FVector(2.f, 2.f, 0.f));
    World.Tick(Frame, 300);
    const FRotator Rotation = Box->GetComponentRotation();
    EXPECT_NEAR(Rotation.Yaw, 30.f, 1.f);
    EXPECT_NEAR(Rotation.Pitch, 0.f, 1.f);
    EXPECT_NEAR(Rotation.Roll, 0.f, 1.f);
}

TEST(PhysicsConstraintTest, JointBetweenTwoBodiesKeepsThemTogether)
{
    FTestWorld World;
    // The anchor does not simulate, so it stays at 500 and the joint alone carries the hanging
    // box. Without the joint that box would end near -98 after 60 ticks.
    UBoxComponent* Anchor = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 500.f), FVector(20.f), false);
    UBoxComponent* Hanging = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 400.f), FVector(20.f), true);
    UPhysicsConstraintComponent* Constraint = MakeConstraint(Anchor);
    Constraint->ConstraintInstance = LinearLocked();
    Constraint->SetConstrainedComponents(Hanging, NAME_None, Anchor, NAME_None);
    World.Tick(Frame, 60);
    EXPECT_NEAR(Hanging->GetComponentLocation().Z, 400.f, 2.f);
}

TEST(PhysicsConstraintTest, JointGoesWithItsBody)
{
    FTestWorld World;
    UBoxComponent* Box = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 500.f), FVector(20.f), true);
    UPhysicsConstraintComponent* Constraint = MakeConstraint(Box);
    Constraint->SetConstrainedComponents(Box, NAME_None, nullptr, NAME_None);
    ASSERT_TRUE(Constraint->IsConstraintActive());
    Box->GetOwner()->Destroy();
    // The joint must be gone as soon as Destroy returns. The check comes before the next Tick
    // because a tick can collect destroyed objects, and the constraint has the box as its outer.
    EXPECT_FALSE(Constraint->IsConstraintActive());
    World.Tick(Frame, 2);
    // A constraint whose first component has no body does not form.
    UBoxComponent* Loose = NewObject<UBoxComponent>();
    // Loose was never registered in a world, so it has no body to join, and
    // SetConstrainedComponents must leave the constraint inactive.
    UPhysicsConstraintComponent* Orphan = NewObject<UPhysicsConstraintComponent>(Loose);
    Orphan->SetConstrainedComponents(Loose, NAME_None, nullptr, NAME_None);
    EXPECT_FALSE(Orphan->IsConstraintActive());
    Loose->MarkPendingKill();
}
