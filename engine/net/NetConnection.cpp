/*
 * Keeps one link's channels in a map keyed by net GUID that owns them, so a channel lives from
 * AddChannel until RemoveChannel or the connection's end. The player controller is held weakly and
 * its getter can return null.
 */
#include "net/NetConnection.h"

#include "world/PlayerController.h"

FNetConnection::FNetConnection(FNetPeerId InPeer, int32 InSlot, int32 ReliablePacketLimit, int32 UnreliablePacketLimit)
    : ReliablePackets(ReliablePacketLimit), UnreliablePackets(UnreliablePacketLimit), Peer(InPeer), Slot(InSlot)
{
}

APlayerController* FNetConnection::GetPlayerController() const
{
    return PlayerController.Get();
}

FActorChannel* FNetConnection::FindChannel(uint32 GUID) const
{
    const auto Found = Channels.find(GUID);
    return Found == Channels.end() ? nullptr : Found->second.get();
}

FActorChannel& FNetConnection::AddChannel(uint32 GUID, AActor* Actor)
{
    check(!Channels.contains(GUID));
    auto Channel = std::make_unique<FActorChannel>(GUID, Actor);
    // Taken before the move empties Channel; the heap object itself stays put.
    FActorChannel& Added = *Channel;
    Channels.emplace(GUID, std::move(Channel));
    return Added;
}

// Destroys the channel, so pointers from FindChannel dangle afterwards. An unknown GUID does
// nothing.
void FNetConnection::RemoveChannel(uint32 GUID)
{
    Channels.erase(GUID);
}
