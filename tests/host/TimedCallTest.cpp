// A level's timed calls in process: entries refused at load with their line, the side a
// call runs on, and the player's pawn found when its call comes up.

#include "world/LevelLoader.h"
#include "world/Pawn.h"
#include "world/PlayerController.h"
#include "world/SphereComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace
{
// Writes small level files into a temporary directory, loads them through FLevelLoader and checks
// what becomes of the entries in their "calls" list. One test loads faulty entries and compares
// the start of the error text, the line number above all. The other loads one good level twice,
// ticks it first as loaded and then as a client, and reads actor positions and the runner's count.
// The fixture makes the directory before a test writes to it and removes it with its contents
// afterwards.
class FTimedCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory. Tests in one process reuse the path in turn.
        Dir = std::filesystem::temp_directory_path() / ("selvarine-calls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::string Write(const std::string& Text) const
    {
        const std::string Path = (Dir / "level.json").string();
        // The same file is overwritten each time, so a level must be loaded before the next Write.
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when its path is returned.
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    static FVector LocationOf(UWorld& World, const char* Name)
    {
        for (AActor* Actor : World.GetActors())
        {
            if (Actor->GetFName() == FName(Name))
            {
                return Actor->GetActorLocation();
            }
        }
        // The origin returned below is also what some checks expect, so a missing actor shows only
        // through this recorded failure.
        ADD_FAILURE() << "no actor " << Name;
        return FVector::ZeroVector;
    }

    std::filesystem::path Dir;
};

// A player whose pawn is Hero, a marker, and the calls given.
std::string LevelWithCalls(const std::string& Calls)
{
    return "{ \"actors\": [ { \"class\": \"Actor\", \"name\": \"Marker\", \"location\": [0, 0, 0] },\n"
           "  { \"class\": \"Pawn\", \"name\": \"Hero\", \"components\": [ { \"class\": \"SphereComponent\", \"name\": \"Body\", \"root\": true } ] "
           "},\n"
           "  { \"class\": \"PlayerController\", \"name\": \"Player\", \"possess\": \"Hero\" } ],\n"
           "  \"calls\": [\n" +
           Calls + "\n] }";
}
} // namespace

TEST_F(FTimedCallTest, BadEntriesAreRefusedAtLoadWithTheLineOfTheFault)
{
    struct FCase
    {
        std::string Calls; // starts on line 5
        // Only the start of the message; what follows, such as the list of functions, may change
        // freely.
        std::string Expected;
    };
    const FCase Cases[] = {
        {R"({ "at": 1, "target": "Marker",
             "function": "Fly" })",
            "level.json:6: call of Marker Fly: class 'Actor' of 'Marker' has no function 'Fly' (functions: "},
        {R"({ "at": 1, "target": "Marker", "function": "SetActorLocation", "args": {
             "NewLocation": "here" } })",
            "level.json:6: call of Marker SetActorLocation: parameter 'NewLocation' of 'SetActorLocation': "},
        {R"({ "at": 1, "target": "Marker", "function": "SetActorLocation", "args": {
             "Where": [1, 2, 3] } })",
            "level.json:6: call of Marker SetActorLocation: function 'SetActorLocation' has no parameter 'Where'"},
        {R"({ "at": 1, "function": "GetAllActorsOfClass",
             "target": "Default:Kraken" })",
            "level.json:6: call of Default:Kraken GetAllActorsOfClass: unknown class 'Kraken'"},
        {R"({ "at": 1, "function": "GetActorLocation",
             "target": "Nobody" })",
            "level.json:6: call of Nobody GetActorLocation: no actor named 'Nobody'"},
        {R"({ "at": 1, "function": "GetComponentLocation",
             "target": "Hero.Fin" })",
            "level.json:6: call of Hero.Fin GetComponentLocation: actor 'Hero' has no component 'Fin'"},
        {R"({ "target": "Marker", "function": "GetActorLocation",
             "at": -1 })",
            "level.json:6: a call needs \"at\", its time in seconds from the start (0 or more)"},
        {R"({ "target": "Marker", "function": "GetActorLocation" })", "level.json:5: a call needs \"at\""},
        {R"({ "at": 1, "target": "Marker", "function": "GetActorLocation",
             "on": "everywhere" })",
            "level.json:6: \"on\" is \"server\" or \"clients\""},
        {R"({ "at": 1, "target": "Marker", "function": "GetActorLocation",
             "when": 2 })",
            "level.json:6: unknown key 'when' in a call"},
        // The pawn is found only during play, but its arguments are still an object.
        {R"({ "at": 1, "target": "Pawn", "function": "GetActorLocation",
             "args": [1] })",
            "level.json:6: call of Pawn GetActorLocation: the arguments must be a JSON object"},
        {R"({ "at": 1, "target": "", "function": "GetActorLocation" })", "level.json:5: a call needs \"target\""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Calls);
        // A fresh loader for each case, so the null world below is the result of this load alone.
        FLevelLoader Loader;
        FLevelError Error;
        EXPECT_FALSE(Loader.Load(Write(LevelWithCalls(Case.Calls)), Error));
        EXPECT_EQ(Loader.GetWorld(), nullptr) << "nothing stays half-loaded";
        // With position 0, rfind can match only at the start, so 0 means the message begins with
        // the expected text.
        EXPECT_EQ(Error.Format("level.json").rfind(Case.Expected, 0), 0u) << Error.Format("level.json");
    }
}

TEST_F(FTimedCallTest, CallsRunOnTheirSideAndThePawnIsFoundWhenItsCallComesUp)
{
    // The first two entries name no side and count as server calls; the third is for clients.
    const std::string Level = LevelWithCalls(R"(
        { "at": 0, "target": "Pawn", "function": "SetActorLocation", "args": { "NewLocation": [4, 5, 6] } },
        { "at": 0, "target": "Pawn.Body", "function": "SetSphereRadius", "args": { "InSphereRadius": 75 } },
        { "at": 0, "on": "clients", "target": "Marker", "function": "SetActorLocation", "args": { "NewLocation": [1, 0, 0] } })");
    {
        FLevelLoader Loader;
        FLevelError Error;
        ASSERT_TRUE(Loader.Load(Write(Level), Error)) << Error.Format("level.json");
        ASSERT_EQ(Loader.GetTimedCalls().size(), 3u);
        UWorld& World = *Loader.GetWorld();
        // One tick is enough to bring up calls timed at 0.
        World.Tick(1.f / 60.f);
        EXPECT_TRUE(LocationOf(World, "Hero").Equals(FVector(4.f, 5.f, 6.f), 1e-4f));
        const APawn* Hero = World.GetFirstPlayerController()->GetPawn();
        ASSERT_NE(Hero, nullptr);
        // The level makes Body the pawn's root, so the component named by "Pawn.Body" is reached
        // here as the root.
        EXPECT_FLOAT_EQ(Cast<USphereComponent>(Hero->GetRootComponent())->GetUnscaledSphereRadius(), 75.f);
        EXPECT_TRUE(LocationOf(World, "Marker").Equals(FVector::ZeroVector, 1e-4f)) << "a clients' call skips the server";
        EXPECT_EQ(Loader.GetTimedCallRunner()->GetNumMade(), 2);
    }
    FLevelLoader Loader;
    FLevelError Error;
    ASSERT_TRUE(Loader.Load(Write(Level), Error)) << Error.Format("level.json");
    UWorld& World = *Loader.GetWorld();
    // Set after loading but before the first tick: the clients' call still runs, so the side is
    // judged when a call comes up, not at load.
    World.SetNetMode(NM_Client);
    World.Tick(1.f / 60.f);
    EXPECT_TRUE(LocationOf(World, "Marker").Equals(FVector(1.f, 0.f, 0.f), 1e-4f));
    EXPECT_TRUE(LocationOf(World, "Hero").Equals(FVector::ZeroVector, 1e-4f)) << "a server's call skips a client";
    // Time has moved on past 0 again; a call made a second time would raise the count to 2.
    World.Tick(1.f / 60.f);
    EXPECT_EQ(Loader.GetTimedCallRunner()->GetNumMade(), 1) << "each call is made once";
}
