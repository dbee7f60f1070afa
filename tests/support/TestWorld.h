#pragma once

// A world for one test: created, initialised and begun on construction,
// destroyed with everything in it on destruction.

#include "world/Actor.h"
#include "world/World.h"

class FTestWorld
{
public:
    explicit FTestWorld(EWorldType::Type Type = EWorldType::Game, bool bBeginPlay = true)
    {
        World = UWorld::CreateWorld(Type);
        if (bBeginPlay)
        {
            World->InitWorld();
            World->BeginPlay();
        }
    }
    ~FTestWorld() { UWorld::DestroyWorld(World); }
    FTestWorld(const FTestWorld&) = delete;
    FTestWorld& operator=(const FTestWorld&) = delete;

    UWorld* Get() const { return World; }
    UWorld* operator->() const { return World; }

    /// Runs Frames frames of DeltaSeconds s each.
    void Tick(float DeltaSeconds = 1.f / 60.f, int32 Frames = 1)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            World->Tick(DeltaSeconds);
        }
    }

    template <typename T>
    T* Spawn(const FVector& Location = FVector::ZeroVector, const FRotator& Rotation = FRotator::ZeroRotator,
        const FActorSpawnParameters& Params = FActorSpawnParameters())
    {
        return World->SpawnActor<T>(T::StaticClass(), Location, Rotation, Params);
    }

private:
    UWorld* World = nullptr;
};
