/*
 * Simulates a network inside one process by passing packets through queues in a shared FHub. Each
 * client has an FLink with one queue per direction, and Enqueue fixes a packet's delivery frame,
 * loss and delay at the moment it is sent. The server transport's Poll advances the frame counter;
 * both transports then use Drain to turn the entries that are due into events. Disconnecting
 * closes the caller's own side at once and queues a notice for the other side.
 */
#include "net/LoopbackNetwork.h"

#include "core/math/RandomStream.h"
#include "net/NetPacket.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// Ends the resend loop even when ReliableLoss is 1; with a resend delay of 2 a packet is then 32
// frames late.
constexpr int32 MaxResends = 16;

enum class EEntryKind : uint8
{
    Connect,
    Disconnect,
    Data,
};

struct FEntry
{
    EEntryKind Kind = EEntryKind::Data;
    ENetLane Lane = ENetLane::Reliable;
    TArray<uint8> Data;
    uint64 DeliverFrame = 0;
    bool bDelayed = false; // reordered behind later packets
    // Order of sending across the whole hub; it breaks ties between entries due in the same frame.
    uint64 Sequence = 0;
};

// One direction of one link.
struct FQueue
{
    std::vector<FEntry> Entries;
    // Delivery frame of the latest reliable entry; a later reliable entry is not scheduled before
    // it.
    uint64 LastReliableFrame = 0;
};

// The two flags can differ for a while: the side that disconnects closes at once, the other when
// the queued notice reaches it.
struct FLink
{
    FQueue ToServer;
    FQueue ToClient;
    bool bServerOpen = true; // the server side still takes and gives packets
    bool bClientOpen = true; // the client side still takes and gives packets
};
} // namespace

class FLoopbackNetwork::FHub
{
public:
    explicit FHub(const FLoopbackSettings& InSettings) : Settings(InSettings), Random(InSettings.Seed) {}

    FLoopbackSettings Settings;
    FRandomStream Random;
    uint64 Frame = 0;
    uint64 NextSequence = 0;
    int64 Lost = 0;
    int64 Resends = 0;
    bool bHasServer = false;
    // Links are kept after both sides close, so a client transport can look up its own id at any
    // time. The map's order also fixes the order in which the server drains its clients.
    std::map<FNetPeerId, FLink> Links; // by client id
    FNetPeerId NextClient = 1;

    void Enqueue(FQueue& Queue, EEntryKind Kind, ENetLane Lane, const uint8* Data, int32 Num, bool bFromClient)
    {
        FEntry Entry;
        Entry.Kind = Kind;
        Entry.Lane = Kind == EEntryKind::Data ? Lane : ENetLane::Reliable;
        // In frame 10 with LatencyFrames 2, a server packet is due in frame 12 and a client packet
        // in frame 13. The extra frame is there because the server has already polled when the
        // clients send.
        Entry.DeliverFrame = Frame + static_cast<uint64>(Settings.LatencyFrames) + (bFromClient ? 1 : 0);
        Entry.Sequence = NextSequence++;
        if (Entry.Lane == ENetLane::Unreliable)
        {
            // A chance of 0 takes no draw, so switching an effect on or off changes which draws
            // the later packets get.
            if (Settings.UnreliableLoss > 0.f && Random.GetFraction() < Settings.UnreliableLoss)
            {
                ++Lost;
                return;
            }
            // A packet delayed from frame 10 to 11 also sorts behind undelayed ones due in 11, so
            // one sent a frame later overtakes it.
            if (Settings.ReorderChance > 0.f && Random.GetFraction() < Settings.ReorderChance)
            {
                Entry.bDelayed = true;
                Entry.DeliverFrame += 1;
            }
        }
        else
        {
            // Every failed attempt adds at least one frame: due in 10 with two failures at a delay
            // of 2 gives 14.
            for (int32 Attempt = 0; Attempt < MaxResends && Settings.ReliableLoss > 0.f && Random.GetFraction() < Settings.ReliableLoss; ++Attempt)
            {
                ++Resends;
                Entry.DeliverFrame += static_cast<uint64>(std::max(1, Settings.ResendDelayFrames));
            }
            // Raises a reliable packet to the frame of the one before it, which keeps their order
            // after resends and also after SetSettings lowers the latency.
            Entry.DeliverFrame = std::max(Entry.DeliverFrame, Queue.LastReliableFrame);
            Queue.LastReliableFrame = Entry.DeliverFrame;
        }
        // An entry without bytes is still queued, so an empty Send arrives as a Received event
        // with no data.
        if (Data && Num > 0)
        {
            Entry.Data = TArray<uint8>(Data, Num);
        }
        Queue.Entries.push_back(std::move(Entry));
    }

    // Moves the entries due by now out of Queue, in delivery order.
    std::vector<FEntry> TakeDue(FQueue& Queue)
    {
        std::vector<FEntry> Due;
        // Entries that are not due go to the front and stay in the queue; the due ones at the back
        // are moved out.
        auto Split = std::stable_partition(
            Queue.Entries.begin(), Queue.Entries.end(), [this](const FEntry& Entry) { return Entry.DeliverFrame > Frame; });
        std::move(Split, Queue.Entries.end(), std::back_inserter(Due));
        Queue.Entries.erase(Split, Queue.Entries.end());
        // Sequence is unique, so no two entries compare equal and the result does not depend on
        // the sort being stable.
        std::sort(Due.begin(), Due.end(), [](const FEntry& A, const FEntry& B) {
            if (A.DeliverFrame != B.DeliverFrame)
            {
                return A.DeliverFrame < B.DeliverFrame;
            }
            if (A.bDelayed != B.bDelayed)
            {
                return !A.bDelayed;
            }
            return A.Sequence < B.Sequence;
        });
        return Due;
    }
};

namespace
{
using FHub = FLoopbackNetwork::FHub;

void AppendEvent(TArray<FNetTransportEvent>& OutEvents, FEntry& Entry, FNetPeerId Peer)
{
    FNetTransportEvent Event;
    Event.Peer = Peer;
    switch (Entry.Kind)
    {
    case EEntryKind::Connect:
        Event.Type = FNetTransportEvent::EType::Connected;
        break;
    case EEntryKind::Disconnect:
        Event.Type = FNetTransportEvent::EType::Disconnected;
        break;
    case EEntryKind::Data:
        Event.Type = FNetTransportEvent::EType::Received;
        Event.Lane = Entry.Lane;
        Event.Data = std::move(Entry.Data);
        break;
    }
    OutEvents.Add(std::move(Event));
}

// Delivers the entries of Queue due by now as events from Peer while bOpen holds. A disconnect
// closes the side, and a closed side drops what is left.
void Drain(FHub& Hub, FQueue& Queue, bool& bOpen, FNetPeerId Peer, TArray<FNetTransportEvent>& OutEvents)
{
    for (FEntry& Entry : Hub.TakeDue(Queue))
    {
        if (!bOpen)
        {
            break;
        }
        if (Entry.Kind == EEntryKind::Disconnect)
        {
            // The disconnect itself is still reported below; the next entry then ends the loop.
            bOpen = false;
        }
        AppendEvent(OutEvents, Entry, Peer);
    }
    if (!bOpen)
    {
        Queue.Entries.clear();
    }
}

class FLoopbackServerTransport final : public INetTransport
{
public:
    explicit FLoopbackServerTransport(std::shared_ptr<FHub> InHub) : Hub(std::move(InHub))
    {
        checkf(!Hub->bHasServer, "a loopback network has one server");
        Hub->bHasServer = true;
    }
    ~FLoopbackServerTransport() override
    {
        // Clients that are still open get a disconnect notice, which they can read later because
        // they share ownership of the hub.
        for (auto& [Id, Link] : Hub->Links)
        {
            Disconnect(Id);
        }
        Hub->bHasServer = false;
    }

    void Poll(TArray<FNetTransportEvent>& OutEvents) override
    {
        // This is the network's clock: without a server poll, entries due in later frames stay
        // queued.
        ++Hub->Frame;
        for (auto& [Id, Link] : Hub->Links)
        {
            Drain(*Hub, Link.ToServer, Link.bServerOpen, Id, OutEvents);
        }
    }
    void Send(FNetPeerId Peer, ENetLane Lane, const uint8* Data, int32 Num) override
    {
        const auto Found = Hub->Links.find(Peer);
        if (Found != Hub->Links.end() && Found->second.bServerOpen && Found->second.bClientOpen)
        {
            Hub->Enqueue(Found->second.ToClient, EEntryKind::Data, Lane, Data, Num, false);
        }
    }
    void Flush() override {}
    void Disconnect(FNetPeerId Peer) override
    {
        const auto Found = Hub->Links.find(Peer);
        if (Found == Hub->Links.end() || !Found->second.bServerOpen)
        {
            return;
        }
        // Packets still on their way to the server are discarded, and the server gets no event for
        // its own request. The notice to the client travels as reliable, behind the reliable data
        // sent earlier.
        Found->second.bServerOpen = false;
        Found->second.ToServer.Entries.clear();
        if (Found->second.bClientOpen)
        {
            Hub->Enqueue(Found->second.ToClient, EEntryKind::Disconnect, ENetLane::Reliable, nullptr, 0, false);
        }
    }
    int32 GetMaxPacketSize() const override { return NetMaxPacketSize; }

private:
    std::shared_ptr<FHub> Hub;
};

class FLoopbackClientTransport final : public INetTransport
{
public:
    // Hub is declared before Id, so it is already set when the id is drawn from it.
    explicit FLoopbackClientTransport(std::shared_ptr<FHub> InHub) : Hub(std::move(InHub)), Id(Hub->NextClient++)
    {
        FLink& Link = Hub->Links[Id];
        Hub->Enqueue(Link.ToServer, EEntryKind::Connect, ENetLane::Reliable, nullptr, 0, true);
    }
    ~FLoopbackClientTransport() override { Disconnect(ServerPeer); }

    void Poll(TArray<FNetTransportEvent>& OutEvents) override
    {
        FLink& Link = Hub->Links[Id];
        // The client's first poll reports the connection without waiting for the server to see the
        // Connect entry; a client closed before that poll reports nothing.
        if (!bReportedConnect && Link.bClientOpen)
        {
            bReportedConnect = true;
            FNetTransportEvent Event;
            Event.Type = FNetTransportEvent::EType::Connected;
            Event.Peer = ServerPeer;
            OutEvents.Add(std::move(Event));
        }
        Drain(*Hub, Link.ToClient, Link.bClientOpen, ServerPeer, OutEvents);
    }
    void Send(FNetPeerId Peer, ENetLane Lane, const uint8* Data, int32 Num) override
    {
        FLink& Link = Hub->Links[Id];
        if (Peer == ServerPeer && Link.bClientOpen && Link.bServerOpen)
        {
            Hub->Enqueue(Link.ToServer, EEntryKind::Data, Lane, Data, Num, true);
        }
    }
    void Flush() override {}
    void Disconnect(FNetPeerId Peer) override
    {
        FLink& Link = Hub->Links[Id];
        if (Peer != ServerPeer || !Link.bClientOpen)
        {
            return;
        }
        Link.bClientOpen = false;
        Link.ToClient.Entries.clear();
        if (Link.bServerOpen)
        {
            Hub->Enqueue(Link.ToServer, EEntryKind::Disconnect, ENetLane::Reliable, nullptr, 0, true);
        }
    }
    int32 GetMaxPacketSize() const override { return NetMaxPacketSize; }

private:
    // Client ids start at 1, so 0 cannot clash with one of them.
    static constexpr FNetPeerId ServerPeer = 0;
    std::shared_ptr<FHub> Hub;
    FNetPeerId Id;
    bool bReportedConnect = false;
};
} // namespace

FLoopbackNetwork::FLoopbackNetwork(const FLoopbackSettings& Settings) : Hub(std::make_shared<FHub>(Settings)) {}

FLoopbackNetwork::~FLoopbackNetwork() = default;

std::unique_ptr<INetTransport> FLoopbackNetwork::CreateServerTransport()
{
    return std::make_unique<FLoopbackServerTransport>(Hub);
}

std::unique_ptr<INetTransport> FLoopbackNetwork::CreateClientTransport()
{
    return std::make_unique<FLoopbackClientTransport>(Hub);
}

void FLoopbackNetwork::SetSettings(const FLoopbackSettings& Settings)
{
    // Entries already queued keep the delivery frame they were given under the old settings.
    if (Settings.Seed != Hub->Settings.Seed)
    {
        Hub->Random.Initialize(Settings.Seed);
    }
    Hub->Settings = Settings;
}

const FLoopbackSettings& FLoopbackNetwork::GetSettings() const
{
    return Hub->Settings;
}

int64 FLoopbackNetwork::GetLostPackets() const
{
    return Hub->Lost;
}

int64 FLoopbackNetwork::GetResends() const
{
    return Hub->Resends;
}

uint64 FLoopbackNetwork::GetFrame() const
{
    return Hub->Frame;
}
