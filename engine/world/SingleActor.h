#pragma once

// Worlds that keep one actor of a class, such as a module's manager: the first actor that
// actor iteration yields stays, the others are destroyed, and one is spawned when none is left.

#include "world/ActorIterator.h"
#include "world/World.h"

/// Keeps the first actor of class T that actor iteration yields in World and destroys the rest.
template <typename T>
void DestroyAllButFirstActor(UWorld* World)
{
    bool bFirst = true;
    for (TActorIterator<T> It(World); It; ++It)
    {
        if (!bFirst)
        {
            It->Destroy(false, true);
        }
        bFirst = false;
    }
}

/// The first actor of class T in World after destroying the others, or a new one spawned at
/// the origin; null when the spawn is refused.
template <typename T>
T* FindOrSpawnFirstActor(UWorld* World)
{
    DestroyAllButFirstActor<T>(World);
    if (TActorIterator<T> It(World); It)
    {
        return *It;
    }
    return World->SpawnActor<T>(T::StaticClass(), FVector(0, 0, 0), FRotator(0, 0, 0), FActorSpawnParameters());
}
