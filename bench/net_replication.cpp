// The server's replication cost per frame: 1,000 replicated actors with one changing property
// each and 4 clients on the loopback network, against a frame in which nothing changed.
// Timed: the server's frame (delivery, the world's tick, the flush to every client) and, apart,
// the flush alone. The clients run their frames outside the timing. Prints the idle/busy
// ratio of each at the end (target: at most 0.1) and the bytes sent per client per frame.
// In the idle frames the actors have gone quiet, so each flush looks at a quarter of them; a
// third idle run looks at every actor every frame, to show that cost too. Last, the bytes per
// changed float property (target: at most 8).

#include "net/LifetimeProperty.h"
#include "net/LoopbackNetwork.h"
#include "net/NetDriver.h"
#include "object/Reflection.h"
#include "support/BenchWorld.h"
#include "world/Actor.h"
#include "world/Engine.h"
#include "world/World.h"

#include "support/RunReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int32 NumActors = 1000;
constexpr int32 NumClients = 4;
constexpr float FrameSeconds = 1.f / 60.f;

/// A replicated actor with one replicated float.
class ABenchNetActor : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "BenchNetActor"
    ABenchNetActor() { bReplicates = true; }

    float Value = 0.f; // replicated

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
    UWorld* World = CreatePlayingWorld();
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
            Actors.push_back(ServerWorld->SpawnActor<ABenchNetActor>(
                ABenchNetActor::StaticClass(), FVector(static_cast<float>(Index), 0.f, 0.f), FRotator::ZeroRotator));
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
    // Every actor's value changes.
    void ChangeEveryActor()
    {
        Toggle = !Toggle;
        for (ABenchNetActor* Actor : Actors)
        {
            Actor->Value = Toggle ? 1000.5f : 1001.5f;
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

void PrintSummary(const FRunReporter& Reporter, int32 Arg, const char* IdleRun, const char* What)
{
    const std::string BusyRun = "BM_ServerFrameBusy/" + std::to_string(Arg);
    const std::string IdleName = std::string(IdleRun) + "/" + std::to_string(Arg);
    const double Busy = Reporter.Nanoseconds(BusyRun) / 1e3;
    const double Idle = Reporter.Nanoseconds(IdleName) / 1e3;
    if (Busy <= 0.0 || Idle <= 0.0)
    {
        return;
    }
    std::printf("%s: busy %.1f us (%.0f bytes per client), idle %.1f us (%.0f bytes per client), idle/busy %.3f (target at most 0.1)\n", What, Busy,
        Reporter.Counter(BusyRun, "bytes_per_client"), Idle, Reporter.Counter(IdleName, "bytes_per_client"), Idle / Busy);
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
    FRunReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    PrintSummary(Reporter, 0, "BM_ServerFrameIdle", "server frame");
    PrintSummary(Reporter, 1, "BM_ServerFrameIdle", "flush alone");
    PrintSummary(Reporter, 1, "BM_ServerFrameIdleLookingAtAll", "flush alone, every actor looked at");
    const double BusyBytes = Reporter.Counter("BM_ServerFrameBusy/0", "bytes_per_client");
    if (BusyBytes > 0.0)
    {
        std::printf("bytes per changed float property: %.2f (%.0f bytes per client per frame for %d changed actors; target at most 8)\n",
            BusyBytes / NumActors, BusyBytes, NumActors);
    }
    GSession.reset();
    FEngineLoop::Exit();
    return 0;
}
