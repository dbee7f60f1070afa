#pragma once

// One end of a link between a server and a client: on the server one per client, on a client
// the one to its server. It holds the connection's channels, the packets being built and the
// remote calls queued for the next flush.

#include "core/Array.h"
#include "core/CoreTypes.h"
#include "net/ActorChannel.h"
#include "net/NetObjectSlotMap.h"
#include "net/NetPacket.h"
#include "net/NetTransport.h"
#include "object/WeakObjectPtr.h"

#include <memory>
#include <unordered_map>
#include <vector>

class APlayerController;

class FNetConnection
{
public:
    FNetConnection(FNetPeerId InPeer, int32 InSlot, int32 ReliablePacketLimit, int32 UnreliablePacketLimit);

    /// The transport's peer of this connection.
    FNetPeerId GetPeer() const { return Peer; }
    /// Index of the connection among the driver's connections; reused after it closes.
    int32 GetSlot() const { return Slot; }
    /// Server: the client's player controller. Client: its own controller's copy, once received.
    APlayerController* GetPlayerController() const;
    /// Whether the connection has ended (its channels are gone).
    bool IsClosed() const { return bClosed; }
    /// Channel of an actor by net GUID, or null.
    FActorChannel* FindChannel(uint32 GUID) const;
    /// Number of open channels.
    int32 NumChannels() const { return static_cast<int32>(Channels.size()); }
    /// Bytes handed to the transport by the last flush, and in all.
    int64 GetBytesSentLastFlush() const { return BytesSentLastFlush; }
    int64 GetBytesSent() const { return BytesSent; }

    // ---- Internal: used by the net driver ----

    /// A remote call serialised at call time, sent at the next flush.
    struct FQueuedCall
    {
        uint32 GUID = 0; // target actor
        ENetLane Lane = ENetLane::Reliable;
        std::vector<uint8> Payload; // the whole RemoteCall payload
    };

    FActorChannel& AddChannel(uint32 GUID, AActor* Actor);
    void RemoveChannel(uint32 GUID);
    std::unordered_map<uint32, std::unique_ptr<FActorChannel>>& GetChannels() { return Channels; }

    TWeakObjectPtr<APlayerController> PlayerController;
    FNetPacketBuilder ReliablePackets;
    FNetPacketBuilder UnreliablePackets;
    TArray<uint32> PendingOpens;            // server: actors to open at the next flush
    TArray<FQueuedCall> QueuedCalls;        // in call order
    TArray<uint32> ChannelsWithDeferred;    // server: channels holding deferred handles
    TNetObjectSlotMap<uint32> GUIDsByActor; // client: net GUID of each copy
    bool bClosed = false;
    int64 BytesSentLastFlush = 0;
    int64 BytesSent = 0;

private:
    FNetPeerId Peer = 0;
    int32 Slot = INDEX_NONE;
    std::unordered_map<uint32, std::unique_ptr<FActorChannel>> Channels;
};
