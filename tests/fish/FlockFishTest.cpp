// The flocking fish: components and set-up, overlap classification, the states and their
// steering, avoidance, separation, bounds and throttling. Rotations are worked by hand from
// the easing rule: target = current + (desired − current) × min(dt × TurnSpeed, 1).

#include "FishTestWorld.h"
#include "core/math/MathUtility.h"
#include "world/StaticMeshComponent.h"

#include <cmath>

using namespace FishTest;

namespace
{
constexpr float Frame = 1.f / 60.f;

float Degrees(double Radians)
{
    return static_cast<float>(Radians * 180.0 / 3.14159265358979323846);
}
} // namespace

TEST(FlockFishTest, ComponentsAndDefaults)
{
    FTestWorld World;
    AFlockFish* Fish = SpawnFish<AFlockFish>(World.Get(), FVector(10.f, 20.f, 30.f));
    EXPECT_EQ(AFlockFish::StaticClass()->GetName(), FString("FlockFish"));
    EXPECT_TRUE(AFlockFish::StaticClass()->IsChildOf(APawn::StaticClass()));
    ASSERT_NE(Fish->FishInteractionSphere, nullptr);
    const USceneComponent* Root = Fish->GetRootComponent();
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->GetFName(), FName("FishMesh"));
    EXPECT_TRUE(Root->IsA(UStaticMeshComponent::StaticClass()));
    EXPECT_EQ(Fish->FishInteractionSphere->GetFName(), FName("FishInteractionSphere"));
    EXPECT_EQ(Fish->FishInteractionSphere->GetAttachParent(), Root);
    EXPECT_FLOAT_EQ(Fish->FishInteractionSphere->GetUnscaledSphereRadius(), 10.f);
    EXPECT_TRUE(Fish->PrimaryActorTick.bCanEverTick);
    EXPECT_TRUE(Fish->DebugMode);
    EXPECT_EQ(Fish->GetCurrentState(), nullptr);
}

TEST(FlockFishTest, SetupTakesDistancesFromTheScaledRadiusAndTheSeekBoxFromTheBox)
{
    struct FCase
    {
        const char* Name;
        FVector Scale;
        float CustomZMin;
        float CustomZMax;
        float ExpectedTrace;      // 2r
        float ExpectedSeparation; // 0.75 r
        float ExpectedSeekMinZ;
        float ExpectedSeekMaxZ;
    };
    const FCase Cases[] = {
        {"unit scale", FVector(1.f), 0.f, 0.f, 20.f, 7.5f, -9000.f, -950.f},
        {"smallest absolute scale", FVector(2.f, -0.5f, 3.f), 0.f, 0.f, 10.f, 3.75f, -9000.f, -950.f},
        {"custom Z needs a nonzero top", FVector(1.f), -500.f, 0.f, 20.f, 7.5f, -9000.f, -950.f},
        {"custom Z", FVector(1.f), -500.f, -100.f, 20.f, 7.5f, -500.f, -100.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        AFlockFish* Fish = SpawnConfigured<AFlockFish>(World.Get(), FVector(0.f, 0.f, -5000.f), FRotator::ZeroRotator, [&](AFlockFish& F) {
            F.CustomZSeekMin = Case.CustomZMin;
            F.CustomZSeekMax = Case.CustomZMax;
            F.Speed = F.MaxSpeed = F.CurrentSpeed = 0.f;
        });
        Fish->SetActorScale3D(Case.Scale);
        World.Tick(Frame);
        EXPECT_TRUE(Fish->bSetupDone);
        EXPECT_FLOAT_EQ(Fish->AvoidTraceLength, Case.ExpectedTrace);
        EXPECT_FLOAT_EQ(Fish->SeparationDistance, Case.ExpectedSeparation);
        EXPECT_EQ(Fish->SeekMin, FVector(-40000.f, -40000.f, Case.ExpectedSeekMinZ));
        EXPECT_EQ(Fish->SeekMax, FVector(40000.f, 40000.f, Case.ExpectedSeekMaxZ));
    }
}

TEST(FlockFishTest, WithoutAManagerAFollowerFindsTheFirstLeaderOfItsNeighbourType)
{
    FTestWorld World;
    AFishTestPlayer* NotAFish = World.Spawn<AFishTestPlayer>();
    SpawnStillFish<AFishTestPrey>(World.Get(), FVector(0.f, 0.f, -5000.f));
    AFishTestPrey* Leader = SpawnConfigured<AFishTestPrey>(
        World.Get(), FVector(500.f, 0.f, -5000.f), FRotator::ZeroRotator, [](AFishTestPrey& F) { F.bIsLeader = true; });
    AFlockFish* Follower = SpawnConfigured<AFlockFish>(World.Get(), FVector(0.f, 900.f, -5000.f), FRotator::ZeroRotator, [](AFlockFish& F) {
        F.NeighborType = AActor::StaticClass(); // every actor, fish or not
    });
    World.Tick(Frame);
    EXPECT_FALSE(Follower->bHasManager);
    EXPECT_EQ(Follower->GetLeader(), Leader);
    EXPECT_TRUE(Follower->NeighborSearchResults.Contains(TWeakObjectPtr<AActor>(NotAFish)));
    EXPECT_GE(Follower->NeighborSearchResults.Num(), 4);

    // With a manager in the world there is no leader search.
    FTestWorld Managed;
    SpawnManager(Managed.Get(), FVector::ZeroVector, [](AFishManager&) {});
    SpawnConfigured<AFishTestPrey>(Managed.Get(), FVector(500.f, 0.f, -5000.f), FRotator::ZeroRotator, [](AFishTestPrey& F) { F.bIsLeader = true; });
    AFlockFish* Stray = SpawnConfigured<AFlockFish>(
        Managed.Get(), FVector(0.f, 900.f, -5000.f), FRotator::ZeroRotator, [](AFlockFish& F) { F.NeighborType = AFishTestPrey::StaticClass(); });
    Managed.Tick(Frame);
    EXPECT_TRUE(Stray->bHasManager);
    EXPECT_EQ(Stray->GetLeader(), nullptr);
}

TEST(FlockFishTest, OverlapsAreSortedByExactClass)
{
    FTestWorld World;
    const FVector Here(0.f, 0.f, -5000.f);
    // A prey fish that also hunts its own kind, to see own-class prey and leaders.
    AFishTestPrey* Observer = SpawnConfigured<AFishTestPrey>(World.Get(), Here, FRotator::ZeroRotator, [](AFishTestPrey& F) {
        F.PreyTypes = {AFishTestPrey::StaticClass(), AFishTestBait::StaticClass()};
    });
    AFishTestPredator* Enemy = SpawnStillFish<AFishTestPredator>(World.Get(), Here);
    SpawnStillFish<AFishTestPredatorChild>(World.Get(), Here);
    AFishTestPrey* OwnKind = SpawnStillFish<AFishTestPrey>(World.Get(), Here);
    SpawnConfigured<AFishTestPrey>(World.Get(), Here, FRotator::ZeroRotator, [](AFishTestPrey& F) { F.bIsLeader = true; });
    AFishTestBait* Bait = World.Spawn<AFishTestBait>(Here);
    World.Spawn<AFishTestBait>(Here + FVector(500.f, 0.f, 0.f)); // too far to overlap

    ASSERT_EQ(Observer->NearbyEnemies.Num(), 1);
    EXPECT_EQ(Observer->NearbyEnemies[0].Get(), Enemy);
    ASSERT_EQ(Observer->NearbyPrey.Num(), 2);
    EXPECT_EQ(Observer->NearbyPrey[0].Get(), OwnKind);
    EXPECT_EQ(Observer->NearbyPrey[1].Get(), Bait);
    EXPECT_TRUE(Observer->NearbyFriends.IsEmpty());

    // Without its own kind as prey, another fish of its class is a neighbour; the subclass
    // of the enemy is still nobody.
    AFishTestPredator* Hunter = SpawnStillFish<AFishTestPredator>(World.Get(), Here);
    ASSERT_EQ(Hunter->NearbyPrey.Num(), 3); // the observer, its own-kind fish and the leader
    ASSERT_EQ(Hunter->NearbyFriends.Num(), 1);
    EXPECT_EQ(Hunter->NearbyFriends[0].Get(), Enemy);

    // Leaving removes every entry of the actor from the first list that holds it.
    Observer->NearbyPrey.Add(Bait);
    Bait->SetActorLocation(Here + FVector(0.f, 5000.f, 0.f));
    ASSERT_EQ(Observer->NearbyPrey.Num(), 1);
    EXPECT_EQ(Observer->NearbyPrey[0].Get(), OwnKind);
}

TEST(FlockFishTest, FleeBeatsChaseAndSteersAwayFromTheEnemy)
{
    FTestWorld World;
    const FVector Here(0.f, 0.f, -5000.f);
    AFishTestPredator* Middle = SpawnConfigured<AFishTestPredator>(World.Get(), Here, FRotator::ZeroRotator, [](AFishTestPredator& F) {
        F.EnemyTypes = {AFishTestBait::StaticClass()};
        F.PreyTypes = {AFishTestPrey::StaticClass()};
        F.DebugMode = false;
    });
    SpawnStillFish<AFishTestPrey>(World.Get(), Here + FVector(5.f, 0.f, 0.f));
    World.Spawn<AFishTestBait>(Here + FVector(0.f, 10.f, 0.f));

    World.Tick(0.1f);
    ASSERT_NE(Middle->GetCurrentState(), nullptr);
    EXPECT_EQ(Middle->GetCurrentState()->GetKind(), EFishStateKind::Flee);
    // Speed 1200 + 0.1 × 2 × (2400 − 1200) = 1440; offset along the old forward (+X).
    EXPECT_FLOAT_EQ(Middle->CurrentSpeed, 1440.f);
    EXPECT_TRUE(NearVector(Middle->MoveOffset, FVector(144.f, 0.f, 0.f), 1e-3f));
    // Away from the enemy at +Y: desired yaw −90, eased by 0.1 × 3 = 0.3.
    EXPECT_NEAR(Middle->TargetRotation.Yaw, -27.f, 1e-3f);
    EXPECT_NEAR(Middle->TargetRotation.Pitch, 0.f, 1e-3f);
    EXPECT_FALSE(Middle->bIsFull); // no catch while fleeing
}

TEST(FlockFishTest, CatchMovesNearPreyIntoTheSeekBoxAndHungerLastsItsTime)
{
    FTestWorld World;
    const FVector Here(0.f, 0.f, -5000.f);
    AFishTestPredator* Hunter = SpawnConfigured<AFishTestPredator>(World.Get(), Here, FRotator::ZeroRotator, [](AFishTestPredator& F) {
        F.PreyTypes = {AFishTestBait::StaticClass()};
        F.Speed = F.MaxSpeed = F.CurrentSpeed = 0.f;
        F.DebugMode = false;
    });
    Hunter->FishInteractionSphere->SetSphereRadius(1500.f);
    AFishTestBait* Near = World.Spawn<AFishTestBait>(Here + FVector(999.f, 0.f, 0.f));
    AFishTestBait* Far = World.Spawn<AFishTestBait>(Here + FVector(0.f, 1000.f, 0.f));
    ASSERT_EQ(Hunter->NearbyPrey.Num(), 2);

    // Tick 1: set-up, then the catch draws Y, then X, from the seek box; Z is its middle.
    const std::vector<float> U = DrawsAfterSeed(77, 2);
    World.Tick(0.5f);
    EXPECT_EQ(Hunter->GetCurrentState()->GetKind(), EFishStateKind::Chase);
    EXPECT_TRUE(Hunter->bIsFull);
    EXPECT_TRUE(NearVector(Near->GetActorLocation(), FVector(U[1] * 80000.f - 40000.f, U[0] * 80000.f - 40000.f, -4975.f), 0.05f));
    EXPECT_EQ(Far->GetActorLocation(), Here + FVector(0.f, 1000.f, 0.f));
    ASSERT_EQ(Hunter->NearbyPrey.Num(), 1);
    EXPECT_EQ(Hunter->NearbyPrey[0].Get(), Far);

    // Full for 20 s (ticks of 0.5 s add up exactly): seeking, with the far bait still there.
    for (int32 Tick = 2; Tick <= 40; ++Tick)
    {
        World.Tick(0.5f);
        ASSERT_EQ(Hunter->GetCurrentState()->GetKind(), EFishStateKind::Seek) << "tick " << Tick;
    }
    World.Tick(0.5f);
    EXPECT_FALSE(Hunter->bIsFull);
    EXPECT_EQ(Hunter->GetCurrentState()->GetKind(), EFishStateKind::Chase);
    EXPECT_EQ(Far->GetActorLocation(), Here + FVector(0.f, 1000.f, 0.f)); // 1000 away: not caught
}

TEST(FlockFishTest, SeparationTakesTheNeighboursEachRuleCounts)
{
    // Eight neighbours in order of arrival; the expected direction is minus the mean
    // offset of the first k of them, worked here from their positions.
    const FVector Offsets[8] = {FVector(100.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f),
        FVector(100.f, 0.f, 0.f), FVector(0.f, 600.f, 0.f), FVector(0.f, 0.f, 300.f), FVector(0.f, 0.f, 300.f)};
    auto Expected = [&](int32 Count) {
        if (Count == 0)
        {
            return FVector::ZeroVector;
        }
        FVector Sum = FVector::ZeroVector;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Sum += Offsets[Index];
        }
        return -Sum.GetSafeNormal() * 2.f;
    };
    struct FCase
    {
        float N;
        int32 ChaseCount;
        int32 FollowerCount;
    };
    const FCase Cases[] = {{5.f, 5, 6}, {0.f, 0, 8}, {-1.f, 0, 8}, {2.5f, 3, 8}, {7.f, 7, 8}, {8.f, 8, 8}, {1.f, 1, 2}};

    FTestWorld World;
    const FVector Here(0.f, 0.f, -5000.f);
    AFlockFish* Fish = SpawnStillFish(World.Get(), Here);
    Fish->FishInteractionSphere->SetSphereRadius(1000.f);
    for (const FVector& Offset : Offsets)
    {
        SpawnStillFish(World.Get(), Here + Offset);
    }
    ASSERT_EQ(Fish->NearbyFriends.Num(), 8);
    Fish->SeparationDistance = 2.f;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.N);
        Fish->NumNeighborsToEvaluate = Case.N;
        EXPECT_TRUE(NearVector(Fish->ChaseSeparation(), Expected(Case.ChaseCount), 1e-5f));
        EXPECT_TRUE(NearVector(Fish->FollowerSeparation(), Expected(Case.FollowerCount), 1e-5f));
    }
}

TEST(FlockFishTest, AvoidanceTurnsAwayFromWhatBlocksTheObstacleChannel)
{
    struct FCase
    {
        const char* Name;
        float Pitch;        // degrees, of the fish
        FVector RockCentre; // the rock is a box of half size 50
        ECollisionResponse Response;
        float Multiplier;
        FVector Expected;
    };
    const float Diagonal = 20000.f / std::sqrt(2.f);
    const FCase Cases[] = {
        // Straight ahead: the hit is on the fish's level, so only X pushes back.
        {"ahead", 0.f, FVector(60.f, 0.f, 0.f), ECR_Block, 1.f, FVector(-20000.f, 0.f, 0.f)},
        // Climbing at 45°: the hit at (12, 0, 12) is above the sphere's radius of 10.
        {"ahead and above", 45.f, FVector(62.f, 0.f, 0.f), ECR_Block, 1.f, FVector(-Diagonal, 0.f, -Diagonal)},
        // Climbing, hit at (8, 0, 8): not higher than the radius, so Z has no push.
        {"ahead, within the radius", 45.f, FVector(58.f, 0.f, 0.f), ECR_Block, 1.f, FVector(-20000.f, 0.f, 0.f)},
        {"negative multiplier pulls", 0.f, FVector(60.f, 0.f, 0.f), ECR_Block, -1.f, FVector(20000.f, 0.f, 0.f)},
        {"beyond the trace", 0.f, FVector(75.f, 0.f, 0.f), ECR_Block, 1.f, FVector::ZeroVector},
        {"overlap does not block", 0.f, FVector(60.f, 0.f, 0.f), ECR_Overlap, 1.f, FVector::ZeroVector},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        AFlockFish* Fish = SpawnFish<AFlockFish>(World.Get(), FVector::ZeroVector, FRotator(Case.Pitch, 0.f, 0.f));
        Fish->AvoidTraceLength = 20.f;
        Fish->AvoidForceMultiplier = Case.Multiplier;
        SpawnRock(World.Get(), Case.RockCentre, FVector(50.f), Case.Response);
        EXPECT_TRUE(NearVector(Fish->AvoidObstacles(), Case.Expected, 0.05f));
    }
}

TEST(FlockFishTest, ALeaderHeadsForTheOriginUntilItsFirstTarget)
{
    FTestWorld World;
    AFlockFish* Leader = SpawnConfigured<AFlockFish>(World.Get(), FVector(1000.f, 1000.f, -5000.f), FRotator::ZeroRotator, [](AFlockFish& F) {
        F.bIsLeader = true;
        F.DebugMode = false;
    });
    // Tick 1: D = (0, 0, 0) − L = (−1000, −1000, 5000): pitch atan(5000 / 1414.2), yaw −135,
    // eased by 0.25 × 3; the fish moves 0.25 × 1200 along its old forward (+X).
    World.Tick(0.25f);
    const float Pitch = Degrees(std::atan2(5000.0, std::sqrt(2.0) * 1000.0));
    EXPECT_NEAR(Leader->TargetRotation.Pitch, 0.75f * Pitch, 1e-3f);
    EXPECT_NEAR(Leader->TargetRotation.Yaw, 0.75f * -135.f, 1e-3f);
    EXPECT_TRUE(NearVector(Leader->GetActorLocation(), FVector(1300.f, 1000.f, -5000.f), 1e-3f));
    EXPECT_EQ(Leader->TargetLocation, FVector::ZeroVector);

    // The first target comes TurnFrequency (1 s) after the first tick: on tick 5, drawn Z, Y, X.
    World.Tick(0.25f, 3);
    EXPECT_EQ(Leader->TargetLocation, FVector::ZeroVector);
    const std::vector<float> U = DrawsAfterSeed(9, 3);
    World.Tick(0.25f);
    EXPECT_TRUE(NearVector(Leader->TargetLocation, FVector(U[2] * 80000.f - 40000.f, U[1] * 80000.f - 40000.f, U[0] * 8050.f - 9000.f), 0.05f));
}

TEST(FlockFishTest, AFollowerAimsBehindItsLeaderAndSpeedsUpWhenFar)
{
    struct FCase
    {
        const char* Name;
        FVector Follower;
        float ExpectedSpeed; // 600 + (aim − 600) × 0.1
    };
    const FCase Cases[] = {
        {"near: cruising speed", FVector(0.f, -1000.f, 0.f), 660.f},
        {"beyond 3000: full speed", FVector(0.f, -4000.f, 0.f), 780.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        AFlockFish* Leader = SpawnStillFish(World.Get(), FVector::ZeroVector);
        Leader->MoveOffset = FVector(10.f, 0.f, 0.f);
        AFlockFish* Follower = SpawnStillFish(World.Get(), Case.Follower);
        Follower->Leader = Leader;
        Follower->Speed = 1200.f;
        Follower->MaxSpeed = 2400.f;
        Follower->CurrentSpeed = 600.f;
        Follower->SteerAsFollower(0.1f);
        EXPECT_FLOAT_EQ(Follower->CurrentSpeed, Case.ExpectedSpeed);
        EXPECT_TRUE(NearVector(Follower->MoveOffset, FVector(0.1f * Case.ExpectedSpeed, 0.f, 0.f), 1e-3f));
        // The aim point is 50 behind the leader's last move: (−50, 0, 0).
        const FVector D = FVector(-50.f, 0.f, 0.f) - Case.Follower;
        EXPECT_NEAR(Follower->TargetRotation.Yaw, 0.3f * Degrees(std::atan2(D.Y, D.X)), 1e-3f);
    }
}

TEST(FlockFishTest, BoundsFollowTheFirstManagerAndWrapXYClampZ)
{
    struct FCase
    {
        const char* Name;
        FVector Start;
        FVector Expected;
    };
    // Manager at (1000, 0, 0); a placed fish keeps its default half size 10000 and its own Z range.
    const FCase Cases[] = {
        {"inside stays", FVector(5000.f, 5000.f, -5000.f), FVector(5000.f, 5000.f, -5000.f)},
        {"beyond +X enters at −X", FVector(11001.f, 0.f, -5000.f), FVector(-9000.f, 0.f, -5000.f)},
        {"beyond −Y enters at +Y", FVector(0.f, -10001.f, -5000.f), FVector(0.f, 10000.f, -5000.f)},
        {"above the top", FVector(0.f, 0.f, 100.f), FVector(0.f, 0.f, -950.f)},
        {"below the bottom", FVector(0.f, 0.f, -20000.f), FVector(0.f, 0.f, -9000.f)},
        {"UnderwaterMin and Max do not bound X", FVector(30000.f, 0.f, -5000.f), FVector(-9000.f, 0.f, -5000.f)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        SpawnManager(World.Get(), FVector(1000.f, 0.f, 0.f), [](AFishManager&) {});
        SpawnManager(World.Get(), FVector(-50000.f, 0.f, 0.f), [](AFishManager&) {}); // the second is never used
        AFlockFish* Fish = SpawnStillFish(World.Get(), Case.Start);
        World.Tick(1.f);
        EXPECT_TRUE(NearVector(Fish->GetActorLocation(), Case.Expected, 1e-2f));
        EXPECT_EQ(Fish->SeekMin, FVector(-9000.f, -10000.f, -9000.f));
        EXPECT_EQ(Fish->SeekMax, FVector(11000.f, 10000.f, -950.f));
    }
}

TEST(FlockFishTest, StateUpdatesCanBeThrottled)
{
    FTestWorld World;
    const FVector Start(0.f, 0.f, -5000.f);
    AFlockFish* Leader = SpawnConfigured<AFlockFish>(World.Get(), Start, FRotator(0.f, 30.f, 0.f), [](AFlockFish& F) {
        F.bIsLeader = true;
        F.UpdateEveryTick = 0.5f;
        F.DebugMode = false;
    });
    // Before the first update: turned to the zero rotation, not moving.
    World.Tick(0.125f, 3);
    EXPECT_EQ(Leader->GetActorLocation(), Start);
    EXPECT_TRUE(Leader->GetActorRotation().IsNearlyZero(1e-3f));
    EXPECT_EQ(Leader->GetCurrentState()->GetKind(), EFishStateKind::Seek);

    // Every fourth tick of 0.125 s the state runs; in between the fish keeps its last offset.
    FVector LastOffset = Leader->MoveOffset;
    int32 Updates = 0;
    for (int32 Tick = 4; Tick <= 16; ++Tick)
    {
        const FVector Before = Leader->GetActorLocation();
        World.Tick(0.125f);
        const bool bUpdated = Leader->MoveOffset != LastOffset;
        Updates += bUpdated ? 1 : 0;
        EXPECT_EQ(bUpdated, Tick % 4 == 0) << "tick " << Tick;
        EXPECT_TRUE(NearVector(Leader->GetActorLocation() - Before, Leader->MoveOffset, 1e-2f));
        LastOffset = Leader->MoveOffset;
    }
    EXPECT_EQ(Updates, 4);
}
