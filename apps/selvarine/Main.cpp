// selvarine: stands in for the game. Starts every module, loads a level file into
// a game world, begins play and runs the frame loop; or calls a script function
// on the running level.

#include "FrameLoop.h"
#include "HostCommand.h"
#include "NetWorld.h"
#include "StatusLine.h"
#include "SvgDraw.h"
#include "world/LevelLoader.h"
#include "world/ScriptCall.h"

#include "net/EnetTransport.h"
#include "net/LoopbackNetwork.h"
#include "world/Engine.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
// Goes to standard output with status 0 when help is asked for, and to standard error after the
// reason, with status 2, when the command line is bad. As a raw string it is printed just as laid
// out here, line breaks and indentation included. Nothing ties the text to the code, so a change
// to an option, an output format or an exit status needs a change here as well.
const char* const Usage = R"(usage:
  selvarine run LEVEL [--seconds S] [--fps F] [--content-root DIR] [--draw FILE.svg]
  selvarine call LEVEL [--after S] [--fps F] [--content-root DIR] ACTOR FUNCTION ['JSON-ARGUMENTS']
                 [--then S2 ACTOR2 FUNCTION2 'JSON-ARGUMENTS2' ...]
  selvarine serve LEVEL [--port P] [--seconds S] [--fps F] [--loss F] [--content-root DIR]
  selvarine join HOST:PORT [LEVEL] [--seconds S] [--fps F] [--loss F] [--content-root DIR] [--draw FILE.svg]
  selvarine play LEVEL --clients N [--seconds S] [--fps F] [--latency FRAMES] [--loss F] [--content-root DIR]
                 [--draw FILE.svg]
  selvarine --help

run   Starts every module, loads LEVEL, initialises the world (post-initialisation
      event), begins play and runs S seconds (default 10) at F frames per second
      (default 60), paced by the wall clock. Once a second it prints a status line:
      the world time, then a section per area of the game. With --draw it writes
      the run's debug drawing and the paths of its actors to FILE.svg at the end:
      a top and a side view at one scale, with a legend and a scale in metres.

call  Loads LEVEL, begins play and runs S seconds (default 0) at F frames per second
      with the same fixed step, without waiting for the wall clock. Then it calls the
      reflected function FUNCTION on the actor named ACTOR, on its component COMPONENT
      with ACTOR.COMPONENT, or on the class default object with ACTOR =
      Default:CLASSNAME, and prints the return value ("ReturnValue")
      and every output parameter as one JSON object on one line. Floats have 9
      significant digits, structures are objects by field name (a vector is
      {"X":...,"Y":...,"Z":...}), object references are names or null.
      Arguments are a JSON object by parameter name; values are written as in level
      properties. A parameter left out keeps its zero value, but an object parameter
      left out receives the world when it is named WorldContextObject, when it is a
      World, or when it belongs to a static function and accepts the world.
      A float that is not finite prints as "NaN", "Infinity" or "-Infinity". ACTOR =
      Pawn (or Pawn.COMPONENT) is the local player's pawn.
      Each --then runs S2 more seconds and makes another call, printing its result
      on a line of its own. The first call that fails stops the run.

--content-root DIR  the folder asset and class file paths may not lead out of
      (default: the level's folder). Absolute asset paths are refused.

serve Runs LEVEL as a dedicated server over UDP on port P (default 7777; 0 lets the
      system pick one), paced as run. The first line names the port. Each client that
      connects gets a player controller and, when the level's "world" names a
      "playerPawn" class, a pawn of that class at the world origin, possessed by its
      controller; both go when the client leaves. The status line adds a net section:
      connected clients, replicated actors and bytes sent per second.

join  Runs a client of the server at HOST:PORT (PORT defaults to 7777). It loads LEVEL
      without its replicated actors, since the server sends them (the level's content
      classes are needed for copies of them), or an empty world when LEVEL is left out,
      and prints run's status line from its own world. The net section shows whether
      it is connected, its copies, its pawn, the bytes it received per second, the
      largest correction so far (how far one delivery moved a copy it showed, cm), and
      up to eight copies by name and location.

      --loss F on serve and join drops that fraction (0..1) of the datagrams arriving,
      of both lanes, reliable and unreliable; ENet resends the reliable ones.

play  Runs a server and N clients (1 to 64) of LEVEL in one process over the in-process
      loopback network, the server's world first in each frame. Each status line starts
      with its machine: "server", "client1", ... --latency adds whole frames to every
      packet (default 0); --loss drops that fraction of unreliable packets.

Level file (JSON):
  { "world": { "gravityZ": -980 },
    "actors": [
      { "class": "OceanManager", "name": "Ocean",
        "location": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
        "properties": { "NetWorkTimeOffset": 1.5, "WaveClusters": [ { "Length": 1200 } ] },
        "components": [ { "class": "SphereComponent", "name": "Probe", "attachTo": "root",
                          "properties": { "SphereRadius": 50 } } ] } ] }
  - "class" is the reflected class name without its prefix; "name" is unique in the level.
  - "location" (cm), "rotation" (pitch, yaw, roll in degrees) and "scale" place the actor;
    an actor whose class creates no root component gets a default scene root for them.
  - Components attach to "root" (the default) or to a component of the actor listed
    before them; components that are not scene components take no "attachTo".
    An entry without "attachTo" that names a component the actor's class creates
    (a StaticMeshActor's "StaticMeshComponent0") sets that component's properties.
  - Property values: numbers, booleans and strings as they are; enumerations by value
    name; arrays as arrays; structures as objects by field name (or arrays of all fields
    in order, such as vectors [x, y, z]); maps as objects by key or [[key, value], ...];
    actor references by actor name; components as "Actor.Component"; class references
    by class name; assets by path relative to the level file (.png, .obj, .physmat, .asset).
  - Any reflected property may be set. Every actor and component is made before any
    property is applied, so references may name actors further down the file.
  - "classes" and "classFiles" define content classes; a component entry with
    "root": true becomes the actor's root; an actor's "attachTo" names another actor or
    "Actor.Component"; a PlayerController takes "possess", "controlRotation" and
    "viewTarget"; "world" also takes "origin", "channels" and "playerPawn". See
    README.md.
  - "calls": [ { "at": 2.0, "target": "Turret.Barrel", "function": "Shoot",
    "args": { "Trigger": true }, "on": "server" } ] are script calls made in the first
    frame at or after "at" (s), in file order, on the server (the default) or in every
    client world ("on": "clients"); they are checked at load. A target gone by then is
    reported on standard error and the run goes on.
  - A bad file (malformed JSON, unknown class, key or property, wrong value type,
    missing asset, a key given twice, nesting deeper than 256) stops the run before
    play begins, naming the file, line, actor and property where it can.

exit status: 0 success, 1 bad level file, failed call, no network or no word from the
server (join), 2 bad command line.
)";

std::string ActorCount(const FLevelLoader& Level)
{
    const int32 Actors = Level.GetNumLevelActors();
    return std::to_string(Actors) + (Actors == 1 ? " actor" : " actors");
}

std::string Running(const FHostCommand& Command)
{
    // A stream prints a double in its short form, so ten seconds read "10", where std::to_string
    // would give "10.000000".
    std::ostringstream Text;
    Text << "running " << Command.Loop.Seconds << " s at " << Command.Loop.FramesPerSecond << " frames per second";
    return Text.str();
}

// Runs the worlds (a server's first) and prints each one's status line once a second, after
// its machine's name when Prefixes has one. Title heads the --draw picture.
int RunWorlds(
    const std::vector<UWorld*>& Worlds, const std::map<const UWorld*, std::string>& Prefixes, const FHostCommand& Command, const std::string& Title)
{
    // On-screen messages (the engine's, not a world's) are gathered every frame, so a short one
    // is not missed, and each new one is printed once, after the next round of status lines.
    uint64 LastSerial = 0;
    // Shared by the two lambdas below: GatherMessages appends to it frame by frame, and
    // PrintStatus empties it after the last world's status line.
    std::vector<std::string> NewMessages;
    const auto GatherMessages = [&LastSerial, &NewMessages](UWorld&) {
        const TArray<FOnScreenDebugMessage>& Messages = GEngine->GetOnScreenDebugMessages();
        uint64 Newest = LastSerial;
        for (int32 Index = Messages.Num() - 1; Index >= 0; --Index)
        {
            // Compares with LastSerial, not Newest, so that the order of serials in the array does
            // not matter. With LastSerial 5 and entries met as 8, then 7, both are taken and
            // LastSerial becomes 8 after the loop; raising the limit inside the loop would lose 7.
            if (Messages[Index].Serial > LastSerial)
            {
                NewMessages.push_back(Messages[Index].Text.ToStdString());
                Newest = std::max(Newest, Messages[Index].Serial);
            }
        }
        LastSerial = Newest;
    };
    const auto PrintStatus = [&](UWorld& World) {
        const auto Prefix = Prefixes.find(&World);
        std::cout << (Prefix == Prefixes.end() ? std::string() : Prefix->second + " ") << FStatusLine::Compose(World) << "\n";
        // Messages wait for the last world, so a round stays together: with two clients the lines
        // are server, client1, client2, then the messages. The flush below is likewise done once
        // per round.
        if (&World != Worlds.back())
        {
            return;
        }
        for (const std::string& Text : NewMessages)
        {
            std::cout << "message: " << FLevelError::Printable(Text) << "\n";
        }
        NewMessages.clear();
        std::cout << std::flush;
    };
    // --draw pictures the first world: run's, the server's in play, the client's in join.
    std::unique_ptr<FSvgDraw> Draw;
    if (!Command.DrawPath.empty())
    {
        // Tries the path before the run, so that an unwritable one is reported at once and not
        // after all the seconds have been played. The temporary stream closes straight away and
        // leaves an empty file: an earlier drawing at this path is gone even if the run does not
        // finish.
        if (!std::ofstream(Command.DrawPath, std::ios::trunc))
        {
            std::cerr << "selvarine: cannot write " << Command.DrawPath << std::endl;
            return 1;
        }
        Draw = std::make_unique<FSvgDraw>(*Worlds.front());
        // One sample before the first frame, so the paths begin where the actors start and not
        // where the first frame has moved them.
        Draw->SampleActors();
    }
    // The last callback is handed one world at a time and tells them apart by address. Only the
    // first world is sampled for the drawing. The messages belong to the engine, so gathering them
    // once, at the last world, is enough. With a single world, first and last are the same and
    // both steps run for it.
    FFrameLoop::Run(Worlds, Command.Loop, PrintStatus, [&](UWorld& World) {
        if (Draw && &World == Worlds.front())
        {
            Draw->SampleActors();
        }
        if (&World == Worlds.back())
        {
            GatherMessages(World);
        }
    });
    std::string Error;
    // A drawing that cannot be written makes the status 1, although the run itself has been
    // completed and its status lines printed.
    if (Draw && !Draw->Write(Command.DrawPath, Title, Error))
    {
        std::cerr << "selvarine: " << Error << std::endl;
        return 1;
    }
    return 0;
}

// Expects a level that is already loaded, which Execute sees to. The empty prefix map leaves the
// status lines without a machine name, as there is just one world.
int RunLevel(const FHostCommand& Command, FLevelLoader& Level)
{
    std::cout << "selvarine: " << Command.LevelPath << ": " << ActorCount(Level) << ", " << Running(Command) << std::endl;
    return RunWorlds({Level.GetWorld()}, {}, Command, "selvarine run " + Command.LevelPath);
}

int Serve(const FHostCommand& Command)
{
    FEnetSettings Settings;
    // The IPv4 wildcard, so that clients can reach the server through whichever network interface
    // the machine has.
    Settings.Host = "0.0.0.0";
    // The cast keeps the low 16 bits, so the port has to be within 0..65535 by now; 65536 would
    // turn into 0, which asks the system to pick one.
    Settings.Port = static_cast<uint16>(Command.Port);
    Settings.InboundLoss = static_cast<float>(Command.Loss);
    FString ListenError;
    std::unique_ptr<FEnetTransport> Transport = FEnetTransport::Listen(Settings, &ListenError);
    if (!Transport)
    {
        std::cerr << "selvarine: cannot listen on port " << Command.Port << ": " << *ListenError << std::endl;
        return 1;
    }
    // Read before the transport is moved into Server below, after which this pointer is empty. The
    // number can differ from Command.Port, since a requested port of 0 lets the system choose, and
    // the line printed below has to name the real one.
    const uint16 Port = Transport->GetPort();
    FNetWorld Server;
    Server.ContentRoot = Command.ContentRoot;
    std::string Error;
    if (!Server.LoadServer(Command.LevelPath, std::move(Transport), Error))
    {
        std::cerr << "selvarine: " << Error << std::endl;
        return 1;
    }
    std::cout << "selvarine: " << Command.LevelPath << ": " << ActorCount(*Server.GetLevel()) << ", serving on port " << Port << ", "
              << Running(Command) << std::endl;
    return RunWorlds({Server.GetWorld()}, {}, Command, "selvarine serve " + Command.LevelPath);
}

int Join(const FHostCommand& Command)
{
    FEnetSettings Settings;
    Settings.Host = FString(Command.Host.c_str());
    Settings.Port = static_cast<uint16>(Command.Port);
    Settings.InboundLoss = static_cast<float>(Command.Loss);
    FString ConnectError;
    std::unique_ptr<FEnetTransport> Transport = FEnetTransport::Connect(Settings, &ConnectError);
    if (!Transport)
    {
        std::cerr << "selvarine: cannot join " << Command.Host << ":" << Command.Port << ": " << *ConnectError << std::endl;
        return 1;
    }
    FNetWorld Client;
    Client.ContentRoot = Command.ContentRoot;
    std::string Error;
    if (!Client.LoadClient(Command.LevelPath, std::move(Transport), Error))
    {
        std::cerr << "selvarine: " << Error << std::endl;
        return 1;
    }
    // The level path may be empty here, in which case the actor count is not evaluated and "no
    // level" is printed in its place.
    std::cout << "selvarine: joining " << Command.Host << ":" << Command.Port << " with "
              << (Command.LevelPath.empty() ? std::string("no level") : Command.LevelPath + ": " + ActorCount(*Client.GetLevel())) << ", "
              << Running(Command) << std::endl;
    const int Status = RunWorlds({Client.GetWorld()}, {}, Command, "selvarine join " + Command.Host + ":" + std::to_string(Command.Port));
    // Having a transport does not show that a server answers, so silence is judged after the run
    // by the packets received. None at all makes the status 1, whatever RunWorlds returned.
    if (Client.GetDriver()->GetStats().PacketsReceived == 0)
    {
        std::cerr << "selvarine: no word from a server at " << Command.Host << ":" << Command.Port << std::endl;
        return 1;
    }
    return Status;
}

int Play(const FHostCommand& Command)
{
    FLoopbackSettings Settings;
    Settings.LatencyFrames = Command.LatencyFrames;
    Settings.UnreliableLoss = static_cast<float>(Command.Loss);
    // Declared before Machines, whose transports it creates. Locals are destroyed in reverse
    // order, so the network outlives the machines on the early return as well.
    FLoopbackNetwork Network(Settings);
    std::vector<std::unique_ptr<FNetWorld>> Machines;
    std::vector<UWorld*> Worlds;
    std::map<const UWorld*, std::string> Prefixes;
    // Index 0 is the server and 1 to Clients are the clients, so the loop makes Clients + 1
    // machines. The order carries meaning in RunWorlds: the first world is the one drawn, and the
    // last one triggers the gathering and printing of messages.
    for (int32 Index = 0; Index <= Command.Clients; ++Index)
    {
        auto Machine = std::make_unique<FNetWorld>();
        Machine->Machine = Index == 0 ? std::string("server") : "client" + std::to_string(Index);
        Machine->ContentRoot = Command.ContentRoot;
        std::string Error;
        const bool bLoaded = Index == 0 ? Machine->LoadServer(Command.LevelPath, Network.CreateServerTransport(), Error)
                                        : Machine->LoadClient(Command.LevelPath, Network.CreateClientTransport(), Error);
        if (!bLoaded)
        {
            std::cerr << "selvarine: " << Error << std::endl;
            return 1;
        }
        Worlds.push_back(Machine->GetWorld());
        Prefixes[Machine->GetWorld()] = Machine->Machine;
        // Comes last because Machine is empty afterwards. Only the pointer moves, not the
        // FNetWorld it owns, so the world pointers stored above stay good while Machines grows.
        Machines.push_back(std::move(Machine));
    }
    std::cout << "selvarine: " << Command.LevelPath << ": " << ActorCount(*Machines[0]->GetLevel()) << ", a server and " << Command.Clients
              << (Command.Clients == 1 ? " client" : " clients") << ", " << Running(Command) << std::endl;
    const int Status = RunWorlds(Worlds, Prefixes, Command, "selvarine play " + Command.LevelPath);
    // Clients leave before the server.
    while (!Machines.empty())
    {
        // Removing from the back destroys the highest client first and the server at index 0 last;
        // a vector's own destructor promises no such order. Worlds and Prefixes hold dangling
        // pointers from here on and must not be used again.
        Machines.pop_back();
    }
    return Status;
}

int CallFunction(const FHostCommand& Command, FLevelLoader& Level)
{
    // The call from the main arguments becomes the first entry, with the --seconds or --after wait
    // as its own, so it and the --then calls go through one loop. Each entry's Seconds is the wait
    // since the call before it, not a time from the start.
    std::vector<FHostCommand::FLaterCall> Calls = {{Command.Loop.Seconds, Command.Target, Command.Function, Command.Arguments}};
    Calls.insert(Calls.end(), Command.Then.begin(), Command.Then.end());
    // Frames are counted from the start, so the waits add up without rounding drift.
    double Time = 0.0;
    int64 FramesRun = 0;
    for (const FHostCommand::FLaterCall& Call : Calls)
    {
        Time += Call.Seconds;
        FFrameLoop::FSettings Loop = Command.Loop;
        // The total time is rounded to whole frames, and the frames already run are taken off. At
        // 10 frames per second, two waits of 0.14 s run 1 frame and then 2, since 2.8 rounds to 3;
        // rounding each wait by itself would run 1 and 1. The difference is turned back into
        // seconds because that is what the loop settings take.
        Loop.Seconds = static_cast<double>(std::llround(Time * Loop.FramesPerSecond) - FramesRun) / Loop.FramesPerSecond;
        // The empty callback asks for no status lines, which would otherwise mix with the JSON
        // results on standard output. FramesRun adds up what the loop reports and feeds the next
        // rounding.
        FramesRun += FFrameLoop::Run(*Level.GetWorld(), Loop, {});
        std::string Result;
        std::string Error;
        // A failed call ends the sequence with status 1. Results of earlier calls have been
        // printed and flushed by then, and later calls are not made.
        if (!FScriptCall::Call(Level.GetResolver(), Call.Target, Call.Function, Call.Arguments, Result, Error))
        {
            std::cerr << "selvarine: call " << Call.Target << " " << Call.Function << ": " << Error << std::endl;
            return 1;
        }
        std::cout << Result << std::endl;
    }
    return 0;
}

// Serve, Join and Play load their own worlds; the other commands share the loading below the
// switch. Help is dealt with in main and does not get here, so whatever is not Run at the end is
// treated as a call.
int Execute(const FHostCommand& Command)
{
    switch (Command.Kind)
    {
    case FHostCommand::EKind::Serve:
        return Serve(Command);
    case FHostCommand::EKind::Join:
        return Join(Command);
    case FHostCommand::EKind::Play:
        return Play(Command);
    default:
        break;
    }
    FLevelLoader Level;
    // Set before Load, because loading is when the level's asset and class file paths are
    // followed.
    Level.SetContentRoot(Command.ContentRoot);
    FLevelError Error;
    if (!Level.Load(Command.LevelPath, Error))
    {
        std::cerr << "selvarine: " << Error.Format(Command.LevelPath) << std::endl;
        return 1;
    }
    return Command.Kind == FHostCommand::EKind::Run ? RunLevel(Command, Level) : CallFunction(Command, Level);
}
} // namespace

int main(int argc, char** argv)
{
    FHostCommand Command;
    std::string Error;
    // Parsing comes before FEngineLoop::Init, so a bad command line or a request for help ends the
    // program without starting the modules.
    if (!FHostCommand::Parse(argc, argv, Command, Error))
    {
        std::cerr << "selvarine: " << Error << "\n\n" << Usage;
        return 2;
    }
    if (Command.Kind == FHostCommand::EKind::Help)
    {
        std::cout << Usage;
        return 0;
    }
    FEngineLoop::Init();
    // The levels, worlds and transports are locals of Execute and the functions it calls, so they
    // are destroyed when it returns, while the engine is still up. Moving them into main would let
    // them outlive FEngineLoop::Exit. Failures come back as a status and not as an early exit, so
    // Exit runs after them too.
    const int Status = Execute(Command);
    FEngineLoop::Exit();
    return Status;
}
