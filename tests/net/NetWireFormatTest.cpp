// The wire format on its own: value encodings, quantised vectors, reader limits, framing and
// replication layouts.

#include "NetTestTypes.h"

#include "net/NetPacket.h"
#include "net/RepLayout.h"
#include "object/NetSerialization.h"
#include "object/PropertyTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Takes int so that tests can mix hex values and characters in one list. The cast keeps the low
// eight bits, so only values from 0 to 255 come through unchanged.
std::vector<uint8> Bytes(std::initializer_list<int> Values)
{
    std::vector<uint8> Out;
    for (int Value : Values)
    {
        Out.push_back(static_cast<uint8>(Value));
    }
    return Out;
}

// A name of 300 bytes, past the limit of 256.
std::vector<uint8> LongName()
{
    // The length 300 as a varint: the low seven bits of 0xac give 44, and 0x02 adds 2 * 128 = 256.
    // All 300 bytes follow, so a refusal comes from the name limit and not from short input.
    std::vector<uint8> Out = Bytes({0xac, 0x02});
    Out.insert(Out.end(), 300, 'n');
    return Out;
}

// Zigzag turns n into 2n when n is zero or positive and into -2n - 1 when it is negative, so -2
// becomes 3 and 2147483647 becomes 4294967294, which takes five bytes of seven bits each. Each
// value is compared as exact bytes and then read back.
TEST(NetWireFormatTest, IntegersAreVarintsAndFloatsLittleEndian)
{
    struct FCase
    {
        int64 Value;
        bool bSigned;
        std::vector<uint8> Expected;
    };
    // The standard LEB128 and zigzag encodings.
    const FCase Cases[] = {
        {0, false, Bytes({0x00})},
        {127, false, Bytes({0x7f})},
        {128, false, Bytes({0x80, 0x01})},
        {300, false, Bytes({0xac, 0x02})},
        {0, true, Bytes({0x00})},
        {-1, true, Bytes({0x01})},
        {1, true, Bytes({0x02})},
        {-2, true, Bytes({0x03})},
        {2147483647, true, Bytes({0xfe, 0xff, 0xff, 0xff, 0x0f})},
        {-2147483648ll, true, Bytes({0xff, 0xff, 0xff, 0xff, 0x0f})},
    };
    for (const FCase& Case : Cases)
    {
        FNetWriter Writer;
        Case.bSigned ? Writer.WriteInt(Case.Value) : Writer.WriteUInt(static_cast<uint64>(Case.Value));
        EXPECT_EQ(Writer.GetBytes(), Case.Expected) << Case.Value;
        FNetReader Reader(Writer.GetData(), Writer.Num());
        EXPECT_EQ(Case.bSigned ? Reader.ReadInt() : static_cast<int64>(Reader.ReadUInt()), Case.Value);
        // Being at the end shows that the reader consumed exactly the bytes that were written.
        EXPECT_TRUE(Reader.AtEnd() && !Reader.IsError());
    }
    FNetWriter Writer;
    Writer.WriteFloat(1.f);
    // 1.0f has the bit pattern 0x3f800000, stored lowest byte first.
    EXPECT_EQ(Writer.GetBytes(), Bytes({0x00, 0x00, 0x80, 0x3f}));
}

TEST(NetWireFormatTest, ReaderRefusesWhatItsInputCannotHold)
{
    struct FCase
    {
        const char* Name;
        std::vector<uint8> Input;
        std::function<void(FNetReader&)> Read;
        ENetReadError Expected;
    };
    // Each input breaks one rule. The int32 case decodes to 16 * 2^28 = 4294967296, which zigzag
    // turns into 2147483648, one past the largest int32. A 64-bit varint needs at most ten bytes,
    // so an eleventh is a bad value rather than a truncation. The array claims five elements with
    // two bytes left.
    const FCase Cases[] = {
        {"varint cut short", Bytes({0x80}), [](FNetReader& R) { R.ReadUInt(); }, ENetReadError::Truncated},
        {"varint of eleven bytes", Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}), [](FNetReader& R) { R.ReadUInt(); },
            ENetReadError::BadValue},
        {"int32 out of range", Bytes({0x80, 0x80, 0x80, 0x80, 0x10}), [](FNetReader& R) { R.ReadInt32(); }, ENetReadError::BadValue},
        {"float cut short", Bytes({0x00, 0x00, 0x80}), [](FNetReader& R) { R.ReadFloat(); }, ENetReadError::Truncated},
        {"array longer than the input", Bytes({0x05, 0x01, 0x02}), [](FNetReader& R) { R.ReadArrayNum(); }, ENetReadError::BadArrayLength},
        {"string longer than the input", Bytes({0x04, 'a', 'b'}), [](FNetReader& R) { R.ReadString(); }, ENetReadError::BadArrayLength},
        {"name past the name limit", LongName(), [](FNetReader& R) { R.ReadName(); }, ENetReadError::BadArrayLength},
        {"subobject reference with GUID 0", Bytes({0x01, 0x01, 'x'}), [](FNetReader& R) { R.ReadObject(nullptr); }, ENetReadError::BadReference},
        {"unknown class", Bytes({0x05, '/', 'N', 'o', '.', 'X'}), [](FNetReader& R) { R.ReadClass(nullptr); }, ENetReadError::BadClass},
    };
    for (const FCase& Case : Cases)
    {
        FNetReader Reader(Case.Input.data(), static_cast<int32>(Case.Input.size()));
        Case.Read(Reader);
        EXPECT_EQ(Reader.GetError(), Case.Expected) << Case.Name;
        EXPECT_EQ(Reader.ReadUInt(), 0u) << Case.Name; // reads after an error return zero
    }
}

// Writes Value through its property and reads it back into Out.
template <typename T>
bool RoundTrip(const T& Value, T& Out, int32* OutBytes = nullptr)
{
    const std::unique_ptr<FProperty> Property = MakeProperty<T>(FName("Value"), 0, CPF_None);
    FNetWriter Writer;
    Property->NetSerialize(Writer, &Value);
    if (OutBytes)
    {
        *OutBytes = Writer.Num();
    }
    FNetReader Reader(Writer.GetData(), Writer.Num());
    // Success also requires that no bytes are left over, so an encoder that writes more than the
    // decoder reads fails here even when the value matches.
    return Property->NetDeserialize(Reader, &Out) && Reader.AtEnd();
}

TEST(NetWireFormatTest, QuantisedVectorsRoundAsTheirTypesSay)
{
    struct FCase
    {
        FVector In;
        FVector Out;
    };
    // Whole units, half away from zero.
    for (const FCase& Case : {FCase{{12.4f, -7.6f, 0.5f}, {12.f, -8.f, 1.f}}, FCase{{-0.5f, 2.5f, -2.49f}, {-1.f, 3.f, -2.f}}})
    {
        FVector_NetQuantize Out;
        ASSERT_TRUE(RoundTrip(FVector_NetQuantize(Case.In), Out));
        EXPECT_EQ(FVector(Out), Case.Out);
    }
    FVector_NetQuantize10 Tenths;
    // Scaled by ten, the inputs are 12.6, -12.5 and 0.4, which round to 13, -13 and 0. The middle
    // one shows halves moving away from zero.
    ASSERT_TRUE(RoundTrip(FVector_NetQuantize10(1.26f, -1.25f, 0.04f), Tenths));
    EXPECT_EQ(FVector(Tenths), FVector(1.3f, -1.3f, 0.f));
    FVector_NetQuantize100 Hundredths;
    // Here the factor is 100: 12.5 rounds to 13, -314.159 to -314 and 10000.4 to 10000.
    ASSERT_TRUE(RoundTrip(FVector_NetQuantize100(0.125f, -3.14159f, 100.004f), Hundredths));
    EXPECT_EQ(FVector(Hundredths), FVector(0.13f, -3.14f, 100.f));

    // 16 bits per component: round(c * 32767) / 32767, clamped to [-1, 1].
    FVector_NetQuantizeNormal Normal;
    int32 NumBytes = 0;
    // 0.6 * 32767 is 19660.2 and -0.8 * 32767 is -26213.6, which round to the numerators noted
    // below. Three components of two bytes each make the six bytes.
    ASSERT_TRUE(RoundTrip(FVector_NetQuantizeNormal(0.6f, -0.8f, 0.f), Normal, &NumBytes));
    EXPECT_EQ(NumBytes, 6);
    EXPECT_FLOAT_EQ(Normal.X, 0.599993884563446f);   // 19660 / 32767
    EXPECT_FLOAT_EQ(Normal.Y, -0.8000122308731079f); // -26214 / 32767
    EXPECT_FLOAT_EQ(Normal.Z, 0.f);
    // Clamping brings 1.5 to 1 and -2 to -1. NaN compares false with both bounds, so it needs an
    // answer of its own, and 0 is expected.
    ASSERT_TRUE(RoundTrip(FVector_NetQuantizeNormal(1.5f, -2.f, std::numeric_limits<float>::quiet_NaN()), Normal));
    EXPECT_EQ(FVector(Normal), FVector(1.f, -1.f, 0.f));
}

TEST(NetWireFormatTest, ValuesRoundTripAndBadOnesLeaveTheTargetAlone)
{
    TArray<int32> Numbers;
    ASSERT_TRUE(RoundTrip(TArray<int32>{5, -6, 700000}, Numbers));
    EXPECT_EQ(Numbers, (TArray<int32>{5, -6, 700000}));
    FString Text;
    // In UTF-8 these five letters take seven bytes, so a length counted in letters would cut the
    // text short.
    ASSERT_TRUE(RoundTrip(FString("grüße"), Text));
    EXPECT_EQ(Text, FString("grüße"));
    // Starts at a value other than the one sent, so the comparison fails if nothing is read.
    ENetTestMode Mode = ENetTestMode::Idle;
    ASSERT_TRUE(RoundTrip(ENetTestMode::Broken, Mode));
    EXPECT_EQ(Mode, ENetTestMode::Broken);
    TSubclassOf<AActor> Kind;
    ASSERT_TRUE(RoundTrip(TSubclassOf<AActor>(ANetTestMover::StaticClass()), Kind));
    EXPECT_EQ(Kind.Get(), ANetTestMover::StaticClass());
    AActor* Unmapped = nullptr;
    AActor* Default = ANetTestActor::StaticClass()->GetDefaultObject<ANetTestActor>();
    ASSERT_TRUE(RoundTrip(Default, Unmapped)); // without an object map, references travel as null
    EXPECT_EQ(Unmapped, nullptr);

    struct FCase
    {
        const char* Name;
        std::vector<uint8> Input;
    };
    const auto ArrayProperty = MakeProperty<TArray<int32>>(FName("Numbers"), 0, CPF_None);
    const auto EnumProperty = MakeProperty<ENetTestMode>(FName("Mode"), 0, CPF_None);
    const auto BoolProperty = MakeProperty<bool>(FName("Flag"), 0, CPF_None);
    const auto ClassProperty = MakeProperty<TSubclassOf<AActor>>(FName("Kind"), 0, CPF_None);
    // The Kept variables hold recognisable values that the bad inputs below must not change, even
    // in part.
    TArray<int32> Kept = {9, 9};
    ENetTestMode KeptMode = ENetTestMode::Busy;
    bool KeptFlag = true;
    TSubclassOf<AActor> KeptKind = ANetTestMover::StaticClass();
    const FString ComponentPath = UNetTestComponent::StaticClass()->GetPathName();
    // A class travels as its path with the length in front. The single length byte is a whole
    // varint only while the path is shorter than 128 bytes. The path names a real class, so the
    // refusal has to come from its not being an AActor.
    std::vector<uint8> NotAnActor = Bytes({static_cast<int>(ComponentPath.Len())});
    NotAnActor.insert(NotAnActor.end(), *ComponentPath, *ComponentPath + ComponentPath.Len());
    // The void pointer lets one table hold targets of four types, so each Target must have the
    // type its Property was made for. The array claims three elements but has bytes for two, and
    // only the enumeration values 0 to 2 have names.
    const struct
    {
        const char* Name;
        const FProperty* Property;
        void* Target;
        std::vector<uint8> Input;
    } Bad[] = {
        {"array cut short", ArrayProperty.get(), &Kept, Bytes({0x03, 0x02, 0x04})},
        {"enumeration value without a name", EnumProperty.get(), &KeptMode, Bytes({0x07})},
        {"bool other than 0 or 1", BoolProperty.get(), &KeptFlag, Bytes({0x02})},
        {"class of the wrong kind", ClassProperty.get(), &KeptKind, NotAnActor},
    };
    for (const auto& Case : Bad)
    {
        FNetReader Reader(Case.Input.data(), static_cast<int32>(Case.Input.size()));
        EXPECT_FALSE(Case.Property->NetDeserialize(Reader, Case.Target)) << Case.Name;
    }
    // Checked after all four failed reads, since a false result alone would not show that the
    // targets were left untouched.
    EXPECT_EQ(Kept, (TArray<int32>{9, 9}));
    EXPECT_EQ(KeptMode, ENetTestMode::Busy);
    EXPECT_TRUE(KeptFlag);
    EXPECT_EQ(KeptKind.Get(), ANetTestMover::StaticClass());
}

TEST(NetWireFormatTest, PacketsAreWholeMessagesUnderTheSoftLimit)
{
    // With a limit of 64, two messages of 24 bytes and the two-byte packet header take 50 bytes. A
    // third would make 74, so it starts a new packet.
    FNetPacketBuilder Builder(64);
    for (int32 Index = 0; Index < 5; ++Index)
    {
        FNetWriter& Writer = Builder.BeginMessage(ENetMessage::ChannelClose);
        for (int32 Byte = 0; Byte < 20; ++Byte)
        {
            Writer.WriteByte(static_cast<uint8>(Index));
        }
        Builder.EndMessage();
    }
    // The payload alone exceeds the limit, yet the message is neither split nor dropped. The
    // temporary vector lives until the end of this statement, long enough for WriteBytes to read
    // it.
    Builder.BeginMessage(ENetMessage::ChannelClose).WriteBytes(std::vector<uint8>(100, 7).data(), 100); // alone in its packet
    Builder.EndMessage();
    Builder.BeginMessage(ENetMessage::ChannelClose).WriteByte(1);
    // A cancelled message must leave nothing behind, which is why the total below is 6: five small
    // messages and the large one.
    Builder.CancelMessage();
    TArray<TArray<uint8>> Packets;
    Builder.TakePackets(Packets);
    ASSERT_EQ(Packets.Num(), 4); // 2 + 2 + 1 messages of 24 bytes, then the large one
    int32 Messages = 0;
    for (const TArray<uint8>& Packet : Packets)
    {
        TArray<FNetMessageView> Views;
        ASSERT_EQ(SplitPacket(Packet.GetData(), Packet.Num(), Views), ENetPacketCheck::Ok);
        // Only a packet holding a single message may exceed the limit.
        EXPECT_TRUE(Packet.Num() <= 64 || Views.Num() == 1);
        Messages += Views.Num();
    }
    EXPECT_EQ(Messages, 6);

    TArray<FNetMessageView> Views;
    TArray<uint8> Cut = Packets[0];
    // Removing one byte leaves the last message shorter than its framing says. The first message
    // is still whole, but the views must stay empty: a packet is accepted entirely or not at all.
    Cut.Pop();
    EXPECT_EQ(SplitPacket(Cut.GetData(), Cut.Num(), Views), ENetPacketCheck::BadFraming);
    EXPECT_TRUE(Views.IsEmpty());
    // The first byte is right and the version is one too high, so this must be told apart from a
    // packet whose first byte is wrong, as in the next case.
    const uint8 OtherVersion[] = {NetPacketMagic, NetWireVersion + 1};
    EXPECT_EQ(SplitPacket(OtherVersion, 2, Views), ENetPacketCheck::BadVersion);
    const uint8 NotOurs[] = {0x47, NetWireVersion};
    EXPECT_EQ(SplitPacket(NotOurs, 2, Views), ENetPacketCheck::BadHeader);
    // A header with no messages after it is valid.
    const uint8 Empty[] = {NetPacketMagic, NetWireVersion};
    EXPECT_EQ(SplitPacket(Empty, 2, Views), ENetPacketCheck::Ok);
}

TEST(NetWireFormatTest, LayoutListsTheEnginePropertiesThenTheClassesThenFlaggedOnes)
{
    const FRepLayout& Layout = FRepLayout::Get(ANetTestActor::StaticClass());
    ASSERT_TRUE(Layout.IsActor());
    TArray<FString> Names;
    for (const FRepProperty& Rep : Layout.GetProperties())
    {
        Names.Add(Rep.Property->GetName());
    }
    // The order matters as well as the names. Kind is registered before Heat but comes last,
    // because flagged properties follow those listed in GetLifetimeReplicatedProps.
    EXPECT_EQ(Names,
        (TArray<FString>{"bHidden", "Owner", "Instigator", "Counter", "InitialValue", "Spot", "Label", "Numbers", "Mode", "Friend", "Heat", "Kind"}));
    // Index 4 is InitialValue, counting from bHidden at 0.
    EXPECT_EQ(Layout.GetProperties()[4].Condition, COND_InitialOnly);
    // The handles below RepHandle_FirstActorProperty come on top of the 12 properties named above.
    EXPECT_EQ(Layout.GetNumHandles(), RepHandle_FirstActorProperty + 12);

    const FRepLayout& Component = FRepLayout::Get(UNetTestComponent::StaticClass());
    EXPECT_FALSE(Component.IsActor());
    ASSERT_EQ(Component.GetProperties().Num(), 1);
    EXPECT_EQ(Component.GetFunctions().Num(), 2);
    // The component's two functions have the indices 0 and 1, so 2 is the first one past the end
    // and must give null.
    EXPECT_EQ(Component.FindFunction(2), nullptr);
}
} // namespace
