// Fish species as content classes of a level file: a prey and a predator whose defaults
// name each other, schooled by a fish manager placed in the same file.

#include "FishTestWorld.h"
#include "world/LevelLoader.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace FishTest;

// Takes the whole path from JSON to swimming fish: classes are registered by name, the defaults
// are checked on the class objects, then the manager spawns from those classes.
TEST(FishContentTest, APreyAndAPredatorNamingEachOtherSchoolFromALevelFile)
{
    // The process id keeps test runs in parallel apart, as remove_all below deletes the whole
    // directory.
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("selvarine-fish-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    const std::string Path = (Dir / "school.json").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it. TestSardine names TestBarracuda before that class is declared, so
    // the load has to cope with a forward reference.
    std::ofstream(Path, std::ios::binary) << R"({
      "classes": [
        { "name": "TestSardine", "parent": "FlockFish", "properties": { "EnemyTypes": ["TestBarracuda"], "Speed": 600 } },
        { "name": "TestBarracuda", "parent": "FlockFish", "properties": { "PreyTypes": ["TestSardine"] },
          "components": { "FishInteractionSphere": { "SphereRadius": 200 } } } ],
      "actors": [
        { "class": "FishManager", "name": "Fish", "location": [0, 0, 0],
          "properties": { "FlockTypes": ["TestSardine", "TestBarracuda"], "NumInFlock": [4, 2], "UnderwaterBoxLength": 2000 } } ] })";
    FLevelLoader Loader;
    FLevelError Error;
    ASSERT_TRUE(Loader.Load(Path, Error)) << Error.Format("school.json");
    std::filesystem::remove_all(Dir);

    UClass* Sardine = UClass::FindClass(FName("TestSardine"));
    UClass* Barracuda = UClass::FindClass(FName("TestBarracuda"));
    ASSERT_NE(Sardine, nullptr);
    ASSERT_NE(Barracuda, nullptr);
    EXPECT_EQ(Sardine->GetDefaultObject<AFlockFish>()->EnemyTypes, TArray<UClass*>({Barracuda}));
    EXPECT_EQ(Barracuda->GetDefaultObject<AFlockFish>()->PreyTypes, TArray<UClass*>({Sardine}));

    UWorld* World = Loader.GetWorld();
    World->Tick(1.f / 60.f);
    const std::vector<AFlockFish*> Sardines = FishOfClass(World, Sardine);
    const std::vector<AFlockFish*> Barracudas = FishOfClass(World, Barracuda);
    ASSERT_EQ(Sardines.size(), 4u);
    ASSERT_EQ(Barracudas.size(), 2u);
    EXPECT_FLOAT_EQ(Sardines[1]->Speed, 600.f);
    EXPECT_EQ(Sardines[1]->GetLeader(), Sardines[0]);
    // AvoidTraceLength is worked out in a fish's own set-up tick, and these fish came into being
    // only during the first tick, hence a second one.
    World->Tick(1.f / 60.f);
    EXPECT_FLOAT_EQ(Barracudas[0]->AvoidTraceLength, 400.f); // 2 × the class's sphere radius
}
