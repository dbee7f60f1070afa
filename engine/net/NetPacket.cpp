/*
 * Writes messages straight into the open packet's buffer, each behind a placeholder length that is
 * filled in when it ends, and splits received packets back into views. One message can be open at
 * a time, and it must be ended or cancelled before packets are taken. The views hold offsets, so
 * they need the received bytes kept alongside.
 */
#include "net/NetPacket.h"

#include <cstring>

FNetWriter& FNetPacketBuilder::BeginMessage(ENetMessage Type)
{
    check(MessageStart == INDEX_NONE);
    if (Writer.Num() == 0)
    {
        Writer.WriteByte(NetPacketMagic);
        Writer.WriteByte(NetWireVersion);
    }
    MessageStart = Writer.Num();
    Writer.WriteByte(static_cast<uint8>(Type));
    Writer.WriteByte(0);
    Writer.WriteByte(0);
    Writer.WriteByte(0);
    return Writer;
}

void FNetPacketBuilder::EndMessage()
{
    check(MessageStart != INDEX_NONE);
    const int32 Length = Writer.Num() - MessageStart - NetMessageHeaderSize;
    checkf(Length <= NetMaxMessageSize, "network message too large");
    std::vector<uint8>& Bytes = Writer.GetMutableBytes();
    // Low byte first: a length of 300 is stored as 44, 1, 0.
    Bytes[static_cast<size_t>(MessageStart + 1)] = static_cast<uint8>(Length);
    Bytes[static_cast<size_t>(MessageStart + 2)] = static_cast<uint8>(Length >> 8);
    Bytes[static_cast<size_t>(MessageStart + 3)] = static_cast<uint8>(Length >> 16);
    // A message that is first in its packet stays whatever its size, since cutting before it would
    // emit a bare header. With a limit of 1000, one spanning 900 to 1100 moves to the next packet.
    if (Writer.Num() > SoftLimit && MessageStart > NetPacketHeaderSize)
    {
        FinishPacket(MessageStart);
    }
    MessageStart = INDEX_NONE;
}

void FNetPacketBuilder::CancelMessage()
{
    check(MessageStart != INDEX_NONE);
    // Dropping a packet's first message drops the header too, so TakePackets won't emit a packet
    // without messages.
    Writer.Truncate(MessageStart == NetPacketHeaderSize ? 0 : MessageStart);
    MessageStart = INDEX_NONE;
}

void FNetPacketBuilder::FinishPacket(int32 End)
{
    const std::vector<uint8>& Bytes = Writer.GetBytes();
    Packets.Add(TArray<uint8>(Bytes.data(), End));
    std::vector<uint8> Rest;
    Rest.reserve(Bytes.size() - static_cast<size_t>(End) + NetPacketHeaderSize);
    Rest.push_back(NetPacketMagic);
    Rest.push_back(NetWireVersion);
    Rest.insert(Rest.end(), Bytes.begin() + End, Bytes.end());
    Writer.GetMutableBytes() = std::move(Rest);
}

void FNetPacketBuilder::TakePackets(TArray<TArray<uint8>>& OutPackets)
{
    check(MessageStart == INDEX_NONE);
    for (TArray<uint8>& Packet : Packets)
    {
        OutPackets.Add(std::move(Packet));
    }
    Packets.Reset();
    if (Writer.Num() > 0)
    {
        OutPackets.Add(TArray<uint8>(Writer.GetData(), Writer.Num()));
        Writer.Reset();
    }
}

ENetPacketCheck SplitPacket(const uint8* Data, int32 Num, TArray<FNetMessageView>& OutMessages)
{
    OutMessages.Reset();
    if (Num < NetPacketHeaderSize || Data[0] != NetPacketMagic)
    {
        return ENetPacketCheck::BadHeader;
    }
    // Checked before the size, so an oversized packet of another version reports BadVersion.
    if (Data[1] != NetWireVersion)
    {
        return ENetPacketCheck::BadVersion;
    }
    if (Num > NetMaxPacketSize)
    {
        return ENetPacketCheck::BadFraming;
    }
    int32 Pos = NetPacketHeaderSize;
    while (Pos < Num)
    {
        if (Num - Pos < NetMessageHeaderSize)
        {
            OutMessages.Reset();
            return ENetPacketCheck::BadFraming;
        }
        const int32 Length = Data[Pos + 1] | (Data[Pos + 2] << 8) | (Data[Pos + 3] << 16);
        // Compared with the bytes left, which the check above keeps from going negative; zero is a
        // valid length.
        if (Length > Num - Pos - NetMessageHeaderSize)
        {
            OutMessages.Reset();
            return ENetPacketCheck::BadFraming;
        }
        OutMessages.Add(FNetMessageView{static_cast<ENetMessage>(Data[Pos]), Pos + NetMessageHeaderSize, Length});
        Pos += NetMessageHeaderSize + Length;
    }
    return ENetPacketCheck::Ok;
}
