#pragma once

// Turns the text of an object reference into an object: actors by name, assets by
// path relative to the level file.

#include "core/String.h"
#include "object/AssetLoader.h"
#include "object/Property.h"

#include <filesystem>
#include <string>

class AActor;
class UClass;
class UObject;
class UWorld;

class FObjectResolver
{
public:
    /// Resolves against the actors of World and the files below AssetRoot (a directory).
    FObjectResolver(UWorld& InWorld, std::filesystem::path InAssetRoot) : World(InWorld), AssetRoot(std::move(InAssetRoot)) {}

    /// An import context whose references resolve through this object; valid while it lives.
    FImportContext MakeImportContext();
    /// The object Text names for a reference of Class; null with Error set when there is none.
    /// Actor classes take actor names, component classes nothing, other classes asset paths
    /// (and, for Object itself, actor names first).
    UObject* Resolve(const FString& Text, UClass* Class, std::string& Error);
    /// The live actor of that name in the world, or null.
    AActor* FindActor(const FString& Name) const;

private:
    UObject* ResolveAsset(const FString& Text, UClass* Class, std::string& Error);

    UWorld& World;
    std::filesystem::path AssetRoot;
    FAssetLoaders::FLoadCache Assets;
};
