// The engine's level loader in process: hostile level files it refuses, channel settings a
// level gives, and the texture memory one load may take.

#include "world/LevelLoader.h"
#include "object/AssetLoader.h"
#include "physics/CollisionChannel.h"
#include "render/PngImage.h"
#include "world/HitResult.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace
{
// Gives each test an empty folder to write level files and assets into, and undoes what a load
// leaves behind in the process. The loader runs inside the test program here, so its static state
// outlives a single test.
class FLevelLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart. Tests within one
        // program run one after another and can share the name, because TearDown removes the
        // folder.
        Dir = std::filesystem::temp_directory_path() / ("selvarine-loader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(Dir);
        // Channel names and default responses are static and survive the loader that set them.
        // Without the reset, a channel that one level set to Ignore would still be ignored in the
        // tests that follow.
        FCollisionChannelSettings::Reset();
    }

    // Writes a file into the test's folder, replacing one of the same name, and returns its full
    // path for the loader.
    std::string Write(const std::string& Name, const std::string& Text) const
    {
        const std::string Path = (Dir / Name).string();
        // Binary mode keeps every byte as given, and the string's length decides how much is
        // written, so a NUL in the middle does not cut the text short. The unnamed stream closes
        // at the end of the statement, before the path is handed on.
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    /// Loads Text as a level expected to fail and returns the formatted message.
    std::string ExpectRefused(const std::string& Text) const
    {
        FLevelLoader Loader;
        FLevelError Error;
        const std::string Path = Write("level.json", Text);
        EXPECT_FALSE(Loader.Load(Path, Error));
        EXPECT_EQ(Loader.GetWorld(), nullptr) << "nothing stays half-loaded";
        // Formatted with the bare file name instead of the temporary path, so the expected
        // messages are the same on every machine.
        return Error.Format("level.json");
    }

    std::filesystem::path Dir;
};
} // namespace

// Compares complete messages, so the line, the names of actor, component and property, and the
// wording must all match.
TEST_F(FLevelLoaderTest, HostileLevelFilesAreRefusedWithFileAndLine)
{
    struct FCase
    {
        // A std::string, because the first row holds a NUL, at which a plain C string would end.
        std::string Text;
        const char* Expected;
    };
    const FCase Cases[] = {
        {std::string("{\"actors\":[]}") + '\0' + "garbage", "level.json:1: malformed JSON: a NUL byte in the text"},
        {"{\"actors\": [\n{\"class\": \"Actor\", \"name\": \"A\",\n \"class\": \"StaticMeshActor\"}]}",
            "level.json:3: malformed JSON: the key 'class' is given twice in one object"},
        {"{\"actors\": [{\"class\": \"Actor\",\n \"name\": \"A\\u0000B\"}]}",
            "level.json:2: actor 'A\\x00B': an actor name must not hold control characters"},
        {"{\"actors\": [{\"class\": \"Actor\", \"name\": \"A\",\n \"components\": [{\"class\": \"SceneComponent\", \"name\": \"C\\u001b[2J\"}]}]}",
            "level.json:2: actor 'A', component 'C\\x1b[2J': a component name must not hold control characters"},
        {"{\"actors\": [{\"class\": \"Act\\u0007or\", \"name\": \"A\"}]}", "level.json:1: actor 'A': a class name must not hold control characters"},
        {"{\"actors\": " + std::string(300, '['), "level.json:1: malformed JSON: nesting deeper than 256 arrays and objects"},
        // Finite but far past any world's: bodies would reach infinity within a second.
        {"{\"world\": {\n\"gravityZ\": 3e38}}", "level.json:2: property 'gravityZ': gravity must lie within ±100000 cm/s²"},
        // The line comes from the path of the fault inside the value.
        {"{\"world\": {\"channels\": {\n\"ECC_GameTraceChannel4\": {\n\"defaultResponse\": \"ECR_Often\"}}}}",
            "level.json:3: property 'channels.ECC_GameTraceChannel4': 'ECR_Often' is not a value of ECollisionResponse"},
        {"{\"actors\": [{\"class\": \"StaticMeshActor\", \"name\": \"M\", \"components\": [\n{\"name\": \"StaticMeshComponent0\", "
         "\"class\": \"StaticMeshComponent\",\n\"properties\": {\"BodyInstance\": {\n\"CollisionResponses\": {\n\"Pawn\": 3}}}}]}]}",
            "level.json:5: actor 'M', component 'StaticMeshComponent0', property 'BodyInstance': CollisionResponses: Pawn: expected a value "
            "name of ECollisionResponse (FBodyInstance)"},
        {"{\"actors\": [{\"class\": \"StaticMeshActor\", \"name\": \"M\", \"components\": [{\"name\": \"StaticMeshComponent0\", "
         "\"class\": \"StaticMeshComponent\", \"properties\": {\"BodyInstance\": {\"CollisionResponses\": {\"Fish\": \"ECR_Block\"}}}}]}]}",
            "level.json:1: actor 'M', component 'StaticMeshComponent0', property 'BodyInstance': CollisionResponses: Fish: unknown channel 'Fish' (a "
            "channel is named as WorldStatic ... GameTraceChannel4, or by its display name) (FBodyInstance)"},
    };
    for (const FCase& Case : Cases)
    {
        // Cut to 60 characters to keep the trace readable; the row of brackets alone is over 300
        // long.
        SCOPED_TRACE(Case.Text.substr(0, 60));
        EXPECT_EQ(ExpectRefused(Case.Text), Case.Expected);
    }
}

// Two identical boxes 100 cm wide stand 500 cm from the origin, Rock along X and Reef along Y, and
// traces from the origin show how each channel is answered.
TEST_F(FLevelLoaderTest, AChannelsDefaultResponseFromTheLevelIsHonouredByTraces)
{
    // A static mesh actor's box keeps the channel defaults, except where the level sets Pawn.
    Write("box.obj", "v -50 -50 -50\nv 50 -50 -50\nv 50 50 -50\nv -50 50 -50\nv -50 -50 50\nv 50 -50 50\nv 50 50 50\nv -50 50 50\n"
                     "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n");
    // Reef's response table uses FishObstacle, a name that this same file gives to the channel, so
    // the channels must be known before the tables of the actors are read.
    const std::string Level = R"({
      "world": { "channels": {
        "ECC_GameTraceChannel4": { "name": "FishObstacle", "defaultResponse": "ECR_Ignore" },
        "ECC_GameTraceChannel3": { "defaultResponse": "ECR_Overlap" } } },
      "actors": [ { "class": "StaticMeshActor", "name": "Rock", "location": [500, 0, 0],
        "components": [ { "name": "StaticMeshComponent0", "class": "StaticMeshComponent",
          "properties": { "StaticMesh": "box.obj", "BodyInstance": { "CollisionResponses": { "Pawn": "ECR_Ignore" } } } } ] },
        { "class": "StaticMeshActor", "name": "Reef", "location": [0, 500, 0],
        "components": [ { "name": "StaticMeshComponent0", "class": "StaticMeshComponent",
          "properties": { "StaticMesh": "box.obj", "BodyInstance": { "CollisionResponses": { "FishObstacle": "ECR_Block" } } } } ] } ] })";
    FLevelLoader Loader;
    FLevelError Error;
    // Write runs first, as an argument of Load. This is an ASSERT because the traces below use the
    // world, which is null after a failed load.
    ASSERT_TRUE(Loader.Load(Write("channels.json", Level), Error)) << Error.Format("channels.json");
    EXPECT_EQ(FCollisionChannelSettings::GetDisplayName(ECC_GameTraceChannel4), FName("FishObstacle"));
    UWorld* World = Loader.GetWorld();
    const FVector Start(0.f, 0.f, 0.f);
    const FVector End(1000.f, 0.f, 0.f);
    FHitResult Hit;
    EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility));
    // Rock's centre is at 500 and its near face 50 cm closer, so the trace along X meets it at
    // 450.
    EXPECT_NEAR(Hit.Distance, 450.f, 0.5f);
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_GameTraceChannel4)) << "the channel's default is Ignore";
    // A single trace would return false for Ignore and Overlap alike. The multi trace tells them
    // apart: it also returns false, as nothing blocks, but lists the overlapped box.
    TArray<FHitResult> Hits;
    EXPECT_FALSE(World->LineTraceMultiByChannel(Hits, Start, End, ECC_GameTraceChannel3));
    EXPECT_EQ(Hits.Num(), 1) << "the channel's default is Overlap";
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Pawn)) << "the level set Pawn to Ignore";
    // The reef's table names the channel by its display name.
    EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, Start, FVector(0.f, 1000.f, 0.f), ECC_GameTraceChannel4));
}

// Two files with the same pixels are loaded through one cache whose limit has room for one of
// them.
TEST_F(FLevelLoaderTest, TexturesOfOneLoadStayWithinTheirMemoryLimit)
{
    FPngImage Image;
    Image.Width = 4;
    Image.Height = 4;
    // Four bytes for each of the 16 pixels, 64 in all.
    Image.BGRA.assign(4 * 4 * 4, 0x10);
    ASSERT_TRUE(SavePngImage((Dir / "a.png").string(), Image));
    ASSERT_TRUE(SavePngImage((Dir / "b.png").string(), Image));
    FAssetLoaders::FLoadCache Cache;
    Cache.SetTextureByteLimit(100); // one 4 x 4 texture takes 64 bytes
    FString LoadError;
    EXPECT_NE(Cache.Load(FString((Dir / "a.png").string()), UObject::StaticClass(), LoadError), nullptr) << LoadError.ToStdString();
    // Counted twice, the file would need 128 bytes and exceed the limit of 100.
    EXPECT_NE(Cache.Load(FString((Dir / "a.png").string()), UObject::StaticClass(), LoadError), nullptr) << "a file named again is counted once";
    // The first texture leaves 100 - 64 = 36 bytes, too few for another 64. The contents equal
    // those of a.png, so textures are told apart by file and not by their pixels.
    EXPECT_EQ(Cache.Load(FString((Dir / "b.png").string()), UObject::StaticClass(), LoadError), nullptr);
    EXPECT_NE(LoadError.ToStdString().find("too large"), std::string::npos) << LoadError.ToStdString();
    // The refused texture has taken nothing from what was left.
    EXPECT_EQ(Cache.GetTextureBytesLeft(), 36u);
    // The regular limit for one load, 256 MiB. The shift is done in 64 bits.
    EXPECT_EQ(FAssetLoaders::MaxTextureBytesPerLoad, uint64(256) << 20);
}

// Builds a levels folder with a mesh inside it and an outside folder next to it, then checks which
// ways of naming a mesh the loader accepts.
TEST_F(FLevelLoaderTest, AssetPathsStayInsideTheContentRoot)
{
    const char* const Triangle = "v 0 0 0\nv 100 0 0\nv 0 100 0\nf 1 2 3\n";
    std::filesystem::create_directories(Dir / "levels" / "sub");
    std::filesystem::create_directories(Dir / "outside");
    std::ofstream(Dir / "levels" / "sub" / "in.obj") << Triangle;
    std::ofstream(Dir / "outside" / "out.obj") << Triangle;
    // Through this link, link/out.obj looks like a path inside the levels folder; that it leads
    // out shows only once the link is resolved.
    std::filesystem::create_directory_symlink(Dir / "outside", Dir / "levels" / "link");
    const auto LevelNaming = [](const std::string& Asset) {
        return "{ \"actors\": [ { \"class\": \"StaticMeshActor\", \"name\": \"M\", \"components\": [ { \"name\": \"StaticMeshComponent0\", "
               "\"class\": \"StaticMeshComponent\",\n\"properties\": { \"StaticMesh\": \"" +
               Asset + "\" } } ] } ] }";
    };
    // This file lies inside the root, so its refusal is due to the absolute path alone.
    const std::string Absolute = (Dir / "levels" / "sub" / "in.obj").string();
    struct FCase
    {
        std::string Asset;
        std::string Root;    // relative to Dir; empty for the level's folder
        const char* Refusal; // null when the level loads
    };
    // Paths start from the level's folder, and the root only bounds where they may lead. From
    // levels, ../outside/out.obj is Dir/outside/out.obj: outside the default root, but inside once
    // the root is Dir itself. Steps up are accepted as long as the result stays inside, as in
    // sub/../sub/in.obj.
    const FCase Cases[] = {
        {"sub/in.obj", "", nullptr}, {"sub/../sub/in.obj", "", nullptr}, {Absolute, "", "is absolute"},
        {"../outside/out.obj", "", "leads out of the content root"}, {"../../outside/out.obj", "levels", "leads out of the content root"},
        {"link/out.obj", "", "leads out of the content root"}, // a link inside that points out
        {"../outside/out.obj", ".", nullptr},                  // a wider root set for the load
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Asset + " under '" + Case.Root + "'");
        std::ofstream(Dir / "levels" / "level.json", std::ios::binary) << LevelNaming(Case.Asset);
        // A new loader for each row, so that a root set for one row does not carry over to the
        // next.
        FLevelLoader Loader;
        if (!Case.Root.empty())
        {
            // Has to come before Load, which checks the paths against it.
            Loader.SetContentRoot(Dir / Case.Root);
        }
        FLevelError Error;
        const bool bLoaded = Loader.Load((Dir / "levels" / "level.json").string(), Error);
        EXPECT_EQ(bLoaded, Case.Refusal == nullptr) << Error.Format("level.json");
        if (Case.Refusal)
        {
            EXPECT_EQ(Error.Line, 2);
            EXPECT_NE(Error.Message.find(Case.Refusal), std::string::npos) << Error.Message;
        }
    }

    // Class files, and the assets a class file names, are held to the same root.
    std::ofstream(Dir / "outside" / "far.classes") << R"({ "classes": [ { "name": "FarActor", "parent": "Actor" } ] })";
    // This class file lies inside the root, but the mesh it names does not.
    std::ofstream(Dir / "levels" / "near.classes") << R"({ "classes": [ { "name": "NearMesh", "parent": "StaticMeshActor",
        "components": { "StaticMeshComponent0": { "StaticMesh": "../outside/out.obj" } } } ] })";
    // The first class file is itself out of bounds, the second one only through its mesh. The
    // level places no actors, so the refusal must come from loading the classes.
    for (const char* File : {"../outside/far.classes", "near.classes"})
    {
        SCOPED_TRACE(File);
        std::ofstream(Dir / "levels" / "level.json", std::ios::binary) << "{ \"classFiles\": [ \"" << File << "\" ] }";
        FLevelLoader Loader;
        FLevelError Error;
        EXPECT_FALSE(Loader.Load((Dir / "levels" / "level.json").string(), Error));
        EXPECT_NE(Error.Message.find("leads out of the content root"), std::string::npos) << Error.Format("level.json");
    }
}
