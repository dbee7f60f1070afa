#pragma once

// What a net driver needs from a transport: peers that connect and disconnect, and packets on
// two lanes. The reliable lane delivers every packet once and in order; the unreliable lane may
// lose or reorder packets. A server transport has one peer per client; a client transport has
// one peer, the server.

#include "core/Array.h"
#include "core/CoreTypes.h"

/// A peer of a transport; unique among the peers the transport has had.
using FNetPeerId = uint32;

enum class ENetLane : uint8
{
    Reliable,   // once and in order
    Unreliable, // may be lost or reordered
};

struct FNetTransportEvent
{
    enum class EType : uint8
    {
        Connected,    // the peer can now send and receive
        Disconnected, // the peer left, timed out or was disconnected
        Received,     // a packet arrived from the peer
    };

    EType Type = EType::Received;
    FNetPeerId Peer = 0;
    ENetLane Lane = ENetLane::Reliable; // of a received packet
    TArray<uint8> Data;                 // a received packet
};

class INetTransport
{
public:
    virtual ~INetTransport() = default;

    /// Appends what happened since the last call, in the order it happened.
    virtual void Poll(TArray<FNetTransportEvent>& OutEvents) = 0;
    /// Queues a packet for a connected peer; packets to unknown peers are ignored.
    virtual void Send(FNetPeerId Peer, ENetLane Lane, const uint8* Data, int32 Num) = 0;
    /// Hands queued packets to the network.
    virtual void Flush() = 0;
    /// Ends the connection with a peer; no Disconnected event follows for it.
    virtual void Disconnect(FNetPeerId Peer) = 0;
    /// Largest packet the transport carries, bytes.
    virtual int32 GetMaxPacketSize() const = 0;
};
