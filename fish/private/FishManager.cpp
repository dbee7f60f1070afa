/*
 * Fills a box around the manager with schools of fish and, when AttachToPlayer is set, keeps the
 * manager at a player's location. Tick calls SpawnFlocks until setup is done: the first call
 * creates the fish, later ones only repeat the search for a player. The box is measured from the
 * manager's location at that first call and handed to each fish as its limits, so the editable
 * values have to be in place before the first tick.
 */
#include "FishManager.h"

#include "FishRandom.h"
#include "FlockFish.h"
#include "object/Reflection.h"
#include "world/GameplayStatics.h"
#include "world/World.h"

UClass* AFishManager::StaticClass()
{
    static UClass* Class = DefineClass<AFishManager>("/Script/FishPlugin", "FishManager", CLASS_None, [](TClassBuilder<AFishManager>& B) {
        using namespace Reflect;
        B.Property("FlockTypes", &AFishManager::FlockTypes, Edit);
        B.Property("NumInFlock", &AFishManager::NumInFlock, Edit);
        B.Property("MinZ", &AFishManager::MinZ, Edit);
        B.Property("MaxZ", &AFishManager::MaxZ, Edit);
        B.Property("UnderwaterBoxLength", &AFishManager::UnderwaterBoxLength, Edit);
        B.Property("AttachToPlayer", &AFishManager::AttachToPlayer, Edit);
        B.Property("DebugMode", &AFishManager::DebugMode, Edit);
        B.Property("PlayerType", &AFishManager::PlayerType, Edit);
    });
    return Class;
}

AFishManager::AFishManager()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AFishManager::Tick(float /*DeltaSeconds*/)
{
    // A player that is gone is forgotten and looked for again.
    if (PlayerActor.IsStale())
    {
        PlayerActor.Reset();
        // bFlocksSpawned stays set, so the repeated setup searches for a player without spawning
        // the schools again.
        bSetupDone = false;
    }
    if (!bSetupDone)
    {
        SpawnFlocks();
    }
    if (AttachToPlayer)
    {
        if (const AActor* Player = PlayerActor.Get())
        {
            SetActorLocation(Player->GetActorLocation());
        }
    }
}

void AFishManager::SpawnFlocks()
{
    if (!bFlocksSpawned)
    {
        const FVector Location = GetActorLocation();
        BoxMaxX = Location.X + UnderwaterBoxLength;
        BoxMaxY = Location.Y + UnderwaterBoxLength;
        BoxMinX = Location.X - UnderwaterBoxLength;
        BoxMinY = Location.Y - UnderwaterBoxLength;
        UWorld* World = GetWorld();
        for (int32 School = 0; World && School < FlockTypes.Num(); ++School)
        {
            // A school without its own entry in NumInFlock gets no fish. The count is a float, so
            // 2.5 lets indices 0, 1 and 2 through and gives three fish.
            const float Count = NumInFlock.IsValidIndex(School) ? NumInFlock[School] : 0.f;
            AFlockFish* SchoolLeader = nullptr;
            for (int32 Index = 0; static_cast<float>(Index) < Count; ++Index)
            {
                AFlockFish* Fish = Cast<AFlockFish>(World->SpawnActor(FlockTypes[School], static_cast<const FTransform*>(nullptr)));
                if (!Fish)
                {
                    continue;
                }
                Fish->bIsLeader = false;
                Fish->DebugMode = DebugMode;
                Fish->UnderwaterMax = FVector(BoxMaxX, BoxMaxY, MaxZ);
                Fish->UnderwaterMin = FVector(BoxMinX, BoxMinY, MinZ);
                Fish->BoxHalfSize = UnderwaterBoxLength;
                const FVector Point = RandomPointInBox();
                // Only index 0 can become the leader; when that spawn fails, the rest of the
                // school keeps no Leader.
                if (Index == 0)
                {
                    Fish->bIsLeader = true;
                    SchoolLeader = Fish;
                }
                else if (SchoolLeader)
                {
                    Fish->Leader = SchoolLeader;
                }
                Fish->SetActorLocation(Point);
            }
        }
        bFlocksSpawned = true;
    }
    if (AttachToPlayer)
    {
        TArray<AActor*> Players;
        UGameplayStatics::GetAllActorsOfClass(this, PlayerType, Players);
        if (Players.Num() > 0)
        {
            // The first player found is the one followed. With none, bSetupDone stays false and
            // the next tick searches again.
            PlayerActor = Players[0];
            bSetupDone = true;
        }
    }
    else
    {
        bSetupDone = true;
    }
}

FVector AFishManager::RandomPointInBox() const
{
    FVector Point;
    Point.Z = FishRandom::InRange(MinZ, MaxZ);
    Point.Y = FishRandom::InRange(BoxMinY, BoxMaxY);
    Point.X = FishRandom::InRange(BoxMinX, BoxMaxX);
    return Point;
}
