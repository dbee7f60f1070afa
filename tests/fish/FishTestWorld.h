#pragma once

// Spawning for the fish tests: fish configured before they register (so that their
// first overlaps already see the settings), managers with a scene root as a level gives
// them, and rocks that block only the obstacle channel.

#include "FishManager.h"
#include "FishTestSpecies.h"
#include "FlockFish.h"
#include "TestWorld.h"
#include "core/math/Random.h"
#include "world/ActorIterator.h"
#include "world/BoxComponent.h"
#include "world/SphereComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace FishTest
{
constexpr ECollisionChannel ObstacleChannel = ECC_GameTraceChannel4;

/// Spawns T at Location with Rotation, runs Setup on it before it registers.
template <typename T, typename TSetup>
T* SpawnConfigured(UWorld* World, const FVector& Location, const FRotator& Rotation, TSetup Setup)
{
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform Where(Rotation, Location);
    T* Actor = Cast<T>(World->SpawnActor(T::StaticClass(), &Where, Params));
    Setup(*Actor);
    Actor->FinishSpawning(Where);
    return Actor;
}

template <typename T>
T* SpawnFish(UWorld* World, const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator)
{
    return SpawnConfigured<T>(World, Location, Rotation, [](T&) {});
}

/// A fish that does not move: every speed 0.
template <typename T = AFlockFish>
T* SpawnStillFish(UWorld* World, const FVector& Location)
{
    return SpawnConfigured<T>(World, Location, FRotator::ZeroRotator, [](T& Fish) {
        Fish.Speed = 0.f;
        Fish.MaxSpeed = 0.f;
        Fish.CurrentSpeed = 0.f;
    });
}

/// A fish manager at Location with a scene root, as a level places it.
template <typename TSetup>
AFishManager* SpawnManager(UWorld* World, const FVector& Location, TSetup Setup)
{
    return SpawnConfigured<AFishManager>(World, Location, FRotator::ZeroRotator, [&](AFishManager& Manager) {
        Manager.SetRootComponent(NewObject<USceneComponent>(&Manager, USceneComponent::StaticClass(), FName("Root")));
        Setup(Manager);
    });
}

/// A static box of half size Extent (cm) that blocks only the obstacle channel.
inline UBoxComponent* SpawnRock(UWorld* World, const FVector& Location, const FVector& Extent, ECollisionResponse Response = ECR_Block)
{
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform Where(Location);
    AActor* Actor = World->SpawnActor(AActor::StaticClass(), &Where, Params);
    UBoxComponent* Box = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
    Box->BoxExtent = Extent;
    Box->BodyInstance.CollisionEnabled = ECollisionEnabled::QueryOnly;
    Box->BodyInstance.ObjectType = ECC_WorldStatic;
    Box->BodyInstance.CollisionResponses.SetAllChannels(ECR_Ignore);
    Box->BodyInstance.CollisionResponses.SetResponse(ObstacleChannel, Response);
    Box->bGenerateOverlapEvents = false;
    Actor->SetRootComponent(Box);
    Actor->FinishSpawning(Where);
    return Box;
}

/// Every living actor of exactly Class, in iteration order.
inline std::vector<AFlockFish*> FishOfClass(UWorld* World, UClass* Class)
{
    std::vector<AFlockFish*> Found;
    for (TActorIterator<AFlockFish> It(World); It; ++It)
    {
        if ((*It)->GetClass() == Class)
        {
            Found.push_back(*It);
        }
    }
    return Found;
}

/// The first Count draws u = rand() / 32767 after seeding with Seed; leaves the generator seeded with Seed again.
inline std::vector<float> DrawsAfterSeed(int32 Seed, int32 Count)
{
    FMath::RandInit(Seed);
    std::vector<float> Draws;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Draws.push_back(static_cast<float>(FMath::Rand()) / 32767.f);
    }
    FMath::RandInit(Seed);
    return Draws;
}

inline ::testing::AssertionResult NearVector(const FVector& Actual, const FVector& Expected, float Tolerance)
{
    if (Actual.Equals(Expected, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Actual.ToString().ToStdString() << ", expected " << Expected.ToString().ToStdString();
}

inline ::testing::AssertionResult InsideBox(const FVector& P, const FVector& Min, const FVector& Max)
{
    if (P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << P.ToString().ToStdString() << " is outside " << Min.ToString().ToStdString() << " .. "
                                         << Max.ToString().ToStdString();
}
} // namespace FishTest
