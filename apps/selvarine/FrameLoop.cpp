/*
 * Steps one or more worlds by the same fixed time in each frame, for a number of frames settled
 * before the loop starts. Within a frame all worlds are ticked first, through their net drivers
 * where they have one, and only then are views rendered and callbacks run. A callback therefore
 * sees all worlds at the same frame.
 */
#include "FrameLoop.h"

#include "NetCorrections.h"

#include "net/NetDriver.h"
#include "world/PlayerViews.h"
#include "world/World.h"

#include <chrono>
#include <cmath>
#include <thread>

int64 FFrameLoop::NumFrames(const FSettings& Settings)
{
    check(Settings.Seconds >= 0.0 && Settings.FramesPerSecond > 0.0);
    // Rounds to the nearest frame: 0.51 s at 60 frames per second is 30.6, so 31 frames run.
    return static_cast<int64>(std::llround(Settings.Seconds * Settings.FramesPerSecond));
}

void FFrameLoop::TickWorld(UWorld& World, float DeltaSeconds)
{
    if (FNetDriver* Net = FNetDriver::FindForWorld(&World))
    {
        // The driver's frame (receive, tick, flush), with the delivery's corrections measured.
        FNetCorrections::BeforeDispatch(*Net);
        Net->TickDispatch();
        FNetCorrections::AfterDispatch(*Net);
        World.Tick(DeltaSeconds);
        Net->TickFlush();
    }
    else
    {
        World.Tick(DeltaSeconds);
    }
}

int64 FFrameLoop::Run(
    UWorld& World, const FSettings& Settings, const std::function<void(UWorld&)>& OnSecond, const std::function<void(UWorld&)>& OnFrame)
{
    return Run(std::vector<UWorld*>{&World}, Settings, OnSecond, OnFrame);
}

int64 FFrameLoop::Run(const std::vector<UWorld*>& Worlds, const FSettings& Settings, const std::function<void(UWorld&)>& OnSecond,
    const std::function<void(UWorld&)>& OnFrame)
{
    const int64 Frames = NumFrames(Settings);
    const double Step = 1.0 / Settings.FramesPerSecond;
    const auto Start = std::chrono::steady_clock::now();
    // Whole seconds reached after a frame; the small bias keeps 60 * (1/60) on the second.
    const auto SecondsAfter = [&Settings](int64 Frame) { return std::floor(static_cast<double>(Frame) / Settings.FramesPerSecond + 1e-9); };
    for (int64 Frame = 1; Frame <= Frames; ++Frame)
    {
        // Frame N covers game time up to N steps; show it when the wall clock gets there.
        if (Settings.bRealTime)
        {
            // Each deadline counts from Start, not from the previous frame, so delays don't add
            // up. After a slow frame the deadlines already passed don't sleep, and the loop
            // catches up.
            std::this_thread::sleep_until(Start + std::chrono::duration<double>(static_cast<double>(Frame) * Step));
        }
        {
            const UWorld::FProcessFrame ProcessFrame;
            for (UWorld* World : Worlds)
            {
                TickWorld(*World, static_cast<float>(Step));
            }
        }
        for (UWorld* World : Worlds)
        {
            RenderWorldViews(*World);
            if (OnFrame)
            {
                OnFrame(*World);
            }
        }
        // At 60 frames per second, frame 60 moves the count from 0 to 1 and triggers the call. A
        // frame longer than a second still makes one call per world.
        if (OnSecond && SecondsAfter(Frame) > SecondsAfter(Frame - 1))
        {
            for (UWorld* World : Worlds)
            {
                OnSecond(*World);
            }
        }
    }
    return Frames;
}
