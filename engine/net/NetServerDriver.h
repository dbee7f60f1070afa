#pragma once

// The server side of a net driver (see net/NetDriver.h): connections and their player
// controllers, finding what changed, and writing opens, calls, deltas and closes per
// connection. Made by FNetDriver::CreateServer; only net/ includes this header.

#include "net/NetDriver.h"

class FNetServerDriver final : public FNetDriver
{
public:
    FNetServerDriver(UWorld* InWorld, std::unique_ptr<INetTransport> InTransport, const FNetServerSettings& Settings);
    ~FNetServerDriver() override;

    TArray<FNetConnection*> GetClientConnections() const override;
    FNetConnection* GetOwningConnection(const AActor* Actor) const override;
    void CloseConnection(FNetConnection& Connection) override;
    void ForceNetUpdate(const AActor* Actor) override;
    uint32 GetNetGUID(const AActor* Actor) const override;
    AActor* FindActor(uint32 GUID) const override;

private:
    friend class FNetDriver::FObjectMap;

    void HandleEvent(FNetTransportEvent& Event) override;
    void Flush() override;
    void QueueRemoteCall(UObject* Target, AActor* Actor, const UFunction* Function, const void* Params) override;
    void DisconnectAll() override;
    void DropPeer(FNetConnection& Connection) override;

    void ServerAddConnection(FNetPeerId Peer);
    void ServerRemoveConnection(FNetConnection& Connection, bool bNotifyTransport);
    void ServerReceive(FNetConnection& Connection, const TArray<uint8>& Data);
    void ServerReceiveCall(FNetConnection& Connection, const uint8* Payload, int32 Length);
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
    /// The PropertyDelta message a connection's deltas of this flush are batched into.
    struct FDeltaBatch
    {
        bool bOpen = false;  // a PropertyDelta message is begun on the reliable lane
        uint32 LastGUID = 0; // net GUID of its last entry
    };
    void WriteObjectDelta(
        FNetConnection& Connection, FNetworkObjectInfo& Info, FActorChannel& Channel, int32 SubIndex, const TArray<int32>& Handles, EBlockKind Kind);
    void EndDeltaBatch(FNetConnection& Connection);
    /// Logs and counts, once per object, a value that is NaN or infinite or holds one.
    void RefuseNonFiniteValue(FNetworkObjectInfo& Info, int32 SubIndex, const FRepProperty* Rep);
    /// Logs and counts, once per property of an actor, a value too large for one message.
    void RefuseOversizedValue(FNetworkObjectInfo& Info, int32 SubIndex, int32 Handle, const FRepProperty* Rep, int32 Bytes);
    void WriteCloses(FNetConnection& Connection);
    int32 WriteBlock(FNetWriter& Writer, FNetConnection& Connection, FNetworkObjectInfo& Info, FActorChannel& Channel, int32 SubIndex,
        const TArray<int32>& Handles, EBlockKind Kind, FObjectMap& Map);
    void WriteHandle(FNetWriter& Writer, const FNetConnection& Connection, const UObject* Object, const FRepProperty* Rep, int32 Handle);

    FNetServerSettings ServerSettings;
    std::vector<std::unique_ptr<FNetConnection>> Connections; // by slot; null slots are free
    std::unordered_map<FNetPeerId, FNetConnection*> ConnectionsByPeer;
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
    std::vector<FDeltaBatch> DeltaBatches;        // by connection slot, during a flush's deltas
    uint32 NextGUID = 1;
    uint64 OpenVisitCounter = 0;
};
