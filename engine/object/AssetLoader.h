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
// message. A loader that reads references of its own (a reflected asset file) takes
// an FAssetLoadRequest instead, with the load it is part of. Every load goes through
// an FAssetLoaders::FLoadCache, so a file named twice in one level becomes one object.
// The cache owns the objects of its load: destroying it marks them pending kill, and
// the next collection deletes them and clears the reflected references to them.
// The cache also bounds the decoded texture memory of its load (MaxTextureBytesPerLoad).

#include "core/Array.h"
#include "core/String.h"
#include "object/Property.h"
#include "object/WeakObjectPtr.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class UObject;
class UClass;

struct FAssetLoadRequest;

class FAssetLoaders
{
public:
    /// Builds the object stored in the file at AbsolutePath; null with OutError set on failure.
    using FLoader = std::function<UObject*(const FString& AbsolutePath, UClass* ExpectedClass, FString& OutError)>;
    /// The same, for a loader that needs the load it is part of.
    using FRequestLoader = std::function<UObject*(const FAssetLoadRequest& Request, FString& OutError)>;

    /// Decoded texture memory one load may hold, bytes (256 MiB: one 8192 x 8192 BGRA texture).
    static constexpr uint64 MaxTextureBytesPerLoad = uint64(256) << 20;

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
        /// Context resolves the references the file itself makes; a file that names itself,
        /// directly or through others, is refused.
        UObject* Load(const FString& Path, UClass* ExpectedClass, FString& OutError, const FImportContext* Context = nullptr);
        /// Number of distinct files loaded so far.
        int32 Num() const { return static_cast<int32>(Loaded.size()); }

        /// Takes Bytes of the load's texture memory; false (and nothing taken) when that would pass the limit.
        bool ReserveTextureBytes(uint64 Bytes);
        /// Texture memory left to this load, bytes.
        uint64 GetTextureBytesLeft() const { return MaxTextureBytes - TextureBytes; }
        /// Test hook: another limit than MaxTextureBytesPerLoad.
        void SetTextureByteLimit(uint64 Limit) { MaxTextureBytes = Limit; }

    private:
        std::unordered_map<std::string, TWeakObjectPtr<UObject>> Loaded; // by absolute normalised path
        std::vector<std::string> InProgress;                             // files being loaded, outermost first
        uint64 TextureBytes = 0;
        uint64 MaxTextureBytes = MaxTextureBytesPerLoad;
    };

    /// The registry.
    static FAssetLoaders& Get();

    /// Registers the loader of an extension such as ".png" (case is ignored). An extension
    /// registered twice is a programming error.
    void Register(const FString& Extension, FLoader Loader);
    void Register(const FString& Extension, FRequestLoader Loader);
    /// The loader for the extension of Path, or null.
    const FRequestLoader* FindLoader(const FString& Path) const;
    /// Registered extensions, lower case, in registration order.
    TArray<FString> GetExtensions() const;

private:
    FAssetLoaders() = default;

    struct FEntry
    {
        std::string Extension; // lower case, with the dot
        FRequestLoader Loader;
    };
    std::vector<FEntry> Entries;
};

/// What a loader that needs its load is given.
struct FAssetLoadRequest
{
    FString AbsolutePath;                       // the file
    UClass* ExpectedClass = nullptr;            // the class the reference expects
    FAssetLoaders::FLoadCache* Cache = nullptr; // the load the file is part of
    const FImportContext* Context = nullptr;    // resolves the file's own references; may be null
};
