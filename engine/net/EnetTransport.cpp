/*
 * Carries packets over UDP by wrapping one ENet host. Listen and Connect start the library, build
 * the host and pass it to the private constructor, which registers it so that ENet's static
 * intercept callback can find the transport again. Peers are known outside by ids: AddPeer stores
 * the id in the ENet peer's data pointer and in the Peers map, and null data marks a peer without
 * an id. Poll turns ENet events into transport events, while Send and Disconnect queue work that
 * leaves with the next Flush or Poll.
 */
#include "net/EnetTransport.h"

#include "net/NetPacket.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
constexpr enet_uint8 ReliableChannel = 0;
constexpr enet_uint8 UnreliableChannel = 1;
constexpr size_t NumChannels = 2;

// ENet hosts and their transports, for the datagram intercept.
std::vector<std::pair<ENetHost*, FEnetTransport*>>& Hosts()
{
    static std::vector<std::pair<ENetHost*, FEnetTransport*>> Registered;
    return Registered;
}

bool InitializeEnet(FString* OutError)
{
    // The static local runs enet_initialize once per process and keeps the result, so after a
    // failure later calls fail too.
    static const bool bInitialized = enet_initialize() == 0;
    if (!bInitialized && OutError)
    {
        *OutError = "ENet could not be initialised";
    }
    return bInitialized;
}

bool MakeAddress(const FEnetSettings& Settings, ENetAddress& OutAddress, FString* OutError)
{
    OutAddress.port = Settings.Port;
    if (enet_address_set_host(&OutAddress, *Settings.Host) != 0)
    {
        if (OutError)
        {
            *OutError = FString("unknown host ") + Settings.Host;
        }
        return false;
    }
    return true;
}

FNetPeerId PeerIdOf(const ENetPeer* Peer)
{
    return static_cast<FNetPeerId>(reinterpret_cast<uintptr_t>(Peer->data));
}

int ENET_CALLBACK InterceptDatagram(ENetHost* Host, ENetEvent* /*Event*/)
{
    for (const auto& [RegisteredHost, Transport] : Hosts())
    {
        if (RegisteredHost == Host)
        {
            // Returning 1 tells ENet the datagram has been dealt with, so it goes no further; 0
            // lets normal processing go on.
            return Transport->DrawInboundDrop() ? 1 : 0;
        }
    }
    return 0;
}
} // namespace

FEnetTransport::FEnetTransport(ENetHost* InHost, const FEnetSettings& Settings)
    : Host(InHost), TimeoutMs(Settings.TimeoutMs), InboundLoss(Settings.InboundLoss), LossStream(Settings.LossSeed)
{
    Host->maximumPacketSize = static_cast<size_t>(NetMaxPacketSize);
    Host->maximumWaitingData = static_cast<size_t>(NetMaxPacketSize) * 4;
    Host->intercept = &InterceptDatagram;
    Hosts().emplace_back(Host, this);
}

std::unique_ptr<FEnetTransport> FEnetTransport::Listen(const FEnetSettings& Settings, FString* OutError)
{
    ENetAddress Address;
    if (!InitializeEnet(OutError) || !MakeAddress(Settings, Address, OutError))
    {
        return nullptr;
    }
    // A MaxClients of 0 or below still gives a host with one slot. The two zeros leave the
    // bandwidth unlimited.
    ENetHost* Host = enet_host_create(&Address, static_cast<size_t>(std::max(1, Settings.MaxClients)), NumChannels, 0, 0);
    if (!Host)
    {
        if (OutError)
        {
            *OutError = FString::Printf("cannot listen on %s:%u", *Settings.Host, static_cast<uint32>(Settings.Port));
        }
        return nullptr;
    }
    return std::unique_ptr<FEnetTransport>(new FEnetTransport(Host, Settings));
}

std::unique_ptr<FEnetTransport> FEnetTransport::Connect(const FEnetSettings& Settings, FString* OutError)
{
    ENetAddress Address;
    if (!InitializeEnet(OutError) || !MakeAddress(Settings, Address, OutError))
    {
        return nullptr;
    }
    ENetHost* Host = enet_host_create(nullptr, 1, NumChannels, 0, 0);
    if (!Host)
    {
        if (OutError)
        {
            *OutError = "cannot create a client socket";
        }
        return nullptr;
    }
    // From here the transport owns the host, so the early return below unregisters and destroys it
    // through the destructor.
    std::unique_ptr<FEnetTransport> Transport(new FEnetTransport(Host, Settings));
    ENetPeer* Server = enet_host_connect(Host, &Address, NumChannels, 0);
    if (!Server)
    {
        if (OutError)
        {
            *OutError = "cannot start a connection";
        }
        return nullptr;
    }
    Server->data = nullptr;
    return Transport;
}

FEnetTransport::~FEnetTransport()
{
    // Walks ENet's own slots rather than Peers, because a peer still connecting, or one already
    // passed to Disconnect, is missing from the map.
    for (size_t Index = 0; Index < Host->peerCount; ++Index)
    {
        ENetPeer* Peer = &Host->peers[Index];
        if (Peer->state != ENET_PEER_STATE_DISCONNECTED)
        {
            enet_peer_disconnect_now(Peer, 0);
        }
    }
    enet_host_flush(Host);
    auto& Registered = Hosts();
    Registered.erase(
        std::remove_if(Registered.begin(), Registered.end(), [this](const auto& Entry) { return Entry.second == this; }), Registered.end());
    enet_host_destroy(Host);
}

bool FEnetTransport::DrawInboundDrop()
{
    // With a chance of 0 the draw is skipped, so the stream does not advance while loss is off.
    const bool bDrop = InboundLoss > 0.f && LossStream.GetFraction() < InboundLoss;
    DroppedDatagrams += bDrop ? 1 : 0;
    return bDrop;
}

uint16 FEnetTransport::GetPort() const
{
    return Host->address.port;
}

FNetPeerId FEnetTransport::AddPeer(ENetPeer* Peer)
{
    // Ids start at 1, which keeps the stored pointer non-null for a connected peer; Poll relies on
    // that.
    const FNetPeerId Id = NextPeer++;
    Peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(Id));
    Peers.emplace(Id, Peer);
    // Minimum and maximum are equal, so ENet's retry limit (0 picks its default) cannot end the
    // wait before TimeoutMs.
    enet_peer_timeout(Peer, 0, TimeoutMs, TimeoutMs);
    // Pings give an idle link something to acknowledge several times per timeout: 5000 ms gives
    // min(500, 1250) = 500, 1000 ms gives 250, and 20 ms gives 5, raised to 10.
    enet_peer_ping_interval(Peer, std::max<uint32>(10, std::min<uint32>(ENET_PEER_PING_INTERVAL, TimeoutMs / 4)));
    return Id;
}

void FEnetTransport::Poll(TArray<FNetTransportEvent>& OutEvents)
{
    ENetEvent Event;
    while (enet_host_service(Host, &Event, 0) > 0)
    {
        FNetTransportEvent Out;
        switch (Event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            Out.Type = FNetTransportEvent::EType::Connected;
            Out.Peer = AddPeer(Event.peer);
            OutEvents.Add(std::move(Out));
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (Event.peer->data && Event.channelID < NumChannels)
            {
                Out.Type = FNetTransportEvent::EType::Received;
                Out.Peer = PeerIdOf(Event.peer);
                Out.Lane = Event.channelID == ReliableChannel ? ENetLane::Reliable : ENetLane::Unreliable;
                Out.Data = TArray<uint8>(Event.packet->data, static_cast<int32>(Event.packet->dataLength));
                OutEvents.Add(std::move(Out));
            }
            // The received packet belongs to this loop, so it is freed even when its data was
            // ignored.
            enet_packet_destroy(Event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // Null data means the peer never got an id or Disconnect has already forgotten it;
            // neither case is reported.
            if (Event.peer->data)
            {
                Out.Type = FNetTransportEvent::EType::Disconnected;
                Out.Peer = PeerIdOf(Event.peer);
                Peers.erase(Out.Peer);
                Event.peer->data = nullptr;
                OutEvents.Add(std::move(Out));
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
}

void FEnetTransport::Send(FNetPeerId Peer, ENetLane Lane, const uint8* Data, int32 Num)
{
    const auto Found = Peers.find(Peer);
    if (Found == Peers.end() || Num <= 0)
    {
        return;
    }
    const bool bReliable = Lane == ENetLane::Reliable;
    // Without the fragment flag ENet would send an unreliable packet larger than the MTU as
    // reliable fragments.
    const enet_uint32 Flags = bReliable ? ENET_PACKET_FLAG_RELIABLE : (ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    ENetPacket* Packet = enet_packet_create(Data, static_cast<size_t>(Num), Flags);
    // ENet takes over the packet when the send succeeds; after a failure it must be freed here.
    if (Packet && enet_peer_send(Found->second, bReliable ? ReliableChannel : UnreliableChannel, Packet) != 0)
    {
        enet_packet_destroy(Packet);
    }
}

void FEnetTransport::Flush()
{
    enet_host_flush(Host);
}

void FEnetTransport::Disconnect(FNetPeerId Peer)
{
    const auto Found = Peers.find(Peer);
    if (Found == Peers.end())
    {
        return;
    }
    // Clearing the id first keeps Poll from reporting the disconnect that ENet raises later for
    // this local request.
    Found->second->data = nullptr;
    enet_peer_disconnect(Found->second, 0);
    Peers.erase(Found);
}

int32 FEnetTransport::GetMaxPacketSize() const
{
    return NetMaxPacketSize;
}
