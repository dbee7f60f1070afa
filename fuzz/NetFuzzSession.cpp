/*
 * Keeps a server world and a client world joined in one process, so that raw bytes can be sent as
 * packets from either end. A caller takes the session from Get, which starts the engine on the
 * first call, then hands its bytes to a send method, which pushes them through the sender's
 * transport and ticks the receiver. State carries over from one input to the next until IsUsable
 * turns false.
 */
#include "NetFuzzSession.h"

#include "world/Engine.h"
#include "world/PlayerController.h"
#include "world/World.h"

namespace
{
constexpr float FrameSeconds = 1.f / 60.f;
// Copies beyond the session's own before it is rebuilt.
constexpr int32 MaxExtraChannels = 64;
constexpr int32 SessionChannels = 3; // the controller and the two test actors

UWorld* MakeWorld()
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game);
    World->InitWorld();
    World->BeginPlay();
    return World;
}

// Kept to the end of the process: destroying it at exit would outlive the engine's statics.
FNetFuzzSession* GSession = nullptr;
} // namespace

FNetFuzzSession::FNetFuzzSession()
{
    ServerWorld = MakeWorld();
    ClientWorld = MakeWorld();
    Server = FNetDriver::CreateServer(ServerWorld, Network.CreateServerTransport());
    Client = FNetDriver::CreateClient(ClientWorld, Network.CreateClientTransport());
    // Stops as soon as the server lists the client, whose controller is needed below as the first
    // actor's owner.
    for (int32 Step = 0; Step < 4 && Server->GetClientConnections().IsEmpty(); ++Step)
    {
        Frame();
    }
    checkf(!Server->GetClientConnections().IsEmpty(), "the fuzz client did not connect");
    FActorSpawnParameters Owned;
    Owned.Owner = Server->GetClientConnections()[0]->GetPlayerController();
    ANetTestActor* Actor = ServerWorld->SpawnActor<ANetTestActor>(
        ANetTestActor::StaticClass(), FVector(100.f, 0.f, 0.f), FRotator::ZeroRotator, Owned);
    Actor->Numbers = {1, 2, 3};
    Actor->Label = "owned";
    ServerWorld->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector(-100.f, 0.f, 0.f), FRotator::ZeroRotator);
    for (int32 Step = 0; Step < 8; ++Step)
    {
        Frame();
    }
}

FNetFuzzSession::~FNetFuzzSession()
{
    // The drivers were created on these worlds, so they go first; left to member destruction they
    // would outlive them.
    Client.reset();
    Server.reset();
    UWorld::DestroyWorld(ClientWorld);
    UWorld::DestroyWorld(ServerWorld);
}

FNetFuzzSession& FNetFuzzSession::Get()
{
    if (!GSession)
    {
        FEngineLoop::Init();
    }
    if (!GSession || !GSession->IsUsable())
    {
        delete GSession;
        GSession = new FNetFuzzSession();
    }
    return *GSession;
}

bool FNetFuzzSession::IsUsable() const
{
    const FNetConnection* Connection = Client->GetServerConnection();
    // With 3 channels of its own and 64 extra, 67 still pass and 68 cause a rebuild.
    return Connection && Server->GetClientConnections().Num() == 1 && Connection->NumChannels() <= SessionChannels + MaxExtraChannels;
}

void FNetFuzzSession::SendToServer(const uint8* Data, int32 Num)
{
    Client->GetTransport().Send(Client->GetServerConnection()->GetPeer(), ENetLane::Reliable, Data, Num);
    Client->GetTransport().Flush();
    Frame();
}

void FNetFuzzSession::SendToClient(const uint8* Data, int32 Num)
{
    Server->GetTransport().Send(Server->GetClientConnections()[0]->GetPeer(), ENetLane::Reliable, Data, Num);
    Server->GetTransport().Flush();
    // Only the receiver ticks here; the server handles any reply in a later Frame.
    Client->Tick(FrameSeconds);
}

void FNetFuzzSession::Frame()
{
    Server->Tick(FrameSeconds);
    Client->Tick(FrameSeconds);
}
