#pragma once

// One server world and N client worlds in one process, joined through the loopback network or
// through ENet on 127.0.0.1 (the server takes a free port). Each world has its own clock,
// origin and actors; a frame ticks the server first, then each client.

#include "net/EnetTransport.h"
#include "net/LoopbackNetwork.h"
#include "net/NetDriver.h"
#include "world/World.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class ENetTestTransport
{
    Loopback,
    Enet,
};

std::string NetTestTransportName(ENetTestTransport Transport);

struct FNetSessionOptions
{
    int32 NumClients = 1;
    FLoopbackSettings Loopback;  // the loopback network's latency, loss and reordering
    uint32 EnetTimeoutMs = 2000; // ENet peer timeout
};

class FNetSession
{
public:
    FNetSession(ENetTestTransport InTransport, const FNetSessionOptions& Options = FNetSessionOptions());
    ~FNetSession();
    FNetSession(const FNetSession&) = delete;
    FNetSession& operator=(const FNetSession&) = delete;

    ENetTestTransport GetTransportKind() const { return TransportKind; }
    UWorld* Server() const { return ServerWorld; }
    FNetDriver& ServerDriver() const { return *ServerNet; }
    int32 NumClients() const { return static_cast<int32>(Clients.size()); }
    UWorld* Client(int32 Index) const { return Clients[static_cast<size_t>(Index)].World; }
    FNetDriver& ClientDriver(int32 Index) const { return *Clients[static_cast<size_t>(Index)].Net; }
    /// Adds a client and returns its index (it still has to connect).
    int32 AddClient();
    /// The loopback network (null over ENet).
    FLoopbackNetwork* Loopback() const { return LoopbackNet.get(); }
    /// The ENet transports (null over loopback).
    FEnetTransport* ServerEnet() const { return ServerEnetTransport; }
    FEnetTransport* ClientEnet(int32 Index) const { return Clients[static_cast<size_t>(Index)].Enet; }

    /// One frame: the server's, then each client's.
    void Frame(int32 Count = 1);
    /// Frames until Condition holds; false when it never did (loopback: 200 frames; ENet: 3 s).
    bool PumpUntil(const std::function<bool()>& Condition);
    /// Frames enough for everything in flight to land (loopback: 40 frames; ENet: 150 ms).
    void Settle();
    /// Frames until every client is connected and has its player controller.
    bool WaitForClients();

    /// The copy on a client of a server actor, or null.
    template <typename T>
    T* CopyOf(int32 ClientIndex, const AActor* ServerActor) const
    {
        const uint32 GUID = ServerNet->GetNetGUID(ServerActor);
        return GUID ? Cast<T>(ClientDriver(ClientIndex).FindActor(GUID)) : nullptr;
    }
    /// The server's player controller of a client.
    APlayerController* ServerControllerOf(int32 ClientIndex) const;

    /// Spawns on the server world.
    template <typename T>
    T* Spawn(const FVector& Location = FVector::ZeroVector, AActor* Owner = nullptr)
    {
        FActorSpawnParameters Params;
        Params.Owner = Owner;
        return ServerWorld->SpawnActor<T>(T::StaticClass(), Location, FRotator::ZeroRotator, Params);
    }

private:
    struct FClient
    {
        UWorld* World = nullptr;
        std::unique_ptr<FNetDriver> Net;
        FEnetTransport* Enet = nullptr;
    };

    static UWorld* MakeWorld();

    ENetTestTransport TransportKind;
    FNetSessionOptions Options;
    std::unique_ptr<FLoopbackNetwork> LoopbackNet;
    UWorld* ServerWorld = nullptr;
    std::unique_ptr<FNetDriver> ServerNet;
    FEnetTransport* ServerEnetTransport = nullptr;
    std::vector<FClient> Clients;
};
