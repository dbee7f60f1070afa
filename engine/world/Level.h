#pragma once

// A level: the actors placed in it, and whether it takes part in the world.

#include "core/Array.h"
#include "object/Object.h"

class AActor;

class ULevel : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "Level"

    ULevel();

    TArray<AActor*> Actors; // actors of the level in spawn order; may hold pending-kill actors until collection
    bool bIsVisible = true; // active: its actors take part in iteration

    UWorld* GetWorld() const override;
};
