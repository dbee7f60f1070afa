#pragma once

// The frame loop: a fixed time step per frame for a given span of game time, over one world or
// several (a server's and its clients' in one process).

#include "core/CoreTypes.h"

#include <functional>
#include <vector>

class UWorld;

class FFrameLoop
{
public:
    struct FSettings
    {
        double Seconds = 10.0;         // s of game time to run
        double FramesPerSecond = 60.0; // frames per s; each frame steps 1/FramesPerSecond s
        bool bRealTime = true;         // wait for the wall clock between frames; false runs flat out
    };

    /// Number of frames Settings runs: Seconds * FramesPerSecond, rounded.
    static int64 NumFrames(const FSettings& Settings);
    /// Ticks World frame by frame, renders its players' views and calls OnFrame (which may be
    /// empty) after each tick. After each frame that reaches a whole second of loop time, calls
    /// OnSecond (which may be empty). Returns the frames run.
    static int64 Run(
        UWorld& World, const FSettings& Settings, const std::function<void(UWorld&)>& OnSecond, const std::function<void(UWorld&)>& OnFrame = {});
    /// The same over several worlds: each frame ticks them in order (a server's first), then
    /// collects once; OnFrame and OnSecond run for each world in that order.
    static int64 Run(const std::vector<UWorld*>& Worlds, const FSettings& Settings, const std::function<void(UWorld&)>& OnSecond,
        const std::function<void(UWorld&)>& OnFrame = {});
    /// One frame of World: through its net driver (receive, tick, flush) when it has one.
    static void TickWorld(UWorld& World, float DeltaSeconds);
};
