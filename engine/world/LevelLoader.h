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
// FJsonDocument, and every property value through ImportProperties. Asset and class
// file paths stay inside the content root: the level's folder unless set.
//
// The level's timed calls are checked at load and run by a runner in its world.

#include "world/LevelError.h"
#include "world/ObjectResolver.h"
#include "world/TimedCalls.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    /// The folder no asset path of later loads may lead out of; empty for the level's folder.
    void SetContentRoot(std::filesystem::path Root) { ContentRootSetting = std::move(Root); }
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
    /// The level's timed calls, checked, in file order; a runner for another world may take them.
    const std::vector<FTimedCall>& GetTimedCalls() const { return TimedCalls; }
    /// The runner of the timed calls in this level's world; null when the level has none.
    FTimedCallRunner* GetTimedCallRunner() const { return CallRunner.get(); }

private:
    void Release();

    UWorld* World = nullptr;
    std::unique_ptr<FObjectResolver> Resolver;
    std::vector<FTimedCall> TimedCalls;
    std::unique_ptr<FTimedCallRunner> CallRunner;
    std::filesystem::path ContentRootSetting;
    int32 NumLevelActors = 0;
    FBeforeBeginPlay BeforeBeginPlay;
};
