// References to actors that can be destroyed: leaders, managers, chase targets and the
// nearby lists are checked every tick.

#include "FishTestWorld.h"

using namespace FishTest;

namespace
{
constexpr float Frame = 1.f / 60.f;
}

TEST(FishMendsTest, ASchoolWhoseLeaderIsDestroyedKeepsMovingInsideItsBox)
{
    FTestWorld World;
    AFishManager* Manager = SpawnManager(World.Get(), FVector(0.f, 0.f, 0.f), [](AFishManager& M) {
        M.FlockTypes = {AFishTestPrey::StaticClass()};
        M.NumInFlock = {8.f};
        M.UnderwaterBoxLength = 3000.f;
        M.MinZ = -3000.f;
        M.MaxZ = -500.f;
    });
    World.Tick(Frame, 60);
    const std::vector<AFlockFish*> School = FishOfClass(World.Get(), AFishTestPrey::StaticClass());
    ASSERT_EQ(School.size(), 8u);
    ASSERT_TRUE(School[0]->bIsLeader);
    School[0]->Destroy();

    std::vector<FVector> Before;
    for (size_t Index = 1; Index < School.size(); ++Index)
    {
        Before.push_back(School[Index]->GetActorLocation());
    }
    // Bounds are kept before the tick's move, so a fish ends a tick at most one move outside.
    const FVector Slack(2400.f * Frame);
    for (int32 Tick = 0; Tick < 600; ++Tick)
    {
        World.Tick(Frame);
        for (size_t Index = 1; Index < School.size(); ++Index)
        {
            ASSERT_TRUE(
                InsideBox(School[Index]->GetActorLocation(), FVector(-3000.f, -3000.f, -3000.f) - Slack, FVector(3000.f, 3000.f, -500.f) + Slack))
                << "fish " << Index << ", tick " << Tick;
        }
    }
    for (size_t Index = 1; Index < School.size(); ++Index)
    {
        EXPECT_EQ(School[Index]->GetLeader(), nullptr);
        EXPECT_GT((School[Index]->GetActorLocation() - Before[Index - 1]).Size(), 100.f) << "fish " << Index;
        // Without a leader a follower picks its own targets.
        EXPECT_NE(School[Index]->TargetLocation, FVector::ZeroVector);
    }
    EXPECT_TRUE(IsValid(Manager));
}

TEST(FishMendsTest, AFishWhoseManagerIsGoneSkipsBoundsKeeping)
{
    FTestWorld World;
    AFishManager* Manager = SpawnManager(World.Get(), FVector::ZeroVector, [](AFishManager&) {});
    AFlockFish* Fish = SpawnStillFish(World.Get(), FVector(0.f, 0.f, -5000.f));
    World.Tick(Frame);
    ASSERT_EQ(Fish->GetManager(), Manager);

    Manager->Destroy();
    World.Tick(Frame);
    Fish->SetActorLocation(FVector(50000.f, 0.f, 100.f));
    World.Tick(Frame, 2);
    EXPECT_EQ(Fish->GetManager(), nullptr);
    EXPECT_EQ(Fish->GetActorLocation(), FVector(50000.f, 0.f, 100.f));
}

TEST(FishMendsTest, DestroyedPreyAndEnemiesAreForgotten)
{
    FTestWorld World;
    const FVector Here(0.f, 0.f, -5000.f);
    AFishTestPredator* Hunter = SpawnConfigured<AFishTestPredator>(World.Get(), Here, FRotator::ZeroRotator, [](AFishTestPredator& F) {
        F.PreyTypes = {AFishTestBait::StaticClass()};
        F.EnemyTypes = {AFishTestPlayer::StaticClass()};
        F.Speed = F.MaxSpeed = F.CurrentSpeed = 0.f;
    });
    Hunter->FishInteractionSphere->SetSphereRadius(2000.f);
    AFishTestBait* Prey = World.Spawn<AFishTestBait>(Here + FVector(1500.f, 0.f, 0.f)); // too far to catch
    World.Tick(Frame);
    ASSERT_EQ(Hunter->GetCurrentState()->GetKind(), EFishStateKind::Chase);

    // Entries only the overlap events would clear: kept out of the lists while their actors die.
    Hunter->NearbyEnemies.Add(Prey);
    Prey->Destroy();
    World.Tick(Frame);
    EXPECT_EQ(Hunter->GetCurrentState()->GetKind(), EFishStateKind::Seek);
    EXPECT_TRUE(Hunter->NearbyPrey.IsEmpty());
    EXPECT_TRUE(Hunter->NearbyEnemies.IsEmpty());
}

TEST(FishMendsTest, AChaseWhosePreyIsDestroyedByTheCatchSteersAsSeek)
{
    FTestWorld World;
    const FVector Here(0.f, 0.f, -5000.f);
    AFishTestPredator* Hunter = SpawnConfigured<AFishTestPredator>(
        World.Get(), Here, FRotator::ZeroRotator, [](AFishTestPredator& F) { F.PreyTypes = {AFishTestBait::StaticClass()}; });
    AFishTestBait* Prey = World.Spawn<AFishTestBait>(Here + FVector(5.f, 0.f, 0.f));
    // Content that destroys the bait when it leaves the hunter's sphere, as the catch makes it.
    Prey->Sphere->OnComponentEndOverlap.Add(Prey, [Prey](UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32) { Prey->Destroy(); });
    const TWeakObjectPtr<AFishTestBait> Watched(Prey);
    World.Tick(0.1f);
    EXPECT_TRUE(Hunter->bIsFull);
    EXPECT_FALSE(Watched.IsValid());
    // Seeking as a leaderless fish: the speed eases toward Speed, not MaxSpeed.
    EXPECT_FLOAT_EQ(Hunter->CurrentSpeed, 1200.f);
}
