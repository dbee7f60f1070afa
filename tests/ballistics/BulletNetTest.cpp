// A server and a client joined by the in-process loopback network: the client flies its own
// copy of each bullet from the server's initial state and follows the server's multicasts.
// Walls are placed in each world by hand, so a test chooses which machines see them.

#include "BulletTestTypes.h"
#include "NetSession.h"
#include "core/math/MathUtility.h"
#include "engine/PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{
class BulletNet : public ::testing::Test
{
protected:
    std::unique_ptr<FNetSession> Session;
    AActor* Gun = nullptr; // the server's owner of every shot

    void Start(const FLoopbackSettings& Loopback = FLoopbackSettings())
    {
        FNetSessionOptions Options;
        Options.Loopback = Loopback;
        Session = std::make_unique<FNetSession>(ENetTestTransport::Loopback, Options);
        ASSERT_TRUE(Session->WaitForClients());
        for (UWorld* World : {Session->Server(), Session->Client(0)})
        {
            World->SetGravityZ(0.f);
        }
        Gun = Session->Server()->SpawnActor<AActor>(AActor::StaticClass(), FVector(0.f, 0.f, -5000.f), FRotator::ZeroRotator);
    }
    void TearDown() override
    {
        Session.reset();
        for (UClass* Class : {ATestBullet::StaticClass(), ATestNetBullet::StaticClass()})
        {
            const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Class->GetDefaultObject<ALXBullet>()->GetPool()).Reset();
        }
    }

    ATestNetBullet* Fire(const FVector& Location, const FVector& Velocity)
    {
        return Cast<ATestNetBullet>(
            ALXBullet::SpawnOrRecycle(Session->Server(), ATestNetBullet::StaticClass(), FTransform(Location), Velocity, Gun, nullptr));
    }

    ATestNetBullet* CopyOf(const AActor* ServerBullet)
    {
        ATestNetBullet* Copy = nullptr;
        Session->PumpUntil([&] { return (Copy = Session->CopyOf<ATestNetBullet>(0, ServerBullet)) != nullptr; });
        return Copy;
    }

    /// A wall 2 m square whose front face is at X = Front, in one world.
    static void Wall(UWorld* World, float Front, float Thickness)
    {
        SpawnSolidBox(World, FVector(Front + Thickness / 2.f, 0.f, 0.f), FVector(Thickness / 2.f, 100.f, 100.f));
    }
};
} // namespace

TEST_F(BulletNet, CopyFliesFromTheServersVelocityAndStream)
{
    Start();
    ATestNetBullet* Bullet = Fire(FVector::ZeroVector, FVector(30000.f, 0.f, 0.f));
    ASSERT_NE(Bullet, nullptr);
    std::vector<FVector> ServerVelocities{Bullet->Velocity};
    ATestNetBullet* Copy = nullptr;
    for (int32 Frame = 0; Frame < 200 && !Copy; ++Frame)
    {
        Session->Frame();
        ServerVelocities.push_back(Bullet->Velocity);
        Copy = Session->CopyOf<ATestNetBullet>(0, Bullet);
    }
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->GetLocalRole(), ROLE_SimulatedProxy);
    EXPECT_EQ(Copy->StreamAtBeginPlay, Bullet->RandomStream) << "no draws on a clear flight: the server's stream as sent";
    bool bSent = false;
    for (const FVector& V : ServerVelocities)
    {
        bSent |= V == Copy->VelocityAtBeginPlay;
    }
    EXPECT_TRUE(bSent) << "the copy starts from a velocity the server had";
    EXPECT_EQ(Copy->RandomStream, Bullet->RandomStream) << "the copy took no first step of its own";
    // The copy flies by itself.
    const FVector Before = Copy->GetActorLocation();
    Session->Frame(5);
    EXPECT_GT(Copy->GetActorLocation().X, Before.X);
}

TEST_F(BulletNet, SameHitsMakeTheSameChoices)
{
    // Ricochet (even odds here) and pass-through (depth against a 9 cm wall) both hang on the
    // stream, so copies that drew out of step would choose differently. The bullets' seeds come
    // from the process's generator; fixing it keeps the mix of choices whatever ran before.
    FMath::RandInit(1);
    Start();
    for (UWorld* World : {Session->Server(), Session->Client(0)})
    {
        Wall(World, 20000.f, 9.f);
    }
    std::vector<ATestNetBullet*> Shots;
    for (int32 Shot = 0; Shot < 8; ++Shot)
    {
        Shots.push_back(Fire(FVector(0.f, -80.f + 20.f * static_cast<float>(Shot), 0.f), FVector(100000.f, 0.f, 0.f)));
    }
    Session->Frame(30);
    Session->Settle();
    int32 Ricochets = 0;
    int32 Passes = 0;
    for (ATestNetBullet* Bullet : Shots)
    {
        ATestNetBullet* Copy = Session->CopyOf<ATestNetBullet>(0, Bullet);
        ASSERT_NE(Copy, nullptr);
        ASSERT_FALSE(Bullet->Impacts.empty());
        ASSERT_FALSE(Copy->Impacts.empty());
        const FImpactRecord& Server = Bullet->Impacts[0];
        const FImpactRecord& Client = Copy->Impacts[0];
        EXPECT_TRUE(Server.bAuthority);
        EXPECT_FALSE(Client.bAuthority);
        EXPECT_EQ(Client.bRicochet, Server.bRicochet);
        EXPECT_EQ(Client.bPassedThrough, Server.bPassedThrough);
        EXPECT_TRUE(NearVector(Client.ExitVelocity, Server.ExitVelocity, 0.01f * Server.IncomingVelocity.Size()));
        Ricochets += Server.bRicochet ? 1 : 0;
        Passes += Server.bPassedThrough ? 1 : 0;
    }
    EXPECT_GT(Ricochets + Passes, 0);
    EXPECT_LT(Ricochets + Passes, 8) << "some stopped, so the choices differ by draw";
}

/// The server's bullet bounces off a wall only the server has; the copy hears of it through the
/// unreliable correction, or does not when the network loses it.
class BulletNetCorrection : public BulletNet, public ::testing::WithParamInterface<bool>
{
};

TEST_P(BulletNetCorrection, RicochetCorrectsTheCopyUnlessTheCorrectionIsLost)
{
    const bool bLose = GetParam();
    Start();
    Wall(Session->Server(), 3000.f, 500.f);
    ATestNetBullet* Bullet = Fire(FVector::ZeroVector, FVector(20000.f, 0.f, 0.f));
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 1.f;
    Bullet->DespawnVelocity = 0.f;
    ATestNetBullet* Copy = CopyOf(Bullet);
    ASSERT_NE(Copy, nullptr);
    if (bLose)
    {
        FLoopbackSettings Lossy;
        Lossy.UnreliableLoss = 1.f;
        Session->Loopback()->SetSettings(Lossy);
    }
    std::vector<FVector> Received;
    Copy->BindScriptEvent<void(FVector, FVector, FVector)>(
        FName("OnTrajectoryUpdateReceived"), [&](FVector, FVector, FVector New) { Received.push_back(New); });
    Session->Frame(20);
    Session->Settle();
    ASSERT_FALSE(Bullet->Impacts.empty());
    ASSERT_TRUE(Bullet->Impacts[0].bRicochet);
    if (bLose)
    {
        EXPECT_TRUE(Received.empty());
        EXPECT_GT(Copy->Velocity.X, 0.f) << "the copy flies on by its own prediction";
        EXPECT_GT(Copy->GetActorLocation().X, 3000.f);
    }
    else
    {
        ASSERT_EQ(Received.size(), 1u);
        EXPECT_LT(Received[0].X, 0.f);
        EXPECT_LT(Copy->Velocity.X, 0.f);
        EXPECT_LT(Copy->GetActorLocation().X, 3000.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Loss, BulletNetCorrection, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? std::string("Lost") : std::string("Delivered"); });

TEST_F(BulletNet, CopyIsPooledAndReactivatedWithOneEntry)
{
    Start();
    Wall(Session->Server(), 2000.f, 500.f);
    ATestNetBullet* Bullet = Fire(FVector::ZeroVector, FVector(30000.f, 0.f, 0.f));
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 0.f;
    ATestNetBullet* Copy = CopyOf(Bullet);
    ASSERT_NE(Copy, nullptr);
    const TArray<TWeakObjectPtr<ALXBullet>>& Pool = Copy->GetPool();
    auto EntriesIn = [&Pool](const UWorld* World) {
        int32 Count = 0;
        for (const TWeakObjectPtr<ALXBullet>& Entry : Pool)
        {
            Count += Entry.Get() && Entry.Get()->GetWorld() == World ? 1 : 0;
        }
        return Count;
    };
    for (int32 Round = 0; Round < 2; ++Round)
    {
        SCOPED_TRACE(Round);
        ASSERT_TRUE(Session->PumpUntil([&] { return Copy->IsHidden(); }));
        EXPECT_FALSE(Bullet->IsFlying());
        EXPECT_FALSE(Copy->IsFlying());
        EXPECT_EQ(EntriesIn(Session->Client(0)), 1);
        EXPECT_EQ(EntriesIn(Session->Server()), 1);

        Copy->SafeDelay = 5.f;
        ATestNetBullet* Again = Fire(FVector(0.f, 0.f, 50.f), FVector(30000.f, 0.f, 0.f));
        ASSERT_EQ(Again, Bullet);
        ASSERT_TRUE(Session->PumpUntil([&] { return !Copy->IsHidden(); }));
        EXPECT_TRUE(Copy->IsFlying());
        // Its own class's 0.2 s, run down by at most a step or two, not the base class's 1 s.
        EXPECT_LE(Copy->SafeDelay, 0.2f);
        EXPECT_GT(Copy->SafeDelay, 0.1f);
        // The client keeps its entry while the copy flies again, unless a take in another world of
        // this process passed over it and cleaned it out.
        EXPECT_LE(EntriesIn(Session->Client(0)), 1);
    }
}

TEST_F(BulletNet, ReuseEndedByItsFirstStepLeavesNoGhost)
{
    Start();
    Wall(Session->Server(), 10.f, 500.f);
    ATestNetBullet* Bullet = Fire(FVector::ZeroVector, FVector(-30000.f, 0.f, 0.f));
    ATestNetBullet* Copy = CopyOf(Bullet);
    ASSERT_NE(Copy, nullptr);
    Bullet->Deactivate();
    Bullet->RicochetProbability = Bullet->RicochetProbabilityGrazing = 0.f;
    Bullet->MinPenetration = Bullet->MaxPenetration = 0.f;
    ASSERT_TRUE(Session->PumpUntil([&] { return Copy->IsHidden(); }));
    // Reused right at the wall: the first step stops it before any frame passes.
    ASSERT_EQ(Fire(FVector(9.f, 0.f, 0.f), FVector(1e6f, 0.f, 0.f)), Bullet);
    EXPECT_FALSE(Bullet->IsFlying());
    Session->Settle();
    EXPECT_TRUE(Copy->IsHidden());
    EXPECT_FALSE(Copy->IsFlying());
}
