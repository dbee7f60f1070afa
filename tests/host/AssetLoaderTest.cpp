// Asset loaders by file extension and the per-load cache.

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "object/WeakObjectPtr.h"
#include "render/PngImage.h"
#include "render/Texture2D.h"
#include "world/Actor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace
{
// Gives each test its own directory holding a 3 by 2 tile.png and an empty folder named sub, and
// deletes the whole tree afterwards.
class FAssetLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the name, so each relies on TearDown having cleared it.
        Dir = std::filesystem::temp_directory_path() / ("selvarine-assets-" + std::to_string(::getpid()));
        // Creates Dir as well. The folder sub has to exist for "sub/../tile.png" to resolve on
        // disk as a second spelling of the same file.
        std::filesystem::create_directories(Dir / "sub");
        FPngImage Image;
        Image.Width = 3;
        Image.Height = 2;
        // Four bytes per pixel, so 24 bytes for the 3 by 2 image.
        Image.BGRA.assign(3 * 2 * 4, 0x80);
        ASSERT_TRUE(SavePngImage((Dir / "tile.png").string(), Image));
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    FString PathOf(const std::string& Relative) const { return FString((Dir / Relative).string()); }

    std::filesystem::path Dir;
};
} // namespace

TEST_F(FAssetLoaderTest, EachFileLoadsOncePerCacheWhateverThePathSpelling)
{
    FAssetLoaders::FLoadCache Cache;
    FString Error;
    UObject* First = Cache.Load(PathOf("tile.png"), UTexture2D::StaticClass(), Error);
    ASSERT_NE(First, nullptr) << *Error;
    UTexture2D* Texture = Cast<UTexture2D>(First);
    ASSERT_NE(Texture, nullptr);
    EXPECT_EQ(Texture->GetSizeX(), 3);
    EXPECT_EQ(Texture->GetSizeY(), 2);
    // A different string that leads to the same file must give the same pointer, so the count
    // checked below stays at 1.
    EXPECT_EQ(Cache.Load(PathOf("sub/../tile.png"), UTexture2D::StaticClass(), Error), First);
    EXPECT_EQ(Cache.Load(PathOf("tile.png"), UObject::StaticClass(), Error), First) << "a base class accepts the texture";
    EXPECT_EQ(Cache.Num(), 1);

    // A weak pointer can report the object's end without keeping it alive.
    TWeakObjectPtr<UObject> Kept(First);
    {
        // The inner scope destroys Other before Kept is checked, while Cache is still alive.
        FAssetLoaders::FLoadCache Other;
        UObject* Second = Other.Load(PathOf("tile.png"), UTexture2D::StaticClass(), Error);
        ASSERT_NE(Second, nullptr);
        EXPECT_NE(Second, First) << "another load builds its own object";
    }
    EXPECT_TRUE(Kept.IsValid()) << "only the other cache's object goes";
}

TEST_F(FAssetLoaderTest, DestroyingTheCacheReleasesItsObjects)
{
    // Declared outside the block so that it outlives the cache and can be asked about the object
    // afterwards.
    TWeakObjectPtr<UObject> Loaded;
    {
        FAssetLoaders::FLoadCache Cache;
        FString Error;
        Loaded = Cache.Load(PathOf("tile.png"), UTexture2D::StaticClass(), Error);
        ASSERT_TRUE(Loaded.IsValid()) << *Error;
    }
    // Checked before the collection: the cache's destruction alone must invalidate the object, and
    // CollectGarbage then removes what GetEvenIfPendingKill could still reach.
    EXPECT_FALSE(Loaded.IsValid());
    CollectGarbage();
    EXPECT_EQ(Loaded.GetEvenIfPendingKill(), nullptr) << "the collection deleted it";
}

TEST_F(FAssetLoaderTest, FailuresSayWhy)
{
    struct FCase
    {
        const char* File;
        UClass* Expected;
        const char* Fragment;
    };
    std::filesystem::copy_file(Dir / "tile.png", Dir / "copy.png");
    const FCase Cases[] = {
        {"absent.png", UTexture2D::StaticClass(), "asset file not found"},
        {"tile.xyz", UTexture2D::StaticClass(), "no asset loader for '.xyz'"},
        {"copy.png", AActor::StaticClass(), "not a kind of Actor"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.File);
        // A new cache and error string per case, so neither an object nor a message from an
        // earlier case can satisfy the checks.
        FAssetLoaders::FLoadCache Cache;
        FString Error;
        EXPECT_EQ(Cache.Load(PathOf(Case.File), Case.Expected, Error), nullptr);
        EXPECT_TRUE(Error.Contains(Case.Fragment)) << *Error;
    }
}

TEST_F(FAssetLoaderTest, RegisteredExtensionsLoadThroughTheirLoaderIgnoringCase)
{
    // Static storage lets the lambda count without a capture and stays valid for as long as the
    // registry holds the loader.
    static int Calls = 0;
    FAssetLoaders::Get().Register(".hostfixture", [](const FString& Path, UClass*, FString& OutError) -> UObject* {
        ++Calls;
        return UTexture2D::LoadFromPng(Path, OutError);
    });
    std::filesystem::copy_file(Dir / "tile.png", Dir / "tile.HostFixture");
    FAssetLoaders::FLoadCache Cache;
    FString Error;
    UObject* Loaded = Cache.Load(PathOf("tile.HostFixture"), UTexture2D::StaticClass(), Error);
    EXPECT_NE(Loaded, nullptr) << *Error;
    EXPECT_EQ(Cache.Load(PathOf("sub/../tile.HostFixture"), UTexture2D::StaticClass(), Error), Loaded);
    EXPECT_EQ(Calls, 1);
    EXPECT_TRUE(FAssetLoaders::Get().GetExtensions().Contains(FString(".png")));
    // Extensions that differ only in case count as the same one, so this second registration is
    // refused with an exception.
    EXPECT_THROW(
        FAssetLoaders::Get().Register(".HOSTFIXTURE", [](const FString&, UClass*, FString&) -> UObject* { return nullptr; }), std::logic_error);
}
