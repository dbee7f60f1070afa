// The fish manager: spawning the schools on its first tick, the spawn box, following the
// player, and the tick that runs no content event.

#include "FishTestWorld.h"
#include "object/ModuleManager.h"
#include "world/GameplayStatics.h"

using namespace FishTest;

namespace
{
constexpr float Frame = 1.f / 60.f;

AFishManager* SpawnSchools(FTestWorld& World, const FVector& Location, const TArray<UClass*>& Types, const TArray<float>& Counts)
{
    return SpawnManager(World.Get(), Location, [&](AFishManager& Manager) {
        Manager.FlockTypes = Types;
        Manager.NumInFlock = Counts;
    });
}
} // namespace

TEST(FishManagerTest, RegisteredUnderItsPackageAndTicks)
{
    const UClass* Class = AFishManager::StaticClass();
    EXPECT_EQ(Class->GetName(), FString("FishManager"));
    EXPECT_EQ(Class->GetSuperClass(), AActor::StaticClass());
    EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(FName("FishPlugin")));
    EXPECT_TRUE(Class->GetDefaultObject<AFishManager>()->PrimaryActorTick.bCanEverTick);
}

TEST(FishManagerTest, SpawnsEachSchoolInTheBoxAroundItWithItsFirstFishLeading)
{
    FTestWorld World;
    // The default half size is 10000, so X runs over 1000 ± 10000 and Y over 2000 ± 10000. Both
    // schools come to three fish, since a count of 2.5 still admits index 2.
    AFishManager* Manager = SpawnSchools(
        World, FVector(1000.f, 2000.f, 0.f), {AFishTestPrey::StaticClass(), AFishTestPredator::StaticClass()}, {3.f, 2.5f});
    World.Tick(Frame);

    EXPECT_TRUE(Manager->bFlocksSpawned);
    EXPECT_TRUE(Manager->bSetupDone);
    EXPECT_FLOAT_EQ(Manager->BoxMinX, -9000.f);
    EXPECT_FLOAT_EQ(Manager->BoxMaxX, 11000.f);
    EXPECT_FLOAT_EQ(Manager->BoxMinY, -8000.f);
    EXPECT_FLOAT_EQ(Manager->BoxMaxY, 12000.f);
    // Z has its own range and does not use the half size: it spans 8050, not 20000.
    const FVector Min(-9000.f, -8000.f, -9000.f);
    const FVector Max(11000.f, 12000.f, -950.f);
    for (UClass* Class : {AFishTestPrey::StaticClass(), AFishTestPredator::StaticClass()})
    {
        SCOPED_TRACE(Class->GetName().ToStdString());
        const std::vector<AFlockFish*> School = FishOfClass(World.Get(), Class);
        // Stops the test here on a wrong count, as School[0] is read next.
        ASSERT_EQ(School.size(), 3u);
        EXPECT_TRUE(School[0]->bIsLeader);
        EXPECT_EQ(School[0]->GetLeader(), nullptr);
        for (size_t Index = 0; Index < School.size(); ++Index)
        {
            const AFlockFish* Fish = School[Index];
            if (Index > 0)
            {
                EXPECT_FALSE(Fish->bIsLeader);
                EXPECT_EQ(Fish->GetLeader(), School[0]);
            }
            EXPECT_EQ(Fish->UnderwaterMin, Min);
            EXPECT_EQ(Fish->UnderwaterMax, Max);
            EXPECT_FLOAT_EQ(Fish->BoxHalfSize, 10000.f);
            EXPECT_FALSE(Fish->DebugMode); // the manager's, over the fish's own default
            EXPECT_TRUE(InsideBox(Fish->GetActorLocation(), Min, Max));
        }
    }

    // Spawning happens once; the box stays where it was put.
    Manager->SetActorLocation(FVector(50000.f, 0.f, 0.f));
    // A box worked out again from the new place would give a BoxMinX of 40000, and a second round
    // of spawning would make six prey.
    World.Tick(Frame, 3);
    EXPECT_EQ(FishOfClass(World.Get(), AFishTestPrey::StaticClass()).size(), 3u);
    EXPECT_FLOAT_EQ(Manager->BoxMinX, -9000.f);
}

TEST(FishManagerTest, FishCountsAreComparedAsFloatsAndMissingOnesAreZero)
{
    struct FCase
    {
        const char* Name;
        TArray<float> Counts;
        size_t ExpectedPrey;
        size_t ExpectedPredators;
    };
    // A fish is spawned while its index is below the count, without rounding. For 2.5 the indices
    // 0, 1 and 2 pass, giving 3; for 0.1 only index 0 passes; for 0 and −1 not even index 0 does.
    const FCase Cases[] = {
        {"whole and fractional", {3.f, 2.5f}, 3, 3},
        {"a fraction spawns one", {0.1f, 1.f}, 1, 1},
        {"zero and negative spawn none", {0.f, -1.f}, 0, 0},
        {"a missing count is zero", {2.f}, 2, 0},
        {"no counts at all", {}, 0, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case needs a new world, because a manager spawns its schools only once.
        FTestWorld World;
        SpawnSchools(World, FVector::ZeroVector, {AFishTestPrey::StaticClass(), AFishTestPredator::StaticClass()}, Case.Counts);
        World.Tick(Frame);
        EXPECT_EQ(FishOfClass(World.Get(), AFishTestPrey::StaticClass()).size(), Case.ExpectedPrey);
        EXPECT_EQ(FishOfClass(World.Get(), AFishTestPredator::StaticClass()).size(), Case.ExpectedPredators);
    }
}

TEST(FishManagerTest, EachFishIsPlacedByThreeDrawsInTheOrderZYX)
{
    FTestWorld World;
    SpawnSchools(World, FVector(1000.f, 2000.f, 0.f), {AFishTestPrey::StaticClass()}, {2.f});
    // Two fish take three draws each. DrawsAfterSeed seeds again after reading its six values, so
    // the tick sees the same sequence; any other draw between this line and the spawning would
    // shift every expected position.
    const std::vector<float> U = DrawsAfterSeed(4242, 6);
    World.Tick(Frame);

    const std::vector<AFlockFish*> School = FishOfClass(World.Get(), AFishTestPrey::StaticClass());
    ASSERT_EQ(School.size(), 2u);
    for (size_t Fish = 0; Fish < 2; ++Fish)
    {
        const float* Draw = &U[3 * Fish];
        // Fish 0 uses draws 0 to 2 and fish 1 draws 3 to 5. Each draw is scaled by the box's
        // length on its axis and added to its minimum: draws of 0.5 would give (1000, 2000,
        // −4975), the middle of the box.
        const FVector Expected(Draw[2] * 20000.f - 9000.f, Draw[1] * 20000.f - 8000.f, Draw[0] * 8050.f - 9000.f);
        // The tolerance also requires that a fish does not swim in the tick that spawns it: at
        // 1200 cm/s one frame would carry it 20 cm.
        EXPECT_TRUE(NearVector(School[Fish]->GetActorLocation(), Expected, 0.01f)) << "fish " << Fish;
    }
}

TEST(FishManagerTest, FailedSpawnsAndOtherClassesAreSkipped)
{
    FTestWorld World;
    // The first prey fails to spawn: that school has no leader, and its fish swim on their own.
    int32 PreySpawns = 0;
    // The counter goes up only when the class matches, so the other types do not disturb it. Prey
    // attempt 0 fails, attempts 1 and 2 succeed, and two of the three fish remain.
    World->SetSpawnFailureHook([&](UClass* Class) { return Class == AFishTestPrey::StaticClass() && PreySpawns++ == 0; });
    SpawnSchools(World, FVector::ZeroVector, {AFishTestPrey::StaticClass(), AActor::StaticClass(), nullptr}, {3.f, 1.f, 1.f});
    World.Tick(Frame);
    // The hook holds a reference to PreySpawns, which is destroyed before World, so it is taken
    // out once the spawning is over.
    World->SetSpawnFailureHook(nullptr);

    const std::vector<AFlockFish*> School = FishOfClass(World.Get(), AFishTestPrey::StaticClass());
    ASSERT_EQ(School.size(), 2u);
    for (AFlockFish* Fish : School)
    {
        // Leading belongs to the first index, not to the first fish that spawns: the later ones
        // are not promoted.
        EXPECT_FALSE(Fish->bIsLeader);
        EXPECT_EQ(Fish->GetLeader(), nullptr);
    }
    // The plain actor is spawned but neither configured nor moved.
    TArray<AActor*> Plain;
    UGameplayStatics::GetAllActorsOfClass(World.Get(), AActor::StaticClass(), Plain);
    int32 PlainActors = 0;
    for (AActor* Actor : Plain)
    {
        // The search also returns subclasses, so the manager and the fish are in the list; only an
        // exact class match counts the plain actor.
        PlainActors += Actor->GetClass() == AActor::StaticClass() ? 1 : 0;
    }
    EXPECT_EQ(PlainActors, 1);

    const FVector Before = School[1]->GetActorLocation();
    World.Tick(Frame, 10);
    EXPECT_FALSE(School[1]->GetActorLocation().Equals(Before, 1.f));
}

TEST(FishManagerTest, FollowsThePlayerByClassAndFindsARespawnedPlayer)
{
    FTestWorld World;
    AFishManager* Manager = SpawnManager(World.Get(), FVector(100.f, 0.f, 0.f), [](AFishManager& M) {
        M.FlockTypes = {AFishTestPrey::StaticClass()};
        M.NumInFlock = {2.f};
        M.AttachToPlayer = true;
        M.PlayerType = AFishTestPlayer::StaticClass();
    });

    // No player yet: the schools are spawned once and the manager stays, searching.
    World.Tick(Frame, 3);
    EXPECT_TRUE(Manager->bFlocksSpawned);
    // Two flags keep the steps apart: the search for a player repeats each tick while bSetupDone
    // is false, and bFlocksSpawned keeps those repeats from spawning more fish.
    EXPECT_FALSE(Manager->bSetupDone);
    EXPECT_EQ(Manager->GetActorLocation(), FVector(100.f, 0.f, 0.f));
    EXPECT_EQ(FishOfClass(World.Get(), AFishTestPrey::StaticClass()).size(), 2u);

    AFishTestPlayer* Player = World.Spawn<AFishTestPlayer>(FVector(5000.f, 6000.f, -100.f));
    // One tick is enough both to find the player and to move to it.
    World.Tick(Frame);
    EXPECT_TRUE(Manager->bSetupDone);
    EXPECT_EQ(Manager->GetPlayerActor(), Player);
    EXPECT_EQ(Manager->GetActorLocation(), FVector(5000.f, 6000.f, -100.f));
    Player->SetActorLocation(FVector(7000.f, 6000.f, -100.f));
    World.Tick(Frame);
    EXPECT_EQ(Manager->GetActorLocation(), FVector(7000.f, 6000.f, -100.f));
    EXPECT_FLOAT_EQ(Manager->BoxMaxX, 100.f + 10000.f); // the spawn box keeps its first values

    // A destroyed player is forgotten; the manager stays until another one appears.
    Player->Destroy();
    World.Tick(Frame, 2);
    EXPECT_EQ(Manager->GetPlayerActor(), nullptr);
    EXPECT_EQ(Manager->GetActorLocation(), FVector(7000.f, 6000.f, -100.f));
    World.Spawn<AFishTestPlayer>(FVector(-3000.f, 0.f, 0.f));
    World.Tick(Frame);
    EXPECT_EQ(Manager->GetActorLocation(), FVector(-3000.f, 0.f, 0.f));
    // Finding a second player starts no new school.
    EXPECT_EQ(FishOfClass(World.Get(), AFishTestPrey::StaticClass()).size(), 2u);
}

TEST(FishManagerTest, ContentTickEventOfAManagerDoesNotRunButAFishesDoes)
{
    FTestWorld World;
    // With no player to follow, set-up finishes without a search.
    AFishManager* Manager = SpawnManager(World.Get(), FVector::ZeroVector, [](AFishManager&) {});
    AFlockFish* Fish = SpawnFish<AFlockFish>(World.Get(), FVector::ZeroVector);
    int32 ManagerTicks = 0;
    int32 FishTicks = 0;
    Manager->BindScriptEvent<void(float)>(FName("ReceiveTick"), [&](float) { ++ManagerTicks; });
    Fish->BindScriptEvent<void(float)>(FName("ReceiveTick"), [&](float) { ++FishTicks; });
    World.Tick(Frame, 2);
    // Shows that the manager's own tick did run, so the zero below means the event was held back
    // and not that the manager never ticked.
    EXPECT_TRUE(Manager->bSetupDone);
    EXPECT_EQ(ManagerTicks, 0);
    EXPECT_EQ(FishTicks, 2);
}
