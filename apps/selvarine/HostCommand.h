#pragma once

// The command line of selvarine, read and checked once.

#include "FrameLoop.h"

#include <string>
#include <vector>

struct FHostCommand
{
    enum class EKind
    {
        Help,
        Run,
        Call,
        Serve, // a dedicated server over UDP
        Join,  // a client of a server over UDP
        Play,  // a server and its clients in one process
    };

    /// The port serve listens on and join connects to when none is given.
    static constexpr int32 DefaultPort = 7777;

    EKind Kind = EKind::Help;
    std::string LevelPath;        // level file as given; join: empty loads none
    FFrameLoop::FSettings Loop;   // how long and how fast to run before stopping (run) or calling (call)
    std::string Target;           // call: actor name or "Default:CLASSNAME"
    std::string Function;         // call: reflected function name
    std::string Arguments = "{}"; // call: JSON object of arguments by parameter name
    std::string ContentRoot;      // folder asset paths stay inside; empty for the level's folder

    /// call: a further call, --then SECONDS TARGET FUNCTION JSON.
    struct FLaterCall
    {
        double Seconds = 0.0; // s of game time after the call before it
        std::string Target;
        std::string Function;
        std::string Arguments;
    };
    std::vector<FLaterCall> Then; // call: in order
    std::string Host;             // join: the server's address
    int32 Port = DefaultPort;     // serve: port to listen on, 0 picks a free one; join: the server's port
    int32 Clients = 0;            // play: clients beside the server
    int32 LatencyFrames = 0;      // play: frames every packet takes on top
    double Loss = 0.0;            // play: unreliable packets lost; serve, join: arriving datagrams dropped (0..1)
    std::string DrawPath;         // run, join, play: SVG file the first world's debug drawing is written to; empty for none

    /// Reads argv; false with OutError on a bad command line.
    static bool Parse(int argc, char** argv, FHostCommand& Out, std::string& OutError);
};
