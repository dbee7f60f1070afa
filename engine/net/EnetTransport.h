#pragma once

// The UDP transport, through ENet, so a server and its clients can run as separate processes.
// Reliable packets travel on ENet channel 0 (reliable, sequenced), unreliable ones on channel 1
// (unsequenced). A peer that sends nothing for TimeoutMs is dropped and reported as
// disconnected.

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/math/RandomStream.h"
#include "net/NetTransport.h"

#include <memory>
#include <unordered_map>

struct _ENetHost;
struct _ENetPeer;

struct FEnetSettings
{
    FString Host = "127.0.0.1"; // address the server binds, or the client connects to
    uint16 Port = 0;            // the server's port; 0 lets a server pick a free one (see GetPort)
    int32 MaxClients = 32;      // connections a server accepts
    uint32 TimeoutMs = 5000;    // ms of silence after which a peer counts as gone
    float InboundLoss = 0.f;    // for tests: chance each arriving datagram is dropped, 0..1
    int32 LossSeed = 1;         // seed of those drops
};

class FEnetTransport final : public INetTransport
{
public:
    /// A server bound to Settings.Host:Settings.Port; null with a message when binding fails.
    static std::unique_ptr<FEnetTransport> Listen(const FEnetSettings& Settings, FString* OutError = nullptr);
    /// A client connecting to Settings.Host:Settings.Port; null with a message when it cannot start.
    static std::unique_ptr<FEnetTransport> Connect(const FEnetSettings& Settings, FString* OutError = nullptr);
    ~FEnetTransport() override;

    /// The local port (the one a server listens on).
    uint16 GetPort() const;
    /// Changes the chance of dropping arriving datagrams (tests).
    void SetInboundLoss(float Chance) { InboundLoss = Chance; }
    /// Datagrams dropped by InboundLoss so far.
    int64 GetDroppedDatagrams() const { return DroppedDatagrams; }

    void Poll(TArray<FNetTransportEvent>& OutEvents) override;
    void Send(FNetPeerId Peer, ENetLane Lane, const uint8* Data, int32 Num) override;
    void Flush() override;
    void Disconnect(FNetPeerId Peer) override;
    int32 GetMaxPacketSize() const override;

    /// Draws whether the datagram arriving now is dropped (InboundLoss).
    bool DrawInboundDrop();

private:
    FEnetTransport(_ENetHost* InHost, const FEnetSettings& Settings);
    FNetPeerId AddPeer(_ENetPeer* Peer);

    _ENetHost* Host = nullptr;
    uint32 TimeoutMs = 5000;
    float InboundLoss = 0.f;
    FRandomStream LossStream;
    int64 DroppedDatagrams = 0;
    std::unordered_map<FNetPeerId, _ENetPeer*> Peers;
    FNetPeerId NextPeer = 1;
};
