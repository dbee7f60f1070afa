#pragma once

// Framing of the one wire format (version NetWireVersion).
//
//   Packet  := Magic:u8 ('S') Version:u8 Message*
//   Message := Type:u8 Length:u24 (little-endian) Payload[Length]
//
// Payloads (see object/NetArchive.h for the value encodings; GUID and counts are varints):
//   ChannelOpen    GUID ClassPath Role:u8 Transform Block SubCount (SubIndex ClassPath Name Block)*
//   SubobjectOpen  GUID SubIndex ClassPath Name Block
//   RemoteCall     GUID SubIndex FunctionId Parameter*
//   PropertyDelta  (Key [SubIndex] Block)+
//   SubobjectClose GUID SubIndex
//   ChannelClose   GUID
//   Block          := Count (Handle Value)*
//   Key            := zigzag(GUID - the previous entry's GUID, 0 for the first) << 1 | SubIndex != 0;
//                     the SubIndex follows only when that bit is set
//   Transform      := Location (3 floats, on the zero origin) Rotation (quaternion, 4 floats) Scale (3 floats)
// SubIndex 0 is the actor itself, 1 and up its replicated components in the order the server
// found them. Handles of an actor: 0 its role on the receiver, 1 its attachment, 2 its
// movement, then its replicated properties in registration order from 3; of a component: its
// replicated properties from 0. FunctionId indexes the class's remote functions, parents' first.

#include "core/Array.h"
#include "core/CoreTypes.h"
#include "object/NetArchive.h"

inline constexpr uint8 NetPacketMagic = 0x53;
inline constexpr uint8 NetWireVersion = 2;
inline constexpr int32 NetPacketHeaderSize = 2;
inline constexpr int32 NetMessageHeaderSize = 4;
/// Largest packet a receiver accepts, bytes.
inline constexpr int32 NetMaxPacketSize = 1 << 20;
/// Largest message payload a receiver accepts, bytes.
inline constexpr int32 NetMaxMessageSize = NetMaxPacketSize - NetPacketHeaderSize - NetMessageHeaderSize;

enum class ENetMessage : uint8
{
    ChannelOpen = 1,
    SubobjectOpen = 2,
    RemoteCall = 3,
    PropertyDelta = 4,
    SubobjectClose = 5,
    ChannelClose = 6,
};

/// Builds packets of whole messages; a packet is cut before a message that would take it past
/// the soft limit, unless that message is the packet's first.
class FNetPacketBuilder
{
public:
    explicit FNetPacketBuilder(int32 InSoftLimit) : SoftLimit(InSoftLimit) {}

    /// Starts a message; write its payload to the returned writer, then end or cancel it.
    FNetWriter& BeginMessage(ENetMessage Type);
    /// Closes the message begun last (its length is filled in) and cuts the packet when due.
    void EndMessage();
    /// Drops the message begun last.
    void CancelMessage();
    /// Whether a message is begun and not yet ended or cancelled.
    bool IsMessageOpen() const { return MessageStart != INDEX_NONE; }
    /// Payload bytes of the open message so far; 0 when none is open.
    int32 GetMessageSize() const { return IsMessageOpen() ? Writer.Num() - MessageStart - NetMessageHeaderSize : 0; }
    /// The writer of the open packet (for object maps and the payload being written).
    FNetWriter& GetWriter() { return Writer; }
    /// Whether nothing was written since the last TakePackets.
    bool IsEmpty() const { return Packets.IsEmpty() && Writer.Num() == 0; }
    /// Moves the finished packets out, the open one included.
    void TakePackets(TArray<TArray<uint8>>& OutPackets);

private:
    void FinishPacket(int32 End);

    FNetWriter Writer;
    TArray<TArray<uint8>> Packets;
    int32 SoftLimit;
    int32 MessageStart = INDEX_NONE;
};

/// One message of a received packet.
struct FNetMessageView
{
    ENetMessage Type = ENetMessage::ChannelOpen;
    int32 Offset = 0; // of the payload in the packet
    int32 Length = 0; // of the payload
};

enum class ENetPacketCheck : uint8
{
    Ok,
    BadHeader,  // not this wire format
    BadVersion, // this wire format, another version
    BadFraming, // truncated, oversized, or messages that do not fill the packet exactly
};

/// Checks a packet's header and framing and lists its messages; nothing is decoded.
ENetPacketCheck SplitPacket(const uint8* Data, int32 Num, TArray<FNetMessageView>& OutMessages);
