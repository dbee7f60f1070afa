#pragma once

// The net driver of one world: a server with one connection per client, or a client with one
// connection to its server, over any transport (net/NetTransport.h). FNetDriver is the face
// both share: what is common (the frame, the packet check, statistics, logging and the object
// maps) lives here, the server's side in FNetServerDriver (net/NetServerDriver.h) and the
// client's in FNetClientDriver (net/NetClientDriver.h).
//
// A frame of a networked world runs TickDispatch, the world's tick, then TickFlush (Tick does
// all three). TickDispatch delivers what arrived: on the server the clients' server calls, on a
// client the server's channel opens, remote calls, property changes and closes. TickFlush on
// the server finds this frame's changes and sends, per connection in this order: channel
// opens, the remote calls queued this frame in call order, property deltas, then closes; on a
// client it sends the queued server calls.
//
// Server: every replicated actor (bReplicates, in play, with authority) gets a net GUID and a
// channel to every client; a player controller goes to its own client only. Each flush looks
// for changes in every actor that changed lately; an actor that stayed unchanged for
// ChecksBeforeQuiet looks is quiet and is looked at every QuietCheckInterval frames, until a
// change, a remote call on it or ForceNetUpdate makes it looked at every frame again. New actors
// are found at the end of each level's actor list, and a slow sweep catches actors that started
// to replicate later. A client connecting
// gets a player controller of the configured class, replicated to it as its autonomous proxy.
// A client that disconnects, times out or fails a validation loses its connection, its player
// controller and every actor whose owner chain reaches that controller.
//
// Client: each channel open spawns a copy from the class (deferred), with the server's
// transform, properties (the initial-only ones included), components and attachment, and only
// then finishes the spawn, so the copy's BeginPlay sees them. The copy's remote role is
// authority; its local role is autonomous proxy for the client's own player controller and for
// the pawn that controller possesses, simulated proxy otherwise.

#include "core/Array.h"
#include "core/CoreTypes.h"
#include "net/NetConnection.h"
#include "net/NetObjectSlotMap.h"
#include "net/NetStats.h"
#include "net/NetTransport.h"
#include "net/NetworkObjectInfo.h"
#include "object/Delegates.h"
#include "object/Property.h"
#include "world/EngineTypes.h"

#include <memory>
#include <unordered_map>
#include <vector>

class AActor;
class APlayerController;
class FNetReader;
class FFunctionParams;
class FNetWriter;
class UClass;
class UFunction;
class UObject;
class UWorld;
class ULevel;
enum class ENetReadError : uint8;
struct FRepProperty;
struct FNetMessageView;

struct FNetServerSettings
{
    ENetMode NetMode = NM_DedicatedServer;   // NM_DedicatedServer or NM_ListenServer
    UClass* PlayerControllerClass = nullptr; // spawned per client; APlayerController when null
    int32 ChecksBeforeQuiet = 8;             // unchanged looks before an actor counts as quiet
    int32 QuietCheckInterval = 4;            // frames between looks at a quiet actor; 1 looks every frame
    int32 SweepFrames = 32;                  // frames in which a rolling sweep passes every actor of a level
};

class FNetDriver
{
public:
    /// A server for World (its net mode becomes Settings.NetMode), listening through Transport.
    static std::unique_ptr<FNetDriver> CreateServer(
        UWorld* World, std::unique_ptr<INetTransport> Transport, const FNetServerSettings& Settings = FNetServerSettings());
    /// A client for World (its net mode becomes NM_Client), connecting through Transport.
    static std::unique_ptr<FNetDriver> CreateClient(UWorld* World, std::unique_ptr<INetTransport> Transport);
    /// The driver of a world, or null.
    static FNetDriver* FindForWorld(const UWorld* World);

    virtual ~FNetDriver();
    FNetDriver(const FNetDriver&) = delete;
    FNetDriver& operator=(const FNetDriver&) = delete;

    /// Delivers what arrived since the last frame; call before the world ticks.
    void TickDispatch();
    /// Sends this frame's replication (server) or server calls (client); call after the world ticks.
    void TickFlush();
    /// One frame: TickDispatch, the world's tick of DeltaSeconds s, TickFlush.
    void Tick(float DeltaSeconds);
    /// Ends every connection (without notice events on this side) and stops networking.
    void Shutdown();

    /// Whether this is a server's driver (else a client's).
    bool IsServer() const { return bServer; }
    /// The world; null once it was destroyed.
    UWorld* GetWorld() const { return World; }
    /// The transport the driver runs over (tests send raw packets through it).
    INetTransport& GetTransport() { return *Transport; }
    /// Counters since the driver was created.
    const FNetDriverStats& GetStats() const { return Stats; }

    // ---- Server (a client has no client connections) ----
    /// Open client connections, in the order they came.
    virtual TArray<FNetConnection*> GetClientConnections() const { return {}; }
    /// The client connection whose player controller Actor's owner chain reaches, or null.
    virtual FNetConnection* GetOwningConnection(const AActor* /*Actor*/) const { return nullptr; }
    /// Closes a client's connection; its player controller and the actors it owns are destroyed.
    virtual void CloseConnection(FNetConnection& Connection);
    /// A client connected; its player controller exists.
    TMulticastDelegate<void(FNetConnection&)> OnClientConnected;
    /// A client's connection ended; its actors are about to be destroyed.
    TMulticastDelegate<void(FNetConnection&)> OnClientDisconnected;
    /// Makes the next flush look at Actor for changes even if it is quiet.
    virtual void ForceNetUpdate(const AActor* /*Actor*/) {}

    // ---- Client (a server has no server connection) ----
    /// The connection to the server; null before it connects and after it closed.
    virtual FNetConnection* GetServerConnection() const { return nullptr; }
    /// Whether the connection to the server is open.
    bool IsConnected() const { return GetServerConnection() != nullptr; }

    // ---- Both ----
    /// Net GUID of a replicated actor (server) or of a copy (client); 0 when it has none.
    virtual uint32 GetNetGUID(const AActor* Actor) const = 0;
    /// The actor (server) or copy (client) of a net GUID, or null.
    virtual AActor* FindActor(uint32 GUID) const = 0;

    // ---- Remote calls: used by CallRemoteFunction (net/RemoteCall.h) ----
    /// Client: whether Actor's owner chain reaches this client's player controller.
    virtual bool IsOwnedByThisClient(const AActor* /*Actor*/) const { return false; }
    /// Queues a call for the next flush: a multicast to every client the actor is relevant to,
    /// a client call to the owning connection, a server call to the server. Params is the
    /// function's parameter block.
    void SendRemoteCall(UObject* Target, const UFunction* Function, const void* Params);
    /// Counts and logs a call that was neither run nor sent.
    void DropRemoteCall(const UObject* Target, const UFunction* Function, const char* Reason);

protected:
    class FObjectMap;

    FNetDriver(UWorld* InWorld, std::unique_ptr<INetTransport> InTransport, bool bInServer);

    // What each side does with the frame.
    /// Handles one transport event of this frame.
    virtual void HandleEvent(FNetTransportEvent& Event) = 0;
    /// Writes and sends this frame's messages.
    virtual void Flush() = 0;
    /// Queues a remote call on Target (owned by Actor) for the next flush, or drops it.
    virtual void QueueRemoteCall(UObject* Target, AActor* Actor, const UFunction* Function, const void* Params) = 0;
    /// Marks every open connection closed and tells the transport.
    virtual void DisconnectAll() = 0;
    /// Ends Connection, whose peer speaks another wire version.
    virtual void DropPeer(FNetConnection& Connection) = 0;

    // Shared by both sides.
    void SendPackets(FNetConnection& Connection);
    void CountReadError(ENetReadError Error);
    /// Why a written remote call cannot be sent.
    enum class ECallRefusal : uint8
    {
        None,
        TooLarge,  // larger than one message
        NonFinite, // a parameter holds NaN or infinity
    };
    /// Writes a remote call's message: the target's GUID and subobject index, the function's id
    /// and its parameters from Params.
    static ECallRefusal WriteRemoteCall(
        FNetWriter& Writer, uint32 GUID, int32 SubIndex, int32 FunctionId, const UFunction* Function, const void* Params);
    /// Counts and logs a call that WriteRemoteCall refused.
    void DropRemoteCall(const UObject* Target, const UFunction* Function, ECallRefusal Refusal);
    /// Reads a remote call's parameters, which must fill the rest of the message; counts a failure.
    bool ReadRemoteCallParameters(FNetReader& Reader, FFunctionParams& Params);
    /// Logs dropped input with printf rules, up to a limit per driver.
    [[gnu::format(printf, 2, 3)]] void LogDrop(const char* Format, ...);
    static const APlayerController* FindOwningPlayer(const AActor* Actor);
    bool CheckPacket(FNetConnection& Connection, const TArray<uint8>& Data, TArray<FNetMessageView>& OutMessages);

    UWorld* World = nullptr;
    std::unique_ptr<INetTransport> Transport;
    bool bShutDown = false;
    FNetDriverStats Stats;
    uint64 FlushCounter = 0;
    std::vector<std::unique_ptr<FNetConnection>> ClosedConnections; // released between frames

private:
    void OnWorldCleanup(UWorld* CleanedWorld);
    void ReleaseClosedConnections();

    bool bServer = false;
    FDelegateHandle WorldCleanupHandle;
    int32 LoggedDrops = 0;
};
