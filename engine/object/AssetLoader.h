#pragma once

// Loading of asset files that level files and script calls name by path.
//
// A loader is registered per file extension, by the area that owns the format,
// from a module's start-up hook or a static initialiser (render/ registers
// ".png", physics/ ".physmat"):
//
//     FAssetLoaders::Get().Register(".obj", [](const FString& Path, UClass* Expected, FString& OutError) -> UObject* {
//         return LoadObjStaticMesh(Path, OutError);
//     });
//
// A loader receives an absolute path and the class the reference expects (it may
// refuse a class it cannot produce); it returns the new object, or null with a
// message. Every load goes through an FAssetLoaders::FLoadCache, so a file named
// twice in one level becomes one object. The cache owns the objects of its load:
// destroying it marks them pending kill, and the next collection deletes them and
// clears the reflected references to them.

#include "core/Array.h"
#include "core/String.h"
#include "object/WeakObjectPtr.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class UObject;
class UClass;

class FAssetLoaders
{
public:
    /// Builds the object stored in the file at AbsolutePath; null with OutError set on failure.
    using FLoader = std::function<UObject*(const FString& AbsolutePath, UClass* ExpectedClass, FString& OutError)>;

    /// The loaders of one load (a level file, a script call): each file is loaded once.
    class FLoadCache
    {
    public:
        FLoadCache() = default;
        /// Marks every object this cache loaded pending kill.
        ~FLoadCache();
        FLoadCache(const FLoadCache&) = delete;
        FLoadCache& operator=(const FLoadCache&) = delete;

        /// The object of the file at Path (made absolute and normalised), loaded on first use.
        /// Null with OutError set when the file is missing, no loader takes its extension,
        /// the loader fails, or the object is not an ExpectedClass.
        UObject* Load(const FString& Path, UClass* ExpectedClass, FString& OutError);
        /// Number of distinct files loaded so far.
        int32 Num() const { return static_cast<int32>(Loaded.size()); }

    private:
        std::unordered_map<std::string, TWeakObjectPtr<UObject>> Loaded; // by absolute normalised path
    };

    /// The registry.
    static FAssetLoaders& Get();

    /// Registers the loader of an extension such as ".png" (case is ignored). An extension
    /// registered twice is a programming error.
    void Register(const FString& Extension, FLoader Loader);
    /// The loader for the extension of Path, or null.
    const FLoader* FindLoader(const FString& Path) const;
    /// Registered extensions, lower case, in registration order.
    TArray<FString> GetExtensions() const;

private:
    FAssetLoaders() = default;

    struct FEntry
    {
        std::string Extension; // lower case, with the dot
        FLoader Loader;
    };
    std::vector<FEntry> Entries;
};
