#pragma once

// A level file loaded into a game world that has begun play.
//
// Loading reads the file, spawns every actor deferred (so references between
// actors resolve in any order), builds the components it lists, applies the
// property values, and only when all of that succeeded finishes the spawns,
// initialises the world (firing the post-initialisation event) and begins play.
// On any fault the world is destroyed again: nothing stays half-loaded.
//
// Every text the load reads (the level, its class and asset files) passes through
// FJsonDocument, and every property value through ImportProperties.

#include "world/LevelError.h"
#include "world/ObjectResolver.h"

#include <functional>
#include <memory>
#include <string>

class UWorld;

class FLevelLoader
{
public:
    FLevelLoader() = default;
    ~FLevelLoader();
    FLevelLoader(const FLevelLoader&) = delete;
    FLevelLoader& operator=(const FLevelLoader&) = delete;

    /// Loads the level file at Path; false with OutError on a bad file.
    bool Load(const std::string& Path, FLevelError& OutError);
    /// Runs in Load between the world's initialisation and its BeginPlay, where a host creates
    /// the world's net driver; false with a message fails the load.
    using FBeforeBeginPlay = std::function<bool(UWorld& World, std::string& OutMessage)>;
    void SetBeforeBeginPlay(FBeforeBeginPlay Hook) { BeforeBeginPlay = std::move(Hook); }

    /// The world, once loaded; null before.
    UWorld* GetWorld() const { return World; }
    /// Resolves references the way the level file does (actors by name, assets relative to the file).
    FObjectResolver& GetResolver() const { return *Resolver; }
    /// Number of actors the file named.
    int32 GetNumLevelActors() const { return NumLevelActors; }

private:
    void Release();

    UWorld* World = nullptr;
    std::unique_ptr<FObjectResolver> Resolver;
    int32 NumLevelActors = 0;
    FBeforeBeginPlay BeforeBeginPlay;
};
