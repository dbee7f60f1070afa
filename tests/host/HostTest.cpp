// The selvarine host run as a program: the run loop and its status line, script
// calls and their JSON, and the errors of bad level files, calls and command lines.

#include "HostProcess.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// One row in the tables of runs that must fail. ExpectFailure starts the host with Args, then
// compares the exit status, looks for the fragments in standard error and requires standard output
// to be empty. The tables below expect 1 for a bad level file or a bad call, and 2 for a command
// line the host does not accept.
struct FBadCase
{
    std::vector<std::string> Args;      // command line
    int ExitCode;                       // expected exit status
    // Each search starts at the beginning of the output, so neither the order of the fragments nor
    // the text between them is checked.
    std::vector<std::string> Fragments; // each must appear in the error output
};

// The checks are EXPECTs, so one bad row reports everything wrong with it and the caller's loop
// still goes on to the next row.
void ExpectFailure(const FBadCase& Case)
{
    // The rows share the same check lines, so a failure is told apart by its command line. The
    // trace holds until the function returns; for the row without arguments it is empty.
    std::string Joined;
    for (const std::string& Arg : Case.Args)
    {
        Joined += Arg + " ";
    }
    SCOPED_TRACE(Joined);
    // The host starts in the fixture folder, RunHost's default, which is why the rows can give
    // bare level file names.
    const FHostResult Result = RunHost(Case.Args);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Result.Err;
    for (const std::string& Fragment : Case.Fragments)
    {
        EXPECT_NE(Result.Err.find(Fragment), std::string::npos) << "missing '" << Fragment << "' in: " << Result.Err;
    }
    // Nothing ran: no status line, no call result.
    EXPECT_EQ(Result.Out, "");
}

// Water height printed for the first probe, e.g. "(0,0) h=12.34" -> 12.34.
double FirstProbeHeight(const std::string& StatusLine)
{
    // The 8 below is the length of this key, so atof starts at the first digit and stops at the
    // first character that is not part of a number. A missing probe gives NAN: comparisons with
    // NAN are false, so both EXPECT_NEAR and EXPECT_GT fail on it and a missing probe cannot pass
    // for a height.
    const size_t At = StatusLine.find("(0,0) h=");
    return At == std::string::npos ? NAN : std::atof(StatusLine.c_str() + At + 8);
}
} // namespace

// The demo level lies in the source tree's levels folder and not among the fixtures, so it is
// named by its path. Two seconds at 30 frames per second are 60 frames, yet two status lines are
// expected.
TEST_F(FHostTest, RunPrintsOneStatusLinePerSecondWithTheOceanProbes)
{
    const FHostResult Result = RunHost({"run", (SourceDir() / "levels" / "demo.json").string(), "--seconds", "2", "--fps", "30"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Status = LinesStartingWith(Result.Out, "t=");
    ASSERT_EQ(Status.size(), 2u) << Result.Out;
    // rfind with position 0 can match only at the start, so this is a prefix test: it fixes the
    // time of the line and the ocean section as the first one after it. The height itself is left
    // open.
    EXPECT_EQ(Status[0].rfind("t=1.00s | ocean (0,0) h=", 0), 0u) << Status[0];
    EXPECT_EQ(Status[1].rfind("t=2.00s | ocean (0,0) h=", 0), 0u) << Status[1];
    for (const std::string& Line : Status)
    {
        EXPECT_NE(Line.find("(1000,0) h="), std::string::npos) << Line;
        EXPECT_NE(Line.find("(0,1000) h="), std::string::npos) << Line;
    }
}

// Reaches the same moment in two ways, through the status line of a run and through a call after
// one second, and compares the wave heights. Both use 50 frames per second, so that both worlds
// advance in the same steps.
TEST_F(FHostTest, CallAfterSecondsSeesTheWorldTheRunShowsAtThatTime)
{
    const FHostResult Run = RunHost({"run", "waves.json", "--seconds", "1", "--fps", "50"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    const std::vector<std::string> Status = LinesStartingWith(Run.Out, "t=1.00s");
    ASSERT_EQ(Status.size(), 1u) << Run.Out;
    const double Shown = FirstProbeHeight(Status[0]);

    // Asks at the origin, the place of the first probe. The same words serve the late and the
    // early call, so those two differ only in their timing options.
    const std::vector<std::string> Query = {"Sea", "GetWaveHeightValue", R"({"location": [0, 0, 0]})"};
    std::vector<std::string> After = {"call", "waves.json", "--after", "1", "--fps", "50"};
    After.insert(After.end(), Query.begin(), Query.end());
    const FHostResult Called = RunHost(After);
    ASSERT_EQ(Called.ExitCode, 0) << Called.Err;
    const nlohmann::json Result = nlohmann::json::parse(Called.Out);
    // The status line shows two decimals, so the shown height may be off by half of the last one:
    // 12.3449 would be shown as 12.34. The 1e-9 leaves room for the rounding of the subtraction
    // itself.
    EXPECT_NEAR(Result["ReturnValue"]["Z"].get<double>(), Shown, 0.005 + 1e-9);

    std::vector<std::string> AtStart = {"call", "waves.json"};
    AtStart.insert(AtStart.end(), Query.begin(), Query.end());
    const FHostResult Early = RunHost(AtStart);
    ASSERT_EQ(Early.ExitCode, 0) << Early.Err;
    // Without this check, waves that stand still would pass the comparison above even if the call
    // ignored --after. The limit of 0.01 is twice the rounding error of the shown height.
    EXPECT_GT(std::abs(nlohmann::json::parse(Early.Out)["ReturnValue"]["Z"].get<double>() - Shown), 0.01)
        << "the waves should have moved in one second";
}

// Compares the whole standard output with the expected text, so the order of keys, the digits of
// numbers and the newline at the end are all part of what is tested. Keys inside a structure are
// expected in alphabetical order, as in A, B, G, R.
TEST_F(FHostTest, CallPrintsReturnValueAndOutputsAsOneJsonObject)
{
    struct FCallCase
    {
        // Target, function and, where the function needs them, the arguments as JSON. The trace
        // below reads the first two, so a row must have at least those.
        std::vector<std::string> Args;
        std::string Expected;
    };
    // Nine significant digits are enough to read a float back unchanged, so the nearest float
    // shows through: 1.1 comes out as 1.10000002 and -0.1 as -0.100000001. The row with null also
    // writes the parameter name in lower case and expects it to be recognised.
    const FCallCase Cases[] = {
        // World defaults to the level's world; waves off answer the rest height, 123.4f to 9 digits.
        {{"Calm", "GetWaveHeightValue", R"({"location": [5, 6, 100]})"}, R"({"ReturnValue":{"X":0.0,"Y":0.0,"Z":123.400002}})"},
        // The heightmap was loaded from white.png, next to the level file.
        {{"Calm", "GetHeightmapPixel", R"({"U": 0.5, "V": 0.5})"}, R"({"ReturnValue":{"A":1.0,"B":1.0,"G":1.0,"R":1.0}})"},
        // A location given as an object.
        {{"Marker", "GetActorLocation"}, R"({"ReturnValue":{"X":1.0,"Y":2.0,"Z":3.0}})"},
        // Static function on a class default object; WorldContextObject left out (the world) or given
        // as null (no world, so no actors); class by name; array output.
        {{"Default:GameplayStatics", "GetAllActorsOfClass", R"({"ActorClass": "OceanManager"})"}, R"({"OutActors":["Calm"]})"},
        {{"Default:GameplayStatics", "GetAllActorsOfClass", R"({"worldcontextobject": null, "ActorClass": "Actor"})"}, R"({"OutActors":[]})"},
        {{"Default:GameplayStatics", "RebaseLocalOriginOntoZero", R"({"WorldLocation": {"X": 1.1, "Y": 0, "Z": -0.1}})"},
            R"({"ReturnValue":{"X":1.10000002,"Y":0.0,"Z":-0.100000001}})"},
    };
    for (const FCallCase& Case : Cases)
    {
        // Every row loads the level in a process of its own and lets half a second pass before its
        // call, so no row can depend on what another one did.
        std::vector<std::string> Args = {"call", "good.json", "--after", "0.5"};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        SCOPED_TRACE(Case.Args[0] + " " + Case.Args[1]);
        const FHostResult Result = RunHost(Args);
        EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_EQ(Result.Out, Case.Expected + "\n");
    }
}

// The same byte for byte comparison, on a level that uses content classes. The sea is asked at a
// height of 100 and must answer 50, so merely returning the location it was given would not pass.
TEST_F(FHostTest, CallReachesContentClassesAndPrintsTransforms)
{
    struct FCallCase
    {
        std::vector<std::string> Args;
        std::string Expected;
    };
    // The class default object answers the identity transform, while the placed Marker answers its
    // own location and a scale of 2. Together the rows show that the Default: prefix reaches the
    // class and a plain name the actor in the level.
    const FCallCase Cases[] = {
        // The level's content class turns the waves off, so the sea answers its rest height.
        {{"Still", "GetWaveHeightValue", R"({"location": [5, 6, 100]})"}, R"({"ReturnValue":{"X":0.0,"Y":0.0,"Z":50.0}})"},
        // A content class's default object; a transform prints as location, rotation and scale.
        {{"Default:StillSea", "GetActorTransform"},
            R"({"ReturnValue":{"Location":{"X":0.0,"Y":0.0,"Z":0.0},"Rotation":{"Pitch":0.0,"Roll":0.0,"Yaw":0.0},"Scale":{"X":1.0,"Y":1.0,"Z":1.0}}})"},
        {{"Marker", "GetActorTransform"},
            R"({"ReturnValue":{"Location":{"X":1.0,"Y":2.0,"Z":3.0},"Rotation":{"Pitch":0.0,"Roll":0.0,"Yaw":0.0},"Scale":{"X":2.0,"Y":2.0,"Z":2.0}}})"},
    };
    for (const FCallCase& Case : Cases)
    {
        std::vector<std::string> Args = {"call", "content.json"};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        SCOPED_TRACE(Case.Args[0] + " " + Case.Args[1]);
        const FHostResult Result = RunHost(Args);
        EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_EQ(Result.Out, Case.Expected + "\n");
    }
}

// The order of the outputs is checked on the raw text, because nlohmann::json keeps the keys of an
// object sorted and the printed order is lost once it is parsed.
TEST_F(FHostTest, CallPrintsStructureOutputParametersAfterTheReturnValue)
{
    const FHostResult Result = RunHost({"call", "good.json", "Marker", "SetActorLocation", R"({"NewLocation": [0.1, 0, 0]})"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Result.Out.rfind(R"({"ReturnValue":true,"SweepHitResult":{)", 0), 0u) << Result.Out;
    const nlohmann::json Json = nlohmann::json::parse(Result.Out);
    // The move met nothing, but the hit result is still printed in full: no blocking hit, null for
    // the actor, and points that keep their coordinates.
    EXPECT_EQ(Json["SweepHitResult"]["bBlockingHit"], false);
    EXPECT_EQ(Json["SweepHitResult"]["Actor"], nullptr);
    EXPECT_TRUE(Json["SweepHitResult"]["ImpactPoint"].contains("X"));

    // Marker is back at (1, 2, 3) and not at (0.1, 0, 0), since this is a second process.
    const FHostResult Moved = RunHost({"call", "good.json", "Marker", "GetActorLocation"});
    EXPECT_EQ(Moved.Out, "{\"ReturnValue\":{\"X\":1.0,\"Y\":2.0,\"Z\":3.0}}\n") << "each call loads the level afresh";
}

// The component is called Tip but asked for as tip, so names must be matched without regard to
// case.
TEST_F(FHostTest, CallReachesAComponentByActorDotComponent)
{
    // Calm at (0, 0, 123.4), Probe 10, 20, 30 above it, Tip 1, 2, 3 above Probe, all unrotated.
    const FHostResult Result = RunHost({"call", "good.json", "Calm.tip", "GetComponentLocation"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const nlohmann::json Json = nlohmann::json::parse(Result.Out);
    // The offsets add up along the chain of parents: X is 0 + 10 + 1, Y is 0 + 20 + 2 and Z is
    // 123.4 + 30 + 3 = 156.4. The tolerance covers float rounding, as floats near 156 lie about
    // 0.000015 apart.
    EXPECT_NEAR(Json["ReturnValue"]["X"].get<double>(), 11.0, 1e-4);
    EXPECT_NEAR(Json["ReturnValue"]["Y"].get<double>(), 22.0, 1e-4);
    EXPECT_NEAR(Json["ReturnValue"]["Z"].get<double>(), 156.4, 1e-4);

    // The owner of a component is its actor, and an object reference is printed as the actor's
    // name.
    const FHostResult Owner = RunHost({"call", "good.json", "Calm.Probe", "GetOwner"});
    EXPECT_EQ(Owner.Out, "{\"ReturnValue\":\"Calm\"}\n") << Owner.Err;
}

TEST_F(FHostTest, ThenCallsSeeWhatEarlierCallsCaused)
{
    // Here both calls share one process and one world. The number after --then is the time to let
    // pass after the previous call, and the target, the function and its JSON arguments follow it.
    const FHostResult Moved = RunHost(
        {"call", "good.json", "Marker", "SetActorLocation", R"({"NewLocation": [7, 8, 9]})", "--then", "0.5", "Marker", "GetActorLocation", "{}"});
    ASSERT_EQ(Moved.ExitCode, 0) << Moved.Err;
    // Each call that succeeds prints one JSON object on its own line, so counting lines that start
    // with a brace counts the calls that gave a result.
    const std::vector<std::string> Lines = LinesStartingWith(Moved.Out, "{");
    ASSERT_EQ(Lines.size(), 2u) << Moved.Out;
    EXPECT_EQ(Lines[1], R"({"ReturnValue":{"X":7.0,"Y":8.0,"Z":9.0}})");

    // A failed call stops the run: nothing after it is called.
    const FHostResult Stopped = RunHost({"call", "good.json", "Marker", "GetActorLocation", "--then", "0", "Nobody", "GetActorLocation", "{}",
        "--then", "0", "Marker", "GetActorLocation", "{}"});
    // The result of the first call stays on standard output although the run ends with status 1. A
    // second line here would mean that the call after the failed one was still made.
    EXPECT_EQ(Stopped.ExitCode, 1);
    EXPECT_EQ(LinesStartingWith(Stopped.Out, "{").size(), 1u) << Stopped.Out;
    EXPECT_NE(Stopped.Err.find("no actor named 'Nobody'"), std::string::npos) << Stopped.Err;
}

// The level file holds calls with times of their own, and the calls on the command line look at
// Marker in between, at 0.34, 0.67 and 1.00 s, close behind the ends of the three frames.
TEST_F(FHostTest, TimedCallsRunInTheFirstFrameAtOrAfterTheirTimeInFileOrder)
{
    // At 3 frames per second the frames end at 1/3, 2/3 and 1 s: the calls at 0.5 s run at 2/3 s,
    // both at 1 s in the third frame, the later one in the file last. Doomed, destroyed at 0.5 s,
    // is gone for the call at 0.9 s; the clients' call never runs standalone.
    const FHostResult Result = RunHost({"call", "timed_calls.json", "--fps", "3", "--after", "0.34", "Marker", "GetActorLocation", "--then", "0.33",
        "Marker", "GetActorLocation", "{}", "--then", "0.33", "Marker", "GetActorLocation", "{}"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Lines = LinesStartingWith(Result.Out, "{");
    ASSERT_EQ(Lines.size(), 3u) << Result.Out;
    // Marker's X tells which timed calls have run: 0 before the first, 1 after those at 0.5 s, and
    // 3 once the last one in the file for 1 s has had its turn.
    EXPECT_EQ(Lines[0], R"({"ReturnValue":{"X":0.0,"Y":0.0,"Z":0.0}})");
    EXPECT_EQ(Lines[1], R"({"ReturnValue":{"X":1.0,"Y":0.0,"Z":0.0}})");
    EXPECT_EQ(Lines[2], R"({"ReturnValue":{"X":3.0,"Y":0.0,"Z":0.0}})");
    // A timed call that fails is reported with its file, line and time but leaves the exit status
    // at 0, unlike a failed --then call, which ends the run with 1.
    EXPECT_NE(Result.Err.find("timed_calls.json:9: call of Doomed GetActorLocation at 0.9 s: no actor named 'Doomed'"), std::string::npos)
        << Result.Err;

    const FHostResult Run = RunHost({"run", "timed_calls.json", "--seconds", "2", "--fps", "3"});
    EXPECT_EQ(Run.ExitCode, 0) << "a gone target does not stop the run: " << Run.Err;
}

// Zero seconds is a valid length, so this tests loading by itself. Standard error must be empty,
// which means that even a warning about the level would fail the test.
TEST_F(FHostTest, GoodLevelLoadsWithForwardReferencesComponentsAndAssets)
{
    const FHostResult Result = RunHost({"run", "good.json", "--seconds", "0"});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "");
    EXPECT_NE(Result.Out.find("good.json: 3 actors"), std::string::npos) << Result.Out;
}

// The fragments carry the colon and space after the line number, so that 5 cannot match 50. A
// level that cannot be read has no line to name, and its message goes straight from the file name
// to the reason.
TEST_F(FHostTest, BadLevelFilesStopBeforePlayNamingFileLineActorAndProperty)
{
    // Most rows use run; the last two give play and call a broken level too, since those commands
    // must refuse it with the same file and line.
    const FBadCase Cases[] = {
        {{"run", "malformed.json"}, 1, {"malformed.json:5: ", "malformed JSON"}},
        {{"run", "unknown_class.json"}, 1, {"unknown_class.json:3: ", "actor 'Nessie'", "unknown class 'SeaMonster'"}},
        {{"run", "unknown_property.json"}, 1, {"unknown_property.json:5: ", "actor 'Ocean'", "property 'WaveHeight'", "unknown property"}},
        {{"run", "wrong_type.json"}, 1, {"wrong_type.json:7: ", "property 'WaveClusters'", "element 1: Length: expected a number"}},
        {{"run", "missing_asset.json"}, 1,
            {"missing_asset.json:4: ", "property 'HeightmapTexture'", "asset file not found", "no_such_heightmap.png"}},
        {{"run", "unknown_actor_reference.json"}, 1, {"unknown_actor_reference.json:3: ", "property 'Landscape'", "no actor named 'Atlantis'"}},
        {{"run", "unknown_key.json"}, 1, {"unknown_key.json:3: ", "actor 'Buoy'", "unknown key 'position'"}},
        {{"run", "component_property.json"}, 1, {"component_property.json:6: ", "component 'Float'", "property 'SphereRadius'", "expected a number"}},
        {{"run", "duplicate_name.json"}, 1, {"duplicate_name.json:3: ", "a second actor named 'Buoy'"}},
        {{"run", "huge_gravity.json"}, 1, {"huge_gravity.json:1: ", "property 'gravityZ'", "gravity must lie within"}},
        {{"run", "no_such_level.json"}, 1, {"no_such_level.json: ", "cannot read"}},
        {{"run", "player_pawn_not_pawn.json"}, 1, {"player_pawn_not_pawn.json:1: ", "property 'playerPawn'", "pawn class", "'OceanManager'"}},
        {{"play", "unknown_class.json", "--clients", "1"}, 1, {"unknown_class.json:3: ", "unknown class 'SeaMonster'"}},
        {{"call", "wrong_type.json", "Ocean", "GetWaveHeightValue"}, 1, {"wrong_type.json:7: "}},
    };
    for (const FBadCase& Case : Cases)
    {
        ExpectFailure(Case);
    }
}

// The level is good here, so the fault lies in the call alone. Several rows also look for a name
// that does exist, such as Calm, Probe or GetWaveHeightValue, because the message should tell the
// user what could have been asked for.
TEST_F(FHostTest, BadCallsFailClearly)
{
    // The two array rows differ by one bracket: "[1" is not JSON at all, while "[1]" is valid JSON
    // of the wrong kind. ReturnValue is refused as an argument although it is printed as an
    // output. When the part before the dot names no actor, the message gives the whole text,
    // Nobody.Probe.
    const FBadCase Cases[] = {
        {{"call", "good.json", "Nobody", "GetActorLocation"}, 1, {"no actor named 'Nobody'", "Calm"}},
        {{"call", "good.json", "Calm", "Fly"}, 1, {"has no function 'Fly'", "GetWaveHeightValue"}},
        {{"call", "good.json", "Calm", "GetWaveHeightValue", R"({"Location2": [0, 0, 0]})"}, 1, {"has no parameter 'Location2'", "location"}},
        {{"call", "good.json", "Calm", "GetWaveHeightValue", R"({"ReturnValue": 1})"}, 1, {"has no parameter 'ReturnValue'"}},
        {{"call", "good.json", "Calm", "GetWaveHeightValue", R"({"location": "here"})"}, 1, {"parameter 'location'", "expected"}},
        {{"call", "good.json", "Calm", "GetWaveHeightValue", R"({"HeightOnly": 1})"}, 1, {"parameter 'HeightOnly'", "expected true or false"}},
        {{"call", "good.json", "Calm", "GetWaveHeightValue", "[1"}, 1, {"malformed JSON arguments"}},
        {{"call", "good.json", "Calm", "GetWaveHeightValue", "[1]"}, 1, {"must be a JSON object"}},
        {{"call", "good.json", "Default:Kraken", "Swim"}, 1, {"unknown class 'Kraken'"}},
        {{"call", "good.json", "Calm.Fin", "IsActive"}, 1, {"actor 'Calm' has no component 'Fin'", "Probe", "Tip"}},
        {{"call", "good.json", "Nobody.Probe", "IsActive"}, 1, {"no actor named 'Nobody.Probe'"}},
        {{"call", "good.json", "Calm.Probe", "Fly"}, 1, {"has no function 'Fly'", "GetComponentLocation"}},
    };
    for (const FBadCase& Case : Cases)
    {
        ExpectFailure(Case);
    }
}

// Where a level is named it is good.json, which loads, so status 2 can come only from the command
// line.
TEST_F(FHostTest, BadCommandLinesExitWithUsage)
{
    // Some values lie just past a limit, such as port 65536 and 0 clients. Other rows give an
    // option to a command that does not take it: run refuses --after, --then and --port by name,
    // although other commands accept them.
    const FBadCase Cases[] = {
        {{}, 2, {"usage:"}},
        {{"swim"}, 2, {"unknown command 'swim'"}},
        {{"run"}, 2, {"LEVEL"}},
        {{"run", "good.json", "--fps", "0"}, 2, {"--fps"}},
        {{"run", "good.json", "--seconds", "ten"}, 2, {"--seconds needs a number"}},
        {{"run", "good.json", "--seconds", "-1"}, 2, {"negative"}},
        {{"run", "good.json", "--after", "1"}, 2, {"unknown option --after"}},
        {{"call", "good.json", "Calm"}, 2, {"ACTOR FUNCTION"}},
        {{"call", "good.json", "Calm", "GetActorLocation", "--then", "1", "Calm"}, 2, {"--then needs SECONDS TARGET FUNCTION"}},
        {{"call", "good.json", "Calm", "GetActorLocation", "--then", "-1", "Calm", "GetActorLocation", "{}"}, 2, {"not negative"}},
        {{"run", "good.json", "--then", "1", "Calm", "GetActorLocation", "{}"}, 2, {"unknown option --then"}},
        {{"run", "good.json", "--content-root"}, 2, {"--content-root needs a folder"}},
        {{"run", "good.json", "--port", "1"}, 2, {"unknown option --port"}},
        {{"serve", "good.json", "--port", "65536"}, 2, {"--port needs a whole number from 0 to 65535"}},
        {{"serve", "good.json", "--loss", "1.5"}, 2, {"--loss needs a fraction from 0 to 1"}},
        {{"join"}, 2, {"join needs HOST:PORT"}},
        {{"join", ":7777"}, 2, {"join needs HOST:PORT"}},
        {{"join", "localhost:port"}, 2, {"needs a number"}},
        {{"play", "good.json"}, 2, {"play needs --clients N"}},
        {{"play", "good.json", "--clients", "0"}, 2, {"--clients needs a whole number from 1 to 64"}},
        {{"play", "good.json", "--clients", "2", "--latency", "1.5"}, 2, {"--latency needs a whole number"}},
    };
    for (const FBadCase& Case : Cases)
    {
        ExpectFailure(Case);
    }
    // Usage that was asked for goes to standard output with status 0; the first row above, with no
    // arguments, gets it on standard error with status 2.
    const FHostResult Help = RunHost({"--help"});
    EXPECT_EQ(Help.ExitCode, 0);
    EXPECT_NE(Help.Out.find("selvarine call LEVEL"), std::string::npos);
}
