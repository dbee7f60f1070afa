#pragma once

// The command line of selvarine, read and checked once.

#include "FrameLoop.h"

#include <string>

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
    std::string DrawPath;         // run: SVG file the run's debug drawing is written to; empty for none

    /// Reads argv; false with OutError on a bad command line.
    static bool Parse(int argc, char** argv, FHostCommand& Out, std::string& OutError);
};
