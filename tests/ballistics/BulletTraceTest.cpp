// The trace step against walls along +X, in a world without gravity. Expected values are
// the trace step's formulas worked by hand; the random values are replayed from a copy of
// the bullet's stream in the documented order of draws.

#include "BulletTestTypes.h"
#include "engine/PhysicsTestHelpers.h"
#include "physics/PhysicalMaterial.h"

#include <gtest/gtest.h>

using namespace PhysicsTest;

namespace
{
/// How many single draws take From to To's state (−1 beyond 64).
int32 DrawsBetween(FRandomStream From, const FRandomStream& To)
{
    // From is a copy, so the caller's stream does not advance. Comparing before drawing makes
    // equal streams give 0, and the bound keeps unrelated streams from looping on.
    for (int32 Draws = 0; Draws <= 64; ++Draws)
    {
        if (From.GetCurrentSeed() == To.GetCurrentSeed())
        {
            return Draws;
        }
        From.GetFraction();
    }
    // No test expects −1, so a stream that took another path fails the comparison.
    return -1;
}

// Sets only the two values the trace formulas here depend on: density divides the penetration
// depth, restitution scales the bounce.
UPhysicalMaterial* Material(float Density, float Restitution)
{
    UPhysicalMaterial* M = NewObject<UPhysicalMaterial>();
    M->Density = Density;
    M->Restitution = Restitution;
    return M;
}

// Calls TraceStep directly, so no velocity update, re-trace or step budget comes between the input
// and the result. Spread is off by default here, which also takes the cone draws out of the random
// sequence.
class BulletTrace : public ::testing::Test
{
protected:
    FTestWorld World;
    ATestBullet* Bullet = nullptr;

    void SetUp() override
    {
        NoGravity(World);
        Bullet = World.Spawn<ATestBullet>();
        Bullet->SetActorTickEnabled(false);
        // Deterministic unless a test asks for spread.
        Bullet->PenetrationEntryAngleSpread = 0.f;
        Bullet->PenetrationExitAngleSpread = 0.f;
        Bullet->RicochetSpread = 0.f;
        Bullet->SafeLaunch = false;
        Bullet->OwnerSafe = false;
    }
    // A bullet that stops goes into the pool. Emptying it lets the next test count pool entries
    // from zero.
    void TearDown() override { const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Bullet->GetPool()).Reset(); }

    /// A wall whose front face is at X = Front, Thickness deep, 2 m square.
    UBoxComponent* Wall(float Front, float Thickness, UPhysicalMaterial* M = nullptr, bool bSimulate = false)
    {
        // The box is centred half its thickness behind the front: Wall(25, 4) sits at 27 with a
        // half extent of 2 and spans 25 to 29.
        return SpawnRoot<UBoxComponent>(World.Get(), FTransform(FVector(Front + Thickness / 2.f, 0.f, 0.f)), [&](UBoxComponent& Box) {
            Box.BoxExtent = FVector(Thickness / 2.f, 100.f, 100.f);
            // A simulating wall gets the physics body channel, others the static one.
            MakeSolid(Box, bSimulate ? ECC_PhysicsBody : ECC_WorldStatic);
            Box.BodyInstance.bSimulatePhysics = bSimulate;
            Box.BodyInstance.PhysMaterialOverride = M;
        });
    }

    /// One trace of Time s from the origin at a constant Speed along +X.
    float Shoot(float Speed, float Time, const FVector& Direction = FVector(1.f, 0.f, 0.f))
    {
        // Location and velocity are set afresh, so loops can fire the same bullet again after a
        // stop. Old and new velocity are equal, so the mean is the speed itself and the segment is
        // Speed × Time long: 1000 cm/s for 0.1 s reaches 100 cm. The result is the time left after
        // a hit, or 0 for a clear path.
        Bullet->SetActorLocation(FVector::ZeroVector);
        Bullet->Velocity = Direction * Speed;
        return Bullet->TraceStep(FVector::ZeroVector, Direction * Speed, Time, ECC_WorldStatic);
    }
};
} // namespace

TEST_F(BulletTrace, ClearSegmentEndsAtTheMeanVelocityAndIsRecorded)
{
    int32 Traces = 0;
    Bullet->BindScriptEvent<void(FVector, FVector)>(FName("OnTrace"), [&](FVector, FVector) { ++Traces; });
    Bullet->SetActorLocation(FVector(0.f, 0.f, 500.f));
    Bullet->Velocity = FVector(1000.f, 0.f, 0.f);
    const FRandomStream Before = Bullet->RandomStream;
    // The velocity argument is the one before the update, while the bullet's Velocity holds the
    // one after it. Their mean is (2000, 100, 0), which over 0.1 s moves the bullet by 200 and 10.
    const float Left = Bullet->TraceStep(FVector(0.f, 0.f, 500.f), FVector(3000.f, 200.f, 0.f), 0.1f, ECC_WorldStatic);
    EXPECT_EQ(Left, 0.f);
    EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), FVector(200.f, 10.f, 500.f), 1e-3f));
    EXPECT_EQ(Traces, 1);
    // A clear segment stores its start, both velocities and its time, which is what the next step
    // needs to trace the same path again.
    EXPECT_TRUE(Bullet->bRetracePending);
    EXPECT_EQ(Bullet->RetraceStart, FVector(0.f, 0.f, 500.f));
    EXPECT_EQ(Bullet->RetracePreviousVelocity, FVector(3000.f, 200.f, 0.f));
    EXPECT_EQ(Bullet->RetraceVelocity, FVector(1000.f, 0.f, 0.f));
    EXPECT_FLOAT_EQ(Bullet->RetraceTime, 0.1f);
    // Random numbers are spent only on hits. A draw here would shift the sequence for later
    // impacts.
    EXPECT_EQ(DrawsBetween(Before, Bullet->RandomStream), 0);
}

TEST_F(BulletTrace, StopReturnsTheTimeLeftAndEndsTheFlight)
{
    Wall(25.f, 200.f);
    Bullet->RicochetProbability = 0.f;
    Bullet->RicochetProbabilityGrazing = 0.f;
    const float Left = Shoot(1000.f, 0.1f);
    // The segment is 100 cm and the face is at 25, so three quarters of 0.1 s remain.
    EXPECT_FLOAT_EQ(Left, 0.075f); // hit at a quarter of the segment
    EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), FVector(24.f, 0.f, 0.f), 1e-3f)) << "one margin outside the face";
    EXPECT_EQ(Bullet->Velocity, FVector::ZeroVector);
    ASSERT_EQ(Bullet->Impacts.size(), 1u);
    const FImpactRecord& Impact = Bullet->Impacts[0];
    EXPECT_TRUE(Impact.bAuthority);
    EXPECT_FALSE(Impact.bRicochet || Impact.bPassedThrough);
    // 1000 × 0.005 × 1 = 5: a stopped bullet gives up all its momentum.
    EXPECT_TRUE(NearVector(Impact.Impulse, FVector(5.f, 0.f, 0.f), 1e-4f)) << "V × Mass × ImpulseMultiplier";
    EXPECT_FALSE(Bullet->IsFlying());
    // A stop also drops the recorded segment, so a reused bullet does not re-trace an old flight.
    EXPECT_FALSE(Bullet->bRetracePending);
    EXPECT_EQ(Bullet->GetPool().Num(), 1);
}

TEST_F(BulletTrace, PenetrationDepthScalesWithSpeedSquaredAndDensity)
{
    struct FCase
    {
        float Speed;   // cm/s; the mean muzzle speed is 100000
        float Density; // g/cm³
        bool bDensityControls;
        float Scale; // of the 10..20 depth
    };
    const FCase Cases[] = {
        {100000.f, 1.f, true, 1.f}, {50000.f, 1.f, true, 0.25f}, {100000.f, 2.f, true, 0.5f}, {100000.f, 2.f, false, 1.f},
        {100000.f, 0.f, true, 1.f}, // a weightless material does not divide the depth
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Speed << " cm/s, density " << Case.Density);
        UBoxComponent* Block = Wall(25.f, 500.f, Material(Case.Density, 0.3f));
        Bullet->MaterialDensityControlsPenetrationDepth = Case.bDensityControls;
        Bullet->RicochetProbability = 0.f;
        Bullet->RicochetProbabilityGrazing = 0.f;
        Bullet->Impacts.clear();
        // Copied before the shot. With no entry spread there are no cone draws ahead of it, so the
        // first fraction is the one used for the depth.
        FRandomStream Replay = Bullet->RandomStream;
        // The time shrinks as speed grows, so each case traces the same 100 cm and reaches the
        // wall at 25.
        Shoot(Case.Speed, 100.f / Case.Speed);
        ASSERT_EQ(Bullet->Impacts.size(), 1u);
        const float Expected = (10.f + 10.f * Replay.GetFraction()) * Case.Scale;
        // Head-on without spread the path runs along the normal, so the reported depth is the depth.
        EXPECT_NEAR(Bullet->Impacts[0].PenetrationDepth, Expected, Expected * 1e-4f);
        EXPECT_FALSE(Bullet->Impacts[0].bPassedThrough) << "a 5 m block has no exit within the depth";
        // The next case builds its wall in the same place, so this one has to be gone first or the
        // shot could hit the old material.
        Block->GetOwner()->Destroy();
        UWorld::CollectGarbageWithWorlds();
        Bullet->Velocity = FVector::ZeroVector;
    }
}

TEST_F(BulletTrace, ThinWallIsPassedWithTheKeptShare)
{
    Wall(25.f, 4.f, Material(1.f, 0.3f));
    // The depth is again the first draw, as the entry spread is zero.
    FRandomStream Replay = Bullet->RandomStream;
    Shoot(100000.f, 0.001f);
    ASSERT_EQ(Bullet->Impacts.size(), 1u);
    const FImpactRecord& Impact = Bullet->Impacts[0];
    ASSERT_TRUE(Impact.bPassedThrough);
    // Depth 10..20 from the face at 25; the back trace from 25 + depth to 26 meets the back face at 29.
    const float Deep = 25.f + 10.f + 10.f * Replay.GetFraction();
    // The share of the possible path that the wall took up. With a draw of 0.5, Deep is 40 and
    // Used is 3 / 14 = 0.214.
    const float Used = (29.f - 26.f) / (Deep - 26.f);
    // What is left counts squared: 0.786² = 0.617, so the bullet would leave at about 61700 cm/s.
    const float Kept = (1.f - Used) * (1.f - Used);
    EXPECT_TRUE(NearVector(Impact.ExitLocation, FVector(30.f, 0.f, 0.f), 1e-3f)) << "one margin past the back face";
    EXPECT_TRUE(NearVector(Impact.ExitVelocity, FVector(100000.f * Kept, 0.f, 0.f), 2.f));
    // Only the momentum lost inside the wall is passed on. In the same example that is (100000 −
    // 61735) × 0.005, about 191.
    EXPECT_TRUE(NearVector(Impact.Impulse, FVector((100000.f - 100000.f * Kept) * 0.005f, 0.f, 0.f), 0.02f));
    EXPECT_TRUE(Bullet->IsFlying());
    EXPECT_FALSE(Bullet->OwnerSafe);
}

// Compares how each search type finds the far side. A shot at the mean muzzle speed can clear 4 cm
// but not 500 cm, so the thick walls show that no type invents an exit.
TEST_F(BulletTrace, ExitSearchByType)
{
    struct FCase
    {
        EPenTraceType Type;
        float Thickness;
        bool bPasses;
    };
    const FCase Cases[] = {
        {EPenTraceType::PT_BackTrace, 4.f, true},
        {EPenTraceType::PT_ByComponent, 4.f, true},
        {EPenTraceType::PT_BackTrace, 500.f, false},
        // The forward search starts inside a solid block: that is no exit, not a free pass.
        {EPenTraceType::PT_TwoSidedGeometry, 4.f, false},
        {EPenTraceType::PT_TwoSidedGeometry, 500.f, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(Case.Type) << ", " << Case.Thickness << " cm");
        UBoxComponent* Block = Wall(25.f, Case.Thickness);
        Bullet->DefaultPenTraceType = Case.Type;
        // With no ricochet possible, a shot that finds no exit can only stop, which the zero
        // velocity below confirms.
        Bullet->RicochetProbability = 0.f;
        Bullet->RicochetProbabilityGrazing = 0.f;
        Bullet->Impacts.clear();
        Shoot(100000.f, 0.001f);
        ASSERT_EQ(Bullet->Impacts.size(), 1u);
        EXPECT_EQ(Bullet->Impacts[0].bPassedThrough, Case.bPasses);
        if (!Case.bPasses)
        {
            EXPECT_EQ(Bullet->Velocity, FVector::ZeroVector);
        }
        // Removes the wall before the next case puts one at the same front face.
        Block->GetOwner()->Destroy();
        UWorld::CollectGarbageWithWorlds();
        Bullet->Velocity = FVector::ZeroVector;
    }
}

TEST_F(BulletTrace, RicochetHeadOnAndGrazing)
{
    // Head-on: back along the normal at restitution × material restitution × |V|, and the
    // property keeps its value. 1000 × 0.1 × 0.5 = 50 is below DespawnVelocity: the flight ends
    // after the event reports the ricochet.
    Wall(25.f, 500.f, Material(1.f, 0.5f));
    Bullet->RicochetProbability = 1.f;
    // Zero depth rules out a way through, so the certain ricochet decides the outcome.
    Bullet->MinPenetration = Bullet->MaxPenetration = 0.f;
    Shoot(1000.f, 0.1f);
    ASSERT_EQ(Bullet->Impacts.size(), 1u);
    EXPECT_TRUE(Bullet->Impacts[0].bRicochet);
    EXPECT_TRUE(NearVector(Bullet->Impacts[0].ExitVelocity, FVector(-50.f, 0.f, 0.f), 1e-3f));
    // The material's 0.5 must go into a local product. Writing it back would weaken the bounce
    // with each further impact.
    EXPECT_FLOAT_EQ(Bullet->RicochetRestitution, 0.1f);
    EXPECT_FALSE(Bullet->IsFlying());

    // Grazing a floor at 1.15°: g = 1 + N·D = 0.980004, so the bounce keeps g × (1 − friction) of
    // the speed along the surface: 0.980004 × 0.8 × 0.9998 × 100000 = 78384.6 cm/s.
    ATestBullet* Skimmer = World.Spawn<ATestBullet>();
    // A second bullet, because the first has ended its flight, and one that keeps its default
    // ricochet probabilities.
    Skimmer->SetActorTickEnabled(false);
    Skimmer->RicochetSpread = 0.f;
    Skimmer->PenetrationEntryAngleSpread = 0.f;
    Skimmer->RicochetFriction = 0.2f;
    Skimmer->SafeLaunch = false;
    Skimmer->OwnerSafe = false;
    // The floor's top is at Z = −50 + 50 = 0.
    SpawnSolidBox(World.Get(), FVector(0.f, 0.f, -50.f), FVector(5000.f, 5000.f, 50.f));
    const FVector Start(0.f, 1000.f, 10.f); // clear of the wall
    // Falls 0.02 per unit forward, so from a height of 10 it meets the floor after 500 cm, about
    // halfway along the 1000 cm traced in 0.01 s.
    const FVector V = FVector(1.f, 0.f, -0.02f).GetSafeNormal() * 100000.f;
    Skimmer->SetActorLocation(Start);
    Skimmer->Velocity = V;
    Skimmer->TraceStep(Start, V, 0.01f, ECC_WorldStatic);
    ASSERT_EQ(Skimmer->Impacts.size(), 1u);
    ASSERT_TRUE(Skimmer->Impacts[0].bRicochet) << "the grazing probability tends to 1; passed " << Skimmer->Impacts[0].bPassedThrough << " depth "
                                               << Skimmer->Impacts[0].PenetrationDepth;
    const FVector Out = Skimmer->Impacts[0].ExitVelocity;
    EXPECT_NEAR(Out.X, 78384.6f, 2.f);
    // The bounce may run along the floor but not into it, or the next trace would hit the same
    // surface again.
    EXPECT_GE(Out.Z, 0.f);
}

// Pins how many random numbers each outcome uses. Bullets that share a seed stay in step only
// while these counts agree, so a draw added or dropped in the trace step shows up here.
TEST_F(BulletTrace, DrawsPerOutcome)
{
    struct FCase
    {
        const char* Outcome;
        float Thickness;
        float Probability; // head-on ricochet probability
        bool bNeverRicochet;
        int32 Draws; // entry cone 2, depth 1, roll 1, ricochet cone 2 or exit cone 2
    };
    // The sums: a stop is 2 + 1 + 1, a ricochet adds its cone of 2. A pass-through is 2 + 1 + 2,
    // as no ricochet roll is made once an exit is found. NeverRicochet skips the roll too, leaving
    // 2 + 1, even with a probability of 1.
    const FCase Cases[] = {
        {"stop", 500.f, 0.f, false, 4},
        {"ricochet", 500.f, 1.f, false, 6},
        {"pass-through", 4.f, 0.f, false, 5},
        {"stop without a roll", 500.f, 1.f, true, 3},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Outcome);
        ULXMaterialResponseMap* Map = NewObject<ULXMaterialResponseMap>();
        UPhysicalMaterial* M = Material(1.f, 1.f);
        FLXMaterialResponseMapEntry Entry;
        // The flag reaches the trace through the map, keyed by the wall's own material, so both
        // must use the same M.
        Entry.NeverRicochet = Case.bNeverRicochet;
        Map->Map.Add(M, Entry);
        UBoxComponent* Block = Wall(25.f, Case.Thickness, M);
        // A new bullet per case, with its default spreads left in place: the fixture's bullet has
        // them at zero and would skip the cone draws counted here.
        ATestBullet* Probe = World.Spawn<ATestBullet>();
        Probe->SetActorTickEnabled(false);
        Probe->SafeLaunch = Probe->OwnerSafe = false;
        Probe->MaterialResponseMap = Map;
        Probe->RicochetProbability = Case.Probability;
        // Head-on and grazing get the same value, so the angle of impact has no say in the roll.
        Probe->RicochetProbabilityGrazing = Case.Probability;
        Probe->SetActorLocation(FVector::ZeroVector);
        Probe->Velocity = FVector(100000.f, 0.f, 0.f);
        // Copied after the spawn, so draws made at the start of play are not counted.
        const FRandomStream Before = Probe->RandomStream;
        Probe->TraceStep(FVector::ZeroVector, Probe->Velocity, 0.001f, ECC_WorldStatic);
        ASSERT_EQ(Probe->Impacts.size(), 1u);
        EXPECT_EQ(DrawsBetween(Before, Probe->RandomStream), Case.Draws);
        Block->GetOwner()->Destroy();
        // Probe and wall both go, so the next case meets only its own wall.
        Probe->Destroy();
        UWorld::CollectGarbageWithWorlds();
    }
}

// The multiplier doubles the impulse of a stop: 1000 × 0.005 × 2 = 10.
TEST_F(BulletTrace, ImpulsePushesASimulatingBody)
{
    UBoxComponent* Crate = Wall(25.f, 500.f, nullptr, true);
    Bullet->RicochetProbability = 0.f;
    Bullet->RicochetProbabilityGrazing = 0.f;
    Bullet->ImpulseMultiplier = 2.f;
    Shoot(1000.f, 0.1f);
    ASSERT_EQ(Bullet->Impacts.size(), 1u);
    EXPECT_TRUE(NearVector(Bullet->Impacts[0].Impulse, FVector(10.f, 0.f, 0.f), 1e-4f));
    // The body takes up the impulse in the physics step, so the world runs once before its
    // velocity is read.
    World.Tick();
    EXPECT_GT(Crate->GetPhysicsLinearVelocity().X, 0.f);
}

// A screen that only overlaps stands at 19, before a solid wall at 50, and the 100 cm segment
// reaches both. The actor in the impact tells which of the two the trace accepted.
TEST_F(BulletTrace, OverlapHitsGoThroughTheCollisionFilter)
{
    UBoxComponent* Screen = SpawnRoot<UBoxComponent>(World.Get(), FTransform(FVector(20.f, 0.f, 0.f)), [](UBoxComponent& Box) {
        Box.BoxExtent = FVector(1.f, 100.f, 100.f);
        MakeSolid(Box);
        // Must follow MakeSolid, whose responses it replaces.
        Box.BodyInstance.CollisionResponses.SetAllChannels(ECR_Overlap);
    });
    UBoxComponent* Solid = Wall(50.f, 500.f);
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 0.f;
    Bullet->MinPenetration = Bullet->MaxPenetration = 0.f;
    Bullet->EnablePooling = false;

    Shoot(1000.f, 0.1f);
    ASSERT_EQ(Bullet->Impacts.size(), 1u);
    EXPECT_EQ(Bullet->Impacts[0].Actor, Screen->GetOwner()) << "the default filter takes the overlap";

    ATestBullet* Picky = World.Spawn<ATestBullet>();
    Picky->SetActorTickEnabled(false);
    Picky->SafeLaunch = Picky->OwnerSafe = false;
    Picky->RicochetProbability = Picky->RicochetProbabilityGrazing = 0.f;
    // Refuses whatever it is asked about, yet the wall behind is still hit: a blocking hit does
    // not depend on the filter's consent, an overlap does.
    Picky->BindScriptEvent<bool(const FHitResult&)>(FName("CollisionFilter"), [](const FHitResult&) { return false; });
    Picky->SetActorLocation(FVector::ZeroVector);
    Picky->Velocity = FVector(1000.f, 0.f, 0.f);
    Picky->TraceStep(FVector::ZeroVector, Picky->Velocity, 0.1f, ECC_WorldStatic);
    ASSERT_EQ(Picky->Impacts.size(), 1u);
    EXPECT_EQ(Picky->Impacts[0].Actor, Solid->GetOwner());
}

// Builds a small family, with Owner and Sibling attached to Top and Extra named explicitly, then
// checks the ignore list and its effect on a shot.
TEST_F(BulletTrace, SafeLaunchIgnoresTheOwnersFamilyUntilCleared)
{
    AActor* Top = World.Spawn<AActor>();
    // Attachment works between root components, so a bare actor needs one before it can take part.
    Top->SetRootComponent(NewObject<USceneComponent>(Top));
    Top->RegisterAllComponents();
    UBoxComponent* Gun = Wall(25.f, 10.f);
    AActor* Owner = Gun->GetOwner();
    Owner->AttachToActor(Top, FAttachmentTransformRules::KeepWorldTransform);
    AActor* Sibling = World.Spawn<AActor>();
    Sibling->SetRootComponent(NewObject<USceneComponent>(Sibling));
    Sibling->RegisterAllComponents();
    Sibling->AttachToActor(Top, FAttachmentTransformRules::KeepWorldTransform);
    AActor* Extra = World.Spawn<AActor>();
    Bullet->SafeLaunchIgnoredActors.Add(Extra);

    const TArray<AActor*> List = Bullet->GetSafeLaunchIgnoredActors(Owner);
    // Extra, the owner, its parent, the topmost actor and the two attached to that one make 6. Top
    // is both parent and topmost here, so it is listed twice, and duplicates are accepted.
    ASSERT_EQ(List.Num(), 6);
    EXPECT_EQ(List[0], Extra);
    EXPECT_EQ(List[1], Owner);
    EXPECT_EQ(List[2], Top);
    EXPECT_EQ(List[3], Top) << "the topmost once more";
    // The order among attached actors is left open.
    EXPECT_TRUE((List[4] == Owner && List[5] == Sibling) || (List[4] == Sibling && List[5] == Owner));
    Bullet->SafeLaunchIgnoreAttachParent = false;
    EXPECT_EQ(Bullet->GetSafeLaunchIgnoredActors(Owner).Num(), 2) << "all-attached needs the parent option";
    // Restored because the shots below rely on the full list.
    Bullet->SafeLaunchIgnoreAttachParent = true;

    Bullet->SetOwner(Owner);
    Bullet->OwnerSafe = true;
    // No time left means the whole segment was flown, straight through the gun at 25.
    EXPECT_EQ(Shoot(1000.f, 0.1f), 0.f) << "the owner's wall is ignored";
    Bullet->OwnerSafe = false;
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 0.f;
    // The same shot now has time left over, so it hit: only the flag decides, though the owner is
    // still set.
    EXPECT_GT(Shoot(1000.f, 0.1f), 0.f);
}

// The handler deactivates the bullet in the middle of the impact, and the trace step then finds a
// stop of its own to finish. The second ending must do nothing.
TEST_F(BulletTrace, ContentEndingTheFlightInTheEventEndsItOnce)
{
    Wall(25.f, 500.f);
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 0.f;
    int32 EndPlays = 0;
    Bullet->BindScriptEvent<void(EEndPlayReason::Type)>(FName("ReceiveEndPlay"), [&](EEndPlayReason::Type) { ++EndPlays; });
    using FImpactSig = void(
        bool, bool, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*, USceneComponent*, FName, UPhysicalMaterial*, FHitResult);
    // A local copy of the pointer, so the handler can hold it by value.
    ATestBullet* Self = Bullet;
    Bullet->BindScriptEvent<FImpactSig>(FName("OnImpact"), [Self](bool, bool, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*,
                                                               USceneComponent*, FName, UPhysicalMaterial*, FHitResult) { Self->Deactivate(); });
    Shoot(1000.f, 0.1f);
    EXPECT_FALSE(Bullet->IsFlying());
    EXPECT_EQ(EndPlays, 1);
    // A second entry for the same bullet would let the pool hand it out twice.
    EXPECT_EQ(Bullet->GetPool().Num(), 1);
    Bullet->UnbindScriptEvent(FName("ReceiveEndPlay")); // the world's end would call it after this frame is gone
}

// Zero settings that appear as divisors: the muzzle speeds, their mean and the material's density.
// Each has to fall back to a plain value, or a NaN would spread into the velocity and the
// position.
TEST_F(BulletTrace, DegenerateSettingsStayFinite)
{
    // No mean muzzle speed: no depth; a zero maximum with the speed-controlled roll: factor 1.
    Wall(25.f, 4.f, Material(0.f, 0.3f));
    Bullet->MuzzleVelocityMin = 0.f;
    Bullet->MuzzleVelocityMax = 0.f;
    Bullet->SpeedControlsRicochetProbability = true;
    // With the speed factor at 1 the probability stays 1, so the ricochet is certain.
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 1.f;
    // The bounce is slow, 1000 × 0.1 × 0.3 = 30 cm/s, and without this limit at zero it could end
    // the flight.
    Bullet->DespawnVelocity = 0.f;
    Shoot(1000.f, 0.1f);
    ASSERT_EQ(Bullet->Impacts.size(), 1u);
    const FImpactRecord& Impact = Bullet->Impacts[0];
    EXPECT_EQ(Impact.PenetrationDepth, 0.f);
    EXPECT_TRUE(Impact.bRicochet);
    // Checks for both NaN and infinity, which a comparison with a tolerance would not tell apart.
    EXPECT_TRUE(std::isfinite(Impact.ExitVelocity.X) && std::isfinite(Impact.ExitVelocity.Y) && std::isfinite(Impact.ExitVelocity.Z));
}
