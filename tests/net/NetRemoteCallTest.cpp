// Remote calls: where each direction runs, ownership of server calls, validation, multicasts to
// clients without a channel, parameters, and reliability under loss; through both transports.

#include "NetSession.h"
#include "NetTestTypes.h"

#include "world/Pawn.h"
#include "world/PlayerController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// Runs a server with one or two clients over a chosen transport and checks where a remote call
// made on an actor, or on a client's copy of it, is carried out. A test usually starts a session,
// spawns on the server, waits for the copies, makes the call and pumps frames until its effect
// shows. The test actor appends each argument it receives to an array, so one comparison covers
// how often calls ran and in what order. Before checking that something did not happen, tests let
// the session settle, since a stray call might still be on its way.
class NetRemoteCallTest : public ::testing::TestWithParam<ENetTestTransport>
{
protected:
    std::unique_ptr<FNetSession> Start(int32 NumClients = 1, const FLoopbackSettings& Loopback = FLoopbackSettings())
    {
        FNetSessionOptions Options;
        Options.NumClients = NumClients;
        Options.Loopback = Loopback;
        auto Session = std::make_unique<FNetSession>(GetParam(), Options);
        // ASSERT_TRUE needs a function that returns void, so a failed connection is only recorded
        // here and the session is returned all the same.
        EXPECT_TRUE(Session->WaitForClients());
        return Session;
    }

    template <typename T>
    static T* WaitForCopy(FNetSession& Session, int32 Client, const AActor* Actor)
    {
        // The result is not used: if the wait runs out, the lookup below gives null and the
        // caller's own assertion reports it.
        Session.PumpUntil([&] { return Session.CopyOf<T>(Client, Actor) != nullptr; });
        return Session.CopyOf<T>(Client, Actor);
    }
};

// A plain TEST, since no transport is involved. Nothing is ticked between the calls and the
// checks, so each call must have run before it returned.
TEST(NetRemoteCallStandaloneTest, EveryDirectionRunsLocally)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game);
    World->InitWorld();
    World->BeginPlay();
    ANetTestActor* Actor = World->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    EXPECT_EQ(Actor->GetLocalRole(), ROLE_Authority);
    Actor->ServerSetCounter(3);
    Actor->MulticastPing(1);
    Actor->MulticastPingUnreliable(2);
    // The actor has no owner, yet the call runs here; on a dedicated server such a call is
    // dropped.
    Actor->ClientNotify(4);
    Actor->Gadget->ServerAddCharge(5);
    EXPECT_EQ(Actor->ServerValues, TArray<int32>{3});
    EXPECT_EQ(Actor->MulticastValues, TArray<int32>{1});
    EXPECT_EQ(Actor->UnreliableValues, TArray<int32>{2});
    EXPECT_EQ(Actor->ClientValues, TArray<int32>{4});
    EXPECT_EQ(Actor->Gadget->ServerCharges, TArray<int32>{5});
    UWorld::DestroyWorld(World);
}

TEST_P(NetRemoteCallTest, ServerCallsRunOnTheServerOnlyFromTheOwningClient)
{
    auto Session = Start(2);
    // Client 0's controller is the owner. Client 1 gets a copy too, but may not make server calls
    // on it.
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>(FVector::ZeroVector, Session->ServerControllerOf(0));
    ANetTestActor* Copy0 = WaitForCopy<ANetTestActor>(*Session, 0, Actor);
    ANetTestActor* Copy1 = WaitForCopy<ANetTestActor>(*Session, 1, Actor);
    ASSERT_TRUE(Copy0 && Copy1);

    Actor->ServerSetCounter(1); // on the server: at once
    EXPECT_EQ(Actor->ServerValues, TArray<int32>{1});

    Copy0->ServerSetCounter(7);
    Copy0->Gadget->ServerAddCharge(2);
    // The call was sent, not run on the calling copy.
    EXPECT_TRUE(Copy0->ServerValues.IsEmpty());
    // Waiting on client 1's copy covers the whole way: client 0 to the server, then the changed
    // values out to the other client.
    ASSERT_TRUE(Session->PumpUntil([&] { return Copy1->Counter == 7 && Copy1->Gadget->Charge == 2; }));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Actor->ServerValues, (TArray<int32>{1, 7}));
    EXPECT_EQ(Actor->Gadget->ServerCharges, TArray<int32>{2});

    Copy1->ServerSetCounter(8);
    // Counted before any frame has run: the drop happens on the calling client, and nothing is
    // sent.
    EXPECT_EQ(Session->ClientDriver(1).GetStats().DroppedRemoteCalls, 1);
    Session->Settle();
    EXPECT_EQ(Actor->ServerValues, (TArray<int32>{1, 7}));
}

TEST_P(NetRemoteCallTest, FailedValidationClosesThatClientsConnection)
{
    auto Session = Start(2);
    APlayerController* Controller0 = Session->ServerControllerOf(0);
    APawn* Pawn = Session->Spawn<APawn>();
    Pawn->SetReplicates(true);
    Controller0->Possess(Pawn);
    // Owned through the pawn rather than by the controller directly, so the call must be allowed
    // along the chain from actor to pawn to controller, and closing the connection must remove all
    // three.
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>(FVector::ZeroVector, Pawn);
    ANetTestActor* Copy0 = WaitForCopy<ANetTestActor>(*Session, 0, Actor);
    ASSERT_NE(WaitForCopy<ANetTestActor>(*Session, 1, Actor), nullptr);
    ASSERT_NE(Copy0, nullptr);
    // Weak pointers, because the objects are expected to be destroyed and raw pointers to them
    // would then dangle.
    TWeakObjectPtr<ANetTestActor> Copy1 = Session->CopyOf<ANetTestActor>(1, Actor);
    TWeakObjectPtr<APlayerController> WeakController = Controller0;
    TWeakObjectPtr<APawn> WeakPawn = Pawn;
    TWeakObjectPtr<ANetTestActor> WeakActor = Actor;

    // The negative value is what validation refuses; the other tests send positive ones.
    Copy0->ServerSetCounter(-1);
    ASSERT_TRUE(Session->PumpUntil([&] { return !Session->ClientDriver(0).IsConnected(); }));
    EXPECT_EQ(Session->ServerDriver().GetStats().ValidationFailures, 1);
    EXPECT_EQ(Session->ServerDriver().GetClientConnections().Num(), 1);
    EXPECT_FALSE(WeakController.IsValid());
    EXPECT_FALSE(WeakPawn.IsValid());
    EXPECT_FALSE(WeakActor.IsValid());
    // The server's actor is already gone, but client 1 learns of it over the network, so its copy
    // needs more frames.
    ASSERT_TRUE(Session->PumpUntil([&] { return !Copy1.IsValid(); }));
}

TEST_P(NetRemoteCallTest, MulticastRunsOnTheServerAtOnceAndOpensTheChannelFirst)
{
    auto Session = Start(2);
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>();
    Actor->MulticastPing(1); // no client has a channel for it yet
    Actor->MulticastPingUnreliable(2);
    EXPECT_EQ(Actor->MulticastValues, TArray<int32>{1});
    EXPECT_EQ(Actor->UnreliableValues, TArray<int32>{2});
    ANetTestActor* Copy0 = WaitForCopy<ANetTestActor>(*Session, 0, Actor);
    ANetTestActor* Copy1 = WaitForCopy<ANetTestActor>(*Session, 1, Actor);
    ASSERT_TRUE(Copy0 && Copy1);
    // Only the reliable call is awaited. The unreliable one was made right after it and is
    // expected to have arrived by then.
    ASSERT_TRUE(Session->PumpUntil([&] { return !Copy0->MulticastValues.IsEmpty() && !Copy1->MulticastValues.IsEmpty(); }));
    EXPECT_TRUE(Copy0->bBegunPlayAtFirstMulticast);
    EXPECT_EQ(Copy0->MulticastValues, TArray<int32>{1});
    EXPECT_EQ(Copy0->UnreliableValues, TArray<int32>{2});

    Copy0->MulticastPing(5); // on a client: there only
    EXPECT_EQ(Copy0->MulticastValues, (TArray<int32>{1, 5}));
    Session->Settle();
    EXPECT_EQ(Actor->MulticastValues, TArray<int32>{1});
    EXPECT_EQ(Copy1->MulticastValues, TArray<int32>{1});
}

TEST_P(NetRemoteCallTest, MulticastOfAnActorBeingDestroyedIsNotSent)
{
    auto Session = Start();
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>();
    ASSERT_NE(WaitForCopy<ANetTestActor>(*Session, 0, Actor), nullptr);
    // Get gives null as soon as the copy is marked for destruction, while GetEvenIfPendingKill
    // still reaches it until it is freed. The checks below need both.
    TWeakObjectPtr<ANetTestActor> Copy = Session->CopyOf<ANetTestActor>(0, Actor);
    Actor->Destroy();
    Actor->MulticastPing(6);
    // The call still runs on the server itself; only the sending is suppressed.
    EXPECT_EQ(Actor->MulticastValues, TArray<int32>{6});
    // Deliver without ticking the client's world, so the closed copy can still be looked at.
    FNetDriver& Client = Session->ClientDriver(0);
    Session->ServerDriver().Tick(1.f / 60.f);
    // At most 2000 waits of at least half a millisecond, about a second in all, ending once the
    // copy is closed. The sleep gives a real socket time to deliver.
    for (int32 Attempt = 0; Attempt < 2000 && Copy.Get(); ++Attempt)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        Client.TickDispatch();
    }
    ASSERT_NE(Copy.GetEvenIfPendingKill(), nullptr);
    EXPECT_EQ(Copy.Get(), nullptr);
    EXPECT_TRUE(Copy.GetEvenIfPendingKill()->MulticastValues.IsEmpty());
}

TEST_P(NetRemoteCallTest, ClientCallsGoToTheOwningClientOnly)
{
    auto Session = Start(2);
    ANetTestActor* Owned = Session->Spawn<ANetTestActor>(FVector::ZeroVector, Session->ServerControllerOf(0));
    ANetTestActor* Unowned = Session->Spawn<ANetTestActor>();
    ANetTestActor* Copy0 = WaitForCopy<ANetTestActor>(*Session, 0, Owned);
    ANetTestActor* Copy1 = WaitForCopy<ANetTestActor>(*Session, 1, Owned);
    // Client 0 must hold a copy of the unowned actor as well, or its empty list at the end would
    // prove nothing.
    ASSERT_TRUE(Copy0 && Copy1 && WaitForCopy<ANetTestActor>(*Session, 0, Unowned));

    Owned->ClientNotify(4);
    Unowned->ClientNotify(5); // no owning client: dropped on a dedicated server
    EXPECT_EQ(Session->ServerDriver().GetStats().DroppedRemoteCalls, 1);
    ASSERT_TRUE(Session->PumpUntil([&] { return !Copy0->ClientValues.IsEmpty(); }));
    // Client 0 has its call; settling gives one wrongly sent to client 1 time to show up.
    Session->Settle();
    EXPECT_EQ(Copy0->ClientValues, TArray<int32>{4});
    EXPECT_TRUE(Copy1->ClientValues.IsEmpty());
    EXPECT_TRUE(Owned->ClientValues.IsEmpty());
    EXPECT_TRUE(Unowned->ClientValues.IsEmpty());
    EXPECT_TRUE(Session->CopyOf<ANetTestActor>(0, Unowned)->ClientValues.IsEmpty());
}

TEST_P(NetRemoteCallTest, ParametersTravelInTheirNetworkForm)
{
    auto Session = Start();
    ANetTestActor* Other = Session->Spawn<ANetTestActor>();
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>();
    ANetTestActor* Copy = WaitForCopy<ANetTestActor>(*Session, 0, Actor);
    // The other actor needs its copy on the client first, so the reference sent below has
    // something to resolve to.
    ASSERT_TRUE(Copy && WaitForCopy<ANetTestActor>(*Session, 0, Other));

    Actor->MulticastMeet(Other, FVector_NetQuantize(12.4f, -7.6f, 0.5f), FVector_NetQuantizeNormal(0.6f, 0.8f, 0.f));
    EXPECT_EQ(Actor->MetWhere, FVector(12.4f, -7.6f, 0.5f)); // the server's own call is not quantised
    ASSERT_TRUE(Session->PumpUntil([&] { return Copy->MetActor != nullptr; }));
    EXPECT_EQ(Copy->MetActor, Session->CopyOf<ANetTestActor>(0, Other));
    // Rounded to whole units: 12.4 to 12, -7.6 to -8, and the half in 0.5 up to 1.
    EXPECT_EQ(Copy->MetWhere, FVector(12.f, -8.f, 1.f));
    // Each part is sent as a whole number of 1/32767 steps: 0.6 * 32767 = 19660.2 becomes 19660,
    // and 0.8 * 32767 = 26213.6 becomes 26214.
    EXPECT_FLOAT_EQ(Copy->MetAim.X, 0.599993884563446f);  // 19660 / 32767
    EXPECT_FLOAT_EQ(Copy->MetAim.Y, 0.8000122308731079f); // 26214 / 32767
    EXPECT_FLOAT_EQ(Copy->MetAim.Z, 0.f);
}

class NetReliabilityTest : public NetRemoteCallTest
{
protected:
    // Loopback: loss, resends, reordering and a frame of latency. ENet: datagrams to the client
    // dropped at random, below ENet's own resends.
    static void MakeLossy(FNetSession& Session, float LoopbackLoss, float EnetLoss)
    {
        // Loopback() is null when the session runs over ENet, which selects the other branch.
        if (Session.Loopback())
        {
            FLoopbackSettings Settings;
            Settings.LatencyFrames = 1;
            Settings.UnreliableLoss = LoopbackLoss;
            Settings.ReliableLoss = LoopbackLoss;
            Settings.ReorderChance = LoopbackLoss;
            // A fixed seed makes the loopback losses the same on each run.
            Settings.Seed = 1234;
            Session.Loopback()->SetSettings(Settings);
        }
        else
        {
            Session.ClientEnet(0)->SetInboundLoss(EnetLoss);
        }
    }
    // Evidence that the network really misbehaved; without it a reliability test could pass on a
    // faultless run.
    static int64 TroubleSeen(const FNetSession& Session)
    {
        return Session.Loopback() ? Session.Loopback()->GetResends() + Session.Loopback()->GetLostPackets()
                                  : Session.ClientEnet(0)->GetDroppedDatagrams();
    }
};

TEST_P(NetReliabilityTest, ReliableCallsArriveOnceAndInOrderUnderLoss)
{
    auto Session = Start();
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>();
    ANetTestActor* Copy = WaitForCopy<ANetTestActor>(*Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    // Switched on only once the copy exists, so the trouble falls on the calls and not on joining
    // or spawning.
    MakeLossy(*Session, 0.4f, 0.2f);
    TArray<int32> Expected;
    for (int32 Frame = 0; Frame < 10; ++Frame)
    {
        for (int32 Index = 0; Index < 5; ++Index)
        {
            // Values count up from 0 to 49 over the ten frames; frame 3, index 2 sends 17. The
            // unreliable calls between them must not disturb the order of the reliable ones.
            Actor->MulticastPing(Frame * 5 + Index);
            Actor->MulticastPingUnreliable(Frame * 5 + Index);
            Expected.Add(Frame * 5 + Index);
        }
        Session->Frame();
    }
    // At least, not exactly: a duplicate also ends the wait and then fails the comparison below.
    ASSERT_TRUE(Session->PumpUntil([&] { return Copy->MulticastValues.Num() >= Expected.Num(); }));
    Session->Settle();
    EXPECT_EQ(Copy->MulticastValues, Expected);
    EXPECT_GT(TroubleSeen(*Session), 0);
}

TEST_P(NetReliabilityTest, UnreliableCallsMayBeLost)
{
    auto Session = Start();
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>();
    ANetTestActor* Copy = WaitForCopy<ANetTestActor>(*Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    MakeLossy(*Session, 0.5f, 0.5f);
    constexpr int32 Sent = 100;
    for (int32 Value = 0; Value < Sent; ++Value)
    {
        Actor->MulticastPingUnreliable(Value);
        // A frame after each call spreads them over many sends, so one loss cannot take them all.
        Session->Frame();
    }
    Session->Settle();
    const TArray<int32>& Received = Copy->UnreliableValues;
    EXPECT_GT(Received.Num(), 0);
    EXPECT_LT(Received.Num(), Sent);
    // Reordering is allowed here, so the values are sorted first. Strictly rising neighbours then
    // rule out duplicates: a pair 3, 3 would fail.
    TArray<int32> Sorted = Received;
    Sorted.Sort();
    for (int32 Index = 1; Index < Sorted.Num(); ++Index)
    {
        EXPECT_LT(Sorted[Index - 1], Sorted[Index]); // none arrives twice
    }
}

// Runs each test once per transport, with the transport's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Transports, NetRemoteCallTest, ::testing::Values(ENetTestTransport::Loopback, ENetTestTransport::Enet),
    [](const ::testing::TestParamInfo<ENetTestTransport>& Info) { return NetTestTransportName(Info.param); });
// A derived fixture does not inherit its base's instantiation, so the reliability tests need their
// own to run.
INSTANTIATE_TEST_SUITE_P(Transports, NetReliabilityTest, ::testing::Values(ENetTestTransport::Loopback, ENetTestTransport::Enet),
    [](const ::testing::TestParamInfo<ENetTestTransport>& Info) { return NetTestTransportName(Info.param); });
} // namespace
