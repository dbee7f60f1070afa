#pragma once

// The world a benchmark runs in.

#include "world/World.h"

/// A game world, initialised and in play.
inline UWorld* CreatePlayingWorld()
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game);
    World->InitWorld();
    World->BeginPlay();
    return World;
}
