#pragma once

// Turns the text of an object reference into an object: actors by name, components as
// "Actor.Component", assets by path relative to the file that names them, inside the
// content root.

#include "core/String.h"
#include "object/AssetLoader.h"
#include "object/Property.h"

#include <filesystem>
#include <string>

class AActor;
class UActorComponent;
class UClass;
class UObject;
class UWorld;

class FObjectResolver
{
public:
    /// Resolves against the actors of World and the files below AssetRoot (the level's folder),
    /// refusing paths that lead out of ContentRoot (AssetRoot when empty).
    FObjectResolver(UWorld& InWorld, std::filesystem::path InAssetRoot, std::filesystem::path InContentRoot = {})
        : World(InWorld), AssetRoot(std::move(InAssetRoot)), ContentRoot(InContentRoot.empty() ? AssetRoot : std::move(InContentRoot))
    {
    }

    /// An import context whose references resolve through this object; valid while it lives.
    /// Asset paths are relative to AssetDirectory, or to the level's folder when it is empty.
    FImportContext MakeImportContext(std::filesystem::path AssetDirectory = {});
    /// The object Text names for a reference of Class; null with Error set when there is none.
    /// Actor classes take actor names, component classes "Actor.Component", other classes asset
    /// paths (and, for Object itself, actor names first).
    UObject* Resolve(const FString& Text, UClass* Class, std::string& Error);
    /// The live actor of that name in the world, or null.
    AActor* FindActor(const FString& Name) const;
    /// The component Text names as "Actor.Component", of Class; null with Error set when there is none.
    UActorComponent* FindComponent(const FString& Text, UClass* Class, std::string& Error) const;
    /// The load of this level's files, shared by its asset and class files.
    FAssetLoaders::FLoadCache& GetLoadCache() { return Assets; }
    /// The folder of the level file.
    const std::filesystem::path& GetAssetRoot() const { return AssetRoot; }
    /// The folder no asset path may lead out of.
    const std::filesystem::path& GetContentRoot() const { return ContentRoot; }
    UWorld& GetWorld() const { return World; }

private:
    UObject* Resolve(const FString& Text, UClass* Class, std::string& Error, const std::filesystem::path& AssetDirectory);
    UObject* ResolveAsset(const FString& Text, UClass* Class, std::string& Error, const std::filesystem::path& AssetDirectory);

    UWorld& World;
    std::filesystem::path AssetRoot;
    std::filesystem::path ContentRoot;
    FAssetLoaders::FLoadCache Assets;
};
