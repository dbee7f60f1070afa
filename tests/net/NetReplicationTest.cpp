// Actor channels: copies spawned with their state before BeginPlay, property deltas, roles,
// components, attachment and movement, and destruction; through both transports.

#include "NetSession.h"
#include "NetTestTypes.h"

#include "world/Pawn.h"
#include "world/PlayerController.h"

#include <gtest/gtest.h>

namespace
{
// Runs a server world and its clients inside one FNetSession and checks what reaches the client
// copies. A test changes an actor on the server, pumps frames until a copy shows a chosen sign of
// the change, then asserts on the rest of that copy. Waits come before a copy is read, because
// CopyOf gives null until the actor has opened on that client. Where something must not arrive, a
// second change serves as the signal and Settle gives a stray update time to show up. The
// parameterised tests run once per transport; the schedule tests further down count frames on
// loopback.
class NetReplicationTest : public ::testing::TestWithParam<ENetTestTransport>
{
protected:
    // The caller owns the session, so worlds, drivers and the actors spawned in them last until
    // the test ends. The wait uses EXPECT because a fatal ASSERT returns void, which does not
    // compile in a function that returns a value.
    std::unique_ptr<FNetSession> Start(int32 NumClients = 1)
    {
        FNetSessionOptions Options;
        Options.NumClients = NumClients;
        auto Session = std::make_unique<FNetSession>(GetParam(), Options);
        EXPECT_TRUE(Session->WaitForClients());
        return Session;
    }
};

TEST_P(NetReplicationTest, CopyHasEveryPropertyBeforeBeginPlayAndInitialOnlyIsNeverResent)
{
    auto Session = Start();
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform At(FRotator(0.f, 90.f, 0.f), FVector(100.f, 200.f, 300.f));
    // The spawn is split in two so that the properties are filled in before FinishSpawning. They
    // are then part of the state the actor opens with, not a later change.
    ANetTestActor* Actor = Session->Server()->SpawnActorDeferred<ANetTestActor>(ANetTestActor::StaticClass(), At);
    Actor->Counter = 5;
    Actor->InitialValue = 2.5f;
    Actor->Label = "alpha";
    Actor->Numbers = {3, 1, 4};
    Actor->Mode = ENetTestMode::Busy;
    Actor->Kind = ANetTestMover::StaticClass();
    Actor->Unreplicated = 77;
    Actor->FinishSpawning(At);

    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(0, Actor) != nullptr; }));
    ANetTestActor* Copy = Session->CopyOf<ANetTestActor>(0, Actor);
    EXPECT_TRUE(Copy->bBegunPlay);
    // The value recorded at BeginPlay is compared, not just the present one: a property that
    // arrived a frame late would end up right in Counter but wrong here.
    EXPECT_EQ(Copy->CounterAtBeginPlay, 5);
    EXPECT_FLOAT_EQ(Copy->InitialValueAtBeginPlay, 2.5f);
    EXPECT_EQ(Copy->Label, FString("alpha"));
    EXPECT_EQ(Copy->Numbers, (TArray<int32>{3, 1, 4}));
    EXPECT_EQ(Copy->Mode, ENetTestMode::Busy);
    EXPECT_EQ(Copy->Kind.Get(), ANetTestMover::StaticClass());
    // The server holds 77, so 0 on the copy shows that the property did not travel.
    EXPECT_EQ(Copy->Unreplicated, 0);
    EXPECT_EQ(Copy->GetActorLocation(), FVector(100.f, 200.f, 300.f));
    EXPECT_NEAR(Copy->GetActorRotation().Yaw, 90.f, 1e-3f);
    // Roles are seen from the receiver's side: the copy is the simulated proxy and its remote end
    // is the authority.
    EXPECT_EQ(Copy->GetLocalRole(), ROLE_SimulatedProxy);
    EXPECT_EQ(Copy->GetRemoteRole(), ROLE_Authority);

    // Both properties change in the same frame. Counter reaching 6 proves that the update went
    // through, and Settle leaves time for a wrongly sent InitialValue, which must still read 2.5
    // rather than 9.
    Actor->Counter = 6;
    Actor->InitialValue = 9.f;
    ASSERT_TRUE(Session->PumpUntil([&] { return Copy->Counter == 6; }));
    Session->Settle();
    EXPECT_FLOAT_EQ(Copy->InitialValue, 2.5f);

    // A client that joins later receives the initial-only value as it is now.
    const int32 Late = Session->AddClient();
    ASSERT_TRUE(Session->WaitForClients());
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(Late, Actor) != nullptr; }));
    // The late client gets 9, the server's present value, while the first client keeps the 2.5 it
    // opened with.
    EXPECT_FLOAT_EQ(Session->CopyOf<ANetTestActor>(Late, Actor)->InitialValueAtBeginPlay, 9.f);
}

TEST_P(NetReplicationTest, ReferencesResolveToTheReceiversCopies)
{
    auto Session = Start();
    // All three open in the same flush, in this order unless a dependency comes first.
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>();
    ANetTestActor* Later = Session->Spawn<ANetTestActor>();
    ANetTestActor* Boss = Session->Spawn<ANetTestActor>();
    // Boss is spawned last but is the owner, so it has to open ahead of Actor. Friend is an
    // ordinary reference and may point at an actor that opens afterwards.
    Actor->SetOwner(Boss);
    Actor->Friend = Later;
    // Waiting for the copy alone is not enough: Friend can still be null until the copy of Later
    // exists.
    ASSERT_TRUE(Session->PumpUntil([&] {
        const ANetTestActor* Copy = Session->CopyOf<ANetTestActor>(0, Actor);
        return Copy && Copy->Friend;
    }));
    ANetTestActor* Copy = Session->CopyOf<ANetTestActor>(0, Actor);
    EXPECT_EQ(Copy->Friend, Session->CopyOf<ANetTestActor>(0, Later)); // followed once its target opened
    EXPECT_EQ(Copy->GetOwner(), Session->CopyOf<ANetTestActor>(0, Boss));
    EXPECT_EQ(Copy->OwnerAtBeginPlay, Copy->GetOwner()); // the owner opened first
    // A reference to an actor that has not opened yet is an expected state, so it must not be
    // counted as an unknown GUID.
    EXPECT_EQ(Session->ClientDriver(0).GetStats().UnknownGUIDs, 0);

    Later->Destroy();
    // Destroying the target on the server must end with a null reference on the copy.
    ASSERT_TRUE(Session->PumpUntil([&] { return Copy->Friend == nullptr; }));
}

TEST_P(NetReplicationTest, RolesFollowPossessionAndControllersGoOnlyToTheirClient)
{
    // Two clients are needed so that one possesses the pawn while the other merely watches it.
    auto Session = Start(2);
    APlayerController* Controller0 = Session->ServerControllerOf(0);
    ASSERT_NE(Controller0, nullptr);
    EXPECT_EQ(Session->ClientDriver(0).GetServerConnection()->GetPlayerController()->GetLocalRole(), ROLE_AutonomousProxy);
    EXPECT_EQ(Session->CopyOf<APlayerController>(1, Controller0), nullptr);

    APawn* Pawn = Session->Spawn<APawn>();
    Pawn->SetReplicates(true);
    Controller0->Possess(Pawn);
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<APawn>(0, Pawn) && Session->CopyOf<APawn>(1, Pawn); }));
    EXPECT_EQ(Session->CopyOf<APawn>(0, Pawn)->GetLocalRole(), ROLE_AutonomousProxy);
    EXPECT_EQ(Session->CopyOf<APawn>(1, Pawn)->GetLocalRole(), ROLE_SimulatedProxy);
    // The controller goes to the owner only: its client alone sees its pawn as locally controlled.
    const auto LocalController = [&](int32 Client) { return Session->ClientDriver(Client).GetServerConnection()->GetPlayerController(); };
    EXPECT_EQ(Session->CopyOf<APawn>(0, Pawn)->GetController(), LocalController(0));
    EXPECT_TRUE(Session->CopyOf<APawn>(0, Pawn)->IsLocallyControlled());
    EXPECT_EQ(LocalController(0)->GetPawn(), Session->CopyOf<APawn>(0, Pawn)); // its controller knows its pawn
    EXPECT_EQ(LocalController(1)->GetPawn(), nullptr);
    EXPECT_EQ(Session->CopyOf<APawn>(1, Pawn)->GetController(), nullptr);
    EXPECT_FALSE(Session->CopyOf<APawn>(1, Pawn)->IsLocallyControlled());

    // Possession moves straight from one controller to the other, so the roles of the two copies
    // must swap: client 1 becomes autonomous and client 0 falls back to simulated.
    Session->ServerControllerOf(1)->Possess(Pawn);
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<APawn>(1, Pawn)->GetLocalRole() == ROLE_AutonomousProxy; }));
    EXPECT_EQ(Session->CopyOf<APawn>(0, Pawn)->GetLocalRole(), ROLE_SimulatedProxy);
    // The controller link gets its own wait, so the test does not depend on it arriving in the
    // same frame as the role.
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<APawn>(1, Pawn)->IsLocallyControlled(); }));
    EXPECT_EQ(Session->CopyOf<APawn>(1, Pawn)->GetController(), LocalController(1));
    EXPECT_EQ(Session->CopyOf<APawn>(0, Pawn)->GetController(), nullptr); // the old owner's is gone
    EXPECT_FALSE(Session->CopyOf<APawn>(0, Pawn)->IsLocallyControlled());
    EXPECT_EQ(LocalController(1)->GetPawn(), Session->CopyOf<APawn>(1, Pawn));
    EXPECT_EQ(LocalController(0)->GetPawn(), nullptr);
}

TEST_P(NetReplicationTest, ComponentsReplicateUnderTheirActorMatchedByName)
{
    auto Session = Start();
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>();
    // Set before the first pump, so the component's state has to arrive along with the actor's
    // open.
    Actor->Gadget->Charge = 3;
    // A replicated component the client's copy does not have is created there by name.
    UNetTestComponent* Extra = NewObject<UNetTestComponent>(Actor, UNetTestComponent::StaticClass(), FName("Extra"));
    Extra->Charge = 11;
    Extra->RegisterComponent();
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(0, Actor) != nullptr; }));
    ANetTestActor* Copy = Session->CopyOf<ANetTestActor>(0, Actor);
    EXPECT_EQ(Copy->Gadget->Charge, 3);
    const UNetTestComponent* ExtraCopy = nullptr;
    // The copy has no member that points to the extra component, so it is searched for by the name
    // it was given on the server.
    for (UActorComponent* Component : Copy->GetComponents())
    {
        if (Component->GetFName() == FName("Extra"))
        {
            ExtraCopy = Cast<UNetTestComponent>(Component);
        }
    }
    ASSERT_NE(ExtraCopy, nullptr);
    EXPECT_EQ(ExtraCopy->Charge, 11);
    EXPECT_TRUE(ExtraCopy->IsRegistered());

    Actor->Gadget->Charge = 4;
    // Once open, the component must also take later deltas, and after that a multicast called on
    // the server's component must run on the matching one here.
    ASSERT_TRUE(Session->PumpUntil([&] { return Copy->Gadget->Charge == 4; }));
    Actor->Gadget->MulticastFlash(8);
    ASSERT_TRUE(Session->PumpUntil([&] { return !Copy->Gadget->Flashes.IsEmpty(); }));
    EXPECT_EQ(Copy->Gadget->Flashes, TArray<int32>{8});
}

TEST_P(NetReplicationTest, AttachmentAlwaysAndMovementOnlyWhenAsked)
{
    auto Session = Start();
    // Three cases share one session: Parent replicates its movement, Child is attached to it, and
    // Loose has neither.
    ANetTestMover* Parent = Session->Spawn<ANetTestMover>(FVector(1000.f, 0.f, 0.f));
    Parent->SetReplicateMovement(true);
    ANetTestActor* Child = Session->Spawn<ANetTestActor>(FVector(1000.f, 0.f, 0.f));
    Child->AttachToActor(Parent, FAttachmentTransformRules::KeepWorldTransform);
    // With the parent at (1000, 0, 0), this relative offset puts the child at (1000, 50, 0), the
    // location checked on the copy.
    Child->GetRootComponent()->SetRelativeLocation(FVector(0.f, 50.f, 0.f));
    ANetTestActor* Loose = Session->Spawn<ANetTestActor>(FVector(5.f, 5.f, 5.f));
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(0, Child) && Session->CopyOf<ANetTestActor>(0, Loose); }));
    ANetTestMover* ParentCopy = Session->CopyOf<ANetTestMover>(0, Parent);
    ANetTestActor* ChildCopy = Session->CopyOf<ANetTestActor>(0, Child);
    ANetTestActor* LooseCopy = Session->CopyOf<ANetTestActor>(0, Loose);
    EXPECT_EQ(ChildCopy->GetAttachParentActor(), ParentCopy);
    EXPECT_EQ(ChildCopy->GetActorLocation(), FVector(1000.f, 50.f, 0.f));

    Parent->SetActorLocation(FVector(2000.f, 0.f, 0.f));
    // Moved in the same frame as Parent. When the parent's move has arrived and the session has
    // settled, a replicated move of Loose would have shown as well, yet its copy must stay at (5,
    // 5, 5).
    Loose->SetActorLocation(FVector(-5.f, -5.f, -5.f));
    ASSERT_TRUE(Session->PumpUntil([&] { return ParentCopy->GetActorLocation() == FVector(2000.f, 0.f, 0.f); }));
    Session->Settle();
    // The child follows through its attachment: the parent's (2000, 0, 0) plus the relative (0,
    // 50, 0).
    EXPECT_EQ(ChildCopy->GetActorLocation(), FVector(2000.f, 50.f, 0.f));
    EXPECT_EQ(LooseCopy->GetActorLocation(), FVector(5.f, 5.f, 5.f));

    Child->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
    ASSERT_TRUE(Session->PumpUntil([&] { return ChildCopy->GetAttachParentActor() == nullptr; }));
}

TEST_P(NetReplicationTest, LocationsTravelOnTheZeroOrigin)
{
    auto Session = Start();
    // The origin is shifted before the actor opens, so the location must be converted on arrival:
    // 1500 on the server minus the client's origin of 1000 gives 500.
    Session->Client(0)->SetNewWorldOrigin(FIntVector(1000, 0, 0));
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>(FVector(1500.f, 0.f, 0.f));
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(0, Actor) != nullptr; }));
    EXPECT_EQ(Session->CopyOf<ANetTestActor>(0, Actor)->GetActorLocation(), FVector(500.f, 0.f, 0.f));
}

TEST_P(NetReplicationTest, ServerDestroyReachesEveryClientAndClientDestroyIsRefused)
{
    auto Session = Start(2);
    ANetTestActor* Actor = Session->Spawn<ANetTestActor>();
    ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ANetTestActor>(0, Actor) && Session->CopyOf<ANetTestActor>(1, Actor); }));
    // Taken while the actor is alive, because it is needed after the destruction to look the actor
    // up on both clients.
    const uint32 GUID = Session->ServerDriver().GetNetGUID(Actor);
    // Weak pointers let the test ask about copies that have since been destroyed; raw pointers
    // would dangle.
    TWeakObjectPtr<ANetTestActor> Copy0 = Session->CopyOf<ANetTestActor>(0, Actor);
    TWeakObjectPtr<ANetTestActor> Copy1 = Session->CopyOf<ANetTestActor>(1, Actor);

    // Destroy on a client's copy reports false and must leave both the copy and the server's actor
    // alive after settling.
    EXPECT_FALSE(Copy0->Destroy());
    Session->Settle();
    EXPECT_TRUE(Copy0.IsValid());
    EXPECT_FALSE(Actor->IsPendingKill());

    Actor->Destroy();
    ASSERT_TRUE(Session->PumpUntil([&] { return !Copy0.IsValid() && !Copy1.IsValid(); }));
    EXPECT_EQ(Session->ClientDriver(0).FindActor(GUID), nullptr);
    EXPECT_EQ(Session->ClientDriver(1).FindActor(GUID), nullptr);
}

// Instantiates the tests above for both transports and ends their names with the transport's, so a
// failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Transports, NetReplicationTest, ::testing::Values(ENetTestTransport::Loopback, ENetTestTransport::Enet),
    [](const ::testing::TestParamInfo<ENetTestTransport>& Info) { return NetTestTransportName(Info.param); });
} // namespace

namespace
{
// Frames until the client's copy of Actor has Counter == Value.
int32 FramesUntilCounter(FNetSession& Session, ANetTestActor* Copy, int32 Value)
{
    // Returns 0 when the copy already has the value. The limit of 100 keeps a lost update from
    // hanging the test, and the callers that expect exactly 1 frame then fail.
    int32 Frames = 0;
    while (Copy->Counter != Value && Frames < 100)
    {
        Session.Frame();
        ++Frames;
    }
    return Frames;
}

TEST(NetScheduleTest, QuietActorsAreLookedAtEveryFewFramesAndWakeOnDemand)
{
    // Frame counts are asserted here, so the test runs on loopback alone and not once per
    // transport.
    FNetSession Session(ENetTestTransport::Loopback);
    ASSERT_TRUE(Session.WaitForClients());
    // The thresholds come from the default settings, which this session does not override, so the
    // test follows a change of the defaults.
    const FNetServerSettings Defaults;
    ANetTestActor* Actor = Session.Spawn<ANetTestActor>();
    ASSERT_TRUE(Session.PumpUntil([&] { return Session.CopyOf<ANetTestActor>(0, Actor) != nullptr; }));
    ANetTestActor* Copy = Session.CopyOf<ANetTestActor>(0, Actor);

    Actor->Counter = 1; // still looked at every frame
    EXPECT_EQ(FramesUntilCounter(Session, Copy, 1), 1);
    // Enough frames without a change to turn the actor quiet. The same step is repeated before
    // each later check that needs a quiet actor.
    Session.Frame(Defaults.ChecksBeforeQuiet + 1);
    Actor->Counter = 2; // quiet now: seen at its next turn
    const int32 QuietFrames = FramesUntilCounter(Session, Copy, 2);
    EXPECT_GE(QuietFrames, 1);
    // The change can fall anywhere within the interval between two looks, so a range is checked
    // and not an exact count.
    EXPECT_LE(QuietFrames, Defaults.QuietCheckInterval);
    Actor->Counter = 3; // the change made it lively again
    EXPECT_EQ(FramesUntilCounter(Session, Copy, 3), 1);

    Session.Frame(Defaults.ChecksBeforeQuiet + 1);
    Actor->Counter = 4;
    // Without this call the quiet actor could take up to QuietCheckInterval frames; with it the
    // change must arrive in one.
    Session.ServerDriver().ForceNetUpdate(Actor);
    EXPECT_EQ(FramesUntilCounter(Session, Copy, 4), 1);

    Session.Frame(Defaults.ChecksBeforeQuiet + 1);
    TWeakObjectPtr<ANetTestActor> WeakCopy = Copy;
    Actor->Destroy(); // a quiet actor's destruction is not put off
    Session.Frame();
    EXPECT_FALSE(WeakCopy.IsValid());
}

TEST(NetScheduleTest, AnActorThatStartsReplicatingLaterIsFoundBySweep)
{
    FNetSession Session(ENetTestTransport::Loopback);
    ASSERT_TRUE(Session.WaitForClients());
    ANetTestMover* Mover = Session.Spawn<ANetTestMover>();
    // Switched off before a frame has run, so the server has not opened the actor yet. A net GUID
    // of 0 after five frames confirms that it was left alone.
    Mover->SetReplicates(false);
    Session.Frame(5);
    EXPECT_EQ(Session.ServerDriver().GetNetGUID(Mover), 0u);
    Mover->SetReplicates(true);
    int32 Frames = 0;
    while (!Session.CopyOf<ANetTestMover>(0, Mover) && Frames < 200)
    {
        Session.Frame();
        ++Frames;
    }
    // The sweep may have just passed when replication is switched on, so nearly a full round of
    // SweepFrames can go by; one extra frame is allowed on top.
    EXPECT_LE(Frames, FNetServerSettings().SweepFrames + 1);
}
} // namespace
