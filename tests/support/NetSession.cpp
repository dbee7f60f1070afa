/*
 * Runs a networked server and its clients in one process, moving time forward when a test asks for
 * frames. The constructor picks the transport, gives it to the server's driver and then adds the
 * clients, each of which reaches the server through the shared loopback network or the port its
 * ENet transport reports. Every wait is a loop over Frame, bounded by a frame count over loopback
 * and by real time over ENet. Drivers own their transports, so the ENet pointers kept beside them
 * are borrowed.
 */
#include "NetSession.h"

#include "world/PlayerController.h"

#include <chrono>
#include <thread>

namespace
{
// Each tick is given 1/60 s however long it really took, so 200 frames pass about 3.3 s of ticked
// time and 40 frames about 0.67 s.
constexpr float FrameSeconds = 1.f / 60.f;
constexpr int32 LoopbackPumpFrames = 200;
constexpr int32 LoopbackSettleFrames = 40;
// ENet uses real sockets, whose delivery takes real time, so a frame count would be no measure of
// a wait.
constexpr auto EnetPumpTime = std::chrono::seconds(3);
constexpr auto EnetSettleTime = std::chrono::milliseconds(150);
} // namespace

std::string NetTestTransportName(ENetTestTransport Transport)
{
    return Transport == ENetTestTransport::Loopback ? "Loopback" : "Enet";
}

FNetSession::FNetSession(ENetTestTransport InTransport, const FNetSessionOptions& InOptions) : TransportKind(InTransport), Options(InOptions)
{
    ServerWorld = MakeWorld();
    std::unique_ptr<INetTransport> Transport;
    if (TransportKind == ENetTestTransport::Loopback)
    {
        LoopbackNet = std::make_unique<FLoopbackNetwork>(Options.Loopback);
        Transport = LoopbackNet->CreateServerTransport();
    }
    else
    {
        FEnetSettings Settings;
        Settings.Host = "127.0.0.1";
        // Port 0 lets the system choose, so test binaries running side by side do not compete for
        // one port. AddClient asks the transport for the number it got.
        Settings.Port = 0;
        Settings.TimeoutMs = Options.EnetTimeoutMs;
        FString Error;
        std::unique_ptr<FEnetTransport> Enet = FEnetTransport::Listen(Settings, &Error);
        checkf(Enet != nullptr, "the test server could not listen on 127.0.0.1");
        // Taken before the move below empties Enet; AddClient needs it for the port.
        ServerEnetTransport = Enet.get();
        Transport = std::move(Enet);
    }
    ServerNet = FNetDriver::CreateServer(ServerWorld, std::move(Transport));
    for (int32 Index = 0; Index < Options.NumClients; ++Index)
    {
        AddClient();
    }
}

FNetSession::~FNetSession()
{
    // Drivers go before the worlds they were created with. LoopbackNet is released after this
    // body, as a member, and so outlives the drivers holding its transports.
    for (FClient& Client : Clients)
    {
        Client.Net.reset();
    }
    ServerNet.reset();
    for (FClient& Client : Clients)
    {
        UWorld::DestroyWorld(Client.World);
    }
    UWorld::DestroyWorld(ServerWorld);
}

UWorld* FNetSession::MakeWorld()
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game);
    World->InitWorld();
    World->BeginPlay();
    return World;
}

// Also works in mid-session: the new client joins the next Frame. Indexes follow the order of
// adding, from 0, and stay valid because clients are not removed.
int32 FNetSession::AddClient()
{
    FClient Client;
    Client.World = MakeWorld();
    std::unique_ptr<INetTransport> Transport;
    if (TransportKind == ENetTestTransport::Loopback)
    {
        Transport = LoopbackNet->CreateClientTransport();
    }
    else
    {
        FEnetSettings Settings;
        Settings.Host = "127.0.0.1";
        Settings.Port = ServerEnetTransport->GetPort();
        Settings.TimeoutMs = Options.EnetTimeoutMs;
        std::unique_ptr<FEnetTransport> Enet = FEnetTransport::Connect(Settings);
        checkf(Enet != nullptr, "the test client could not start");
        Client.Enet = Enet.get();
        Transport = std::move(Enet);
    }
    Client.Net = FNetDriver::CreateClient(Client.World, std::move(Transport));
    Clients.push_back(std::move(Client));
    return static_cast<int32>(Clients.size()) - 1;
}

void FNetSession::Frame(int32 Count)
{
    for (int32 Step = 0; Step < Count; ++Step)
    {
        // The server has already ticked when the clients do, so what a client sends in this step
        // can reach it in the next step at the earliest.
        ServerNet->Tick(FrameSeconds);
        for (FClient& Client : Clients)
        {
            if (Client.Net)
            {
                Client.Net->Tick(FrameSeconds);
            }
        }
    }
}

// The condition is tested before each frame, so one that already holds costs no frames, and once
// more at the end, so the last frame's effect counts.
bool FNetSession::PumpUntil(const std::function<bool()>& Condition)
{
    if (TransportKind == ENetTestTransport::Loopback)
    {
        for (int32 Step = 0; Step < LoopbackPumpFrames; ++Step)
        {
            if (Condition())
            {
                return true;
            }
            Frame();
        }
        return Condition();
    }
    const auto Deadline = std::chrono::steady_clock::now() + EnetPumpTime;
    while (std::chrono::steady_clock::now() < Deadline)
    {
        if (Condition())
        {
            return true;
        }
        Frame();
        // Yields the processor while packets travel, instead of spinning. These frames can pass
        // faster than 1/60 s each.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Condition();
}

void FNetSession::Settle()
{
    if (TransportKind == ENetTestTransport::Loopback)
    {
        Frame(LoopbackSettleFrames);
        return;
    }
    const auto Deadline = std::chrono::steady_clock::now() + EnetSettleTime;
    while (std::chrono::steady_clock::now() < Deadline)
    {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool FNetSession::WaitForClients()
{
    return PumpUntil([this] {
        // The count must match exactly. A connection alone is not enough, as the player controller
        // may arrive later.
        if (ServerNet->GetClientConnections().Num() != NumClients())
        {
            return false;
        }
        for (const FClient& Client : Clients)
        {
            const FNetConnection* Connection = Client.Net->GetServerConnection();
            if (!Connection || !Connection->GetPlayerController())
            {
                return false;
            }
        }
        return true;
    });
}

// Goes from the client back to the server, the reverse of CopyOf: the client's own controller
// gives the GUID, and the server looks up its actor by it. Null until the client has its
// controller.
APlayerController* FNetSession::ServerControllerOf(int32 ClientIndex) const
{
    const FNetConnection* Connection = ClientDriver(ClientIndex).GetServerConnection();
    const APlayerController* ClientController = Connection ? Connection->GetPlayerController() : nullptr;
    if (!ClientController)
    {
        return nullptr;
    }
    const uint32 GUID = ClientDriver(ClientIndex).GetNetGUID(ClientController);
    return Cast<APlayerController>(ServerNet->FindActor(GUID));
}
