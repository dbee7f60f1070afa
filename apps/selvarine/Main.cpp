// selvarine: stands in for the game. Starts every module, loads a level file into
// a game world, begins play and runs the frame loop; or calls a script function
// on the running level.

#include "FrameLoop.h"
#include "HostCommand.h"
#include "ScriptCall.h"
#include "StatusLine.h"
#include "SvgDraw.h"
#include "world/LevelLoader.h"

#include "world/Engine.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
const char* const Usage = R"(usage:
  selvarine run LEVEL [--seconds S] [--fps F] [--draw FILE.svg]
  selvarine call LEVEL [--after S] [--fps F] ACTOR FUNCTION ['JSON-ARGUMENTS']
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
    "viewTarget"; "world" also takes "origin" and "channels". See README.md.
  - A bad file (malformed JSON, unknown class, key or property, wrong value type,
    missing asset, a key given twice, nesting deeper than 256) stops the run before
    play begins, naming the file, line, actor and property where it can.

exit status: 0 success, 1 bad level file or failed call, 2 bad command line.
)";

int RunLevel(const FHostCommand& Command, FLevelLoader& Level)
{
    const int32 Actors = Level.GetNumLevelActors();
    std::cout << "selvarine: " << Command.LevelPath << ": " << Actors << (Actors == 1 ? " actor" : " actors") << ", running " << Command.Loop.Seconds
              << " s at " << Command.Loop.FramesPerSecond << " frames per second" << std::endl;
    // On-screen messages are gathered every frame, so a short one is not missed, and each new
    // one is printed once, after the next status line.
    uint64 LastSerial = 0;
    std::vector<std::string> NewMessages;
    const auto GatherMessages = [&LastSerial, &NewMessages](UWorld&) {
        const TArray<FOnScreenDebugMessage>& Messages = GEngine->GetOnScreenDebugMessages();
        uint64 Newest = LastSerial;
        for (int32 Index = Messages.Num() - 1; Index >= 0; --Index)
        {
            if (Messages[Index].Serial > LastSerial)
            {
                NewMessages.push_back(Messages[Index].Text.ToStdString());
                Newest = std::max(Newest, Messages[Index].Serial);
            }
        }
        LastSerial = Newest;
    };
    const auto PrintStatus = [&NewMessages](UWorld& World) {
        std::cout << FStatusLine::Compose(World) << "\n";
        for (const std::string& Text : NewMessages)
        {
            std::cout << "message: " << FLevelError::Printable(Text) << "\n";
        }
        NewMessages.clear();
        std::cout << std::flush;
    };
    std::unique_ptr<FSvgDraw> Draw;
    if (!Command.DrawPath.empty())
    {
        if (!std::ofstream(Command.DrawPath, std::ios::trunc))
        {
            std::cerr << "selvarine: cannot write " << Command.DrawPath << std::endl;
            return 1;
        }
        Draw = std::make_unique<FSvgDraw>(*Level.GetWorld());
        Draw->SampleActors();
    }
    const auto OnFrame = [&](UWorld& World) {
        GatherMessages(World);
        if (Draw)
        {
            Draw->SampleActors();
        }
    };
    FFrameLoop::Run(*Level.GetWorld(), Command.Loop, PrintStatus, OnFrame);
    std::string Error;
    if (Draw && !Draw->Write(Command.DrawPath, "selvarine run " + Command.LevelPath, Error))
    {
        std::cerr << "selvarine: " << Error << std::endl;
        return 1;
    }
    return 0;
}

int CallFunction(const FHostCommand& Command, FLevelLoader& Level)
{
    FFrameLoop::Run(*Level.GetWorld(), Command.Loop, {});
    std::string Result;
    std::string Error;
    if (!FScriptCall::Call(Level, Command.Target, Command.Function, Command.Arguments, Result, Error))
    {
        std::cerr << "selvarine: call " << Command.Target << " " << Command.Function << ": " << Error << std::endl;
        return 1;
    }
    std::cout << Result << std::endl;
    return 0;
}

int Execute(const FHostCommand& Command)
{
    FLevelLoader Level;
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
    const int Status = Execute(Command);
    FEngineLoop::Exit();
    return Status;
}
