// Content values that once broke a bullet: motion that is not finite (stopped where it is instead
// of carrying NaN into its trace, position and replication), drag that overshoots, ricochets
// that gain speed, and a trace budget below one.

#include "BulletTestTypes.h"
#include "engine/PhysicsTestHelpers.h"
#include "physics/PhysicalMaterial.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace PhysicsTest;

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

struct FBadBullet
{
    const char* Name;
    std::function<void(ATestBullet&)> Set;
};

// Two cases start with a velocity that is not finite. The third starts with a good one and meets
// the infinity only when gravity is applied in a step.
TEST(BulletBadValues, MotionThatIsNotFiniteDeactivatesTheBulletInPlace)
{
    const FBadBullet Cases[] = {
        {"NaN velocity", [](ATestBullet& B) { B.Velocity = FVector(NaN, 0.f, 0.f); }},
        {"infinite velocity", [](ATestBullet& B) { B.Velocity = FVector(0.f, -Inf, 0.f); }},
        {"infinite gravity",
            [](ATestBullet& B) {
                // Without the override the bullet would not take its own Gravity vector, and the
                // infinite value would go unused.
                B.OverrideGravity = true;
                B.Gravity = FVector(0.f, 0.f, -Inf);
            }},
    };
    for (const FBadBullet& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        FActorSpawnParameters Params;
        // Holds construction open, so that the velocity and the case's values are in place before
        // FinishSpawning completes the spawn.
        Params.bDeferConstruction = true;
        const FTransform Where(FVector(0.f, 0.f, 500.f));
        auto* Bullet = Cast<ATestBullet>(World->SpawnActor(ATestBullet::StaticClass(), &Where, Params));
        // Must come before Set: the velocity cases overwrite it, while the gravity case relies on
        // it as its finite start.
        Bullet->Velocity = FVector(90000.f, 0.f, 0.f);
        Case.Set(*Bullet);
        Bullet->FinishSpawning(Where);
        World.Tick(1.f / 60.f, 3);
        EXPECT_FALSE(Bullet->IsFlying());
        EXPECT_FALSE(Bullet->Velocity.ContainsNaN());
        // At 90000 cm/s a single frame covers 1500 cm, so this tolerance shows that not even one
        // step was flown.
        EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), FVector(0.f, 0.f, 500.f), 1.e-3f));
        // The pool outlasts this case's world, so it is emptied before the next case builds a new
        // one.
        const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Bullet->GetPool()).Reset();
    }
}

struct FDragCase
{
    const char* Name;
    std::function<void(ATestBullet&)> Set;
    float ExpectedSpeed; // cm/s after one step of 1/60 s from 90000 cm/s, without gravity or wind
};

// Calls UpdateVelocity once per case on a bullet whose own tick is off, so the result is that of
// exactly one step.
TEST(BulletBadValues, DragAtMostStopsTheBulletAndNeverSpeedsItUp)
{
    // The tiny mass is still above zero, so it takes the drag path, unlike a mass of exactly 0,
    // which has no drag term. For the diameter: a default bullet loses about 990 cm/s in this
    // step, and drag grows with the square of the diameter, so 1000 cm in place of 0.556 cm
    // multiplies that some 3.2 million times, far beyond the 90000 cm/s there is to lose.
    const FDragCase Cases[] = {
        // 1 / 1e-45 kg is beyond the float range: the drag stops the bullet, no more.
        {"all but weightless", [](ATestBullet& B) { B.Mass = 1.e-45f; }, 0.f},
        {"a diameter of 10 m", [](ATestBullet& B) { B.Diameter = 1000.f; }, 0.f},
        {"NaN form factor", [](ATestBullet& B) { B.FormFactor = NaN; }, 0.f},
        // Below zero the drag would push: there is none.
        {"negative mass", [](ATestBullet& B) { B.Mass = -0.005f; }, 90000.f},
        {"negative form factor", [](ATestBullet& B) { B.FormFactor = -1.f; }, 90000.f},
    };
    for (const FDragCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        NoGravity(World);
        ATestBullet* Bullet = World.Spawn<ATestBullet>();
        Bullet->SetActorTickEnabled(false);
        Case.Set(*Bullet);
        const FVector After = Bullet->UpdateVelocity(World.Get(), FVector::ZeroVector, FVector(90000.f, 0.f, 0.f), 1.f / 60.f);
        // Comparing the whole vector also catches drag that overshoots and turns the bullet back,
        // which a comparison of speeds could miss.
        EXPECT_TRUE(NearVector(After, FVector(Case.ExpectedSpeed, 0.f, 0.f), 1.e-2f));
        const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Bullet->GetPool()).Reset();
    }
}

// The counterpart to the cases above: a zero mass with otherwise ordinary values must not be taken
// for bad motion and stop the bullet.
TEST(BulletBadValues, FiniteValuesStillFly)
{
    FTestWorld World;
    NoGravity(World);
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform Where(FVector(0.f, 0.f, 500.f));
    auto* Bullet = Cast<ATestBullet>(World->SpawnActor(ATestBullet::StaticClass(), &Where, Params));
    Bullet->Mass = 0.f; // no drag term: the bullet keeps its speed
    Bullet->Velocity = FVector(6000.f, 0.f, 0.f);
    Bullet->FinishSpawning(Where);
    World.Tick(1.f / 60.f, 3);
    EXPECT_TRUE(Bullet->IsFlying());
    // Three frames at 6000 cm/s make 300 cm. More than 200 requires movement beyond two frames'
    // worth without demanding the exact end point.
    EXPECT_GT(Bullet->GetActorLocation().X, 200.f);
}
} // namespace

namespace
{
struct FRicochetCase
{
    float Restitution;
    float Friction;
    float Material;          // the wall's restitution
    float ExpectedExitSpeed; // cm/s, head-on at 1000 cm/s: 1000 × min(max(restitution × material, 0), 1)
};

// Fires one traced step head-on at a wall and reads the exit speed from the recorded impact.
TEST(BulletBadValues, ARicochetNeverLeavesFasterThanItCame)
{
    // The limit has to apply to the product: 0.4 lies inside the range by itself, but 0.4 × 4 =
    // 1.6 is cut to 1 and gives 1000 cm/s. With -3 × 1 the share is cut to 0.
    const FRicochetCase Cases[] = {
        {0.5f, 0.f, 1.f, 500.f},                             // a share inside [0, 1] is used as it is
        {5.f, 0.f, 1.f, 1000.f},                             // above 1: all of the normal speed, no more
        {0.4f, 0.f, 4.f, 1000.f}, {-3.f, -1000.f, 1.f, 0.f}, // below 0: nothing of it
    };
    for (const FRicochetCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Restitution);
        FTestWorld World;
        NoGravity(World);
        UPhysicalMaterial* Wood = NewObject<UPhysicalMaterial>();
        Wood->Restitution = Case.Material;
        // Centred at 275 with a half extent of 250, the wall has its near face at x = 25, well
        // within the 100 cm that the step below covers.
        SpawnRoot<UBoxComponent>(World.Get(), FTransform(FVector(275.f, 0.f, 0.f)), [&](UBoxComponent& Box) {
            Box.BoxExtent = FVector(250.f, 100.f, 100.f);
            MakeSolid(Box);
            Box.BodyInstance.PhysMaterialOverride = Wood;
        });
        ATestBullet* Bullet = World.Spawn<ATestBullet>();
        Bullet->SetActorTickEnabled(false);
        Bullet->SafeLaunch = Bullet->OwnerSafe = false;
        Bullet->RicochetSpread = 0.f;
        // With both probabilities at 1 and the penetration range at 0, the hit has to be a
        // ricochet, so chance plays no part in the outcome.
        Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 1.f;
        Bullet->MinPenetration = Bullet->MaxPenetration = 0.f;
        Bullet->DespawnVelocity = 0.f;
        Bullet->RicochetRestitution = Case.Restitution;
        Bullet->RicochetFriction = Case.Friction;
        Bullet->Velocity = FVector(1000.f, 0.f, 0.f);
        Bullet->TraceStep(FVector::ZeroVector, Bullet->Velocity, 0.1f, ECC_WorldStatic);
        // Stops here when there is no impact, since the lines below read the first entry.
        ASSERT_EQ(Bullet->Impacts.size(), 1u);
        EXPECT_TRUE(Bullet->Impacts[0].bRicochet);
        EXPECT_NEAR(Bullet->Impacts[0].ExitVelocity.Size(), Case.ExpectedExitSpeed, 1.e-2f);
        const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Bullet->GetPool()).Reset();
    }
}
} // namespace

namespace
{
// Even a budget that allows no trace must leave a bullet in free flight moving at full speed.
TEST(BulletBadValues, ATraceBudgetBelowOneStillTracesOnce)
{
    // The lowest int32 is the extreme case: subtracting even one from it would overflow.
    for (const int32 Budget : {0, -1, std::numeric_limits<int32>::min()})
    {
        SCOPED_TRACE(Budget);
        FTestWorld World;
        NoGravity(World);
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        const FTransform Where(FVector::ZeroVector);
        auto* Bullet = Cast<ATestBullet>(World->SpawnActor(ATestBullet::StaticClass(), &Where, Params));
        // Set before FinishSpawning, so the very first step already runs under this budget.
        Bullet->MaxTracesPerStep = Budget;
        Bullet->Mass = 0.f; // no drag: 6000 cm/s, 100 cm a frame
        Bullet->Velocity = FVector(6000.f, 0.f, 0.f);
        Bullet->FinishSpawning(Where);
        World.Tick(1.f / 60.f, 3);
        EXPECT_TRUE(Bullet->IsFlying());
        // Stricter than a mere sign of movement: all three frames of 100 cm must have been flown,
        // and one lost step would leave the bullet near 200.
        EXPECT_GE(Bullet->GetActorLocation().X, 300.f - 1.e-2f);
        const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Bullet->GetPool()).Reset();
    }
}
} // namespace
