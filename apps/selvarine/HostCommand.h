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
    };

    EKind Kind = EKind::Help;
    std::string LevelPath;        // level file as given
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

    /// Reads argv; false with OutError on a bad command line.
    static bool Parse(int argc, char** argv, FHostCommand& Out, std::string& OutError);
};
