#pragma once

// An in-process network: one server transport and any number of client transports in one
// process, each driving its own world. Its clock is the server's frame: every poll of the
// server's transport starts a frame, so run the server's frame first in each frame.
//
// A packet from the server reaches the clients in the same frame, one from a client reaches
// the server in the next; LatencyFrames adds whole frames to both. Unreliable packets can be
// lost and can arrive after the packet sent after them; a reliable packet is never lost, but
// one whose send "failed" arrives ResendDelayFrames later, and the ones behind it wait for it.
// All draws come from one stream seeded with Seed, so a run repeats exactly.

#include "core/CoreTypes.h"
#include "net/NetTransport.h"

#include <memory>

struct FLoopbackSettings
{
    int32 LatencyFrames = 0;     // extra frames every packet takes
    float UnreliableLoss = 0.f;  // chance an unreliable packet is lost, 0..1
    float ReliableLoss = 0.f;    // chance a reliable packet needs a resend, 0..1 (each resend can fail again)
    int32 ResendDelayFrames = 2; // frames one resend takes
    float ReorderChance = 0.f;   // chance an unreliable packet arrives after the next one, 0..1
    int32 Seed = 1;              // seed of the loss and reordering draws
};

class FLoopbackNetwork
{
public:
    explicit FLoopbackNetwork(const FLoopbackSettings& Settings = FLoopbackSettings());
    ~FLoopbackNetwork();
    FLoopbackNetwork(const FLoopbackNetwork&) = delete;
    FLoopbackNetwork& operator=(const FLoopbackNetwork&) = delete;

    /// The server's transport; a network has one.
    std::unique_ptr<INetTransport> CreateServerTransport();
    /// A client's transport, connecting at once. Destroying it without Disconnect looks to the
    /// server like a client that timed out.
    std::unique_ptr<INetTransport> CreateClientTransport();

    /// Changes latency, loss and reordering from the next packet on; a new seed restarts the
    /// draws, the same seed carries on with them.
    void SetSettings(const FLoopbackSettings& Settings);
    const FLoopbackSettings& GetSettings() const;
    /// Unreliable packets lost so far.
    int64 GetLostPackets() const;
    /// Reliable packet resends so far.
    int64 GetResends() const;
    /// Frames begun by the server's polls.
    uint64 GetFrame() const;

    class FHub;

private:
    std::shared_ptr<FHub> Hub;
};
