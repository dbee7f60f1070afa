#pragma once

// The net driver of one world: a server with one connection per client, or a client with one
// connection to its server, over any transport (net/NetTransport.h).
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

    ~FNetDriver();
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

    // ---- Server ----
    /// Open client connections, in the order they came.
    TArray<FNetConnection*> GetClientConnections() const;
    /// The client connection whose player controller Actor's owner chain reaches, or null.
    FNetConnection* GetOwningConnection(const AActor* Actor) const;
    /// Closes a client's connection; its player controller and the actors it owns are destroyed.
    void CloseConnection(FNetConnection& Connection);
    /// A client connected; its player controller exists.
    TMulticastDelegate<void(FNetConnection&)> OnClientConnected;
    /// A client's connection ended; its actors are about to be destroyed.
    TMulticastDelegate<void(FNetConnection&)> OnClientDisconnected;
    /// Makes the next flush look at Actor for changes even if it is quiet.
    void ForceNetUpdate(const AActor* Actor);

    // ---- Client ----
    /// The connection to the server; null before it connects and after it closed.
    FNetConnection* GetServerConnection() const;
    /// Whether the connection to the server is open.
    bool IsConnected() const { return GetServerConnection() != nullptr; }

    // ---- Both ----
    /// Net GUID of a replicated actor (server) or of a copy (client); 0 when it has none.
    uint32 GetNetGUID(const AActor* Actor) const;
    /// The actor (server) or copy (client) of a net GUID, or null.
    AActor* FindActor(uint32 GUID) const;

    // ---- Remote calls: used by CallRemoteFunction (net/RemoteCall.h) ----
    /// Client: whether Actor's owner chain reaches this client's player controller.
    bool IsOwnedByThisClient(const AActor* Actor) const;
    /// Queues a call for the next flush: a multicast to every client the actor is relevant to,
    /// a client call to the owning connection, a server call to the server. Params is the
    /// function's parameter block.
    void SendRemoteCall(UObject* Target, const UFunction* Function, const void* Params);
    /// Counts and logs a call that was neither run nor sent.
    void DropRemoteCall(const UObject* Target, const UFunction* Function, const char* Reason);

private:
    class FObjectMap;

    FNetDriver(UWorld* InWorld, std::unique_ptr<INetTransport> InTransport, bool bInServer);
    void OnWorldCleanup(UWorld* CleanedWorld);
    void ReleaseClosedConnections();
    void SendPackets(FNetConnection& Connection);
    void CountReadError(ENetReadError Error);
    /// Reads a remote call's parameters, which must fill the rest of the message; counts a failure.
    bool ReadRemoteCallParameters(FNetReader& Reader, FFunctionParams& Params);
    void LogDrop(const char* Format, uint64 A = 0, uint64 B = 0, const char* Text = nullptr);
    static const APlayerController* FindOwningPlayer(const AActor* Actor);
    bool CheckPacket(FNetConnection& Connection, const TArray<uint8>& Data, TArray<FNetMessageView>& OutMessages);

    // Server (NetDriverServer.cpp)
    void ServerHandleEvent(FNetTransportEvent& Event);
    void ServerAddConnection(FNetPeerId Peer);
    void ServerRemoveConnection(FNetConnection& Connection, bool bNotifyTransport);
    void ServerReceive(FNetConnection& Connection, const TArray<uint8>& Data);
    void ServerReceiveCall(FNetConnection& Connection, const uint8* Payload, int32 Length);
    void ServerFlush();
    void ServerFindChanges();
    void FindNewActors();
    void ConsiderActor(AActor* Actor);
    void Wake(FNetworkObjectInfo& Info);
    FNetworkObjectInfo* FindInfo(const AActor* Actor) const;
    FNetworkObjectInfo* FindInfo(uint32 GUID) const;
    FNetworkObjectInfo* RegisterActor(AActor* Actor);
    void ScanSubobjects(FNetworkObjectInfo& Info, AActor* Actor);
    bool UpdateInfo(FNetworkObjectInfo& Info, AActor* Actor);
    bool IsRelevantTo(const AActor* Actor, const FNetConnection& Connection) const;
    ENetRole GetRoleFor(const AActor* Actor, const FNetConnection& Connection) const;
    bool IsConditionMet(ELifetimeCondition Condition, const AActor* Actor, const FNetConnection& Connection, bool bInitial) const;
    void WriteOpens(FNetConnection& Connection);
    void OpenChannel(FNetConnection& Connection, FNetworkObjectInfo& Info, uint64 Visit);
    void WriteSubobjectOpen(
        FNetWriter& Writer, FNetConnection& Connection, FNetworkObjectInfo& Info, FActorChannel& Channel, FReplicatedSubobject& Sub, FObjectMap& Map);
    void WriteCalls(FNetConnection& Connection);
    void WriteDeltas(const TArray<FNetConnection*>& Open);
    void WriteDeferred(FNetConnection& Connection);
    /// What a block of values is written for.
    enum class EBlockKind : uint8
    {
        Open,     // a channel or subobject opens: every value, the initial-only ones included
        Delta,    // changes: values that differ from the shadow, initial-only ones never
        Deferred, // values of an open whose references had not resolved: those that differ now
    };
    void WriteObjectDelta(
        FNetConnection& Connection, FNetworkObjectInfo& Info, FActorChannel& Channel, int32 SubIndex, const TArray<int32>& Handles, EBlockKind Kind);
    void WriteCloses(FNetConnection& Connection);
    int32 WriteBlock(FNetWriter& Writer, FNetConnection& Connection, FNetworkObjectInfo& Info, FActorChannel& Channel, int32 SubIndex,
        const TArray<int32>& Handles, EBlockKind Kind, FObjectMap& Map);
    void WriteHandle(FNetWriter& Writer, const FNetConnection& Connection, const UObject* Object, const FRepProperty* Rep, int32 Handle);
    void ServerQueueCall(UObject* Target, AActor* Actor, const UFunction* Function, const void* Params);

    // Client (NetDriverClient.cpp)
    void ClientHandleEvent(FNetTransportEvent& Event);
    void ClientCloseConnection();
    void ClientReceive(const TArray<uint8>& Data);
    void ClientReceiveOpen(const uint8* Payload, int32 Length);
    void ClientReceiveSubobjectOpen(const uint8* Payload, int32 Length);
    void ClientReceiveCall(const uint8* Payload, int32 Length);
    void ClientReceiveDelta(const uint8* Payload, int32 Length);
    void ClientReceiveSubobjectClose(const uint8* Payload, int32 Length);
    void ClientReceiveClose(const uint8* Payload, int32 Length);
    bool ClientReadBlock(FNetReader& Reader, UObject* Object, const FRepLayout& Layout, bool bApply);
    bool ClientReadHandle(FNetReader& Reader, UObject* Object, const FRepLayout& Layout, int32 Handle, bool bApply);
    bool ClientReadSubobjectHeader(FNetReader& Reader, int32& OutSubIndex, UClass*& OutClass, FString& OutName);
    UActorComponent* ClientBindSubobject(FActorChannel& Channel, AActor* Copy, int32 SubIndex, UClass* Class, const FString& Name);
    void ClientQueueServerCall(UObject* Target, AActor* Actor, const UFunction* Function, const void* Params);
    void ClientFlush();

    UWorld* World = nullptr;
    std::unique_ptr<INetTransport> Transport;
    bool bServer = false;
    bool bShutDown = false;
    FNetDriverStats Stats;
    FDelegateHandle WorldCleanupHandle;
    int32 LoggedDrops = 0;
    uint64 FlushCounter = 0;

    // Server state
    FNetServerSettings ServerSettings;
    std::vector<std::unique_ptr<FNetConnection>> Connections; // by slot; null slots are free
    std::unordered_map<FNetPeerId, FNetConnection*> ConnectionsByPeer;
    std::vector<std::unique_ptr<FNetConnection>> ClosedConnections; // released between frames
    std::vector<std::unique_ptr<FNetworkObjectInfo>> Infos;
    /// Per entry of Infos, what each flush reads to decide whether to look at the actor.
    struct FInfoSchedule
    {
        int32 ObjectIndex = INDEX_NONE; // the actor's object slot
        int32 ObjectSerial = 0;         // and that slot's serial while the actor lives
        uint32 Phase = 0;               // spreads the looks at quiet actors over the frames
        int32 UnchangedChecks = 0;      // looks in a row that found nothing
    };
    std::vector<FInfoSchedule> Schedule;
    /// Where the last flush stopped in each level's actor list.
    struct FLevelScan
    {
        const ULevel* Level = nullptr;
        int32 Count = 0;              // actors the last flush saw
        const AActor* Last = nullptr; // the last of them
        int32 SweepCursor = 0;        // next index of the rolling sweep
    };
    std::vector<FLevelScan> LevelScans;
    TArray<TWeakObjectPtr<AActor>> WaitingActors; // replicated but not yet in play
    std::unordered_map<uint32, FNetworkObjectInfo*> InfosByGUID;
    TNetObjectSlotMap<FNetworkObjectInfo*> InfosByActor;
    TArray<FNetworkObjectInfo*> DirtyInfos;       // changed at this flush
    TArray<FNetworkObjectInfo*> ClosingInfos;     // leaving at this flush
    TArray<FNetworkObjectInfo*> SubobjectChanges; // with components found or closed at this flush
    TArray<FActorChannel*> OpenedChannels;        // opened by this flush
    uint32 NextGUID = 1;
    uint64 OpenVisitCounter = 0;

    // Client state
    std::unique_ptr<FNetConnection> ServerConnection;
};
