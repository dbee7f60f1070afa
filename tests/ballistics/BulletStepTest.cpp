// Step scheduling: the first step at the start of play, per-frame and fixed steps, the
// re-trace, the trajectory report, the safe-launch time, the rotation and origin shifts.

#include "BulletTestTypes.h"
#include "engine/PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace PhysicsTest;

namespace
{
// Drives one bullet by hand. Actor ticking is off, so time passes for it only when a test calls
// Tick or Step, and the bound velocity update returns its input, so a clear step moves the bullet
// by exactly Velocity × DeltaTime.
class BulletStep : public ::testing::Test
{
protected:
    FTestWorld World;
    ATestBullet* Bullet = nullptr;
    std::vector<float> Steps;         // DeltaTime of every velocity update
    std::vector<FVector> Corrections; // NewVelocity of every trajectory report received

    void SetUp() override
    {
        // Comes before the spawn, because the spawn itself can already run a first step.
        NoGravity(World);
        Bullet = World.Spawn<ATestBullet>(FVector(0.f, 0.f, 500.f));
        Bullet->SetActorTickEnabled(false);
        Bullet->SafeLaunch = Bullet->OwnerSafe = false;
        Bullet->bRetracePending = false; // nothing to re-trace from the spawn
        // Without spread, directions after an impact follow from the geometry alone, so positions
        // can be compared with fixed numbers.
        Bullet->PenetrationEntryAngleSpread = Bullet->RicochetSpread = 0.f;
        // Bound only after the spawn, so a step run at the start of play is not in Steps and the
        // tests count from zero.
        Record(*Bullet);
    }
    // GetPool hands out a const reference, hence the cast. Emptying the pool keeps a bullet
    // stopped by one test from being left there for the next.
    void TearDown() override { const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Bullet->GetPool()).Reset(); }

    /// Counts the bullet's velocity updates (which keep the velocity) and trajectory reports.
    void Record(ALXBullet& Target)
    {
        // The bound signature has to match the event's. The third argument is the current
        // velocity, and what the handler returns becomes the new one.
        Target.BindScriptEvent<FVector(UWorld*, FVector, FVector, float)>(FName("UpdateVelocity"), [this](UWorld*, FVector, FVector V, float Dt) {
            Steps.push_back(Dt);
            return V;
        });
        Target.BindScriptEvent<void(FVector, FVector, FVector)>(
            FName("OnTrajectoryUpdateReceived"), [this](FVector, FVector, FVector New) { Corrections.push_back(New); });
    }
};
} // namespace

TEST_F(BulletStep, FixedStepsCarryTheRemainder)
{
    Bullet->FixedStep = true;
    Bullet->FixedStepSeconds = 0.1f;
    Bullet->Tick(0.25f);
    EXPECT_EQ(Steps.size(), 2u);
    EXPECT_FLOAT_EQ(Bullet->FixedStepAccumulator, 0.05f);
    Bullet->Tick(0.05f);
    EXPECT_EQ(Steps.size(), 3u);
    // Compared with a tolerance because repeated subtraction of 0.1f may leave a tiny rounding
    // remainder instead of exact zero.
    EXPECT_NEAR(Bullet->FixedStepAccumulator, 0.f, 1e-7f);
    Bullet->Tick(0.05f);
    EXPECT_EQ(Steps.size(), 3u) << "a frame shorter than a step with nothing carried runs none";
    for (float Dt : Steps)
    {
        // Exact equality holds since each step is handed the configured length itself, not a share
        // of the frame.
        EXPECT_EQ(Dt, 0.1f);
    }

    // Without a positive step length the bullet steps once with the frame time.
    Bullet->FixedStepSeconds = 0.f;
    // The accumulator still carries 0.05 s here, yet the step must be 0.02 and not 0.07: without a
    // fixed length the carried time is not added.
    Bullet->Tick(0.02f);
    ASSERT_EQ(Steps.size(), 4u);
    EXPECT_EQ(Steps.back(), 0.02f);
    Bullet->FixedStepSeconds = -1.f;
    Bullet->Tick(0.03f);
    ASSERT_EQ(Steps.size(), 5u);
    EXPECT_EQ(Steps.back(), 0.03f);
}

// With the velocity kept, 1000 cm/s for 0.02 s moves the bullet 20 cm along X.
TEST_F(BulletStep, PerFrameStepsUseTheFrameTime)
{
    Bullet->Velocity = FVector(1000.f, 0.f, 0.f);
    Bullet->Tick(0.02f);
    ASSERT_EQ(Steps.size(), 1u);
    EXPECT_EQ(Steps[0], 0.02f);
    EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), FVector(20.f, 0.f, 500.f), 1e-3f));
}

TEST_F(BulletStep, FirstStepAtTheStartOfPlay)
{
    World.Tick(0.05f); // the world's frame time is now 0.05 s
    struct FCase
    {
        bool bRandom;
        bool bFixed;
    };
    // Three combinations with their first step: the whole frame time of 0.05, a random fraction of
    // it, and the fixed length of 0.1, which wins over the random fraction.
    for (const FCase Case : {FCase{false, false}, FCase{true, false}, FCase{true, true}})
    {
        const FRandomStream Seed(1234);
        Steps.clear();
        // Construction is deferred so that the options, the seed and the recording are in place
        // before play begins. The first step runs inside FinishSpawningActor, and anything set
        // after that call would miss it.
        ATestBullet* Probe = Cast<ATestBullet>(World->SpawnActor(ATestBullet::StaticClass(), static_cast<const FTransform*>(nullptr), [&] {
            FActorSpawnParameters Params;
            Params.bDeferConstruction = true;
            return Params;
        }()));
        Probe->RandomFirstStepDelta = Case.bRandom;
        Probe->FixedStep = Case.bFixed;
        Probe->RandomStream = Seed;
        Record(*Probe);
        World->FinishSpawningActor(Probe, FTransform(FVector(0.f, 0.f, 500.f)));
        ASSERT_EQ(Steps.size(), 1u);
        // A copy of the same seed yields the same fraction the bullet draws, and leaves Seed
        // untouched for the comparison below.
        FRandomStream Replay = Seed;
        const float Fraction = Case.bRandom ? Replay.GetFraction() : 1.f;
        // The probe's FixedStepSeconds is not set here, so 0.1 is the class default.
        const float Expected = Case.bFixed ? 0.1f : 0.05f * Fraction;
        EXPECT_FLOAT_EQ(Steps[0], Expected) << Case.bRandom << Case.bFixed;
        // In the random and fixed case the fraction does not change the step length, but the draw
        // is still taken and the stream must have advanced by one.
        EXPECT_EQ(Probe->RandomStream.GetCurrentSeed(), (Case.bRandom ? Replay : Seed).GetCurrentSeed()) << "one draw when random";
        // The first step neither uses nor leaves carried time, so the next frame starts counting
        // from zero.
        EXPECT_EQ(Probe->FixedStepAccumulator, 0.f);
    }
}

TEST_F(BulletStep, ReportsOnlyStepsWithHitsAndOneTraceWithoutBudget)
{
    // A client copy runs the report locally, so the receiving side shows each report.
    Bullet->SetRole(ROLE_SimulatedProxy);
    Bullet->Velocity = FVector(1000.f, 0.f, 0.f);
    Bullet->Step(0.01f);
    EXPECT_TRUE(Corrections.empty()) << "a step without hits sends nothing";

    // The front face is at X = 40 − 10 = 30. The bullet is at 10 after the first step, so the
    // segment re-traced from that step, 0 to 10, is still clear.
    SpawnSolidBox(World.Get(), FVector(40.f, 0.f, 500.f), FVector(10.f, 100.f, 100.f));
    // Certain ricochet at any angle, no penetration and no despawn speed: the impact has a single
    // possible outcome and the flight goes on after it.
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 1.f;
    Bullet->MinPenetration = Bullet->MaxPenetration = 0.f;
    Bullet->RicochetRestitution = 1.f;
    Bullet->DespawnVelocity = 0.f;
    Bullet->MaxTracesPerStep = 0; // still one trace; the time left after the bounce is dropped
    Bullet->Step(0.1f);
    // One report for the whole step, carrying the velocity the bullet ends up with.
    ASSERT_EQ(Corrections.size(), 1u);
    EXPECT_TRUE(NearVector(Corrections[0], Bullet->Velocity, 1e-3f));
    EXPECT_LT(Bullet->Velocity.X, 0.f) << "bounced";
    // The face at 30 less the margin of 1 cm gives 29.
    EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), FVector(29.f, 0.f, 500.f), 1e-2f)) << "at the bounce point, no further trace";
    ASSERT_EQ(Bullet->Impacts.size(), 1u);
    // Without authority the impact arrives through OnNetPredictedImpact, which the log marks as
    // false.
    EXPECT_FALSE(Bullet->Impacts[0].bAuthority);
}

TEST_F(BulletStep, TheLowestBudgetTracesOnceLikeZero)
{
    SpawnSolidBox(World.Get(), FVector(40.f, 0.f, 500.f), FVector(10.f, 100.f, 100.f));
    Bullet->Velocity = FVector(1000.f, 0.f, 0.f);
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 1.f;
    Bullet->MinPenetration = Bullet->MaxPenetration = 0.f;
    Bullet->RicochetRestitution = 1.f;
    Bullet->DespawnVelocity = 0.f;
    // This value cannot be decremented without overflow, so a budget that is counted down must be
    // limited first.
    Bullet->MaxTracesPerStep = std::numeric_limits<int32>::min();
    Bullet->Step(0.1f);
    // The face at 30 is reached after 0.03 s of the 0.1 s step. The other 0.07 s would carry the
    // bullet well away from 29 if a second trace were made.
    EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), FVector(29.f, 0.f, 500.f), 1e-2f)) << "at the bounce point, no further trace";
    EXPECT_EQ(Bullet->Impacts.size(), 1u);
}

// Each step first traces the previous segment again, then its own. The counts follow from that:
// one trace in the first step, since SetUp cleared the pending flag, and two more in the second.
TEST_F(BulletStep, RetraceFindsWhatMovedIntoTheLastSegment)
{
    int32 Traces = 0;
    Bullet->BindScriptEvent<void(FVector, FVector)>(FName("OnTrace"), [&](FVector, FVector) { ++Traces; });
    Bullet->Velocity = FVector(1000.f, 0.f, 0.f);
    Bullet->Step(0.1f);
    EXPECT_EQ(Traces, 1);
    ASSERT_TRUE(Bullet->bRetracePending);
    // Nothing moved there: the re-trace raises the trace event for the same segment again.
    Bullet->Step(0.1f);
    EXPECT_EQ(Traces, 3);
    EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), FVector(200.f, 0.f, 500.f), 1e-3f));
    // A wall now stands in the last segment: the re-trace hits it before the velocity update.
    SpawnSolidBox(World.Get(), FVector(150.f, 0.f, 500.f), FVector(5.f, 100.f, 100.f));
    // With no ricochet the wall has to stop the bullet: at 1000 cm/s against a mean muzzle speed
    // of 100000, the depth shrinks by 0.01² to a ten-thousandth.
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 0.f;
    // Cleared so that the check below speaks only of the third step.
    Steps.clear();
    Bullet->Step(0.1f);
    ASSERT_EQ(Bullet->Impacts.size(), 1u);
    // The wall's front face, 150 − 5. The event reports the point on the surface, not the resting
    // place one margin before it.
    EXPECT_NEAR(Bullet->Impacts[0].Location.X, 145.f, 1e-2f);
    EXPECT_TRUE(Steps.empty()) << "the stop ended the step before its velocity update";
}

// A frame of 0.3 s holds several fixed steps, but the first one covers 100 cm and meets the wall
// at 55. The stop has to break the loop, or the stopped bullet would go on stepping.
TEST_F(BulletStep, FixedStepsEndWithTheFlight)
{
    SpawnSolidBox(World.Get(), FVector(60.f, 0.f, 500.f), FVector(5.f, 100.f, 100.f));
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 0.f;
    Bullet->FixedStep = true;
    Bullet->FixedStepSeconds = 0.1f;
    Bullet->Velocity = FVector(1000.f, 0.f, 0.f);
    Bullet->Tick(0.3f);
    EXPECT_EQ(Steps.size(), 1u);
    EXPECT_FALSE(Bullet->IsFlying());
    // Less than one step may stay behind, so the time of the steps not run is not saved up for a
    // later flight.
    EXPECT_LT(Bullet->FixedStepAccumulator, 0.1f);
}

TEST_F(BulletStep, SafeTimeRotationAndOriginShift)
{
    // The delay goes from 0.15 to 0.05 and then to −0.05 over two steps. The third step is the
    // first to begin at or below zero and clears the flag.
    Bullet->SafeDelay = 0.15f;
    Bullet->OwnerSafe = true;
    Bullet->SetActorRotation(FRotator(0.f, 0.f, 33.f));
    // Equal parts along Y and Z point to yaw 90 and pitch 45, which the facing checks below rely
    // on.
    Bullet->Velocity = FVector(0.f, 1000.f, 1000.f);
    Bullet->Step(0.1f);
    EXPECT_TRUE(Bullet->OwnerSafe);
    Bullet->Step(0.1f);
    EXPECT_TRUE(Bullet->OwnerSafe) << "cleared by the first step that begins with no time left";
    EXPECT_LE(Bullet->SafeDelay, 0.f);
    Bullet->Step(0.1f);
    EXPECT_FALSE(Bullet->OwnerSafe);

    const FRotator Facing = Bullet->GetActorRotation();
    EXPECT_NEAR(Facing.Yaw, 90.f, 1e-3f);
    EXPECT_NEAR(Facing.Pitch, 45.f, 1e-3f);
    EXPECT_NEAR(Facing.Roll, 33.f, 1e-3f) << "the roll given at spawn survives";

    // The re-trace start moves with the world's content.
    const FVector Recorded = Bullet->RetraceStart;
    // Moving the origin by +1000 along X lowers content coordinates by 1000. A start that stayed
    // behind would make the next re-trace sweep a segment 1000 cm off.
    World->SetNewWorldOrigin(FIntVector(1000, 0, 0));
    EXPECT_EQ(Bullet->RetraceStart, Recorded - FVector(1000.f, 0.f, 0.f));
    // Both points shift alike, so their distance is still the last segment: 1000 × 0.1 = 100 along
    // Y and Z.
    EXPECT_TRUE(NearVector(Bullet->GetActorLocation() - Bullet->RetraceStart, FVector(0.f, 100.f, 100.f), 1e-2f));
}

TEST_F(BulletStep, TheBulletFacesItsVelocityWithARotationAndQuaternionThatAgree)
{
    struct FCase
    {
        FVector Velocity;
        float Roll;  // degrees, set before the step
        float Yaw;   // degrees, expected
        float Pitch; // degrees, expected
    };
    const float Root2 = FMath::Sqrt(2.f);
    // Yaw is atan2(Y, X) and pitch is atan2(Z, horizontal length). For (1000, −1000, −1000√2) the
    // horizontal length is 1000√2, equal to the drop, so both angles are −45.
    const FCase Cases[] = {
        {FVector(1000.f, 0.f, 0.f), 0.f, 0.f, 0.f}, {FVector(0.f, 1000.f, 1000.f), 33.f, 90.f, 45.f},
        {FVector(-1000.f, 0.f, 0.f), -170.f, 180.f, 0.f}, {FVector(-1000.f, -0.f, 0.f), 0.f, -180.f, 0.f}, // a negative zero
        {FVector(1000.f, -1000.f, -1000.f * Root2), 12.f, -45.f, -45.f}, {FVector(-3000.f, 4000.f, 0.f), 0.f, 126.869898f, 0.f},
        {FVector(-1.f, -1.e-4f, 0.f), 90.f, -179.994270f, 0.f}, // nearly backwards
        {FVector(0.f, 0.f, 500.f), 20.f, 0.f, 90.f},            // straight up
        {FVector(3000.f, 4000.f, 0.f), 400.f, 53.130102f, 0.f}, // a roll beyond a turn
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "velocity " << *Case.Velocity.ToString() << " roll " << Case.Roll);
        // Yaw and pitch start at zero, so the expected ones can only come from the step, while the
        // roll must pass through it.
        Bullet->SetActorRotation(FRotator(0.f, 0.f, Case.Roll));
        Bullet->Velocity = Case.Velocity;
        Bullet->bRetracePending = false; // the last case's segment would bring its velocity back
        // A step of no duration still turns the bullet but does not move it.
        Bullet->Step(0.f);
        const FRotator Facing = Bullet->GetActorRotation();
        EXPECT_NEAR(FRotator::NormalizeAxis(Facing.Yaw - Case.Yaw), 0.f, 1e-3f); // 180 and -180 are one heading
        EXPECT_NEAR(Facing.Pitch, Case.Pitch, 1e-3f);
        EXPECT_NEAR(FRotator::NormalizeAxis(Facing.Roll - Case.Roll), 0.f, 1e-3f);
        const FQuat Quat = Bullet->GetActorQuat();
        const FQuat Expected = FRotator(Case.Pitch, Case.Yaw, Case.Roll).Quaternion();
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared: 1 means they agree whichever sign was chosen.
        EXPECT_NEAR(FMath::Abs(Quat.X * Expected.X + Quat.Y * Expected.Y + Quat.Z * Expected.Z + Quat.W * Expected.W), 1.f, 1e-6f);
        EXPECT_TRUE(NearVector(Bullet->GetActorForwardVector(), Case.Velocity.GetSafeNormal(), 1e-5f));
    }
}

// Deactivate puts the bullet into the pool and the second call takes it out again. The handler is
// bound after the first start of play, so the count of 1 comes from the reuse alone and also shows
// that the binding survives.
TEST_F(BulletStep, ReusedBulletRaisesTheContentBeginPlayAgain)
{
    int32 ContentBeginPlays = 0;
    AActor* Shooter = World.Spawn<AActor>();
    ALXBullet* First = ALXBullet::SpawnOrRecycle(
        World.Get(), ATestBullet::StaticClass(), FTransform(FVector(0.f, 0.f, 500.f)), FVector(1000.f, 0.f, 0.f), Shooter, nullptr);
    First->BindScriptEvent<void()>(FName("ReceiveBeginPlay"), [&] { ++ContentBeginPlays; });
    First->Deactivate();
    ALXBullet* Again = ALXBullet::SpawnOrRecycle(
        World.Get(), ATestBullet::StaticClass(), FTransform(FVector(0.f, 0.f, 500.f)), FVector(1000.f, 0.f, 0.f), Shooter, nullptr);
    EXPECT_EQ(Again, First);
    EXPECT_EQ(ContentBeginPlays, 1);
    EXPECT_TRUE(Again->bHasBegunPlayOnce);
    EXPECT_TRUE(Again->IsFlying());
}
