// The barrel's fire cycle on the authority: the cooldown and gatling loops by fire mode, what a
// shot draws from the barrel's stream and in which order, its velocity and recoil, and the
// clamp of a client's reported muzzle location.

#include "BarrelTestTypes.h"
#include "engine/PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace PhysicsTest;

namespace
{
// Draws of one stream step by step, to count how far the barrel's stream moved.
int32 DrawsBetween(FRandomStream From, const FRandomStream& To)
{
    // The stream to advance is passed by value, so the caller's copy stays where it was. The seeds
    // are compared before each step, so equal streams give 0; a distance above 15 draws gives -1.
    for (int32 Draws = 0; Draws < 16; ++Draws)
    {
        if (From.GetCurrentSeed() == To.GetCurrentSeed())
        {
            return Draws;
        }
        // One call moves the seed by one step, the unit in which the draws are counted. A
        // direction from a cone takes two such steps.
        From.FRand();
    }
    return -1;
}
} // namespace

TEST(BarrelFire, AutoFiresSeveralShotsInALongTickAndCarriesTheCooldown)
{
    FBarrelRig Rig;
    Rig.Barrel->FireRateMin = Rig.Barrel->FireRateMax = 100.f;
    Rig.Barrel->Shoot(true);
    // The loop spends the time of the tick interval by interval, so the number of shots follows
    // the elapsed time and not the number of frames.
    Rig.Tick(0.045f);
    // Shots at 0, 0.01, 0.02, 0.03 and 0.04 s; 0.005 s of the last interval is left.
    EXPECT_EQ(Rig.Shots, 5);
    EXPECT_NEAR(Rig.Barrel->Cooldown, 0.005f, 1e-4f);
    // The next round is loaded when the interval ends, not right after the shot, so the chamber is
    // empty in the middle of a cooldown.
    EXPECT_EQ(Rig.Barrel->ChamberedBullet.Get(), nullptr);
    // 0.005 s finish the interval, a shot, then 0.005 s of the next one.
    Rig.Tick(0.01f);
    EXPECT_EQ(Rig.Shots, 6);
    EXPECT_NEAR(Rig.Barrel->Cooldown, 0.005f, 1e-4f);
    ASSERT_EQ(ABarrelTestRound::Flights.size(), 6u);
    EXPECT_EQ(ABarrelTestRound::Flights[0].Owner, Rig.Gun);
    EXPECT_TRUE(NearVector(ABarrelTestRound::Flights[0].Location, Rig.Barrel->GetComponentLocation(), 1e-3f));

    Rig.Barrel->Shoot(false);
    // At 100 rounds per second this tick has time for about ten shots, so the unchanged count is
    // due to the release alone.
    Rig.Tick(0.1f);
    EXPECT_EQ(Rig.Shots, 6);
    EXPECT_NE(Rig.Barrel->ChamberedBullet.Get(), nullptr); // loaded, waiting for the trigger
}

TEST(BarrelFire, GatlingSpinsTowardItsTargetRateAndFiresWholePhases)
{
    FBarrelRig Rig;
    ULXBarrel& B = *Rig.Barrel;
    B.FireMode = EFireMode::FM_Gatling;
    B.FireRateMin = 10.f;
    B.FireRateMax = 50.f;
    B.GatlingSpoolUpTime = 1.f;
    B.GatlingRPS = 10.f;
    B.GatlingSpool(true);
    B.Shoot(true);

    // Each tick moves the rate by a share of its gap to the target, so the steps shrink: 4 for a
    // gap of 40, then 3.6 for a gap of 36. The new rate times the tick is added to the phase; each
    // whole unit of it is a shot and the fraction carries over.
    Rig.Tick(0.1f); // rps 10 + 0.1 × 40 = 14; phase 1.4: one shot, 0.4 left
    EXPECT_NEAR(B.GatlingRPS, 14.f, 1e-4f);
    EXPECT_NEAR(B.GatlingPhase, 0.4f, 1e-4f);
    EXPECT_EQ(Rig.Shots, 1);
    Rig.Tick(0.1f); // rps 14 + 0.1 × 36 = 17.6; phase 0.4 + 1.76 = 2.16: two shots
    EXPECT_NEAR(B.GatlingRPS, 17.6f, 1e-4f);
    EXPECT_NEAR(B.GatlingPhase, 0.16f, 1e-4f);
    EXPECT_EQ(Rig.Shots, 3);
    // This mode is paced by the phase, so its shots leave no cooldown behind.
    EXPECT_EQ(B.Cooldown, 0.f);

    B.GatlingSpool(false);
    B.Shoot(false);
    Rig.Tick(0.1f); // spins down toward 10: 17.6 − 0.1 × 7.6 = 16.84; phase 1.844, no trigger
    EXPECT_NEAR(B.GatlingRPS, 16.84f, 1e-3f);
    // The phase runs on without the trigger and its whole part is discarded, so shots do not pile
    // up for the next pull.
    EXPECT_NEAR(B.GatlingPhase, 0.844f, 1e-3f);
    EXPECT_EQ(Rig.Shots, 3);

    // Without a spool request the trigger alone spools up, unless auto-spool is off.
    B.GatlingRPS = 10.f;
    B.GatlingAutoSpool = false;
    // The spool request was withdrawn above and the rate put back to the minimum, so any rise
    // would come from this pull.
    B.Shoot(true);
    Rig.Tick(0.1f);
    EXPECT_NEAR(B.GatlingRPS, 10.f, 1e-4f);
}

TEST(BarrelFire, GatlingRunsDownACooldownLeftByAnotherMode)
{
    FBarrelRig Rig;
    ULXBarrel& B = *Rig.Barrel;
    B.Shoot(true);
    Rig.Tick(0.1f); // FM_Auto at one round per second: one shot, 0.9 s of cooldown left
    ASSERT_EQ(Rig.Shots, 1);
    B.FireMode = EFireMode::FM_Gatling;
    // With all three rates equal the spin stays at 20 whichever target applies, and only the
    // cooldown left over can delay the shots.
    B.FireRateMin = B.FireRateMax = B.GatlingRPS = 20.f;
    Rig.Tick(0.1f, 8); // 0.1 s of the 0.9 s left: nothing loads
    EXPECT_EQ(Rig.Shots, 1);
    // The last 0.1 s of the cooldown goes first. After that each tick adds 20 × 0.1 = 2 to the
    // phase, enough for more than one shot.
    Rig.Tick(0.1f, 3);
    EXPECT_GT(Rig.Shots, 1);
}

TEST(BarrelFire, TriggerAndLoadingByFireMode)
{
    struct FCase
    {
        EFireMode Mode;
        int32 FramesBeforeRelease; // 0.05 s frames with the trigger held
        int32 ExpectedShots;       // after a further second
    };
    // Ten rounds per second: a shot at once, then one every other frame.
    const FCase Cases[] = {
        {EFireMode::FM_Auto, 0, 0},
        {EFireMode::FM_Auto, 5, 3},
        {EFireMode::FM_Semiauto, 10, 1},
        {EFireMode::FM_Burst, 0, 3},
        {EFireMode::FM_Burst, 1, 3},
        {EFireMode::FM_Burst, 40, 3},
        {EFireMode::FM_InterBurst, 0, 0},
        {EFireMode::FM_InterBurst, 1, 1},
        {EFireMode::FM_InterBurst, 3, 2},
        {EFireMode::FM_Manual, 10, 1},
        {EFireMode::FM_Slamfire, 10, 1},
    };
    // Shots fall on frames 1, 3 and 5, so five held frames give FM_Auto three shots and three held
    // frames give FM_InterBurst two.
    for (const FCase& Case : Cases)
    {
        FBarrelRig Rig;
        Rig.Barrel->FireMode = Case.Mode;
        Rig.Barrel->FireRateMin = Rig.Barrel->FireRateMax = 10.f;
        Rig.Barrel->Shoot(true);
        // With zero frames the trigger is released before any tick. FM_Burst still fires its three
        // rounds, because the pull has already committed them, while FM_Auto and FM_InterBurst
        // fire nothing.
        Rig.Tick(0.05f, Case.FramesBeforeRelease);
        Rig.Barrel->Shoot(false);
        // A further second has room for ten shots, so a mode that went on firing after the release
        // would exceed its expected count.
        Rig.Tick(0.05f, 20);
        const std::string Name = StaticEnum<EFireMode>()->GetNameStringByValue(static_cast<int64>(Case.Mode)).ToStdString();
        EXPECT_EQ(Rig.Shots, Case.ExpectedShots) << Name << " after " << Case.FramesBeforeRelease << " frames";
        EXPECT_FALSE(Rig.Barrel->Shooting) << Name;
    }
}

TEST(BarrelFire, BurstEndsWithTheRoundLeftInTheChamber)
{
    FBarrelRig Rig;
    Rig.Barrel->FireMode = EFireMode::FM_Burst;
    Rig.Barrel->FireRateMin = Rig.Barrel->FireRateMax = 100.f;
    Rig.Barrel->Shoot(true);
    // The tick has time for about ten shots, so the stop at three comes from the burst and not
    // from the clock.
    Rig.Tick(0.1f);
    EXPECT_EQ(Rig.Shots, 3);
    EXPECT_FALSE(Rig.Barrel->Shooting);
    // Loading goes on after the third shot, so the next burst starts with a round ready.
    EXPECT_EQ(Rig.Barrel->ChamberedBullet.Get(), ABarrelTestRound::StaticClass());
    Rig.Barrel->Shoot(true); // a new pull, a new burst
    Rig.Tick(0.1f);
    EXPECT_EQ(Rig.Shots, 6);
}

TEST(BarrelFire, ManualAndSlamfireWaitForCharge)
{
    {
        FBarrelRig Rig;
        Rig.Barrel->FireMode = EFireMode::FM_Manual;
        Rig.Barrel->FireRateMin = Rig.Barrel->FireRateMax = 100.f;
        Rig.Barrel->Shoot(true);
        // Four ticks of 0.05 s far outlast the interval of 0.01 s, so from here on a shot is held
        // back by the trigger or the empty chamber, not by the cooldown.
        Rig.Tick(0.05f, 4);
        EXPECT_FALSE(Rig.Barrel->Shooting); // the shot released the trigger
        Rig.Barrel->Shoot(true);            // a new pull finds the chamber empty
        Rig.Tick(0.05f, 4);
        EXPECT_EQ(Rig.Shots, 1);
        Rig.Barrel->Charge(); // loads, and the held trigger fires it
        Rig.Tick(0.05f);
        EXPECT_EQ(Rig.Shots, 2);
        Rig.Barrel->Charge(); // loads; no pull, no shot
        Rig.Tick(0.05f, 4);
        EXPECT_EQ(Rig.Shots, 2);
        EXPECT_NE(Rig.Barrel->ChamberedBullet.Get(), nullptr);
        Rig.Barrel->Shoot(true);
        Rig.Tick(0.05f);
        EXPECT_EQ(Rig.Shots, 3);
    }
    {
        FBarrelRig Rig;
        Rig.Barrel->FireMode = EFireMode::FM_Slamfire;
        Rig.Barrel->Shoot(true); // held throughout; one round per second
        Rig.Tick(0.1f, 5);
        EXPECT_EQ(Rig.Shots, 1);
        Rig.Barrel->Charge(); // 0.5 s of the interval are left
        // After 0.9 s in all, 0.1 s of the interval is still left. A Charge does not shorten it;
        // the next two ticks end it, load the round and fire it under the held trigger.
        Rig.Tick(0.1f, 4);
        EXPECT_EQ(Rig.Shots, 1);
        Rig.Tick(0.1f, 2);
        EXPECT_EQ(Rig.Shots, 2);
        // Two seconds pass with the trigger held and the interval long over, yet without a Charge
        // nothing is loaded.
        Rig.Tick(0.1f, 20);
        EXPECT_EQ(Rig.Shots, 2);
        Rig.Barrel->Charge();
        // The interval has already run out, so this time the round loads and fires within a single
        // tick.
        Rig.Tick(0.1f);
        EXPECT_EQ(Rig.Shots, 3);
    }
}

TEST(BarrelFire, BlockedShootingStillChambers)
{
    FBarrelRig Rig;
    Rig.Barrel->ShootingBlocked = true;
    Rig.Barrel->Shoot(true);
    Rig.Tick(0.1f, 3);
    EXPECT_EQ(Rig.Ready, 1);
    EXPECT_EQ(Rig.Shots, 0);
    EXPECT_EQ(Rig.Barrel->ChamberedBullet.Get(), ABarrelTestRound::StaticClass());
    // The pull made during the block is still held, so the chambered round leaves on the next tick
    // without a new one.
    Rig.Barrel->ShootingBlocked = false;
    Rig.Tick(0.01f);
    EXPECT_EQ(Rig.Shots, 1);
}

TEST(BarrelFire, ShotDrawsConeThenSpeedThenInterval)
{
    struct FCase
    {
        const char* Name;
        float BarrelSpread;
        float RoundSpread;
        EFireMode Mode;
        // A cone takes two draws, the speed one and the interval one. Without any spread the cone
        // is skipped, and the gatling loop draws no interval: 2 + 1 = 3 with both spreads there.
        int32 Draws;
    };
    const FCase Cases[] = {
        {"no spread", 0.f, 0.f, EFireMode::FM_Auto, 2},
        {"barrel spread", 0.1f, 0.f, EFireMode::FM_Auto, 4},
        {"round spread", 0.f, 0.05f, EFireMode::FM_Semiauto, 4},
        {"gatling, no spread", 0.f, 0.f, EFireMode::FM_Gatling, 1},
        {"gatling, both spreads", 0.02f, 0.03f, EFireMode::FM_Gatling, 3},
    };
    // The round's spread is set on the class default object, which outlives each rig, so every
    // case sets it anew.
    ABarrelTestRound* Round = ABarrelTestRound::StaticClass()->GetDefaultObject<ABarrelTestRound>();
    for (const FCase& Case : Cases)
    {
        FBarrelRig Rig;
        Round->Spread = Case.RoundSpread;
        ULXBarrel& B = *Rig.Barrel;
        Rig.Gun->SetActorRotation(FRotator(0.f, 90.f, 0.f)); // forward is +Y
        B.FireMode = Case.Mode;
        B.Spread = Case.BarrelSpread;
        B.MuzzleVelocityMultiplierMin = 1.f;
        B.MuzzleVelocityMultiplierMax = 2.f;
        B.FireRateMin = 2.f;
        B.FireRateMax = 4.f;
        // At this rate a tick of 0.015 s adds at most 1.5 to the phase, enough for one shot but
        // not for two.
        B.GatlingRPS = 100.f;
        B.AdditionalVelocity = FVector(0.f, 0.f, 100.f);
        B.Shoot(true);
        // Copied after the pull and before the tick, so the copy stands exactly where the draws of
        // the shot begin.
        const FRandomStream Before = B.GetShotRandomStream();
        Rig.Tick(0.015f);
        ASSERT_EQ(Rig.Shots, 1) << Case.Name;

        // The replay must draw in the same order as the barrel. Taking the speed before the cone,
        // for example, would hand each of them the other's random values.
        FRandomStream Expect = Before;
        const FVector Forward(0.f, 1.f, 0.f);
        // The two spreads add up to one half-angle in radians: 0.02 and 0.03 make a cone of 0.05.
        const float H = Case.BarrelSpread + Case.RoundSpread;
        const FVector Dir = H > 0.f ? Expect.VRandCone(Forward, H) : Forward;
        // The limits are the round's 50000 and 70000 times the barrel's multipliers of 1 and 2. A
        // single draw picks between the two products; round and multiplier are not drawn apart.
        const float Speed = 50000.f + (140000.f - 50000.f) * Expect.FRand();
        const FVector Velocity = ABarrelTestRound::Flights.back().Velocity;
        EXPECT_TRUE(NearVector(Velocity, Dir * Speed + FVector(0.f, 0.f, 100.f), 0.5f)) << Case.Name;
        // The additional velocity is applied outside the cone, so it has to come off before the
        // angle is measured.
        const FVector Launch = (Velocity - FVector(0.f, 0.f, 100.f)).GetSafeNormal();
        // Rounding can lift the dot product of two unit vectors slightly above 1, where acos has
        // no result, hence the Min.
        EXPECT_LE(std::acos(FMath::Min(FVector::DotProduct(Launch, Forward), 1.f)), H + 1e-3f) << Case.Name;
        // The draw picks a rate between 2 and 4 rounds per second, which is then inverted: a draw
        // of 0.5 means 3 rounds per second and an interval of 0.333 s.
        if (Case.Mode != EFireMode::FM_Gatling)
        {
            // The drawn interval, less the rest of the tick that ran after the shot.
            EXPECT_NEAR(B.Cooldown + 0.015f, 1.f / (2.f + 2.f * Expect.FRand()), 1e-5f) << Case.Name;
        }
        EXPECT_EQ(DrawsBetween(Before, B.GetShotRandomStream()), Case.Draws) << Case.Name;
    }
    Round->Spread = 0.f;
}

TEST(BarrelFire, InitialBulletTransformMovesTheShot)
{
    FBarrelRig Rig;
    Rig.Barrel->BindScriptEvent<void(FVector, FVector, FVector&, FVector&)>(
        "InitialBulletTransform", [](FVector InLocation, FVector, FVector& OutLocation, FVector& OutDirection) {
            OutLocation = InLocation + FVector(0.f, 0.f, 50.f);
            OutDirection = FVector(0.f, 0.f, 3.f); // made unit by the shot
        });
    // The upper limit becomes 70000 × 5/7 = 50000, the same as the lower one, so the speed no
    // longer depends on the draw.
    Rig.Barrel->MuzzleVelocityMultiplierMax = 50000.f / 70000.f; // every speed 50000
    Rig.Barrel->Shoot(true);
    Rig.Tick(0.01f);
    ASSERT_EQ(ABarrelTestRound::Flights.size(), 1u);
    EXPECT_TRUE(NearVector(ABarrelTestRound::Flights[0].Location, Rig.Barrel->GetComponentLocation() + FVector(0.f, 0.f, 50.f), 1e-3f));
    EXPECT_TRUE(NearVector(ABarrelTestRound::Flights[0].Velocity, FVector(0.f, 0.f, 50000.f), 1.f));
}

TEST(BarrelFire, RecoilAndInheritedVelocityFromASimulatingParent)
{
    struct FCase
    {
        UClass* Round;
        float Factor; // pellets per shot
    };
    for (const FCase& Case : {FCase{ABarrelTestRound::StaticClass(), 1.f}, FCase{ABarrelTestPellets::StaticClass(), 4.f}})
    {
        FBarrelRig Rig;
        UBoxComponent* Hull = SpawnSolidBox(Rig.World, FVector(0.f, 0.f, 1000.f), FVector(50.f), true);
        // Falling would give the hull a vertical speed, half of which the shot would inherit and
        // the expected velocity leaves out.
        Hull->SetEnableGravity(false);
        Hull->SetPhysicsLinearVelocity(FVector(200.f, 0.f, 0.f));
        auto* Barrel = NewObject<UBarrelProbe>(Hull->GetOwner(), UBarrelProbe::StaticClass());
        // Recoil goes to the primitive the barrel is attached to, so this barrel is built on the
        // hull's actor instead of using the rig's gun.
        Barrel->SetupAttachment(Hull);
        Barrel->SetRelativeLocation(FVector(60.f, 0.f, 0.f));
        Barrel->RegisterComponent();
        Barrel->Ammo = {Case.Round};
        Barrel->InheritVelocity = 0.5f;
        Barrel->RecoilMultiplier = 2.f;
        Barrel->AdditionalVelocity = FVector(0.f, 0.f, 10.f);
        const FRandomStream Before = Barrel->GetShotRandomStream();
        Barrel->Shoot(true);
        Rig.Tick(0.01f);
        ASSERT_EQ(Barrel->Recoils.size(), 1u);

        // No cone is drawn here, so the first draw after the copy is the speed.
        FRandomStream Expect = Before;
        const float Speed = 50000.f + 20000.f * Expect.FRand();
        // Half of the hull's 200 cm/s along X is inherited, which adds 100; the additional
        // velocity supplies the 10 along Z.
        const FVector V = FVector(Speed + 0.5f * 200.f, 0.f, 10.f);
        const FRecoilRecord& Recoil = Barrel->Recoils[0];
        EXPECT_EQ(Recoil.Component, Hull);
        EXPECT_TRUE(NearVector(Recoil.Location, Barrel->GetComponentLocation(), 1e-3f)); // the muzzle, where the hull had drifted
        // The impulse opposes the launch and scales with the projectiles in the shot. At a speed
        // of 60000 the X part is -60100 × 0.01 × 2 = -1202 for the single round and four times
        // that, -4808, for the pellets.
        EXPECT_TRUE(NearVector(Recoil.Impulse, -V * 0.01f * 2.f * Case.Factor, 0.05f));
        if (Case.Factor == 1.f)
        {
            EXPECT_TRUE(NearVector(ABarrelTestRound::Flights.back().Velocity, V, 0.5f));
        }
        EXPECT_LT(Hull->GetPhysicsLinearVelocity().X, 200.f); // pushed back
    }
}

TEST(BarrelFire, NoRecoilWithoutAPrimitiveParent)
{
    FBarrelRig Rig;
    Rig.Barrel->Shoot(true);
    Rig.Tick(0.01f);
    EXPECT_EQ(Rig.Shots, 1);
    // The shot itself does not need a parent to push; only the recoil is left out.
    EXPECT_TRUE(Rig.Barrel->Recoils.empty());
}

TEST(BarrelFire, ClientMuzzleLocationIsClampedToTheDistanceLimit)
{
    struct FCase
    {
        float Distance; // cm from the component along (0.6, 0.8, 0)
        float Expected;
    };
    for (const FCase& Case : {FCase{500.f, 200.f}, FCase{150.f, 150.f}, FCase{200.f, 200.f}})
    {
        FBarrelRig Rig;
        ULXBarrel& B = *Rig.Barrel;
        B.ClientSideAim = true;
        const FVector Muzzle = B.GetComponentLocation();
        // A unit vector, as 0.36 + 0.64 = 1, so the factor applied to it is the distance in cm.
        const FVector Line(0.6f, 0.8f, 0.f);
        // Calling the implementation runs the server's side of the call directly, with no network
        // and no validation in between.
        B.ClientAim_Implementation(Muzzle + Line * Case.Distance, FVector(0.f, 0.f, 1.f));
        Rig.Tick(0.01f);
        // A report 500 cm away is pulled back along its own line to 200 cm, while 150 and exactly
        // 200 pass unchanged. The direction of the aim is not touched by the clamp.
        EXPECT_TRUE(NearVector(B.GetAimLocation(), Muzzle + Line * Case.Expected, 1e-2f)) << Case.Distance;
        EXPECT_TRUE(NearVector(B.GetAim(), FVector(0.f, 0.f, 1.f), 1e-6f));
        EXPECT_TRUE(B.HasClientAim());
    }
    // Without client-side aim the muzzle is the component's.
    FBarrelRig Rig;
    // The report is far from the muzzle and points straight up, so either value would show if it
    // were used.
    Rig.Barrel->ClientAim_Implementation(FVector(1000.f, 0.f, 0.f), FVector(0.f, 0.f, 1.f));
    Rig.Tick(0.01f);
    EXPECT_TRUE(NearVector(Rig.Barrel->GetAimLocation(), Rig.Barrel->GetComponentLocation(), 1e-3f));
    EXPECT_TRUE(NearVector(Rig.Barrel->GetAim(), FVector(1.f, 0.f, 0.f), 1e-6f));
}

TEST(BarrelFire, ShotFiredIsRaisedOnceWhetherOrNotItIsMulticast)
{
    for (const bool bMulticast : {true, false})
    {
        FBarrelRig Rig;
        // A multicast also runs on the authority that sends it, so raising the event locally as
        // well would count the shot twice; without the multicast the local raise is the only one.
        Rig.Barrel->ReplicateShotFiredEvents = bMulticast;
        Rig.Barrel->Shoot(true);
        Rig.Tick(0.01f);
        EXPECT_EQ(Rig.Shots, 1) << bMulticast;
    }
}
