// The barrel over the network, through both transports: the owning client's requests reach
// the server and nobody else's do, the server calls' validation, the replicated ammunition
// state, the shot announcement, and the client aim the server keeps per owning connection.

#include "BarrelTestTypes.h"
#include "NetSession.h"
#include "engine/PhysicsTestHelpers.h"
#include "net/NetConnection.h"
#include "net/NetPacket.h"
#include "net/RepLayout.h"
#include "world/PlayerController.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace PhysicsTest;

namespace
{
// Server and clients share one process, so a class that arrived over the network can be compared
// by pointer with the one the server set.
UClass* const A = ABarrelTestRound::StaticClass();
UClass* const B = ABarrelTestRoundB::StaticClass();

// A server and two clients in one session, run once for each transport. Client 0 owns the gun
// through its controller on the server, while client 1 has a copy of it but no ownership. The raw
// pointers belong to the session's worlds and are valid no longer than those.
class BarrelNet : public ::testing::TestWithParam<ENetTestTransport>
{
protected:
    std::unique_ptr<FNetSession> Session;
    ABarrelTestGun* Gun = nullptr; // owned by client 0's controller
    UBarrelProbe* Barrel = nullptr;
    UBarrelProbe* Copy0 = nullptr; // client 0's copy of the barrel
    UBarrelProbe* Copy1 = nullptr; // client 1's

    void SetUp() override
    {
        FNetSessionOptions Options;
        Options.NumClients = 2;
        Session = std::make_unique<FNetSession>(GetParam(), Options);
        // The server's controller for client 0 is needed below, so the setup stops here if the
        // clients do not connect.
        ASSERT_TRUE(Session->WaitForClients());
        for (UWorld* World : {Session->Server(), Session->Client(0), Session->Client(1)})
        {
            World->SetGravityZ(0.f);
        }
        // This ownership is what lets client 0's requests through; client 1's copy of the same gun
        // has none.
        Gun = Session->Spawn<ABarrelTestGun>(FVector(0.f, 0.f, 100.f), Session->ServerControllerOf(0));
        Barrel = Gun->Barrel;
        // The copies are created by replication some frames after the spawn, so their barrels can
        // be read only once both have arrived.
        ASSERT_TRUE(Session->PumpUntil([&] { return Session->CopyOf<ABarrelTestGun>(0, Gun) && Session->CopyOf<ABarrelTestGun>(1, Gun); }));
        Copy0 = Session->CopyOf<ABarrelTestGun>(0, Gun)->Barrel;
        Copy1 = Session->CopyOf<ABarrelTestGun>(1, Gun)->Barrel;
    }
    void TearDown() override
    {
        // The worlds go first, so no round still in flight can touch the pools or the flight
        // records after they are reset.
        Session.reset();
        ResetBarrelTestPools();
        ABarrelTestRound::Flights.clear();
    }
    // Waiting for a condition instead of a fixed number of frames lets each transport take the
    // time it needs.
    bool Until(const std::function<bool()>& Condition) { return Session->PumpUntil(Condition); }
};

// One hand-written RemoteCall message to a component of an actor.
TArray<uint8> ComponentCallPacket(uint32 GUID, int32 SubIndex, int32 FunctionId, const std::function<void(FNetWriter&)>& WriteParams)
{
    // The fields must be written in the order in which the receiver reads them: actor, component,
    // function, then the parameters. Writing them by hand lets a test send a value that no
    // enumerator has.
    FNetPacketBuilder Builder{NetMaxPacketSize};
    FNetWriter& Writer = Builder.BeginMessage(ENetMessage::RemoteCall);
    Writer.WriteUInt(GUID);
    Writer.WriteUInt(static_cast<uint64>(SubIndex));
    Writer.WriteUInt(static_cast<uint64>(FunctionId));
    WriteParams(Writer);
    Builder.EndMessage();
    TArray<TArray<uint8>> Packets;
    Builder.TakePackets(Packets);
    // One small message fits into a single packet, so the first packet holds the whole call.
    return Packets[0];
}
} // namespace

TEST(BarrelValidation, ServerCallsRefuseWhatNoClientCouldMean)
{
    ULXBarrel* Barrel = NewObject<ULXBarrel>();
    const float Inf = std::numeric_limits<float>::infinity();
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct FAimCase
    {
        const char* Name;
        FVector Location;
        FVector Aim;
        bool bAccepted;
    };
    // Only the direction of an aim matters, so its length may differ from 1 but must not be zero.
    // One infinite or NaN component in either vector is enough to refuse the call.
    const FAimCase AimCases[] = {
        {"a usable aim", FVector(10.f, -20.f, 30.f), FVector(0.f, 0.6f, 0.8f), true},
        {"an aim that is not unit length", FVector(0.f), FVector(0.f, 0.f, 0.1f), true},
        {"a zero aim", FVector(10.f, 0.f, 0.f), FVector(0.f), false},
        {"an infinite aim", FVector(0.f), FVector(Inf, 0.f, 0.f), false},
        {"a NaN aim", FVector(0.f), FVector(0.f, NaN, 1.f), false},
        {"an infinite location", FVector(0.f, 0.f, -Inf), FVector(1.f, 0.f, 0.f), false},
        {"a NaN location", FVector(NaN, 0.f, 0.f), FVector(1.f, 0.f, 0.f), false},
    };
    for (const FAimCase& Case : AimCases)
    {
        EXPECT_EQ(Barrel->ClientAim_Validate(Case.Location, Case.Aim), Case.bAccepted) << Case.Name;
        EXPECT_EQ(Barrel->ShootRepCSA_Validate(true, Case.Location, Case.Aim), Case.bAccepted) << Case.Name;
        // A release carries a location and an aim as well and is held to the same rule as a pull.
        EXPECT_EQ(Barrel->ShootRepCSA_Validate(false, Case.Location, Case.Aim), Case.bAccepted) << Case.Name;
    }
    for (int32 Mode = 0; Mode <= 6; ++Mode)
    {
        EXPECT_TRUE(Barrel->SwitchFireMode_Validate(static_cast<EFireMode>(Mode))) << Mode;
    }
    // 7 is the first value past the last mode and 255 the largest a byte can hold.
    for (const int32 Mode : {7, 8, 200, 255})
    {
        EXPECT_FALSE(Barrel->SwitchFireMode_Validate(static_cast<EFireMode>(Mode))) << Mode;
    }
    // These calls carry at most a flag, and both values of a flag are legitimate.
    EXPECT_TRUE(Barrel->ShootRep_Validate(true) && Barrel->ShootRep_Validate(false));
    EXPECT_TRUE(Barrel->GatlingSpool_Validate(true) && Barrel->UnloadChambered_Validate(true) && Barrel->Charge_Validate());
}

TEST(BarrelClientAim, AClientSendsAtMostItsUpdateRateAndOncePerLongFrame)
{
    struct FCase
    {
        float Frame; // s
        int32 Frames;
        int32 MinSent; // at 30 updates per second
        int32 MaxSent;
    };
    // Each case lasts two seconds. At 30 updates per second the short frames give about 60, with
    // one either way for where the timer falls; frames of 0.1 s span three intervals each but send
    // once, which gives 20.
    for (const FCase& Case : {FCase{1.f / 120.f, 240, 59, 61}, FCase{1.f / 60.f, 120, 59, 61}, FCase{0.1f, 20, 20, 20}})
    {
        FBarrelRig Rig;
        // This world plays a client's copy of a server's gun, owned by its local player; its
        // calls run here and are counted.
        Rig.Gun->SetOwner(Rig.World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator));
        // A proxy role with the authority on the remote side puts the barrel on the client's path:
        // it reports its aim and leaves the firing to the server.
        Rig.Gun->SetRole(ROLE_SimulatedProxy);
        Rig.Gun->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
        Rig.Barrel->ClientSideAim = true;
        // Set directly instead of through Shoot, so no trigger request is made and the count holds
        // the periodic updates alone.
        Rig.Barrel->Shooting = true;
        Rig.Tick(Case.Frame, Case.Frames);
        EXPECT_GE(Rig.Barrel->ClientAimsReceived, Case.MinSent) << Case.Frame;
        EXPECT_LE(Rig.Barrel->ClientAimsReceived, Case.MaxSent) << Case.Frame;
        EXPECT_EQ(Rig.Shots, 0); // a client fires nothing itself

        // Idle, the timer keeps running: the first update after the pause goes out at once.
        Rig.Barrel->Shooting = false;
        Rig.Tick(0.5f);
        const int32 Before = Rig.Barrel->ClientAimsReceived;
        Rig.Barrel->Shooting = true;
        // A millisecond is far shorter than the 1/30 s between updates, so this one was already
        // due. The pause of 0.5 s spans fifteen intervals, yet only one update goes out; the
        // missed ones are not made up.
        Rig.Tick(0.001f);
        EXPECT_EQ(Rig.Barrel->ClientAimsReceived, Before + 1);
    }
    // Another client's copy sends nothing.
    FBarrelRig Rig;
    // The roles match the rigs above, but no owner is set, and that is what keeps this copy
    // silent.
    Rig.Gun->SetRole(ROLE_SimulatedProxy);
    Rig.Gun->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
    Rig.Barrel->ClientSideAim = true;
    Rig.Barrel->Shooting = true;
    Rig.Tick(0.1f, 10);
    EXPECT_EQ(Rig.Barrel->ClientAimsReceived, 0);
}

TEST_P(BarrelNet, OwningClientsRequestsReachTheServer)
{
    Copy0->Shoot(true);
    ASSERT_TRUE(Until([&] { return Barrel->Shooting; }));
    ASSERT_TRUE(Until([&] { return Copy1->Shooting; })); // and replicate to every client
    Copy0->Shoot(false);
    ASSERT_TRUE(Until([&] { return !Barrel->Shooting; }));

    Copy0->GatlingSpool(true);
    ASSERT_TRUE(Until([&] { return Barrel->Spooling; }));
    Copy0->SwitchFireMode(EFireMode::FM_InterBurst);
    ASSERT_TRUE(Until([&] { return Barrel->FireMode == EFireMode::FM_InterBurst; }));

    // Cleared on the server first, so that a true value shows the client's Charge has arrived.
    Barrel->LoadNext = false;
    Copy0->Charge();
    ASSERT_TRUE(Until([&] { return Barrel->LoadNext; }));
    // Gives the charged barrel something to load, and the unload below a round to remove.
    Barrel->Ammo = {A};
    ASSERT_TRUE(Until([&] { return Barrel->ChamberedBullet.Get() == A; }));
    Copy0->UnloadChambered(true);
    // The manual flag leaves LoadNext false as well. Without it the server would load again and
    // the empty chamber would last too briefly to wait for.
    ASSERT_TRUE(Until([&] { return !Barrel->ChamberedBullet && !Barrel->LoadNext; }));
    // A failed validation closes the sender's connection, so two remaining connections mean that
    // none of these requests was refused.
    EXPECT_EQ(Session->ServerDriver().GetClientConnections().Num(), 2);
}

TEST_P(BarrelNet, OwningClientsAimReachesTheServer)
{
    Barrel->ClientSideAim = Copy0->ClientSideAim = true;
    // Only the client's copy is turned and raised. The server's barrel keeps its own pose, so a
    // matching aim must have come over the network.
    Copy0->SetRelativeRotation(FRotator(0.f, 90.f, 0.f)); // the client aims along +Y
    Copy0->SetRelativeLocation(FVector(0.f, 0.f, 40.f));
    Session->Frame();
    Copy0->Shoot(true);
    ASSERT_TRUE(Until([&] { return Barrel->HasClientAim(); }));
    EXPECT_TRUE(NearVector(Barrel->GetAim(), FVector(0.f, 1.f, 0.f), 1e-3f));
    // The gun stands at a height of 100 and the client's barrel 40 above it. An offset of 40 cm is
    // within the limit of 200 cm, so the server takes it without clamping.
    EXPECT_TRUE(NearVector(Barrel->GetAimLocation(), FVector(0.f, 0.f, 140.f), 1.f));

    // While the trigger is held the client keeps the server's aim up to date.
    Copy0->SetRelativeRotation(FRotator(0.f, 180.f, 0.f));
    // No second pull is made, so the new direction can come only from the updates sent while the
    // trigger is held.
    ASSERT_TRUE(Until([&] { return Barrel->GetAim().Equals(FVector(-1.f, 0.f, 0.f), 1e-3f); }));
    EXPECT_GT(Barrel->ClientAimsReceived, 0);
}

TEST_P(BarrelNet, OtherClientsRequestsAreDropped)
{
    Barrel->ClientSideAim = Copy1->ClientSideAim = true;
    Barrel->LoadNext = false;
    const int64 DroppedBefore = Session->ClientDriver(1).GetStats().DroppedRemoteCalls;
    Copy1->Shoot(true);
    Copy1->GatlingSpool(true);
    Copy1->SwitchFireMode(EFireMode::FM_Gatling);
    Copy1->Charge();
    Copy1->UnloadChambered(false);
    // The five calls are dropped on the client's own side, one count for each, which is why this
    // can be checked before any frame has run.
    EXPECT_EQ(Session->ClientDriver(1).GetStats().DroppedRemoteCalls, DroppedBefore + 5);
    // The absence of an effect cannot be waited for as a condition, so the session settles to give
    // a stray call time to arrive.
    Session->Settle();
    EXPECT_FALSE(Barrel->Shooting);
    EXPECT_FALSE(Barrel->Spooling);
    EXPECT_EQ(Barrel->FireMode, EFireMode::FM_Auto);
    EXPECT_FALSE(Barrel->LoadNext);
    EXPECT_FALSE(Barrel->HasClientAim());
}

TEST_P(BarrelNet, AmmunitionStateReplicates)
{
    Barrel->SetAmmo(7, false, false, false, {A, B, A});
    Barrel->CycleAmmoUnlimited = false;
    Barrel->FireMode = EFireMode::FM_Semiauto;
    // Keeps the loaded round and the held trigger in place, so the state stands still while it
    // replicates.
    Barrel->ShootingBlocked = true;
    Barrel->Spooling = true;
    Barrel->Shoot(true);
    ASSERT_TRUE(Until([&] { return Copy0->ChamberedBullet.Get() == A && Copy0->Shooting; }));
    // Loading A has lowered the count from 7 to 6 and moved the position to 1, while cycle mode
    // has left all three entries in the list.
    ASSERT_TRUE(Until([&] { return Copy1->Ammo.Num() == 3 && Copy1->CycleAmmoCount == 6; }));
    for (const UBarrelProbe* Copy : {Copy0, Copy1})
    {
        EXPECT_EQ(Copy->Ammo, (TArray<TSubclassOf<ALXBullet>>{A, B, A}));
        EXPECT_EQ(Copy->CycleAmmoCount, 6);
        EXPECT_EQ(Copy->CycleAmmoPos, 1);
        EXPECT_EQ(Copy->ChamberedBullet.Get(), A);
        EXPECT_EQ(Copy->FireMode, EFireMode::FM_Semiauto);
        EXPECT_TRUE(Copy->ShootingBlocked);
        EXPECT_TRUE(Copy->Shooting);
        EXPECT_TRUE(Copy->Spooling);
        EXPECT_EQ(Copy->GetAmmoCount(true), 7);
        // The chambered round comes in front of the whole list, so A appears twice at the start:
        // once from the chamber and once as the entry it was loaded from.
        EXPECT_EQ(Copy->GetAmmo(true), (TArray<TSubclassOf<ALXBullet>>{A, A, B, A}));
    }
    // Consumed, the list shortens from the front: the shot's interval over, A is taken.
    Barrel->CycleAmmo = false;
    // The trigger held since the setup now fires the chambered A. That shot leaves the list alone;
    // the load after it takes the front entry.
    Barrel->ShootingBlocked = false;
    ASSERT_TRUE(Until([&] { return Copy0->Ammo == TArray<TSubclassOf<ALXBullet>>{B, A}; }));
    EXPECT_EQ(Copy0->ChamberedBullet.Get(), A);
    EXPECT_FALSE(Copy0->Shooting); // the semi-automatic shot released the trigger
}

TEST_P(BarrelNet, ShotsAreAnnouncedEverywhereOrOnTheServerOnly)
{
    for (const bool bMulticast : {true, false})
    {
        Barrel->ReplicateShotFiredEvents = bMulticast;
        int32 ServerShots = 0;
        int32 ClientShots = 0;
        Barrel->ShotFired.Clear();
        Copy0->ShotFired.Clear();
        Barrel->ShotFired.Add(Barrel, [&] { ++ServerShots; });
        Copy0->ShotFired.Add(Copy0, [&] { ++ClientShots; });
        Barrel->FireMode = EFireMode::FM_Semiauto;
        Barrel->Ammo = {A};
        Barrel->Shoot(true);
        ASSERT_TRUE(Until([&] { return ServerShots == 1; }));
        // Leaves time for the multicast to reach the client, and for one that should not exist to
        // show itself, before the counts are compared.
        Session->Settle();
        EXPECT_EQ(ServerShots, 1) << bMulticast;
        EXPECT_EQ(ClientShots, bMulticast ? 1 : 0) << bMulticast;
        // The handlers refer to counters that live only in this pass, so they are removed before
        // it ends.
        Barrel->ShotFired.Clear();
        Copy0->ShotFired.Clear();
    }
}

TEST_P(BarrelNet, ClientAimIsForgottenWhenAnotherConnectionOwnsTheBarrel)
{
    Barrel->ClientSideAim = Copy0->ClientSideAim = Copy1->ClientSideAim = true;
    Copy0->SetRelativeRotation(FRotator(0.f, 90.f, 0.f));
    Session->Frame();
    Copy0->Shoot(true);
    ASSERT_TRUE(Until([&] { return Barrel->HasClientAim(); }));
    Copy0->Shoot(false);
    // Client 0 has to stop sending updates before the owner changes, so that the checks below see
    // the server forget the aim on its own.
    ASSERT_TRUE(Until([&] { return !Copy0->Shooting; }));

    Gun->SetOwner(Session->ServerControllerOf(1));
    // A single frame is enough for the server to notice the new owner; neither client has to send
    // anything.
    Session->Frame();
    EXPECT_FALSE(Barrel->HasClientAim());
    EXPECT_TRUE(NearVector(Barrel->GetAim(), FVector(1.f, 0.f, 0.f), 1e-4f)); // the barrel's own again
    EXPECT_TRUE(NearVector(Barrel->GetAimLocation(), Barrel->GetComponentLocation(), 1e-3f));

    // The new owner's aim is taken.
    Copy1->SetRelativeRotation(FRotator(0.f, -90.f, 0.f));
    // Until the ownership has replicated, client 1 would drop its own calls, so the pull waits for
    // it.
    ASSERT_TRUE(Until([&] { return Session->CopyOf<ABarrelTestGun>(1, Gun)->GetOwner() != nullptr; }));
    Copy1->Shoot(true);
    ASSERT_TRUE(Until([&] { return Barrel->HasClientAim(); }));
    EXPECT_TRUE(NearVector(Barrel->GetAim(), FVector(0.f, -1.f, 0.f), 1e-3f));
}

TEST_P(BarrelNet, WireRefusesAFireModeOutsideTheEnumerationAndValidationRefusesAZeroAim)
{
    FNetDriver& Client = Session->ClientDriver(0);
    FNetConnection* Connection = Client.GetServerConnection();
    const uint32 GUID = Session->ServerDriver().GetNetGUID(Gun);
    // The message names the component by its index within the actor's channel, so the index is
    // looked up from the client's own copy.
    const int32 SubIndex = Connection->FindChannel(GUID)->FindSubIndex(Copy0);
    ASSERT_NE(SubIndex, INDEX_NONE);
    const UClass* Class = UBarrelProbe::StaticClass();
    const int32 Switch = FRepLayout::Get(Class).GetFunctionId(Class->FindFunctionByName(FName("SwitchFireMode")));
    const auto Send = [&](uint8 Mode) {
        const TArray<uint8> Packet = ComponentCallPacket(GUID, SubIndex, Switch, [Mode](FNetWriter& Writer) { Writer.WriteByte(Mode); });
        // Goes straight to the transport, past the normal sending of the call, so the byte reaches
        // the server as it was written.
        Client.GetTransport().Send(Connection->GetPeer(), ENetLane::Reliable, Packet.GetData(), Packet.Num());
    };

    const int64 DroppedBefore = Session->ServerDriver().GetStats().DroppedMessages;
    Send(9);
    ASSERT_TRUE(Until([&] { return Session->ServerDriver().GetStats().DroppedMessages > DroppedBefore; }));
    EXPECT_EQ(Barrel->FireMode, EFireMode::FM_Auto);
    // It also shows that the packet was well formed and the connection still open, so the earlier
    // drop was due to the value alone.
    Send(static_cast<uint8>(EFireMode::FM_Manual)); // the same message with a mode that exists
    ASSERT_TRUE(Until([&] { return Barrel->FireMode == EFireMode::FM_Manual; }));
    // The bad mode was thrown out while the message was being read, before validation could run,
    // so it counts as a dropped message and not as a failure.
    EXPECT_EQ(Session->ServerDriver().GetStats().ValidationFailures, 0);

    // A zero aim passes the wire but not the validation, which closes the sender's connection
    // (and with it the gun the client owned).
    const UFunction* Aim = UBarrelProbe::StaticClass()->FindFunctionByName(FName("ClientAim"));
    FFunctionParams Params(*Aim);
    // The gun is destroyed along with the connection, so the question of whether it still exists
    // needs a weak pointer; the fixture's raw one cannot answer it.
    TWeakObjectPtr<ABarrelTestGun> WeakGun = Gun;
    Aim->Invoke(Copy0, Params.GetData()); // a zero location and a zero aim
    ASSERT_TRUE(Until([&] { return !Client.IsConnected(); }));
    EXPECT_EQ(Session->ServerDriver().GetStats().ValidationFailures, 1);
    EXPECT_FALSE(WeakGun.IsValid());
}

// Each test of the fixture runs once in memory over the loopback and once over ENet, with the
// transport's name in the name of the test.
INSTANTIATE_TEST_SUITE_P(Transports, BarrelNet, ::testing::Values(ENetTestTransport::Loopback, ENetTestTransport::Enet),
    [](const ::testing::TestParamInfo<ENetTestTransport>& Info) { return NetTestTransportName(Info.param); });
