/*
 * Picks a loader by file extension and makes sure one load builds each file's object once. Plain
 * loaders are wrapped into request loaders, so the registry stores a single kind. FLoadCache::Load
 * turns the path into a key, reuses a live object under that key, or else runs the loader with
 * itself in the request, so nested references can return to the same cache. Results are held
 * weakly, and destroying the cache marks the survivors pending kill.
 */
#include "object/AssetLoader.h"

#include "object/Class.h"
#include "object/Object.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace
{
std::string ToLowerAscii(std::string Text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can hold.
    std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

std::string ExtensionOf(const FString& Path)
{
    // Only the last extension counts: "rock.low.PNG" gives ".png". A path without one gives an
    // empty string, which matches no entry.
    return ToLowerAscii(std::filesystem::path(Path.ToStdString()).extension().string());
}
} // namespace

FAssetLoaders& FAssetLoaders::Get()
{
    static FAssetLoaders Instance;
    return Instance;
}

void FAssetLoaders::Register(const FString& Extension, FLoader Loader)
{
    // Has to be checked before wrapping, because the lambda below is callable even around an empty
    // loader.
    checkf(static_cast<bool>(Loader), "an asset loader must be callable");
    Register(Extension, FRequestLoader([Loader = std::move(Loader)](const FAssetLoadRequest& Request, FString& OutError) {
        return Loader(Request.AbsolutePath, Request.ExpectedClass, OutError);
    }));
}

void FAssetLoaders::Register(const FString& Extension, FRequestLoader Loader)
{
    const std::string Key = ToLowerAscii(Extension.ToStdString());
    checkf(Key.size() > 1 && Key[0] == '.', "an asset extension starts with a dot");
    checkf(static_cast<bool>(Loader), "an asset loader must be callable");
    // FindLoader expects a path, and std::filesystem reads a bare ".png" as a file name without
    // extension, hence the "file" in front.
    checkf(FindLoader(FString("file") + FString(Key)) == nullptr, "asset extension registered twice");
    // Growing the vector may move its entries, so a pointer from FindLoader must not be kept
    // across a Register.
    Entries.push_back({Key, std::move(Loader)});
}

const FAssetLoaders::FRequestLoader* FAssetLoaders::FindLoader(const FString& Path) const
{
    const std::string Extension = ExtensionOf(Path);
    for (const FEntry& Entry : Entries)
    {
        if (Entry.Extension == Extension)
        {
            return &Entry.Loader;
        }
    }
    return nullptr;
}

TArray<FString> FAssetLoaders::GetExtensions() const
{
    TArray<FString> Out;
    for (const FEntry& Entry : Entries)
    {
        Out.Add(FString(Entry.Extension));
    }
    return Out;
}

FAssetLoaders::FLoadCache::~FLoadCache()
{
    for (const auto& [Path, Object] : Loaded)
    {
        // Objects that are already gone give null here and are skipped.
        if (UObject* Live = Object.Get())
        {
            Live->MarkPendingKill();
        }
    }
}

bool FAssetLoaders::FLoadCache::ReserveTextureBytes(uint64 Bytes)
{
    // Comparing with what is left, rather than adding first, cannot overflow: with 10 bytes left,
    // a request for 20 is refused and the total is untouched.
    if (Bytes > GetTextureBytesLeft())
    {
        return false;
    }
    TextureBytes += Bytes;
    return true;
}

UObject* FAssetLoaders::FLoadCache::Load(const FString& Path, UClass* ExpectedClass, FString& OutError, const FImportContext* Context)
{
    check(ExpectedClass != nullptr);
    std::error_code Ignored;
    // Normalising lets "a/../b.png" and "b.png" share one key. It works on the text alone, so a
    // symbolic link and its target remain separate keys.
    const std::filesystem::path Absolute = std::filesystem::absolute(Path.ToStdString(), Ignored).lexically_normal();
    const std::string Key = Absolute.string();
    UObject* Object = nullptr;
    // An entry whose object has died does not count as loaded; the file is read again and the
    // entry replaced.
    if (const auto Found = Loaded.find(Key); Found != Loaded.end() && Found->second.IsValid())
    {
        Object = Found->second.Get();
    }
    else
    {
        const FRequestLoader* Loader = FAssetLoaders::Get().FindLoader(FString(Key));
        if (!Loader)
        {
            FString Known;
            for (const FString& Extension : FAssetLoaders::Get().GetExtensions())
            {
                Known += (Known.IsEmpty() ? FString() : FString(", ")) + Extension;
            }
            OutError = FString("no asset loader for '") + FString(ExtensionOf(FString(Key))) + FString("' files (known: ") + Known + FString(")");
            return nullptr;
        }
        if (!std::filesystem::is_regular_file(Absolute, Ignored))
        {
            OutError = FString("asset file not found: ") + FString(Key);
            return nullptr;
        }
        // A file enters Loaded only after its loader returns, so when A names B and B names A, the
        // second request for A is caught here instead of recursing without end.
        if (std::find(InProgress.begin(), InProgress.end(), Key) != InProgress.end())
        {
            OutError = FString("asset file ") + FString(Key) + FString(" names itself, directly or through other asset files");
            return nullptr;
        }
        InProgress.push_back(Key);
        Object = (*Loader)(FAssetLoadRequest{FString(Key), ExpectedClass, this, Context}, OutError);
        InProgress.pop_back();
        if (!Object)
        {
            if (OutError.IsEmpty())
            {
                OutError = FString("cannot load asset ") + FString(Key);
            }
            return nullptr;
        }
        // Only successes are stored, so a failed file is tried again on the next request.
        Loaded[Key] = Object;
    }
    // Also needed for cached objects, since an earlier reference may have expected a different
    // class. After a mismatch the object stays cached.
    if (!Object->IsA(ExpectedClass))
    {
        OutError = FString("asset ") + FString(Key) + FString(" holds a ") + Object->GetClass()->GetName() + FString(", which is not a kind of ") +
                   ExpectedClass->GetName();
        return nullptr;
    }
    return Object;
}
