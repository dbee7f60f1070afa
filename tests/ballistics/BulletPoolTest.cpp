// Spawning and pooling: the spawn functions' draws from the class default object's stream,
// the spawn transform, the per-class pool shared by every world, its order and its limit.

#include "BulletTestTypes.h"
#include "TestWorld.h"
#include "core/math/Random.h"
#include "world/Engine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/// How many single draws take From to To's state (−1 beyond 64).
int32 DrawsBetween(FRandomStream From, const FRandomStream& To)
{
    for (int32 Draws = 0; Draws <= 64; ++Draws)
    {
        if (From.GetCurrentSeed() == To.GetCurrentSeed())
        {
            return Draws;
        }
        From.GetFraction();
    }
    return -1;
}

class BulletPool : public ::testing::Test
{
protected:
    FTestWorld World;
    AActor* Shooter = nullptr;
    ALXBullet* D = nullptr; // class default object of ATestBullet

    void SetUp() override
    {
        Shooter = World.Spawn<AActor>();
        D = ATestBullet::StaticClass()->GetDefaultObject<ALXBullet>();
        Saved.RotateRandomRoll = D->RotateRandomRoll;
        Saved.Spread = D->Spread;
        Saved.Shotgun = D->Shotgun;
        Saved.ShotCount = D->ShotCount;
        Saved.MuzzleVelocityMin = D->MuzzleVelocityMin;
        Saved.MuzzleVelocityMax = D->MuzzleVelocityMax;
        Saved.SafeDelay = D->SafeDelay;
        Saved.DebugPooling = D->DebugPooling;
        Pool().Reset();
    }
    void TearDown() override
    {
        D->RotateRandomRoll = Saved.RotateRandomRoll;
        D->Spread = Saved.Spread;
        D->Shotgun = Saved.Shotgun;
        D->ShotCount = Saved.ShotCount;
        D->MuzzleVelocityMin = Saved.MuzzleVelocityMin;
        D->MuzzleVelocityMax = Saved.MuzzleVelocityMax;
        D->SafeDelay = Saved.SafeDelay;
        D->DebugPooling = Saved.DebugPooling;
        Pool().Reset();
        GEngine->ClearOnScreenDebugMessages();
    }

    TArray<TWeakObjectPtr<ALXBullet>>& Pool() { return const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(D->GetPool()); }

    /// The bullets of the test class flying or pooled in World, in spawn order.
    TArray<ATestBullet*> Bullets(UWorld* In = nullptr) const
    {
        TArray<ATestBullet*> Result;
        for (AActor* Actor : (In ? In : World.Get())->GetActors())
        {
            if (ATestBullet* Bullet = Cast<ATestBullet>(Actor); Bullet && !Bullet->IsPendingKill())
            {
                Result.Add(Bullet);
            }
        }
        return Result;
    }

    /// Takes a bullet from the pool or spawns one, as each spawn function does per bullet.
    ATestBullet* Fire(const FVector& Velocity = FVector(1000.f, 0.f, 0.f), UWorld* In = nullptr)
    {
        UWorld* Target = In ? In : World.Get();
        return Cast<ATestBullet>(
            ALXBullet::SpawnOrRecycle(Target, ATestBullet::StaticClass(), FTransform(FVector(0.f, 0.f, 100.f)), Velocity, Shooter, nullptr));
    }

    bool InPool(const ALXBullet* Bullet, int32 Index) { return Pool().IsValidIndex(Index) && Pool()[Index].Get() == Bullet; }

private:
    struct
    {
        bool RotateRandomRoll;
        float Spread;
        bool Shotgun;
        int32 ShotCount;
        float MuzzleVelocityMin;
        float MuzzleVelocityMax;
        float SafeDelay;
        bool DebugPooling;
    } Saved{};
};
} // namespace

TEST_F(BulletPool, GuardsSpawnNothingAndDrawNothing)
{
    const FRandomStream Before = D->RandomStream;
    ALXBullet::Spawn(nullptr, Shooter, nullptr, FVector::ZeroVector, FVector(1.f, 0.f, 0.f));
    ALXBullet::Spawn(TSubclassOf<ALXBullet>(AActor::StaticClass()), Shooter, nullptr, FVector::ZeroVector, FVector(1.f, 0.f, 0.f));
    ALXBullet::Spawn(ATestBullet::StaticClass(), nullptr, nullptr, FVector::ZeroVector, FVector(1.f, 0.f, 0.f));
    ALXBullet::SpawnWithExactVelocity(ATestBullet::StaticClass(), nullptr, nullptr, FVector::ZeroVector, FVector(1.f, 0.f, 0.f));
    EXPECT_EQ(Bullets().Num(), 0);
    EXPECT_EQ(DrawsBetween(Before, D->RandomStream), 0);
}

TEST_F(BulletPool, SpawnDrawsInOrderFromTheClassStream)
{
    struct FCase
    {
        bool bExact;
        bool bRoll;
        float Spread;
        bool bShotgun;
        int32 ShotCount;
        int32 Draws;   // roll, cone u v, muzzle; per pellet: speed, cone u v
        int32 Spawned; // bullets
    };
    const FCase Cases[] = {
        {false, false, 0.f, false, 0, 1, 1}, // the muzzle draw alone
        {false, true, 0.f, false, 0, 2, 1},  // roll + muzzle
        {false, true, 0.1f, false, 0, 4, 1}, // roll + cone + muzzle
        {false, true, 0.1f, true, 3, 13, 3}, // 4 + 3 pellets × 3
        {false, true, 0.1f, true, 0, 4, 0},  // a volley of none still draws roll, cone and muzzle
        {true, false, 0.f, false, 0, 0, 1},  // exact velocity without roll: nothing
        {true, true, 0.1f, true, 2, 7, 2},   // roll + 2 × 3
    };
    int32 Total = 0;
    for (const FCase& Case : Cases)
    {
        D->RotateRandomRoll = Case.bRoll;
        D->Spread = Case.Spread;
        D->Shotgun = Case.bShotgun;
        D->ShotCount = Case.ShotCount;
        const FRandomStream Before = D->RandomStream;
        if (Case.bExact)
        {
            ALXBullet::SpawnWithExactVelocity(ATestBullet::StaticClass(), Shooter, nullptr, FVector::ZeroVector, FVector(5000.f, 0.f, 0.f));
        }
        else
        {
            ALXBullet::Spawn(ATestBullet::StaticClass(), Shooter, nullptr, FVector::ZeroVector, FVector(1.f, 0.f, 0.f));
        }
        Total += Case.Spawned;
        EXPECT_EQ(DrawsBetween(Before, D->RandomStream), Case.Draws) << "case " << (&Case - Cases);
        EXPECT_EQ(Bullets().Num(), Total) << "case " << (&Case - Cases);
    }
}

TEST_F(BulletPool, SpawnVelocityAndTransform)
{
    // Spread 0 and equal muzzle bounds: the direction times that speed times the length.
    D->RotateRandomRoll = true;
    D->Spread = 0.f;
    D->MuzzleVelocityMin = D->MuzzleVelocityMax = 80000.f;
    FRandomStream Replay = D->RandomStream;
    ALXBullet::Spawn(ATestBullet::StaticClass(), Shooter, nullptr, FVector(10.f, 20.f, 30.f), FVector(0.f, 2.f, 0.f));
    ASSERT_EQ(Bullets().Num(), 1);
    ATestBullet* Bullet = Bullets()[0];
    EXPECT_TRUE(Bullet->Velocity.Equals(FVector(0.f, 160000.f, 0.f), 0.01f)) << Bullet->Velocity.ToString().ToStdString();
    EXPECT_EQ(Bullet->GetOwner(), Shooter);
    EXPECT_EQ(Bullet->GetActorLocation(), FVector(10.f, 20.f, 30.f));
    // Faces along the velocity (yaw 90) with the roll of the first draw.
    const float Roll = 360.f * Replay.FRand() - 180.f;
    EXPECT_NEAR(Bullet->GetActorRotation().Yaw, 90.f, 1e-3f);
    EXPECT_NEAR(FRotator::NormalizeAxis(Bullet->GetActorRotation().Roll - Roll), 0.f, 1e-2f);

    // A zero velocity spawns a bullet at rest.
    ALXBullet::Spawn(ATestBullet::StaticClass(), Shooter, nullptr, FVector::ZeroVector, FVector::ZeroVector);
    EXPECT_EQ(Bullets().Last()->Velocity, FVector::ZeroVector);
}

TEST_F(BulletPool, NewBulletSeedFromRand)
{
    FMath::RandInit(77);
    const int32 Expected = FMath::Rand();
    FMath::RandInit(77);
    ATestBullet* Bullet = Fire();
    ASSERT_NE(Bullet, nullptr);
    EXPECT_EQ(Bullet->RandomStream.GetInitialSeed(), Expected);
}

TEST_F(BulletPool, ReturnedBulletsAreReusedFromTheBackWithTheLimitAtTheFront)
{
    ATestBullet* A = Fire();
    ATestBullet* B = Fire();
    ATestBullet* C = Fire();
    ASSERT_TRUE(A && B && C);
    for (ATestBullet* Bullet : {A, B, C})
    {
        Bullet->MaxPoolSize = 2;
    }
    A->Deactivate();
    EXPECT_TRUE(A->IsHidden());
    EXPECT_FALSE(A->IsActorTickEnabled());
    EXPECT_FALSE(A->IsFlying());
    B->Deactivate();
    C->Deactivate();
    // A is dropped from the front and destroyed; C moved into its place.
    EXPECT_TRUE(A->IsActorBeingDestroyed());
    ASSERT_EQ(Pool().Num(), 2);
    EXPECT_TRUE(InPool(C, 0));
    EXPECT_TRUE(InPool(B, 1));

    const FRandomStream CStream = C->RandomStream;
    D->SafeDelay = 0.3f;
    C->SafeDelay = 0.f;
    C->bRetracePending = true;
    ATestBullet* Reused = Fire(FVector(0.f, 0.f, 700.f));
    EXPECT_EQ(Reused, C);
    EXPECT_TRUE(C->IsFlying());
    EXPECT_FALSE(C->IsHidden());
    EXPECT_TRUE(C->IsActorTickEnabled());
    EXPECT_FLOAT_EQ(C->SafeDelay, 0.3f) << "from the class defaults";
    EXPECT_TRUE(C->OwnerSafe);
    EXPECT_EQ(C->GetActorLocation(), FVector(0.f, 0.f, 100.f));
    // Its stream continues: the reuse's first step drew once more, nothing reseeded it.
    EXPECT_EQ(C->RandomStream.GetInitialSeed(), CStream.GetInitialSeed());
    EXPECT_EQ(DrawsBetween(CStream, C->RandomStream), 1);
    ASSERT_EQ(Pool().Num(), 1);
    EXPECT_TRUE(InPool(B, 0));
}

TEST_F(BulletPool, ReturnsKeepOneEntryAndPoolingOffDestroys)
{
    ATestBullet* A = Fire();
    A->Deactivate();
    A->Deactivate();
    A->ReturnToPool();
    EXPECT_EQ(Pool().Num(), 1);

    ATestBullet* B = Fire(FVector(0.f, 1.f, 0.f));
    ASSERT_EQ(B, A);
    B->EnablePooling = false;
    B->Deactivate();
    EXPECT_TRUE(B->IsActorBeingDestroyed());
    EXPECT_EQ(Pool().Num(), 0);

    // Limit 0 with an empty pool: hidden, ended and destroyed at once.
    D->DebugPooling = false;
    ATestBullet* C = Fire();
    C->MaxPoolSize = 0;
    C->DebugPooling = true;
    GEngine->ClearOnScreenDebugMessages();
    C->Deactivate();
    EXPECT_TRUE(C->IsActorBeingDestroyed());
    EXPECT_TRUE(C->IsHidden());
    ASSERT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 1);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[0].Text.ToStdString(), "Bullet pooled: 0");
}

TEST_F(BulletPool, StaleEntriesAreCleanedWhenPassedOver)
{
    ATestBullet* A = Fire();
    ATestBullet* B = Fire();
    ATestBullet* C = Fire();
    A->Deactivate();
    B->Deactivate();
    C->Deactivate();
    // A take whose hit is at index 0 cleans nothing, even with a stale entry behind it.
    B->Destroy();
    D->DebugPooling = true;
    GEngine->ClearOnScreenDebugMessages();
    EXPECT_EQ(Fire(), A);
    EXPECT_EQ(Pool().Num(), 2);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 0);
    // [C, B(stale)] → C is taken at 0; then the stale one is at the front and is passed over.
    EXPECT_EQ(Fire(), C);
    A->Deactivate();
    ASSERT_EQ(Pool().Num(), 2); // [B(stale), A]
    EXPECT_EQ(Fire(), A);
    EXPECT_EQ(Pool().Num(), 0);
    ASSERT_GE(GEngine->GetOnScreenDebugMessages().Num(), 1);
    bool bCleaned = false;
    for (const FOnScreenDebugMessage& Message : GEngine->GetOnScreenDebugMessages())
    {
        bCleaned |= Message.Text.ToStdString() == "Invalid reference in pool, cleaning up";
    }
    EXPECT_TRUE(bCleaned);
}

TEST_F(BulletPool, WorldsShareThePoolButNotTheirBullets)
{
    FTestWorld Other;
    ATestBullet* Here = Fire();
    ATestBullet* There = Fire(FVector(1000.f, 0.f, 0.f), Other.Get());
    ASSERT_TRUE(Here && There);
    Here->MaxPoolSize = 1;
    There->MaxPoolSize = 1;
    There->Deactivate();
    Here->Deactivate();
    // One entry per world is within each world's limit: neither destroys the other's bullet.
    EXPECT_FALSE(There->IsActorBeingDestroyed());
    EXPECT_FALSE(Here->IsActorBeingDestroyed());
    EXPECT_EQ(Pool().Num(), 2);

    // A take in this world never reuses the other world's bullet; passing over it drops its entry.
    EXPECT_EQ(Fire(), Here);
    EXPECT_EQ(Pool().Num(), 0);
    EXPECT_FALSE(There->IsActorBeingDestroyed());
    EXPECT_TRUE(There->IsHidden());
}

TEST_F(BulletPool, DerivedClassesHaveTheirOwnPool)
{
    ATestBullet* Base = Fire();
    Base->Deactivate();
    ALXBullet::SpawnWithExactVelocity(ATestNetBullet::StaticClass(), Shooter, nullptr, FVector::ZeroVector, FVector(1.f, 0.f, 0.f));
    EXPECT_EQ(Pool().Num(), 1) << "the derived spawn did not take the base class's bullet";
    EXPECT_TRUE(Base->IsHidden());
    const ALXBullet* Derived = ATestNetBullet::StaticClass()->GetDefaultObject<ALXBullet>();
    EXPECT_EQ(Derived->GetPool().Num(), 0);
    for (AActor* Actor : World->GetActors())
    {
        if (ALXBullet* Bullet = Cast<ATestNetBullet>(Actor))
        {
            Bullet->Deactivate();
        }
    }
    EXPECT_EQ(Derived->GetPool().Num(), 1);
    EXPECT_EQ(Pool().Num(), 1);
    const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Derived->GetPool()).Reset();
}
