/*
 * Turns a held trigger into bullets. Shoot sends the trigger to the server, with the aim when the
 * client supplies it. On each tick TickComponent settles the aim, then on the authority alone runs
 * TickGatling or TickCooldown, which load through NextBullet and call Fire. A client's aim is used
 * while the connection that sent it still owns the barrel; otherwise the barrel's own transform
 * serves.
 */
#include "LXBarrel.h"

#include "core/math/MathUtility.h"
#include "net/NetConnection.h"
#include "net/NetDriver.h"
#include "world/Actor.h"
#include "world/GameplayStatics.h"
#include "world/PlayerController.h"

#include <cmath>

namespace
{
bool IsBurstMode(EFireMode Mode)
{
    return Mode == EFireMode::FM_Burst || Mode == EFireMode::FM_InterBurst;
}

/// Whether Actor's owner chain reaches a player controller of this machine.
bool IsOwnedByLocalPlayer(const AActor* Actor)
{
    for (int32 Depth = 0; Actor && Depth < AActor::MaxOwnerChain; ++Depth, Actor = Actor->GetOwner())
    {
        if (const APlayerController* Controller = Cast<APlayerController>(Actor))
        {
            return Controller->IsLocalController();
        }
    }
    return false;
}
} // namespace

void ULXBarrel::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Comes first because shots fired later in this tick use Aim and AimLocation.
    UpdateAim(DeltaTime);
    AActor* OwnerActor = GetOwner();
    if (!OwnerActor || OwnerActor->GetLocalRole() != ROLE_Authority)
    {
        return;
    }
    if (FireMode == EFireMode::FM_Gatling)
    {
        TickGatling(DeltaTime);
    }
    else
    {
        TickCooldown(DeltaTime);
    }
}

void ULXBarrel::UpdateAim(float DeltaTime)
{
    const FVector Forward = GetForwardVector();
    const FVector Location = GetComponentLocation();
    if (!ClientSideAim)
    {
        Aim = Forward;
        AimLocation = Location;
        return;
    }
    const AActor* OwnerActor = GetOwner();
    if (OwnerActor && OwnerActor->GetRemoteRole() == ROLE_Authority)
    {
        // A client's copy: its owner streams the aim while the trigger is held; other clients'
        // copies send nothing the server would take. The timer keeps running while idle, so
        // the first update after a pause goes out at once.
        if (!IsOwnedByLocalPlayer(OwnerActor))
        {
            return;
        }
        ClientAimTimer += DeltaTime;
        const float Interval = 1.f / ClientAimUpdateFrequency;
        if (ClientAimTimer >= Interval && Shooting)
        {
            Aim = Forward;
            AimLocation = Location;
            ClientAim(UGameplayStatics::RebaseLocalOriginOntoZero(this, AimLocation), Aim);
            // Keeps the part beyond the interval: at 10 updates a second a timer of 0.13 s goes on
            // from 0.03 s, and a long pause leaves no backlog.
            ClientAimTimer = FMath::Fmod(ClientAimTimer, Interval);
        }
        return;
    }
    CheckAimConnection();
    if (!bHasClientAim)
    {
        Aim = Forward;
        AimLocation = Location;
        return;
    }
    const FVector D = AimLocation - Location;
    if (D.Size() > ClientAimDistanceLimit)
    {
        // With a limit of 200, a location 500 away is pulled in to 200 along the same line. The
        // aim direction is untouched.
        AimLocation = Location + D.GetSafeNormal() * ClientAimDistanceLimit;
    }
}

void ULXBarrel::CheckAimConnection()
{
    uint32 Peer = 0;
    APlayerController* Controller = nullptr;
    if (const FNetDriver* Driver = FNetDriver::FindForWorld(GetWorld()); Driver && Driver->IsServer())
    {
        if (const FNetConnection* Connection = Driver->GetOwningConnection(GetOwner()))
        {
            Peer = Connection->GetPeer();
            Controller = Connection->GetPlayerController();
        }
    }
    // StoreClientAim records the same pair, so a difference means the ownership has changed since.
    // UpdateAim then falls back to the barrel's transform until a new aim arrives.
    if (Peer != AimConnectionPeer || Controller != AimConnectionController.Get())
    {
        // The aim came from another connection, or from one that is gone.
        bHasClientAim = false;
        AimConnectionPeer = Peer;
        AimConnectionController = Controller;
    }
}

void ULXBarrel::StoreClientAim(const FVector& NewLocation, const FVector& NewAim)
{
    AimLocation = UGameplayStatics::RebaseZeroOriginOntoLocal(this, NewLocation);
    Aim = NewAim;
    bHasClientAim = true;
    // The engine delivers server calls only from the owning connection: the aim is its.
    AimConnectionPeer = 0;
    AimConnectionController = nullptr;
    if (const FNetDriver* Driver = FNetDriver::FindForWorld(GetWorld()); Driver && Driver->IsServer())
    {
        if (const FNetConnection* Connection = Driver->GetOwningConnection(GetOwner()))
        {
            AimConnectionPeer = Connection->GetPeer();
            AimConnectionController = Connection->GetPlayerController();
        }
    }
}

void ULXBarrel::TickGatling(float DeltaTime)
{
    const float Target = (Spooling || (GatlingAutoSpool && Shooting)) ? FireRateMax : FireRateMin;
    // Closes a share of the gap: with GatlingSpoolUpTime 2 and a tick of 0.1 s it is a fifth, so 0
    // climbs towards 50 as 10, then 18. The cap of 1 keeps a long tick from overshooting.
    GatlingRPS += FMath::Min(DeltaTime * GatlingSpoolUpTime, 1.f) * (Target - GatlingRPS);
    GatlingPhase += GatlingRPS * DeltaTime;
    if (!std::isfinite(GatlingPhase))
    {
        GatlingPhase = 0.f; // a rate that is not a number fires nothing
        return;
    }
    // A cooldown left by another mode runs down here too, or the chamber would never refill.
    if (Cooldown > 0.f)
    {
        Cooldown = FMath::Max(Cooldown - DeltaTime, 0.f);
    }
    AActor* OwnerActor = GetOwner();
    // One try for each whole unit of phase: 0.4 left over plus 30 a second for 0.1 s makes 3.4, so
    // three tries now and 0.4 kept. Fire sets no cooldown in this mode, so several shots fit in
    // one tick.
    for (int64 I = 1; static_cast<float>(I) <= GatlingPhase; ++I)
    {
        if (Cooldown <= 0.f && LoadNext)
        {
            NextBullet();
        }
        if (Shooting && ChamberedBullet && !ShootingBlocked)
        {
            Fire(OwnerActor, AimLocation, Aim);
        }
    }
    GatlingPhase = FMath::Fmod(GatlingPhase, 1.f);
}

void ULXBarrel::TickCooldown(float DeltaTime)
{
    AActor* OwnerActor = GetOwner();
    float T = DeltaTime;
    do
    {
        const float S = FMath::Min(Cooldown, T);
        Cooldown -= S;
        T -= S;
        if (!(Cooldown > 0.f) && LoadNext)
        {
            NextBullet();
        }
        if (Shooting && ChamberedBullet && !ShootingBlocked)
        {
            if (BurstRemaining <= 0 && IsBurstMode(FireMode))
            {
                Shooting = false; // the burst is over; the loaded bullet stays
            }
            else
            {
                Fire(OwnerActor, AimLocation, Aim);
            }
        }
    } while (T > 0.f && Cooldown > 0.f);
}

void ULXBarrel::Fire(AActor* OwnerActor, const FVector& L, const FVector& A)
{
    if (!ChamberedBullet)
    {
        return;
    }
    FVector OutLocation = L;
    FVector OutDirection = A;
    InitialBulletTransform(L, A, OutLocation, OutDirection);
    const ALXBullet* B = ChamberedBullet.GetDefaultObject();
    if (!B)
    {
        return;
    }

    const float H = Spread + B->Spread;
    const FVector Dir = H > 0.f ? ShotRandomStream.VRandCone(OutDirection, H) : OutDirection.GetSafeNormal(1e-8f);
    const float U = ShotRandomStream.FRand();
    const float SpeedMin = MuzzleVelocityMultiplierMin * B->MuzzleVelocityMin;
    const float SpeedMax = MuzzleVelocityMultiplierMax * B->MuzzleVelocityMax;
    // The draw picks a speed between the two products: 720 and 1100 with U at 0.5 give 910.
    // AdditionalVelocity is added unscaled.
    FVector V = Dir * (SpeedMin + (SpeedMax - SpeedMin) * U) + AdditionalVelocity;

    if (UPrimitiveComponent* Parent = Cast<UPrimitiveComponent>(GetAttachParent()))
    {
        if (Parent->IsSimulatingPhysics())
        {
            V += Parent->GetPhysicsLinearVelocityAtPoint(OutLocation) * InheritVelocity;
        }
        FVector Impulse = -V * B->Mass * RecoilMultiplier;
        if (B->Shotgun)
        {
            Impulse *= static_cast<float>(B->ShotCount);
        }
        ApplyRecoil(Parent, OutLocation, Impulse);
    }

    ALXBullet::SpawnWithExactVelocity(ChamberedBullet, OwnerActor, OwnerActor ? OwnerActor->GetInstigator() : nullptr, OutLocation, V);
    // Cleared only after the spawn, which needs the class. NextBullet loads nothing while the
    // chamber is full.
    ChamberedBullet = nullptr;

    if (FireMode != EFireMode::FM_Gatling)
    {
        const float Rate = FireRateMin + (FireRateMax - FireRateMin) * ShotRandomStream.FRand();
        Cooldown = 1.f / Rate;
    }
    // Sets what the next shot needs. FM_Semiauto reloads but wants a new pull, FM_Manual wants a
    // pull and a Charge, and FM_Slamfire leaves Shooting on, so a Charge alone fires again. Other
    // modes carry on by themselves.
    switch (FireMode)
    {
    case EFireMode::FM_Semiauto:
        Shooting = false;
        LoadNext = true;
        break;
    case EFireMode::FM_Manual:
        Shooting = false;
        LoadNext = false;
        break;
    case EFireMode::FM_Slamfire:
        LoadNext = false;
        break;
    default:
        LoadNext = true;
        break;
    }
    if (BurstRemaining > 0)
    {
        --BurstRemaining;
    }
    if (ReplicateShotFiredEvents)
    {
        ShotFiredMulticast();
    }
    else
    {
        ShotFired.Broadcast();
    }
}

// On a client with ClientSideAim a pull carries the current aim, so the first shot need not wait
// for the ClientAim stream. A release needs no aim and goes through ShootRep.
void ULXBarrel::Shoot(bool Trigger)
{
    const AActor* OwnerActor = GetOwner();
    if (ClientSideAim && Trigger && OwnerActor && OwnerActor->GetRemoteRole() == ROLE_Authority)
    {
        Aim = GetForwardVector();
        AimLocation = GetComponentLocation();
        ShootRepCSA(Trigger, UGameplayStatics::RebaseLocalOriginOntoZero(this, AimLocation), Aim);
        return;
    }
    ShootRep(Trigger);
}
