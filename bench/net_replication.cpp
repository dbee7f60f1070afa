// The server's replication cost per frame: 1,000 replicated actors with one changing property
// each and 4 clients on the loopback network, against a frame in which nothing changed.
// Timed: the server's frame (delivery, the world's tick, the flush to every client) and, apart,
// the flush alone. The clients run their frames outside the timing. Prints the idle/busy
// ratio of each at the end (target: at most 0.1) and the bytes sent per client per frame.
// In the idle frames the actors have gone quiet, so each flush looks at a quarter of them; a
// third idle run looks at every actor every frame, to show that cost too.

#include "net/LifetimeProperty.h"
#include "net/LoopbackNetwork.h"
#include "net/NetDriver.h"
#include "object/Reflection.h"
#include "world/Actor.h"
#include "world/Engine.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32 NumActors = 1000;
constexpr int32 NumClients = 4;
constexpr float FrameSeconds = 1.f / 60.f;

/// A replicated actor with one replicated property.
class ABenchNetActor : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "BenchNetActor"
    ABenchNetActor() { bReplicates = true; }

    int32 Value = 0; // replicated

    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override
    {
        Super::GetLifetimeReplicatedProps(OutLifetimeProps);
        DoRepLifetime(OutLifetimeProps, StaticClass(), "Value");
    }
};

UClass* ABenchNetActor::StaticClass()
{
    static UClass* Class = DefineClass<ABenchNetActor>("/Script/NetBench", "BenchNetActor", CLASS_None,
        [](TClassBuilder<ABenchNetActor>& B) { B.Property("Value", &ABenchNetActor::Value, CPF_None); });
    return Class;
}

UWorld* MakeWorld()
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game);
    World->InitWorld();
    World->BeginPlay();
    return World;
}

/// A server with its actors and connected clients, every copy in place.
class FBenchSession
{
public:
    explicit FBenchSession(const FNetServerSettings& Settings = FNetServerSettings())
    {
        ServerWorld = MakeWorld();
        Server = FNetDriver::CreateServer(ServerWorld, Network.CreateServerTransport(), Settings);
        for (int32 Index = 0; Index < NumClients; ++Index)
        {
            UWorld* World = MakeWorld();
            ClientWorlds.push_back(World);
            Clients.push_back(FNetDriver::CreateClient(World, Network.CreateClientTransport()));
        }
        for (int32 Index = 0; Index < NumActors; ++Index)
        {
            Actors.push_back(ServerWorld->SpawnActor<ABenchNetActor>(ABenchNetActor::StaticClass(), FVector(static_cast<float>(Index), 0.f, 0.f),
                FRotator::ZeroRotator));
        }
        for (int32 Frame = 0; Frame < 20; ++Frame)
        {
            ServerFrame();
            ClientFrames();
        }
    }
    ~FBenchSession()
    {
        Clients.clear();
        Server.reset();
        for (UWorld* World : ClientWorlds)
        {
            UWorld::DestroyWorld(World);
        }
        UWorld::DestroyWorld(ServerWorld);
    }

    bool AllCopiesArrived() const
    {
        for (const auto& Client : Clients)
        {
            if (!Client->GetServerConnection() || Client->GetServerConnection()->NumChannels() < NumActors)
            {
                return false;
            }
        }
        return true;
    }
    // Every actor's value changes, between two values of the same encoded size.
    void ChangeEveryActor()
    {
        Toggle = !Toggle;
        for (ABenchNetActor* Actor : Actors)
        {
            Actor->Value = Toggle ? 1000 : 1001;
        }
    }
    void ServerFrame() { Server->Tick(FrameSeconds); }
    void ClientFrames()
    {
        for (const auto& Client : Clients)
        {
            Client->Tick(FrameSeconds);
        }
    }
    double BytesPerClient() const
    {
        int64 Bytes = 0;
        for (const FNetConnection* Connection : Server->GetClientConnections())
        {
            Bytes += Connection->GetBytesSentLastFlush();
        }
        return static_cast<double>(Bytes) / NumClients;
    }

    FLoopbackNetwork Network;
    UWorld* ServerWorld = nullptr;
    std::unique_ptr<FNetDriver> Server;
    std::vector<UWorld*> ClientWorlds;
    std::vector<std::unique_ptr<FNetDriver>> Clients;
    std::vector<ABenchNetActor*> Actors;
    bool Toggle = false;
};

std::unique_ptr<FBenchSession> GSession;

// Arg 0: the whole server frame; arg 1: the flush alone.
void RunServerFrames(benchmark::State& State, FBenchSession& Session, bool bChange)
{
    const bool bFlushOnly = State.range(0) == 1;
    double Bytes = 0.0;
    for (auto _ : State)
    {
        State.PauseTiming();
        if (bChange)
        {
            Session.ChangeEveryActor();
        }
        if (bFlushOnly)
        {
            Session.Server->TickDispatch();
            Session.ServerWorld->Tick(FrameSeconds);
        }
        State.ResumeTiming();
        if (bFlushOnly)
        {
            Session.Server->TickFlush();
        }
        else
        {
            Session.ServerFrame();
        }
        State.PauseTiming();
        Bytes += Session.BytesPerClient();
        Session.ClientFrames();
        State.ResumeTiming();
    }
    State.counters["bytes_per_client"] = benchmark::Counter(Bytes / static_cast<double>(State.iterations()));
}

void BM_ServerFrameBusy(benchmark::State& State)
{
    RunServerFrames(State, *GSession, true);
}

void BM_ServerFrameIdle(benchmark::State& State)
{
    RunServerFrames(State, *GSession, false);
}

// Idle, with every actor looked at every frame.
void BM_ServerFrameIdleLookingAtAll(benchmark::State& State)
{
    FNetServerSettings Settings;
    Settings.QuietCheckInterval = 1;
    FBenchSession Session(Settings);
    RunServerFrames(State, Session, false);
}

BENCHMARK(BM_ServerFrameBusy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerFrameIdle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerFrameIdleLookingAtAll)->Arg(1)->Unit(benchmark::kMicrosecond);

/// Console output plus the CPU time in µs and the bytes per client of each run (the median when
/// repetitions are asked for), for the summary.
class FSummaryReporter : public benchmark::ConsoleReporter
{
public:
    struct FResult
    {
        double Microseconds = 0.0;
        double BytesPerClient = 0.0;
    };

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs)
        {
            const bool bMedian = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
            if (R.error_occurred || !(bMedian || R.run_type == Run::RT_Iteration))
            {
                continue;
            }
            const std::string Name = R.run_name.str();
            if (!bMedian && Medians.count(Name))
            {
                continue;
            }
            const double Scale = R.time_unit == benchmark::kMicrosecond ? 1.0 : R.time_unit == benchmark::kMillisecond ? 1e3 : 1e-3;
            const auto Bytes = R.counters.find("bytes_per_client");
            Results[Name] = FResult{R.GetAdjustedCPUTime() * Scale, Bytes == R.counters.end() ? 0.0 : Bytes->second.value};
            if (bMedian)
            {
                Medians.insert(Name);
            }
        }
        ConsoleReporter::ReportRuns(Runs);
    }
    std::map<std::string, FResult> Results;
    std::set<std::string> Medians;
};

void PrintSummary(const FSummaryReporter& Reporter, int32 Arg, const char* IdleRun, const char* What)
{
    const auto Busy = Reporter.Results.find("BM_ServerFrameBusy/" + std::to_string(Arg));
    const auto Idle = Reporter.Results.find(std::string(IdleRun) + "/" + std::to_string(Arg));
    if (Busy == Reporter.Results.end() || Idle == Reporter.Results.end() || Busy->second.Microseconds <= 0.0)
    {
        return;
    }
    std::printf("%s: busy %.1f us (%.0f bytes per client), idle %.1f us (%.0f bytes per client), idle/busy %.3f (target at most 0.1)\n", What,
        Busy->second.Microseconds, Busy->second.BytesPerClient, Idle->second.Microseconds, Idle->second.BytesPerClient,
        Idle->second.Microseconds / Busy->second.Microseconds);
}
} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    GSession = std::make_unique<FBenchSession>();
    if (!GSession->AllCopiesArrived())
    {
        std::printf("the clients did not receive every actor\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    FSummaryReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    PrintSummary(Reporter, 0, "BM_ServerFrameIdle", "server frame");
    PrintSummary(Reporter, 1, "BM_ServerFrameIdle", "flush alone");
    PrintSummary(Reporter, 1, "BM_ServerFrameIdleLookingAtAll", "flush alone, every actor looked at");
    GSession.reset();
    FEngineLoop::Exit();
    return 0;
}
