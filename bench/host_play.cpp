// The server's frame in `selvarine play --clients 4` on the demo level, against a frame of the
// same level run standalone. Both run in turn within each iteration, so the machine's load
// meets them alike; the clients' frames run in the same frame of the process, untimed. The
// server's time holds its delivery, its world's tick, its flush to every client and the one
// collection of the process frame. Prints the median server / standalone ratio (target: at
// most 1.5) and the bytes the server sent per client per second of game time. A second run
// lets each world's tick collect on its own, to show what one collection per frame saves.

#include "FrameLoop.h"
#include "NetWorld.h"

#include "net/LoopbackNetwork.h"
#include "world/Engine.h"
#include "world/LevelLoader.h"
#include "world/World.h"

#include "support/InTurn.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr int32 NumClients = 4;
constexpr float FrameSeconds = 1.f / 60.f;
constexpr int32 WarmUpFrames = 120; // the clients connect and take the world in

std::filesystem::path DemoLevel()
{
    return std::filesystem::path(SELVARINE_SOURCE_DIR) / "levels" / "demo.json";
}

struct FPlaySession
{
    FLoopbackNetwork Network;
    std::vector<std::unique_ptr<FNetWorld>> Machines; // the server first
    FLevelLoader Standalone;

    bool Load()
    {
        std::string Error;
        for (int32 Index = 0; Index <= NumClients; ++Index)
        {
            auto Machine = std::make_unique<FNetWorld>();
            const bool bLoaded = Index == 0 ? Machine->LoadServer(DemoLevel().string(), Network.CreateServerTransport(), Error)
                                            : Machine->LoadClient(DemoLevel().string(), Network.CreateClientTransport(), Error);
            if (!bLoaded)
            {
                std::fprintf(stderr, "%s\n", Error.c_str());
                return false;
            }
            Machines.push_back(std::move(Machine));
        }
        FLevelError LevelError;
        if (!Standalone.Load(DemoLevel().string(), LevelError))
        {
            std::fprintf(stderr, "%s\n", LevelError.Format(DemoLevel().string()).c_str());
            return false;
        }
        return true;
    }

    void ClientFrames()
    {
        for (size_t Index = 1; Index < Machines.size(); ++Index)
        {
            FFrameLoop::TickWorld(*Machines[Index]->GetWorld(), FrameSeconds);
        }
    }

    ~FPlaySession()
    {
        while (!Machines.empty())
        {
            Machines.pop_back();
        }
    }
};

void BM_PlayServerAgainstStandalone(benchmark::State& State)
{
    FPlaySession Session;
    if (!Session.Load())
    {
        State.SkipWithError("the demo level did not load");
        return;
    }
    UWorld& Server = *Session.Machines[0]->GetWorld();
    UWorld& Standalone = *Session.Standalone.GetWorld();
    for (int32 Frame = 0; Frame < WarmUpFrames; ++Frame)
    {
        const UWorld::FProcessFrame ProcessFrame;
        FFrameLoop::TickWorld(Standalone, FrameSeconds);
        FFrameLoop::TickWorld(Server, FrameSeconds);
        Session.ClientFrames();
    }
    const int64 BytesBefore = Session.Machines[0]->GetDriver()->GetStats().BytesSent;
    // 1: one collection per frame of the process; 0: each world's tick collects, as before.
    const bool bOneCollection = State.range(0) != 0;
    FInTurn InTurn;
    int64 Frames = 0;
    for (auto _ : State)
    {
        std::chrono::steady_clock::duration ServerTime{};
        InTurn.Run([&] { FFrameLoop::TickWorld(Standalone, FrameSeconds); },
            [&] {
                std::chrono::steady_clock::time_point Start;
                {
                    std::optional<UWorld::FProcessFrame> ProcessFrame;
                    if (bOneCollection)
                    {
                        ProcessFrame.emplace();
                    }
                    Start = std::chrono::steady_clock::now();
                    FFrameLoop::TickWorld(Server, FrameSeconds);
                    ServerTime = std::chrono::steady_clock::now() - Start;
                    Session.ClientFrames();
                    Start = std::chrono::steady_clock::now();
                }
                ServerTime += std::chrono::steady_clock::now() - Start;
            });
        // Of the second piece, only the server's part counts.
        InTurn.ReplaceLastSecond(std::chrono::duration<double>(ServerTime).count());
        ++Frames;
    }
    const double Bytes = static_cast<double>(Session.Machines[0]->GetDriver()->GetStats().BytesSent - BytesBefore);
    const double BytesPerClientSecond = Frames > 0 ? Bytes / NumClients / (static_cast<double>(Frames) * FrameSeconds) : 0.0;
    State.counters["server_us"] = InTurn.MedianSecond() * 1e6;
    State.counters["standalone_us"] = InTurn.MedianFirst() * 1e6;
    std::printf("\nplay --clients %d on the demo level, %s, %d frames: median server frame %.1f us, median standalone frame %.1f us; "
                "server / standalone: median of the frames' ratios %.2f, ratio of the medians %.2f (target: at most 1.5); "
                "%.0f bytes per client per second\n",
        NumClients, bOneCollection ? "one collection per process frame" : "a collection per world tick", InTurn.Num(), InTurn.MedianSecond() * 1e6,
        InTurn.MedianFirst() * 1e6, InTurn.MedianRatio(), InTurn.MedianSecond() / InTurn.MedianFirst(), BytesPerClientSecond);
}
BENCHMARK(BM_PlayServerAgainstStandalone)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(1200);
} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FEngineLoop::Exit();
    return 0;
}
