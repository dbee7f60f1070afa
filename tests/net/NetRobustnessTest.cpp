// Malformed input from either side is refused without a crash and with nothing half-applied;
// a wrong wire version, a disconnect and a timeout end the connection and clean up.

#include "NetSession.h"
#include "NetTestTypes.h"

#include "core/math/RandomStream.h"
#include "net/NetPacket.h"
#include "net/RepLayout.h"
#include "world/Pawn.h"
#include "world/PlayerController.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// One packet of hand-written messages.
class FCraftedPacket
{
public:
    // The returned writer appends to the message just begun. End must close that message before
    // another Begin or Take; several messages may go into one packet.
    FNetWriter& Begin(ENetMessage Type) { return Builder.BeginMessage(Type); }
    void End() { Builder.EndMessage(); }
    // Insists on exactly one packet, so the content must be non-empty and fit in NetMaxPacketSize.
    // The tests cut and damage single packets, which would mean little if the builder had split
    // the content.
    TArray<uint8> Take()
    {
        TArray<TArray<uint8>> Packets;
        Builder.TakePackets(Packets);
        check(Packets.Num() == 1);
        return Packets[0];
    }

private:
    FNetPacketBuilder Builder{NetMaxPacketSize};
};

// A handle is the layout's first property handle plus the property's index: the third property
// (index 2) gets first + 2. A misspelt name stops at the check, since a made-up handle would turn
// the case into a different one than it claims to be.
int32 HandleOf(const UClass* Class, const char* Property)
{
    const FRepLayout& Layout = FRepLayout::Get(Class);
    for (int32 Index = 0; Index < Layout.GetProperties().Num(); ++Index)
    {
        if (Layout.GetProperties()[Index].Property->GetFName() == FName(Property))
        {
            return Layout.GetFirstPropertyHandle() + Index;
        }
    }
    check(false);
    return INDEX_NONE;
}

// The id is looked up through the class's own layout, so crafted calls keep matching when
// functions are added or reordered.
int32 FunctionIdOf(const UClass* Class, const char* Function)
{
    return FRepLayout::Get(Class).GetFunctionId(Class->FindFunctionByName(FName(Function)));
}

// A RemoteCall packet; WriteParams writes the parameters.
TArray<uint8> CallPacket(uint32 GUID, int32 FunctionId, const std::function<void(FNetWriter&)>& WriteParams)
{
    FCraftedPacket Packet;
    FNetWriter& Writer = Packet.Begin(ENetMessage::RemoteCall);
    Writer.WriteUInt(GUID);
    Writer.WriteUInt(0);
    // The parameters follow the function id directly, with no count in between. A case can
    // therefore leave them out or write the wrong ones, and it is up to the receiver to notice.
    Writer.WriteUInt(static_cast<uint64>(FunctionId));
    WriteParams(Writer);
    Packet.End();
    return Packet.Take();
}

// A PropertyDelta message of one entry for the actor itself; WriteBlock writes the handle
// count and values. The key of a first entry of the actor is zigzag(GUID) << 1 = GUID * 4.
void AddDelta(FCraftedPacket& Packet, uint32 GUID, const std::function<void(FNetWriter&)>& WriteBlock)
{
    FNetWriter& Writer = Packet.Begin(ENetMessage::PropertyDelta);
    // GUID 7 as a first entry is a step of 7 from 0: zigzag 14, shifted to 28, which is 7 * 4. Two
    // AddDelta calls make two messages, and each starts from 0 again.
    Writer.WriteUInt(static_cast<uint64>(GUID) * 4);
    WriteBlock(Writer);
    Packet.End();
}

// Key of a PropertyDelta entry: the zigzag step from the previous entry's GUID, shifted over
// the bit that says a subobject index follows.
uint64 DeltaKey(uint32 PreviousGUID, uint32 GUID, bool bSubobject = false)
{
    // Both GUIDs are widened to signed 64 bits first, as an unsigned subtraction would wrap when
    // the GUID goes down. From 7 to 10 the step is 3, zigzag 6, key 12; from 10 to 7 it is -3,
    // zigzag 5, key 10. A subobject adds 1.
    const int64 Step = static_cast<int64>(GUID) - static_cast<int64>(PreviousGUID);
    const uint64 Zigzag = Step >= 0 ? static_cast<uint64>(Step) * 2 : static_cast<uint64>(-Step) * 2 - 1;
    return Zigzag * 2 + (bSubobject ? 1 : 0);
}

// One row of a test table. Build is a function, so the packet is made when its turn comes, and
// Counter is a pointer to a member, so one loop can watch a different statistic for each row.
struct FMalformedCase
{
    const char* Name;
    std::function<TArray<uint8>()> Build;
    int64 FNetDriverStats::*Counter; // the count the receiver raises
};

// Connects two clients and gives the tests a way to put hand-made bytes on the wire. Client 0 is
// the end that sends and receives bad packets; client 1 shows that others are unaffected or sees
// the cleanup. Crafted packets are handed straight to the transport, past the driver's own writing
// and checks, so the receiving driver has to refuse them by itself. The tests then check that
// nothing was applied and that normal replication still works.
class NetRobustnessTest : public ::testing::TestWithParam<ENetTestTransport>
{
protected:
    void SetUp() override
    {
        FNetSessionOptions Options;
        Options.NumClients = 2;
        Session = std::make_unique<FNetSession>(GetParam(), Options);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use Session
        // and the actors without checking them again.
        ASSERT_TRUE(Session->WaitForClients());
        // Owned belongs to client 0's controller, which is what lets that client call server
        // functions on it. Unowned has no owner and serves for the opposite case.
        Owned = Session->Spawn<ANetTestActor>(FVector::ZeroVector, Session->ServerControllerOf(0));
        Unowned = Session->Spawn<ANetTestActor>();
        ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(0, Owned) && Session->CopyOf<ANetTestActor>(0, Unowned); }));
        OwnedCopy = Session->CopyOf<ANetTestActor>(0, Owned);
    }

    // Uses the reliable lane, so crafted packets arrive complete and in the order they were sent.
    void SendToServer(const TArray<uint8>& Packet)
    {
        FNetDriver& Client = Session->ClientDriver(0);
        Client.GetTransport().Send(Client.GetServerConnection()->GetPeer(), ENetLane::Reliable, Packet.GetData(), Packet.Num());
    }
    void SendToClient(const TArray<uint8>& Packet)
    {
        FNetDriver& Server = Session->ServerDriver();
        // Takes the first connection to be client 0's, the client whose driver and copies the
        // tests then inspect.
        Server.GetTransport().Send(Server.GetClientConnections()[0]->GetPeer(), ENetLane::Reliable, Packet.GetData(), Packet.Num());
    }
    // Sends each case and checks that the receiver raised that case's count.
    void ExpectCounted(const TArray<FMalformedCase>& Cases, FNetDriver& Receiver, const std::function<void(const TArray<uint8>&)>& Send)
    {
        for (const FMalformedCase& Case : Cases)
        {
            // Read just before sending, because the cases share counters and an earlier one has
            // often raised the same count already. The member pointer binds as
            // GetStats().*(Case.Counter).
            const int64 Before = Receiver.GetStats().*Case.Counter;
            Send(Case.Build());
            // Waits for this case before sending the next, so that a count is credited to the
            // right one. EXPECT with the case's name lets the remaining cases run after a failure.
            EXPECT_TRUE(Session->PumpUntil([&] { return Receiver.GetStats().*Case.Counter > Before; })) << Case.Name;
        }
    }
    uint32 GUIDOf(const AActor* Actor) const { return Session->ServerDriver().GetNetGUID(Actor); }

    std::unique_ptr<FNetSession> Session;
    // The worlds own these actors. The pointers hold while Session lives and the actors have not
    // been destroyed.
    ANetTestActor* Owned = nullptr;
    ANetTestActor* Unowned = nullptr;
    ANetTestActor* OwnedCopy = nullptr;
};

TEST_P(NetRobustnessTest, MalformedInputFromAClientIsRefusedAndCounted)
{
    const UClass* Class = ANetTestActor::StaticClass();
    const int32 SetCounter = FunctionIdOf(Class, "ServerSetCounter");
    // A well-formed parameter for ServerSetCounter. If one of the calls below got through, 7 would
    // turn up in ServerValues.
    const auto WriteSeven = [](FNetWriter& Writer) { Writer.WriteInt(7); };
    const uint32 OwnedGUID = GUIDOf(Owned);
    // The cases work inwards from the packet, through its framing, to the target, the function,
    // its parameters and the right to call it. The lambdas capture locals by reference, which is
    // fine because ExpectCounted runs them before this test returns.
    const TArray<FMalformedCase> Cases = {
        {"not this wire format",
            [] {
                return TArray<uint8>{0x00, 0x01, 0x02};
            },
            &FNetDriverStats::RejectedPackets},
        {"framing cut short",
            [&] {
                TArray<uint8> Packet = CallPacket(OwnedGUID, SetCounter, WriteSeven);
                // The packet is valid except for its missing last byte, so the message is shorter
                // than its framing says and the whole packet is refused.
                Packet.Pop();
                return Packet;
            },
            &FNetDriverStats::RejectedPackets},
        {"unknown net GUID", [&] { return CallPacket(999999, SetCounter, WriteSeven); }, &FNetDriverStats::UnknownGUIDs},
        {"unknown function id", [&] { return CallPacket(OwnedGUID, 250, WriteSeven); }, &FNetDriverStats::UnknownFunctions},
        {"parameters missing", [&] { return CallPacket(OwnedGUID, SetCounter, [](FNetWriter&) {}); }, &FNetDriverStats::DroppedMessages},
        {"array longer than the packet",
            [&] { return CallPacket(OwnedGUID, FunctionIdOf(Class, "ServerTakeNumbers"), [](FNetWriter& Writer) { Writer.WriteUInt(1000000); }); },
            &FNetDriverStats::BadArrayLengths},
        {"call on an actor the client does not own", [&] { return CallPacket(GUIDOf(Unowned), SetCounter, WriteSeven); },
            &FNetDriverStats::DroppedRemoteCalls},
        {"not a server call", [&] { return CallPacket(OwnedGUID, FunctionIdOf(Class, "MulticastPing"), WriteSeven); },
            &FNetDriverStats::DroppedMessages},
        {"a message clients do not send",
            [&] {
                FCraftedPacket Packet;
                // The delta itself is well formed, with a count of 0 properties. It is refused
                // because of the direction it travels in.
                AddDelta(Packet, OwnedGUID, [](FNetWriter& Writer) { Writer.WriteUInt(0); });
                return Packet.Take();
            },
            &FNetDriverStats::DroppedMessages},
    };
    ExpectCounted(Cases, Session->ServerDriver(), [this](const TArray<uint8>& Packet) { SendToServer(Packet); });

    // Checked once after the whole table: no value or number list from a refused call may have
    // reached either actor.
    EXPECT_TRUE(Owned->ServerValues.IsEmpty());
    EXPECT_TRUE(Owned->ServerNumbers.IsEmpty());
    EXPECT_TRUE(Unowned->ServerValues.IsEmpty());
    // Bad packets are counted but do not cost the client its connection, unlike a wrong wire
    // version, which does.
    EXPECT_EQ(Session->ServerDriver().GetClientConnections().Num(), 2);
    OwnedCopy->ServerSetCounter(9); // the connection still works
    ASSERT_TRUE(Session->PumpUntil([&] { return !Owned->ServerValues.IsEmpty(); }));
    EXPECT_EQ(Owned->ServerValues, TArray<int32>{9});
}

TEST_P(NetRobustnessTest, MalformedInputFromTheServerChangesNothing)
{
    const UClass* Class = ANetTestActor::StaticClass();
    const uint32 GUID = GUIDOf(Owned);
    const int32 CounterHandle = HandleOf(Class, "Counter");
    // Writes one handle and value pair; the caller writes the count in front. The cases use
    // different values from 42 to 50, so a value that slips through tells which case let it in.
    const auto WriteCounter = [CounterHandle](FNetWriter& Writer, int32 Value) {
        Writer.WriteUInt(static_cast<uint64>(CounterHandle));
        Writer.WriteInt(Value);
    };
    const TArray<FMalformedCase> Cases = {
        {"a message with a bad value after a good one",
            [&] {
                FCraftedPacket Packet;
                AddDelta(Packet, GUID, [&](FNetWriter& Writer) {
                    // Two properties are announced: a good Counter of 42, then Numbers claiming
                    // 1,000,000 elements with none behind it. Counter must stay 0, so the message
                    // has to be read to its end before any of it is applied.
                    Writer.WriteUInt(2);
                    WriteCounter(Writer, 42);
                    Writer.WriteUInt(static_cast<uint64>(HandleOf(Class, "Numbers")));
                    Writer.WriteUInt(1000000);
                });
                return Packet.Take();
            },
            &FNetDriverStats::BadArrayLengths},
        {"a packet whose second message is cut short",
            [&] {
                FCraftedPacket Packet;
                AddDelta(Packet, GUID, [&](FNetWriter& Writer) {
                    Writer.WriteUInt(1);
                    WriteCounter(Writer, 43);
                });
                AddDelta(Packet, GUID, [&](FNetWriter& Writer) {
                    Writer.WriteUInt(1);
                    WriteCounter(Writer, 44);
                });
                TArray<uint8> Bytes = Packet.Take();
                // The cut falls in the second message, yet the first, complete one must not be
                // applied either. The framing of the packet has to be checked as a whole before
                // its first message is acted on.
                Bytes.Pop();
                return Bytes;
            },
            &FNetDriverStats::RejectedPackets},
        {"an enumeration value it does not have",
            [&] {
                FCraftedPacket Packet;
                AddDelta(Packet, GUID, [&](FNetWriter& Writer) {
                    Writer.WriteUInt(2);
                    // A good value comes first again, so that a bad enumeration value must also
                    // undo or hold back the Counter next to it.
                    WriteCounter(Writer, 45);
                    Writer.WriteUInt(static_cast<uint64>(HandleOf(Class, "Mode")));
                    Writer.WriteByte(200);
                });
                return Packet.Take();
            },
            &FNetDriverStats::DroppedMessages},
        {"a handle past the layout",
            [&] {
                FCraftedPacket Packet;
                AddDelta(Packet, GUID, [](FNetWriter& Writer) {
                    Writer.WriteUInt(1);
                    Writer.WriteUInt(500);
                    Writer.WriteInt(1);
                });
                return Packet.Take();
            },
            &FNetDriverStats::DroppedMessages},
        {"an open of an unknown class",
            [] {
                // The message stops after the class path. The class cannot be found, so there is
                // nothing to spawn, and the actor count at the end of the test confirms it.
                FCraftedPacket Packet;
                FNetWriter& Writer = Packet.Begin(ENetMessage::ChannelOpen);
                Writer.WriteUInt(888888);
                Writer.WriteString("/Script/Nowhere.Nothing");
                Packet.End();
                return Packet.Take();
            },
            &FNetDriverStats::DroppedMessages},
        {"a delta for an unknown net GUID",
            [&] {
                FCraftedPacket Packet;
                AddDelta(Packet, 999999, [&](FNetWriter& Writer) {
                    Writer.WriteUInt(1);
                    WriteCounter(Writer, 46);
                });
                return Packet.Take();
            },
            &FNetDriverStats::UnknownGUIDs},
        {"a delta whose second entry names an unknown net GUID",
            [&] {
                FCraftedPacket Packet;
                FNetWriter& Writer = Packet.Begin(ENetMessage::PropertyDelta);
                // The first entry is good and the second names a GUID this client has not seen.
                // Counter must not become 48, so the good entry is refused along with the bad one.
                // A copy that was known and is now gone is treated differently: only its own entry
                // is skipped.
                Writer.WriteUInt(DeltaKey(0, GUID));
                Writer.WriteUInt(1);
                WriteCounter(Writer, 48);
                Writer.WriteUInt(DeltaKey(GUID, 999999));
                Writer.WriteUInt(1);
                WriteCounter(Writer, 49);
                Packet.End();
                return Packet.Take();
            },
            &FNetDriverStats::UnknownGUIDs},
        {"a delta entry of net GUID 0",
            [&] {
                FCraftedPacket Packet;
                FNetWriter& Writer = Packet.Begin(ENetMessage::PropertyDelta);
                Writer.WriteUInt(DeltaKey(0, GUID));
                Writer.WriteUInt(1);
                WriteCounter(Writer, 50);
                // Stepping back to 0 is a legal key but names no object. For a GUID of 7 the step
                // is -7, zigzag 13, key 26.
                Writer.WriteUInt(DeltaKey(GUID, 0));
                Writer.WriteUInt(0);
                Packet.End();
                return Packet.Take();
            },
            &FNetDriverStats::DroppedMessages},
        {"an empty delta",
            [&] {
                FCraftedPacket Packet;
                // Begun and ended with no entry at all: a delta has to carry at least one.
                Packet.Begin(ENetMessage::PropertyDelta);
                Packet.End();
                return Packet.Take();
            },
            &FNetDriverStats::DroppedMessages},
        {"an unknown function id", [&] { return CallPacket(GUID, 250, [](FNetWriter&) {}); }, &FNetDriverStats::UnknownFunctions},
        {"a server call sent to a client",
            [&] { return CallPacket(GUID, FunctionIdOf(Class, "ServerSetCounter"), [](FNetWriter& Writer) { Writer.WriteInt(47); }); },
            &FNetDriverStats::DroppedMessages},
    };
    // Taken before the first bad packet, so that an actor spawned by one of the cases would change
    // the count.
    const int32 ActorsBefore = Session->Client(0)->GetActors().Num();
    ExpectCounted(Cases, Session->ClientDriver(0), [this](const TArray<uint8>& Packet) { SendToClient(Packet); });

    // The starting values must have survived the whole table, including the cases that put a valid
    // Counter ahead of the bad part.
    EXPECT_EQ(OwnedCopy->Counter, 0);
    EXPECT_EQ(OwnedCopy->Mode, ENetTestMode::Idle);
    EXPECT_TRUE(OwnedCopy->ServerValues.IsEmpty());
    EXPECT_EQ(Session->Client(0)->GetActors().Num(), ActorsBefore);
    Owned->Counter = 5; // replication still works
    ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Counter == 5; }));
}

TEST_P(NetRobustnessTest, AReplicatedOwnerLoopIsRefusedWithoutAHang)
{
    const APlayerController* Controller = Session->ServerControllerOf(0);
    const uint32 ControllerGUID = GUIDOf(Controller);
    FNetDriver& Client = Session->ClientDriver(0);
    ASSERT_NE(Client.FindActor(ControllerGUID), nullptr);
    // Writes a property block of one entry. The owner reference is the GUID shifted left by one
    // with the low bit clear, so 4242 goes out as 8484.
    const auto WriteOwner = [](FNetWriter& Writer, const UClass* Class, uint32 OwnerGUID) {
        Writer.WriteUInt(1);
        Writer.WriteUInt(static_cast<uint64>(HandleOf(Class, "Owner")));
        Writer.WriteUInt(static_cast<uint64>(OwnerGUID) << 1); // an actor reference
    };
    // An arbitrary GUID for an actor the server does not have; the test ends by checking that the
    // client has none under it either.
    const uint32 SelfOwnedGUID = 4242;
    const TArray<FMalformedCase> Cases = {
        {"a player controller opened as its own owner",
            [&] {
                FCraftedPacket Packet;
                FNetWriter& Writer = Packet.Begin(ENetMessage::ChannelOpen);
                Writer.WriteUInt(SelfOwnedGUID);
                Writer.WriteClass(APlayerController::StaticClass());
                Writer.WriteByte(ROLE_SimulatedProxy);
                // Ten floats form an identity transform: location 0, rotation quaternion (0, 0, 0,
                // 1) and scale 1.
                for (float Value : {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f})
                {
                    Writer.WriteFloat(Value);
                }
                // The owner is the very GUID being opened, the shortest possible loop. Following
                // owners upwards from such an actor would not end.
                WriteOwner(Writer, APlayerController::StaticClass(), SelfOwnedGUID);
                Writer.WriteUInt(0);
                Packet.End();
                TArray<uint8> Bytes = Packet.Take();
                // 2 + 4 framing; 2 GUID, 32 class path, 1 role, 40 transform, 1 + 1 + 2 owner, 1 subobjects.
                EXPECT_EQ(Bytes.Num(), 86);
                return Bytes;
            },
            &FNetDriverStats::OwnerLoops},
        {"a controller made owned by the actor it owns",
            [&] {
                FCraftedPacket Packet;
                // A loop of two: the controller already owns Owned, and this delta would make
                // Owned the controller's owner.
                AddDelta(Packet, ControllerGUID, [&](FNetWriter& Writer) { WriteOwner(Writer, Controller->GetClass(), GUIDOf(Owned)); });
                return Packet.Take();
            },
            &FNetDriverStats::OwnerLoops},
    };
    const int64 Dropped = Client.GetStats().DroppedMessages;
    ExpectCounted(Cases, Client, [this](const TArray<uint8>& Packet) { SendToClient(Packet); });

    // Both loops must drop their message as well as raise OwnerLoops, hence exactly two more.
    EXPECT_EQ(Client.GetStats().DroppedMessages, Dropped + 2);
    // The refused open leaves no actor behind, the controller stays without an owner, and the link
    // from Owned to the controller is untouched.
    EXPECT_EQ(Client.FindActor(SelfOwnedGUID), nullptr);
    EXPECT_EQ(Client.FindActor(ControllerGUID)->GetOwner(), nullptr);
    EXPECT_EQ(OwnedCopy->GetOwner(), Client.FindActor(ControllerGUID));
    Owned->Counter = 5; // the client still runs and replicates
    ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Counter == 5; }));
}

TEST_P(NetRobustnessTest, OneDeltaMessageCarriesManyObjectsAndSkipsACopyThatIsGone)
{
    const UClass* Class = ANetTestActor::StaticClass();
    const int32 CounterHandle = HandleOf(Class, "Counter");
    const uint32 OwnedGUID = GUIDOf(Owned);
    const uint32 UnownedGUID = GUIDOf(Unowned);
    ANetTestActor* UnownedCopy = Session->CopyOf<ANetTestActor>(0, Unowned);
    // Writes Base, Base + 1 and Base + 2 into three objects of one message, so that a swapped or
    // skipped entry shows up as a wrong number.
    const auto Build = [&](int32 Base) {
        FCraftedPacket Packet;
        FNetWriter& Writer = Packet.Begin(ENetMessage::PropertyDelta);
        // Unowned, then a step (up or down) to Owned, then Owned's component.
        Writer.WriteUInt(DeltaKey(0, UnownedGUID));
        Writer.WriteUInt(1);
        Writer.WriteUInt(static_cast<uint64>(CounterHandle));
        Writer.WriteInt(Base);
        Writer.WriteUInt(DeltaKey(UnownedGUID, OwnedGUID));
        Writer.WriteUInt(1);
        Writer.WriteUInt(static_cast<uint64>(CounterHandle));
        Writer.WriteInt(Base + 1);
        // Same GUID as before, so the step is 0 and the key is just the subobject bit: 1. The
        // component's index follows it.
        Writer.WriteUInt(DeltaKey(OwnedGUID, OwnedGUID, true));
        Writer.WriteUInt(1); // the component's index
        Writer.WriteUInt(1);
        Writer.WriteUInt(static_cast<uint64>(HandleOf(UNetTestComponent::StaticClass(), "Charge")));
        Writer.WriteInt(Base + 2);
        Packet.End();
        return Packet.Take();
    };
    SendToClient(Build(30));
    // Charge is the last value in the message, so once it has arrived the two entries before it
    // can be read without another wait.
    ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Gadget->Charge == 32; }));
    EXPECT_EQ(UnownedCopy->Counter, 30);
    EXPECT_EQ(OwnedCopy->Counter, 31);

    FNetDriver& Client = Session->ClientDriver(0);
    const int64 Unknown = Client.GetStats().UnknownGUIDs;
    // Passing true gets past the refusal that a plain Destroy meets on a client's copy. The server
    // still has the actor and goes on using its GUID.
    UnownedCopy->Destroy(true); // gone on this client only
    SendToClient(Build(40));
    // The entry of the missing copy comes first, so its bytes must be stepped over correctly for
    // the next key to be read. 40 is discarded and counted once, while 41 and 42 still arrive.
    ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Gadget->Charge == 42; }));
    EXPECT_EQ(OwnedCopy->Counter, 41);
    EXPECT_EQ(Client.GetStats().UnknownGUIDs, Unknown + 1);
}

TEST_P(NetRobustnessTest, AValueLargerThanAMessageIsRefusedOnceAndTheServerGoesOn)
{
    // 300,000 numbers whose zigzag varints take 5 bytes each: 1.5 MB, past the 1 MiB message.
    TArray<int32> Large;
    Large.SetNum(300000);
    for (int32& Number : Large)
    {
        // The zigzag form is 2,000,000,000. Four varint bytes hold 28 bits, up to 268,435,455, so
        // a fifth is needed.
        Number = 1000000000;
    }
    FNetDriver& Server = Session->ServerDriver();
    Owned->Numbers = Large;
    // Changed together with the oversized array to show that the actor's other properties still go
    // out without it.
    Owned->Counter = 3;
    ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Counter == 3; }));
    EXPECT_TRUE(OwnedCopy->Numbers.IsEmpty());
    // Two clients are connected, yet the count is 1: the refusal is counted per value and not per
    // receiver.
    EXPECT_EQ(Server.GetStats().OversizedValues, 1);

    // Changes one element so that the array differs again and has to be considered anew.
    Owned->Numbers[0] = 7; // still too large: refused again, not counted again
    Owned->Counter = 4;
    ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Counter == 4; }));
    EXPECT_EQ(Server.GetStats().OversizedValues, 1);

    // The same limit on the other path: here the oversized array is part of an actor's first
    // state. The actor must still open with its Counter in place, and as a new object it adds its
    // own count.
    ANetTestActor* Opened = Session->Spawn<ANetTestActor>();
    Opened->Numbers = Large;
    Opened->Counter = 12;
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(0, Opened) != nullptr; }));
    EXPECT_EQ(Session->CopyOf<ANetTestActor>(0, Opened)->CounterAtBeginPlay, 12);
    EXPECT_TRUE(Session->CopyOf<ANetTestActor>(0, Opened)->Numbers.IsEmpty());
    EXPECT_EQ(Server.GetStats().OversizedValues, 2);

    // A refusal does not shut the property out for good; a value that fits is sent as usual.
    Owned->Numbers = {1, 2, 3}; // fits again
    ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Numbers.Num() == 3; }));
    EXPECT_EQ(OwnedCopy->Numbers, (TArray<int32>{1, 2, 3}));

    // Calls whose parameters cannot fit are dropped where they are made.
    FNetDriver& Client = Session->ClientDriver(0);
    const int64 ClientDropped = Client.GetStats().DroppedRemoteCalls;
    // The count is compared with no frame pumped in between, so the drop must happen inside the
    // call itself.
    OwnedCopy->ServerTakeNumbers(Large);
    EXPECT_EQ(Client.GetStats().DroppedRemoteCalls, ClientDropped + 1);
    OwnedCopy->ServerSetCounter(9);
    // The later call serves as the signal: once it has reached the server, the empty ServerNumbers
    // shows that the oversized call did not come before it.
    ASSERT_TRUE(Session->PumpUntil([&] { return !Owned->ServerValues.IsEmpty(); }));
    EXPECT_TRUE(Owned->ServerNumbers.IsEmpty());
    EXPECT_EQ(Server.GetClientConnections().Num(), 2);
    EXPECT_TRUE(Client.IsConnected());
}

TEST_P(NetRobustnessTest, NaNAndInfinityNeverGoOutAndAreLoggedOncePerObject)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Infinity = std::numeric_limits<float>::infinity();
    FNetDriver& Server = Session->ServerDriver();
    ANetTestActor* Opened = Session->Spawn<ANetTestActor>();
    // One actor gets two bad values ahead of its open. The copy must show 0 for both, the good
    // Counter must arrive, and the count rises by one for the object, not by two.
    Opened->InitialValue = NaN;
    Opened->Heat = Infinity;
    Opened->Counter = 12;
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(0, Opened) != nullptr; }));
    ANetTestActor* OpenedCopy = Session->CopyOf<ANetTestActor>(0, Opened);
    EXPECT_EQ(OpenedCopy->CounterAtBeginPlay, 12);
    EXPECT_EQ(OpenedCopy->InitialValueAtBeginPlay, 0.f);
    EXPECT_EQ(OpenedCopy->Heat, 0.f);
    EXPECT_EQ(Server.GetStats().NonFiniteValues, 1); // two values of one object

    // The round with NaN raises the count for Owned and the round with -Infinity does not, so the
    // total goes from 1 to 2 over both.
    for (const float Bad : {NaN, -Infinity})
    {
        Owned->Heat = Bad;
        // Heat is not sent, so a change of Counter is needed to tell when the update has arrived.
        Owned->Counter += 1;
        ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Counter == Owned->Counter; }));
        EXPECT_EQ(OwnedCopy->Heat, 0.f);
    }
    EXPECT_EQ(Server.GetStats().NonFiniteValues, 2);
    // A finite value must go out again after the object has been counted.
    Owned->Heat = 2.5f;
    ASSERT_TRUE(Session->PumpUntil([&] { return OwnedCopy->Heat == 2.5f; }));

    // A call with a NaN parameter is dropped where it is made.
    const int64 Dropped = Server.GetStats().DroppedRemoteCalls;
    Owned->MulticastHeat(NaN);
    // Checked before a frame runs: the drop happens in the call, and it counts once even with two
    // clients connected. Later the copy's list holds 1.5 alone.
    EXPECT_EQ(Server.GetStats().DroppedRemoteCalls, Dropped + 1);
    Owned->MulticastHeat(1.5f);
    ASSERT_TRUE(Session->PumpUntil([&] { return !OwnedCopy->Heats.IsEmpty(); }));
    EXPECT_EQ(OwnedCopy->Heats, TArray<float>{1.5f});
}

TEST_P(NetRobustnessTest, EveryTruncationOfAnOpenIsRefused)
{
    FCraftedPacket Crafted;
    FNetWriter& Writer = Crafted.Begin(ENetMessage::ChannelOpen);
    Writer.WriteUInt(777777);
    Writer.WriteClass(ANetTestActor::StaticClass());
    Writer.WriteByte(ROLE_SimulatedProxy);
    // The transform has location (1, 2, 3), no rotation and scale 1. One property, Counter, and a
    // subobject count of 0 follow, so the cuts below fall into each of these parts.
    for (float Value : {1.f, 2.f, 3.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f})
    {
        Writer.WriteFloat(Value);
    }
    Writer.WriteUInt(1);
    Writer.WriteUInt(static_cast<uint64>(HandleOf(ANetTestActor::StaticClass(), "Counter")));
    Writer.WriteInt(12);
    Writer.WriteUInt(0);
    Crafted.End();
    const TArray<uint8> Packet = Crafted.Take();
    FNetDriver& Client = Session->ClientDriver(0);
    // Where the cut falls decides whether the packet or its message is refused, so the two counts
    // are added up.
    const int64 Refused = Client.GetStats().RejectedPackets + Client.GetStats().DroppedMessages;
    // Sends each proper prefix, from no bytes at all to one byte short of the whole packet.
    for (int32 Length = 0; Length < Packet.Num(); ++Length)
    {
        SendToClient(TArray<uint8>(Packet.GetData(), Length));
    }
    const int32 Expected = Packet.Num() - 1; // the header alone is an empty packet
    // The wait is content with one count fewer than expected. A packet of 60 bytes gives 60
    // prefixes, of which 59 should be refused, and the wait ends at 58. Settle then lets the last
    // ones arrive.
    ASSERT_TRUE(Session->PumpUntil([&] { return Client.GetStats().RejectedPackets + Client.GetStats().DroppedMessages >= Refused + Expected - 1; }));
    Session->Settle();
    EXPECT_EQ(Client.FindActor(777777), nullptr);

    // The uncut packet must open the actor. Otherwise the refusals above could come from a mistake
    // in the crafted message and would prove nothing.
    SendToClient(Packet);
    ASSERT_TRUE(Session->PumpUntil([&] { return Client.FindActor(777777) != nullptr; }));
    EXPECT_EQ(Cast<ANetTestActor>(Client.FindActor(777777))->CounterAtBeginPlay, 12);
}

TEST_P(NetRobustnessTest, RandomlyDamagedPacketsNeverCrash)
{
    FCraftedPacket Crafted;
    // A string and an array are chosen because both carry lengths, which gives the flipped bits
    // something worse to hit than plain numbers.
    AddDelta(Crafted, GUIDOf(Owned), [](FNetWriter& Writer) {
        Writer.WriteUInt(2);
        Writer.WriteUInt(static_cast<uint64>(HandleOf(ANetTestActor::StaticClass(), "Label")));
        Writer.WriteString("damaged");
        Writer.WriteUInt(static_cast<uint64>(HandleOf(ANetTestActor::StaticClass(), "Numbers")));
        Writer.WriteUInt(2);
        Writer.WriteInt(1);
        Writer.WriteInt(2);
    });
    const TArray<uint8> Packet = Crafted.Take();
    // The fixed seed repeats the same damage on each run, so a crash can be reproduced.
    FRandomStream Random(99);
    for (int32 Round = 0; Round < 300; ++Round)
    {
        TArray<uint8> Damaged = Packet;
        // Three single-bit flips. They may hit the same bit twice and cancel out, so some packets
        // can be damaged in one place only.
        for (int32 Flip = 0; Flip < 3; ++Flip)
        {
            // Past the header: another wire version ends the connection, tested on its own.
            Damaged[Random.RandRange(NetPacketHeaderSize, Damaged.Num() - 1)] ^= static_cast<uint8>(1 << Random.RandRange(0, 7));
        }
        SendToClient(Damaged);
        // The server gets them too, although a delta is not a message that clients send; flipped
        // bits can turn it into another type.
        SendToServer(Damaged);
    }
    Session->Settle();
    // At least 300, not exactly, since ordinary session traffic is counted as well.
    EXPECT_GE(Session->ClientDriver(0).GetStats().PacketsReceived, 300);
    EXPECT_GE(Session->ServerDriver().GetStats().PacketsReceived, 300);
    EXPECT_TRUE(Session->ClientDriver(0).IsConnected());
}

TEST_P(NetRobustnessTest, AnotherWireVersionClosesTheConnection)
{
    // Just a header: the right magic with the version raised by one. The magic has to match,
    // because a packet that is not in this format is merely counted as rejected and leaves the
    // connection open.
    SendToServer(TArray<uint8>{NetPacketMagic, static_cast<uint8>(NetWireVersion + 1)});
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->ServerDriver().GetClientConnections().Num() == 1; }));
    EXPECT_EQ(Session->ServerDriver().GetStats().ClosedConnections, 1);
    // The client must notice the closing too, not only the server drop its side.
    EXPECT_TRUE(Session->PumpUntil([&] { return !Session->ClientDriver(0).IsConnected(); }));
}

TEST_P(NetRobustnessTest, ADisconnectedClientLeavesNothingBehind)
{
    APlayerController* Controller = Session->ServerControllerOf(0);
    APawn* Pawn = Session->Spawn<APawn>();
    Pawn->SetReplicates(true);
    Controller->Possess(Pawn);
    // Ownership runs in a chain from the controller through the pawn to the gun, so the cleanup
    // has to reach further than what the controller owns directly.
    ANetTestActor* Gun = Session->Spawn<ANetTestActor>(FVector::ZeroVector, Pawn);
    // Watched on client 1, because client 0 is the one that leaves. The weak pointers below are
    // taken before the shutdown, while the objects still exist.
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<APawn>(1, Pawn) && Session->CopyOf<ANetTestActor>(1, Gun); }));
    TWeakObjectPtr<APawn> PawnCopy = Session->CopyOf<APawn>(1, Pawn);
    TWeakObjectPtr<ANetTestActor> GunCopy = Session->CopyOf<ANetTestActor>(1, Gun);
    TWeakObjectPtr<ANetTestActor> OwnedCopyOnOther = Session->CopyOf<ANetTestActor>(1, Owned);
    TWeakObjectPtr<APlayerController> WeakController = Controller;
    TWeakObjectPtr<ANetTestActor> WeakUnowned = Unowned;

    Session->ClientDriver(0).Shutdown();
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->ServerDriver().GetClientConnections().Num() == 1; }));
    Session->Frame();
    EXPECT_FALSE(WeakController.IsValid());
    // The cleanup follows ownership: an actor that did not belong to the client stays in the
    // server's world.
    EXPECT_TRUE(WeakUnowned.IsValid());
    // The removal must also travel to the remaining client: the pawn, the gun owned through it,
    // and the actor owned by the controller.
    ASSERT_TRUE(Session->PumpUntil([&] { return !PawnCopy.IsValid() && !GunCopy.IsValid() && !OwnedCopyOnOther.IsValid(); }));
}

INSTANTIATE_TEST_SUITE_P(Transports, NetRobustnessTest, ::testing::Values(ENetTestTransport::Loopback, ENetTestTransport::Enet),
    [](const ::testing::TestParamInfo<ENetTestTransport>& Info) { return NetTestTransportName(Info.param); });

TEST(NetEnetTimeoutTest, AClientThatFallsSilentIsCleanedUp)
{
    FNetSessionOptions Options;
    // A short timeout keeps the test quick, as the server can drop the client only after this much
    // silence.
    Options.EnetTimeoutMs = 300;
    FNetSession Session(ENetTestTransport::Enet, Options);
    ASSERT_TRUE(Session.WaitForClients());
    TWeakObjectPtr<APlayerController> Controller = Session.ServerControllerOf(0);
    ANetTestActor* Owned = Session.Spawn<ANetTestActor>(FVector::ZeroVector, Controller.Get());
    TWeakObjectPtr<ANetTestActor> WeakOwned = Owned;
    ASSERT_TRUE(Session.PumpUntil([&] { return Session.CopyOf<ANetTestActor>(0, Owned) != nullptr; }));

    // Unlike a shutdown, the client says no goodbye: its packets simply stop arriving, so the
    // timeout is the way left for the server to find out.
    Session.ServerEnet()->SetInboundLoss(1.f); // the server hears nothing from the client any more
    ASSERT_TRUE(Session.PumpUntil([&] { return Session.ServerDriver().GetClientConnections().IsEmpty(); }));
    Session.Frame();
    // A timeout must clean up just as a disconnect does, taking the controller and the actor it
    // owns.
    EXPECT_FALSE(Controller.IsValid());
    EXPECT_FALSE(WeakOwned.IsValid());
}
} // namespace
