#pragma once

// Iterates a world's actors of a class, in spawn order, level by level.

#include "core/Array.h"
#include "world/Actor.h"
#include "world/Level.h"
#include "world/World.h"

namespace EActorIteratorFlags
{
enum Type : uint8
{
    AllActors = 0,
    OnlyActiveLevels = 1 << 0, // skip levels that are not visible
    SkipPendingKill = 1 << 1,  // skip destroyed actors
};
} // namespace EActorIteratorFlags

/// Iterates the actors of Class (and subclasses) of a world. It works on a
/// snapshot taken at construction, so actors spawned or destroyed meanwhile never
/// invalidate it; destroyed ones are skipped when reached.
template <typename T = AActor>
class TActorIterator
{
public:
    explicit TActorIterator(const UWorld* World, UClass* Class = T::StaticClass(),
        uint8 InFlags = EActorIteratorFlags::OnlyActiveLevels | EActorIteratorFlags::SkipPendingKill)
        : Flags(InFlags)
    {
        if (World)
        {
            for (ULevel* Level : World->GetLevels())
            {
                if ((Flags & EActorIteratorFlags::OnlyActiveLevels) && !Level->bIsVisible)
                {
                    continue;
                }
                for (AActor* Actor : Level->Actors)
                {
                    if (Actor->IsA(Class))
                    {
                        Actors.Add(TWeakObjectPtr<AActor>(Actor));
                    }
                }
            }
        }
        SkipInvalid();
    }

    explicit operator bool() const { return Index < Actors.Num(); }
    T* operator*() const { return static_cast<T*>(Actors[Index].GetEvenIfPendingKill()); }
    T* operator->() const { return **this; }
    TActorIterator& operator++()
    {
        ++Index;
        SkipInvalid();
        return *this;
    }

private:
    void SkipInvalid()
    {
        while (Index < Actors.Num())
        {
            AActor* Actor = Actors[Index].GetEvenIfPendingKill();
            if (Actor && !((Flags & EActorIteratorFlags::SkipPendingKill) && Actor->IsPendingKill()))
            {
                return;
            }
            ++Index;
        }
    }

    TArray<TWeakObjectPtr<AActor>> Actors;
    int32 Index = 0;
    uint8 Flags;
};
