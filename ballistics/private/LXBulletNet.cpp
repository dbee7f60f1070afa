/*
 * Brings bullet changes made on the server to the clients' copies. Each public broadcast passes
 * its _Implementation method to CallRemoteFunction, and those methods do nothing on the authority,
 * which holds the original state. Locations travel relative to the zero origin and are shifted to
 * the local one on arrival.
 */
#include "LXBullet.h"

#include "net/RemoteCall.h"
#include "world/GameplayStatics.h"
#include "world/Pawn.h"

void ALXBullet::DeactivationBroadcast()
{
    CallRemoteFunction(this, "DeactivationBroadcast", &ALXBullet::DeactivationBroadcast_Implementation);
}

void ALXBullet::ReactivationBroadcast(FVector_NetQuantize NewLocation, FVector NewVelocity, AActor* BulletOwner, APawn* BulletInstigator)
{
    CallRemoteFunction(
        this, "ReactivationBroadcast", &ALXBullet::ReactivationBroadcast_Implementation, NewLocation, NewVelocity, BulletOwner, BulletInstigator);
}

void ALXBullet::VelocityChangeBroadcast(FVector_NetQuantize NewLocation, FVector NewVelocity)
{
    CallRemoteFunction(this, "VelocityChangeBroadcast", &ALXBullet::VelocityChangeBroadcast_Implementation, NewLocation, NewVelocity);
}

void ALXBullet::VelocityChangeBroadcastReliable(FVector_NetQuantize NewLocation, FVector NewVelocity)
{
    CallRemoteFunction(this, "VelocityChangeBroadcastReliable", &ALXBullet::VelocityChangeBroadcastReliable_Implementation, NewLocation, NewVelocity);
}

void ALXBullet::DeactivationBroadcast_Implementation()
{
    if (GetLocalRole() == ROLE_Authority)
    {
        return;
    }
    ReturnToPool();
}

void ALXBullet::ReactivationBroadcast_Implementation(
    FVector_NetQuantize NewLocation, FVector NewVelocity, AActor* BulletOwner, APawn* BulletInstigator)
{
    if (GetLocalRole() == ROLE_Authority)
    {
        return;
    }
    // The bullet's own class defaults, as the server's reuse reads them.
    const ALXBullet* Defaults = static_cast<const ALXBullet*>(GetClass()->GetDefaultObject());
    // Owner, location, velocity and launch settings are all set before BeginPlay at the end, so
    // its code sees the new flight and not the last one.
    SetOwner(BulletOwner);
    SetInstigator(BulletInstigator);
    SetActorLocation(UGameplayStatics::RebaseZeroOriginOntoLocal(this, NewLocation), false, nullptr, ETeleportType::None);
    Velocity = NewVelocity;
    // A retrace left over from the previous flight must not carry into this one.
    bRetracePending = false;
    SetActorHiddenInGame(Defaults->bHidden);
    SetActorTickEnabled(true);
    // Taken from the defaults because the earlier flight may have changed the bullet's own values.
    SafeDelay = Defaults->SafeDelay;
    OwnerSafe = Defaults->SafeLaunch;
    BeginPlay();
}

void ALXBullet::VelocityChangeBroadcast_Implementation(FVector_NetQuantize NewLocation, FVector NewVelocity)
{
    ApplyVelocityChange(NewLocation, NewVelocity);
}

void ALXBullet::VelocityChangeBroadcastReliable_Implementation(FVector_NetQuantize NewLocation, FVector NewVelocity)
{
    ApplyVelocityChange(NewLocation, NewVelocity);
}

void ALXBullet::ApplyVelocityChange(const FVector_NetQuantize& NewLocation, const FVector& NewVelocity)
{
    if (GetLocalRole() == ROLE_Authority)
    {
        return;
    }
    const FVector Location = UGameplayStatics::RebaseZeroOriginOntoLocal(this, NewLocation);
    // Raised before anything is stored: Velocity is still the old value, and a handler finds the
    // actor at its old place.
    OnTrajectoryUpdateReceived(Location, Velocity, NewVelocity);
    SetActorLocation(Location, false, nullptr, ETeleportType::None);
    Velocity = NewVelocity;
    // A pending retrace belonged to the path that was just replaced.
    bRetracePending = false;
}
