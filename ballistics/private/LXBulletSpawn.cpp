/*
 * Turns a shot into flying bullets and keeps finished ones for reuse. Spawn and
 * SpawnWithExactVelocity read their settings from the class's default object, build one start
 * transform and hand each launch velocity to SpawnOrRecycle, directly or through a shotgun volley.
 * SpawnOrRecycle prefers a bullet from the pool and otherwise builds one; either way the velocity
 * is set before BeginPlay, which may already fly the first step. Deactivate and ReturnToPool are
 * the way back. The pool and the stream for launch scatter both live on the default object, so all
 * worlds share them and pool entries are checked against the world.
 */
#include "LXBullet.h"

#include "core/math/Random.h"
#include "core/math/RotationMatrix.h"
#include "world/Engine.h"
#include "world/GameplayStatics.h"
#include "world/Pawn.h"
#include "world/World.h"

namespace
{
constexpr float PoolMessageSeconds = 2.f;

void PoolMessage(int32 Key, const FColor& Color, const FString& Text)
{
    if (GEngine)
    {
        GEngine->AddOnScreenDebugMessage(Key, PoolMessageSeconds, Color, Text, true, FVector2D(1.f, 1.f));
    }
}

/// The transform every bullet of one spawn call starts from; draws the roll when asked for.
FTransform MakeSpawnTransform(const ALXBullet& Defaults, const FVector& Location, const FVector& Direction)
{
    FQuat Rotation = FQuat::Identity;
    if (Defaults.RotateActor)
    {
        // Only pitch and yaw follow from the direction; the roll is free, so it can be drawn below
        // without changing the aim.
        FRotator Facing = FRotationMatrix::MakeFromX(Direction).Rotator();
        if (Defaults.RotateRandomRoll)
        {
            // Maps a draw from 0 up to 1 onto -180 up to 180 degrees: 0.75 gives a roll of 90.
            Facing.Roll += 360.f * Defaults.RandomStream.FRand() - 180.f;
        }
        Rotation = Facing.Quaternion();
    }
    return FTransform(Rotation, Location, Defaults.GetActorScale3D());
}

/// One pellet of a volley around Base: speed factor first, then the cone.
FVector PelletVelocity(const ALXBullet& Defaults, const FVector& Base)
{
    // With ShotVelocitySpread 0.1 and a base speed of 30000 a pellet gets between 27000 and 33000.
    const float Speed = Base.Size() * Defaults.RandomStream.FRandRange(1.f - Defaults.ShotVelocitySpread, 1.f + Defaults.ShotVelocitySpread);
    // VRandCone returns a unit vector within the given half angle in radians, so Speed alone sets
    // the length.
    const FVector Direction = Defaults.ShotSpread > 0.f ? Defaults.RandomStream.VRandCone(Base, Defaults.ShotSpread) : Base.GetSafeNormal();
    return Direction * Speed;
}

/// The default object of a bullet class that content may spawn, or null; the owner must be in a world.
ALXBullet* SpawnDefaults(UClass* BulletClass, AActor* BulletOwner)
{
    // The null tests come before the calls that need the pointers. Both launchers take a null
    // result as "fire nothing".
    if (!BulletClass || !BulletClass->IsChildOf(ALXBullet::StaticClass()) || !BulletOwner || !BulletOwner->GetWorld())
    {
        return nullptr;
    }
    return Cast<ALXBullet>(BulletClass->GetDefaultObject());
}

void FireVolley(
    const ALXBullet& Defaults, UClass* BulletClass, AActor* BulletOwner, APawn* BulletInstigator, const FTransform& Transform, const FVector& Base)
{
    // The pellets share one transform, roll included, and differ only in velocity. A ShotCount of
    // zero or less fires none.
    for (int32 Pellet = 0; Pellet < Defaults.ShotCount; ++Pellet)
    {
        const FVector PelletV = PelletVelocity(Defaults, Base);
        ALXBullet::SpawnOrRecycle(BulletOwner->GetWorld(), BulletClass, Transform, PelletV, BulletOwner, BulletInstigator);
    }
}
} // namespace

// The length of BulletVelocity is a factor on the muzzle speed: with a range of 800 to 900, a
// length of 1 launches at 800 to 900 and a length of 0.5 at 400 to 450.
void ALXBullet::Spawn(
    TSubclassOf<ALXBullet> BulletClass, AActor* BulletOwner, APawn* BulletInstigator, FVector BulletLocation, FVector BulletVelocity)
{
    ALXBullet* Defaults = SpawnDefaults(BulletClass, BulletOwner);
    if (!Defaults)
    {
        return;
    }
    // Built from the aimed direction, before Spread is applied, so the starting rotation does not
    // show the scatter.
    const FTransform Transform = MakeSpawnTransform(*Defaults, BulletLocation, BulletVelocity);
    const float Scale = BulletVelocity.Size();
    const FVector Direction = Defaults->Spread > 0.f ? Defaults->RandomStream.VRandCone(BulletVelocity, Defaults->Spread)
                                                     : BulletVelocity.GetSafeNormal();
    const FVector Launch = Direction * Scale * Defaults->RandomStream.FRandRange(Defaults->MuzzleVelocityMin, Defaults->MuzzleVelocityMax);
    if (Defaults->Shotgun)
    {
        // Spread has already turned the volley as a whole; ShotSpread now scatters each pellet
        // around that common launch velocity.
        FireVolley(*Defaults, BulletClass, BulletOwner, BulletInstigator, Transform, Launch);
        return;
    }
    SpawnOrRecycle(BulletOwner->GetWorld(), BulletClass, Transform, Launch, BulletOwner, BulletInstigator);
}

// Takes the velocity as it is, without Spread or the muzzle range. A shotgun class still varies
// each pellet around it.
void ALXBullet::SpawnWithExactVelocity(
    TSubclassOf<ALXBullet> BulletClass, AActor* BulletOwner, APawn* BulletInstigator, FVector BulletLocation, FVector BulletVelocity)
{
    ALXBullet* Defaults = SpawnDefaults(BulletClass, BulletOwner);
    if (!Defaults)
    {
        return;
    }
    const FTransform Transform = MakeSpawnTransform(*Defaults, BulletLocation, BulletVelocity);
    if (Defaults->Shotgun)
    {
        FireVolley(*Defaults, BulletClass, BulletOwner, BulletInstigator, Transform, BulletVelocity);
        return;
    }
    SpawnOrRecycle(BulletOwner->GetWorld(), BulletClass, Transform, BulletVelocity, BulletOwner, BulletInstigator);
}

ALXBullet* ALXBullet::SpawnOrRecycle(
    UWorld* World, UClass* BulletClass, const FTransform& SpawnTransform, const FVector& NewVelocity, AActor* NewOwner, APawn* NewInstigator)
{
    if (ALXBullet* Bullet = TakeFromPool(World, BulletClass))
    {
        // A bullet from the pool proves that the class has a bullet default object, so the cast
        // needs no check.
        const ALXBullet* Defaults = static_cast<const ALXBullet*>(BulletClass->GetDefaultObject());
        // Everything the flight reads is restored before BeginPlay, since that call may trace at
        // once and looks at the owner, the ignored actors and the velocity.
        Bullet->SetOwner(NewOwner);
        Bullet->SetInstigator(NewInstigator);
        Bullet->SetActorTransform(SpawnTransform, false, nullptr, ETeleportType::None);
        Bullet->Velocity = NewVelocity;
        Bullet->SetActorHiddenInGame(Defaults->bHidden);
        Bullet->SetActorTickEnabled(true);
        // A segment left over from the last flight would otherwise send the bullet back there on
        // its first step.
        Bullet->bRetracePending = false;
        Bullet->IgnoredActors = Defaults->IgnoredActors;
        Bullet->SafeDelay = Defaults->SafeDelay;
        Bullet->SetLifeSpan(Defaults->InitialLifeSpan);
        // Clients hear of the new flight before anything the first step sends, so a first
        // step that ends the flight is followed by its deactivation, not overtaken by it.
        Bullet->ReactivationBroadcast(
            UGameplayStatics::RebaseLocalOriginOntoZero(Bullet, SpawnTransform.GetTranslation()), NewVelocity, NewOwner, NewInstigator);
        // A pooled bullet is never in flight, whatever its begun-play state says: one pooled
        // during its own first BeginPlay still counts as having begun play.
        Bullet->BeginPlay();
        if (Bullet->DebugPooling)
        {
            PoolMessage(0, FColor::Green, FString("Recycling pooled bullet"));
        }
        // The first step may already have ended the flight, so the bullet handed back can be in
        // the pool again.
        return Bullet;
    }

    FActorSpawnParameters Params;
    Params.Owner = NewOwner;
    Params.Instigator = NewInstigator;
    // Deferred so that the stream and the velocity are in place before FinishSpawningActor lets
    // play begin.
    Params.bDeferConstruction = true;
    ALXBullet* Bullet = Cast<ALXBullet>(World->SpawnActor(BulletClass, &SpawnTransform, Params));
    if (!Bullet)
    {
        return nullptr;
    }
    // Only a newly built bullet is seeded; a recycled one carries on with its own stream.
    Bullet->RandomStream.Initialize(FMath::Rand());
    Bullet->Velocity = NewVelocity;
    UGameplayStatics::FinishSpawningActor(Bullet, SpawnTransform);
    if (Bullet->DebugPooling)
    {
        PoolMessage(0, FColor::Orange, FString("Spawning new bullet"));
    }
    return Bullet;
}

// Each class has its own default object, so a subclass never shares its parent's pool. The entries
// are weak and keep no bullet alive.
TArray<TWeakObjectPtr<ALXBullet>>* ALXBullet::PoolOf(UClass* BulletClass)
{
    ALXBullet* Defaults = BulletClass ? Cast<ALXBullet>(BulletClass->GetDefaultObject()) : nullptr;
    return Defaults ? &Defaults->Pooled : nullptr;
}

const TArray<TWeakObjectPtr<ALXBullet>>& ALXBullet::GetPool() const
{
    // Stands in when there is no pool, so that a reference can be returned in every case.
    static const TArray<TWeakObjectPtr<ALXBullet>> NoPool;
    const TArray<TWeakObjectPtr<ALXBullet>>* Pool = PoolOf(GetClass());
    return Pool ? *Pool : NoPool;
}

ALXBullet* ALXBullet::TakeFromPool(UWorld* World, UClass* BulletClass)
{
    TArray<TWeakObjectPtr<ALXBullet>>* Pool = PoolOf(BulletClass);
    if (!Pool)
    {
        return nullptr;
    }
    ALXBullet* Taken = nullptr;
    bool bCleanup = false;
    for (int32 Index = 0; Index < Pool->Num(); ++Index)
    {
        ALXBullet* Entry = (*Pool)[Index].Get();
        if (!Entry || Entry->GetWorld() != World)
        {
            bCleanup = true;
            continue;
        }
        // A client's copy of a server bullet flies again only when the server reactivates it.
        if (!Entry->HasAuthority())
        {
            continue;
        }
        Taken = Entry;
        // The last entry fills the gap: taking index 1 from A, B, C, D leaves A, D, C. The loop
        // ends here, so the changed order does not disturb it.
        Pool->RemoveAtSwap(Index);
        break;
    }
    if (bCleanup)
    {
        if (static_cast<const ALXBullet*>(BulletClass->GetDefaultObject())->DebugPooling)
        {
            PoolMessage(2, FColor::White, FString("Invalid reference in pool, cleaning up"));
        }
        // Waits until the walk is over, because removing entries during it would shift the
        // indexes.
        Pool->RemoveAll([World](const TWeakObjectPtr<ALXBullet>& Entry) {
            const ALXBullet* Bullet = Entry.Get();
            return !Bullet || Bullet->GetWorld() != World;
        });
    }
    return Taken;
}

void ALXBullet::ReturnToPool()
{
    TArray<TWeakObjectPtr<ALXBullet>>* Pool = PoolOf(GetClass());
    // Cleared first, so that IsFlying already says no to whatever runs during the rest of the
    // return.
    bFlying = false;
    if (!Pool || !EnablePooling)
    {
        Destroy();
        return;
    }
    SetActorHiddenInGame(true);
    SetActorTickEnabled(false);
    // One entry per bullet: a bullet returned again while it still has one keeps it.
    if (!Pool->Contains(TWeakObjectPtr<ALXBullet>(this)))
    {
        Pool->Add(TWeakObjectPtr<ALXBullet>(this));
    }
    if (HasActorBegunPlay())
    {
        // Ends this flight's play; the next one starts with the BeginPlay call in SpawnOrRecycle.
        EndPlay(EEndPlayReason::RemovedFromWorld);
    }
    // The size limit applies per world: another world's bullets are neither counted nor dropped.
    UWorld* World = GetWorld();
    int32 InWorld = 0;
    int32 Front = INDEX_NONE;
    for (int32 Index = 0; Index < Pool->Num(); ++Index)
    {
        const ALXBullet* Entry = (*Pool)[Index].Get();
        if (Entry && Entry->GetWorld() == World)
        {
            Front = Front == INDEX_NONE ? Index : Front;
            ++InWorld;
        }
    }
    // A call adds at most one entry, so it drops at most one. With a limit of 2 and A, B pooled,
    // adding C drops A and leaves C, B. With a limit of 0 the bullet just returned can itself be
    // the one destroyed.
    if (InWorld > MaxPoolSize && Front != INDEX_NONE)
    {
        ALXBullet* Dropped = (*Pool)[Front].Get();
        Pool->RemoveAtSwap(Front);
        if (Dropped)
        {
            Dropped->Destroy();
        }
    }
    if (DebugPooling)
    {
        // Shows the size of the whole array, other worlds' entries included.
        PoolMessage(2, FColor::White, FString("Bullet pooled: ") + FString::FromInt(Pool->Num()));
    }
}

// Only the authority ends a flight this way; on a client the call does nothing.
void ALXBullet::Deactivate()
{
    if (GetLocalRole() != ROLE_Authority)
    {
        return;
    }
    ReturnToPool();
    DeactivationBroadcast();
}

// Replaces the engine's default of destroying the actor, so an expired bullet can be reused.
void ALXBullet::LifeSpanExpired()
{
    Deactivate();
}

bool ALXBullet::IsFlying() const
{
    // The flag alone is not enough: an actor destroyed from outside may still have it set.
    return bFlying && !IsActorBeingDestroyed() && !IsPendingKill();
}
