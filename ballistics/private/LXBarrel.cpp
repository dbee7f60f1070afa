/*
 * Describes a gun barrel component to the reflection system and holds the state changes that calls
 * on it make. Trigger, charge and spool calls set fields such as Shooting, LoadNext and
 * BurstRemaining; the tick on the authority reads them and does the loading and firing. Bullets
 * pass from Ammo into ChamberedBullet through NextBullet, and a shot empties the chamber. Server
 * calls come in pairs, a _Validate that judges the arguments and an _Implementation that acts on
 * them.
 */
#include "LXBarrel.h"

#include "net/LifetimeProperty.h"
#include "object/Reflection.h"

#include <cstdlib>

namespace
{
constexpr const char* Package = "/Script/Lorvex";
constexpr EFunctionFlags ReliableServer = FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate;
// Used for ClientAim, which is sent repeatedly while the trigger is held: a lost update is made
// good by the next one.
constexpr EFunctionFlags UnreliableServer = FUNC_Net | FUNC_NetServer | FUNC_NetValidate;
constexpr EFunctionFlags ReliableMulticast = FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable;

/// A client's aim: a finite location and a finite direction that is not zero.
bool IsUsableAim(const FVector& Location, const FVector& Direction)
{
    // Fire normalises the direction or uses it as the axis of a cone, and a zero vector has no
    // heading for either. Unit length is not required here.
    return !Location.ContainsNaN() && !Direction.ContainsNaN() && !Direction.IsZero();
}
} // namespace

// Builds the table on the first call and returns the same object afterwards.
// SwitchFireMode_Validate tests incoming values against it, so a mode left out here would be
// refused.
template <>
UEnum* StaticEnum<EFireMode>()
{
    static UEnum* Enum = DefineEnum<EFireMode>(Package, "EFireMode",
        {{"FM_Auto", EFireMode::FM_Auto}, {"FM_Semiauto", EFireMode::FM_Semiauto}, {"FM_Burst", EFireMode::FM_Burst},
            {"FM_InterBurst", EFireMode::FM_InterBurst}, {"FM_Manual", EFireMode::FM_Manual}, {"FM_Slamfire", EFireMode::FM_Slamfire},
            {"FM_Gatling", EFireMode::FM_Gatling}});
    return Enum;
}

// Builds the class description on the first call. The strings are keys: GetLifetimeReplicatedProps
// finds properties by them, and B.Validation ties a check to the function of the same name, so a
// changed string has to change in those places too.
UClass* ULXBarrel::StaticClass()
{
    static UClass* Class = DefineClass<ULXBarrel>(Package, "LXBarrel", CLASS_None, [](TClassBuilder<ULXBarrel>& B) {
        using namespace Reflect;
        B.Property("DebugArrowSize", &ULXBarrel::DebugArrowSize, Edit);
        B.Property("InheritVelocity", &ULXBarrel::InheritVelocity, Edit);
        B.Property("RecoilMultiplier", &ULXBarrel::RecoilMultiplier, Edit);
        B.Property("AdditionalVelocity", &ULXBarrel::AdditionalVelocity, Edit);
        B.Property("Spread", &ULXBarrel::Spread, Edit);
        B.Property("MuzzleVelocityMultiplierMin", &ULXBarrel::MuzzleVelocityMultiplierMin, Edit);
        B.Property("MuzzleVelocityMultiplierMax", &ULXBarrel::MuzzleVelocityMultiplierMax, Edit);
        B.Property("FireRateMin", &ULXBarrel::FireRateMin, Edit);
        B.Property("FireRateMax", &ULXBarrel::FireRateMax, Edit);
        B.Property("FireMode", &ULXBarrel::FireMode, Edit | CPF_Replicated);
        B.Property("ShootingBlocked", &ULXBarrel::ShootingBlocked, Edit | CPF_Replicated);
        B.Property("BurstCount", &ULXBarrel::BurstCount, Edit);
        B.Property("GatlingAutoSpool", &ULXBarrel::GatlingAutoSpool, Edit);
        B.Property("GatlingSpoolUpTime", &ULXBarrel::GatlingSpoolUpTime, Edit);
        B.Property("GatlingSpoolDownTime", &ULXBarrel::GatlingSpoolDownTime, Edit);
        B.Property("GatlingPhase", &ULXBarrel::GatlingPhase, ReadWrite);
        B.Property("CycleAmmo", &ULXBarrel::CycleAmmo, Edit);
        B.Property("CycleAmmoUnlimited", &ULXBarrel::CycleAmmoUnlimited, Edit);
        B.Property("Ammo", &ULXBarrel::Ammo, Edit | CPF_Replicated);
        B.Property("CycleAmmoCount", &ULXBarrel::CycleAmmoCount, Edit | CPF_Replicated);
        B.Property("CycleAmmoPos", &ULXBarrel::CycleAmmoPos, Edit | CPF_Replicated);
        B.Property("ChamberedBullet", &ULXBarrel::ChamberedBullet, ReadWrite | CPF_Replicated);
        B.Property("Shooting", &ULXBarrel::Shooting, ReadWrite | CPF_Replicated);
        B.Property("Spooling", &ULXBarrel::Spooling, ReadWrite | CPF_Replicated);
        B.Property("GatlingRPS", &ULXBarrel::GatlingRPS, ReadWrite);
        B.Property("LoadNext", &ULXBarrel::LoadNext, ReadWrite);
        B.Property("Cooldown", &ULXBarrel::Cooldown, ReadWrite);
        B.Property("BurstRemaining", &ULXBarrel::BurstRemaining, ReadWrite);
        B.Property("ReplicateVariables", &ULXBarrel::ReplicateVariables, EditOnly);
        B.Property("ReplicateShotFiredEvents", &ULXBarrel::ReplicateShotFiredEvents, EditOnly);
        B.Property("ClientSideAim", &ULXBarrel::ClientSideAim, EditOnly);
        B.Property("ClientAimUpdateFrequency", &ULXBarrel::ClientAimUpdateFrequency, EditOnly);
        B.Property("ClientAimDistanceLimit", &ULXBarrel::ClientAimDistanceLimit, EditOnly);
        B.Property("ShotFired", &ULXBarrel::ShotFired, Assignable);
        B.Property("AmmoDepleted", &ULXBarrel::AmmoDepleted, Assignable);
        B.Property("ReadyToShoot", &ULXBarrel::ReadyToShoot, Assignable);

        B.Function("Shoot", &ULXBarrel::Shoot, Callable, {"Trigger"});
        B.Function("ShootRep", &ULXBarrel::ShootRep, ReliableServer, {"Trigger"});
        B.Validation("ShootRep", &ULXBarrel::ShootRep_Validate);
        B.Function("ShootRepCSA", &ULXBarrel::ShootRepCSA, ReliableServer, {"Trigger", "NewLocation", "NewAim"});
        B.Validation("ShootRepCSA", &ULXBarrel::ShootRepCSA_Validate);
        B.Function("ClientAim", &ULXBarrel::ClientAim, UnreliableServer, {"NewLocation", "NewAim"});
        B.Validation("ClientAim", &ULXBarrel::ClientAim_Validate);
        B.Function("GatlingSpool", &ULXBarrel::GatlingSpool, ReliableServer | Callable, {"Spool"});
        B.Validation("GatlingSpool", &ULXBarrel::GatlingSpool_Validate);
        B.Function("SwitchFireMode", &ULXBarrel::SwitchFireMode, ReliableServer | Callable, {"NewFireMode"});
        B.Validation("SwitchFireMode", &ULXBarrel::SwitchFireMode_Validate);
        B.Function("ShotFiredMulticast", &ULXBarrel::ShotFiredMulticast, ReliableMulticast);
        B.Function("ApplyRecoil", &ULXBarrel::ApplyRecoil, NativeEvent, {"Component", "InLocation", "Impulse"});
        B.Function(
            "InitialBulletTransform", &ULXBarrel::InitialBulletTransform, NativeEvent, {"InLocation", "InDirection", "OutLocation", "OutDirection"});
        B.Function("NextBullet", &ULXBarrel::NextBullet, BindOnly);
        B.Function("Charge", &ULXBarrel::Charge, ReliableServer | Callable);
        B.Validation("Charge", &ULXBarrel::Charge_Validate);
        B.Function("UnloadChambered", &ULXBarrel::UnloadChambered, ReliableServer | Callable, {"ManualCharge"});
        B.Validation("UnloadChambered", &ULXBarrel::UnloadChambered_Validate);
        B.Function("SetAmmo", &ULXBarrel::SetAmmo, CallableAuthorityOnly, {"count", "UnloadChambered", "CancelShooting", "ManualCharge", "NewAmmo"});
        B.Function("GetAmmo", &ULXBarrel::GetAmmo, Pure, {"CountChambered"});
        B.Function("GetAmmoCount", &ULXBarrel::GetAmmoCount, Pure, {"CountChambered"});

        B.Function("PredictHit", &ULXBarrel::PredictHit, Pure,
            {"Hit", "HitLocation", "HitTime", "HitActor", "Trajectory", "BulletClass", "IgnoredActors", "MaxTime", "Step"});
        B.Function("PredictHitFromLocation", &ULXBarrel::PredictHitFromLocation, Pure,
            {"Hit", "HitLocation", "HitTime", "HitActor", "Trajectory", "BulletClass", "StartLocation", "AimDirection", "IgnoredActors", "MaxTime",
                "Step"});
        B.Function("CalculateAimDirection", &ULXBarrel::CalculateAimDirection, Pure,
            {"BulletClass", "TargetLocation", "TargetVelocity", "AimDirection", "PredictedTargetLocation", "PredictedIntersectionLocation",
                "PredictedFlightTime", "Error", "MaxTime", "Step", "NumIterations"});
        B.Function("CalculateAimDirectionFromLocation", &ULXBarrel::CalculateAimDirectionFromLocation, Pure,
            {"BulletClass", "StartLocation", "TargetLocation", "TargetVelocity", "AimDirection", "PredictedTargetLocation",
                "PredictedIntersectionLocation", "PredictedFlightTime", "Error", "MaxTime", "Step", "NumIterations"});
    });
    return Class;
}

ULXBarrel::ULXBarrel()
{
    PrimaryComponentTick.bCanEverTick = true;
    bAutoActivate = true;
    bHiddenInGame = true;
    SetIsReplicatedByDefault(true);
    ShotRandomStream.Initialize(std::rand());
}

ULXBarrel::~ULXBarrel() = default;

// Adds the parent's entries, then the properties flagged CPF_Replicated in StaticClass; the two
// lists have to agree. Cooldown, LoadNext and BurstRemaining are not among them, so a client's
// copies do not follow the server.
void ULXBarrel::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
    for (const char* Name : {"FireMode", "ShootingBlocked", "Ammo", "CycleAmmoCount", "CycleAmmoPos", "ChamberedBullet", "Shooting", "Spooling"})
    {
        DoRepLifetime(OutLifetimeProps, StaticClass(), Name);
    }
}

// ---- Ammunition ----

void ULXBarrel::SetAmmo(int32 count, bool bUnloadChambered, bool CancelShooting, bool ManualCharge, const TArray<TSubclassOf<ALXBullet>>& NewAmmo)
{
    if (&NewAmmo != &Ammo)
    {
        Ammo = NewAmmo;
    }
    // Used as the count only while CycleAmmo is set. CycleAmmoPos is kept, and NextBullet resets
    // it if the new list is too short for it.
    CycleAmmoCount = count;
    if (bUnloadChambered)
    {
        // The bullet is dropped, not put back into Ammo.
        ChamberedBullet = nullptr;
    }
    if (CancelShooting)
    {
        // Cleared together with Shooting, because shots left over from a burst would make
        // ShootRep_Implementation ignore a trigger release in FM_Burst.
        BurstRemaining = 0;
        Shooting = false;
    }
    if (ManualCharge)
    {
        LoadNext = false;
    }
}

// Returns a copy with the chambered bullet in front, since it is fired first: A in the chamber and
// B, C in Ammo give A, B, C.
TArray<TSubclassOf<ALXBullet>> ULXBarrel::GetAmmo(bool CountChambered) const
{
    if (!CountChambered || !ChamberedBullet)
    {
        return Ammo;
    }
    TArray<TSubclassOf<ALXBullet>> Result;
    Result.Reserve(Ammo.Num() + 1);
    Result.Add(ChamberedBullet);
    Result.Append(Ammo);
    return Result;
}

// Counts shots rather than entries when cycling: three entries, CycleAmmoCount 20 and a loaded
// chamber give 21. Without cycling the same entries and chamber give 4.
int32 ULXBarrel::GetAmmoCount(bool CountChambered) const
{
    const int32 Left = CycleAmmo ? CycleAmmoCount : Ammo.Num();
    return Left + (CountChambered && ChamberedBullet ? 1 : 0);
}

// Moves one bullet into the chamber and announces the result. The ticks call it whenever the
// cooldown is over and LoadNext is set, so with nothing left AmmoDepleted is sent again at each
// try.
void ULXBarrel::NextBullet()
{
    // A loaded chamber takes nothing and reports nothing, even with the list spent.
    if (ChamberedBullet)
    {
        return;
    }
    if (Ammo.Num() == 0 || (CycleAmmo && !CycleAmmoUnlimited && CycleAmmoCount <= 0))
    {
        AmmoDepleted.Broadcast();
        return;
    }
    if (CycleAmmo)
    {
        // The position may stand one past the end, so it is checked before use. With three entries
        // the positions loaded are 0, 1 and 2; the 3 left behind becomes 0 at the next load.
        if (!Ammo.IsValidIndex(CycleAmmoPos))
        {
            CycleAmmoPos = 0;
        }
        ChamberedBullet = Ammo[CycleAmmoPos];
        ++CycleAmmoPos;
        if (!CycleAmmoUnlimited)
        {
            --CycleAmmoCount;
        }
    }
    else
    {
        ChamberedBullet = Ammo[0];
        Ammo.RemoveAt(0);
    }
    ReadyToShoot.Broadcast();
}

// Only permits loading; the next authority tick with no cooldown left calls NextBullet. FM_Manual
// and FM_Slamfire need this after a shot, because Fire clears LoadNext in them.
void ULXBarrel::Charge_Implementation()
{
    LoadNext = true;
}

// Discards the chambered bullet. Without ManualCharge, LoadNext stays as it was, and if it is true
// the tick loads a replacement.
void ULXBarrel::UnloadChambered_Implementation(bool ManualCharge)
{
    ChamberedBullet = nullptr;
    if (ManualCharge)
    {
        LoadNext = false;
    }
}

// ---- Server calls ----

void ULXBarrel::ShootRep_Implementation(bool Trigger)
{
    const bool bBurstMode = FireMode == EFireMode::FM_Burst || FireMode == EFireMode::FM_InterBurst;
    if (Trigger)
    {
        if (bBurstMode)
        {
            // Each pull refills the count, so with BurstCount 3 a pull with 1 shot left starts
            // again at 3. Fire takes one off per shot, and TickCooldown ends the shooting at 0.
            BurstRemaining = BurstCount;
        }
        Shooting = true;
    }
    else if (!(FireMode == EFireMode::FM_Burst && BurstRemaining > 0))
    {
        // Reached on release. FM_Burst with shots left skips this and finishes its burst, while
        // FM_InterBurst stops with the rest unfired.
        Shooting = false;
    }
}

void ULXBarrel::ShootRepCSA_Implementation(bool Trigger, FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim)
{
    // The aim is stored before the trigger, so the first shot of this pull already follows it.
    StoreClientAim(NewLocation, NewAim);
    ShootRep_Implementation(Trigger);
}

void ULXBarrel::ClientAim_Implementation(FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim)
{
    StoreClientAim(NewLocation, NewAim);
}

void ULXBarrel::GatlingSpool_Implementation(bool Spool)
{
    Spooling = Spool;
}

void ULXBarrel::SwitchFireMode_Implementation(EFireMode NewFireMode)
{
    FireMode = NewFireMode;
}

void ULXBarrel::ShotFiredMulticast_Implementation()
{
    ShotFired.Broadcast();
}

bool ULXBarrel::ShootRep_Validate(bool /*Trigger*/)
{
    return true;
}

bool ULXBarrel::ShootRepCSA_Validate(bool /*Trigger*/, FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim)
{
    return IsUsableAim(NewLocation, NewAim);
}

bool ULXBarrel::ClientAim_Validate(FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim)
{
    return IsUsableAim(NewLocation, NewAim);
}

bool ULXBarrel::GatlingSpool_Validate(bool /*Spool*/)
{
    return true;
}

bool ULXBarrel::SwitchFireMode_Validate(EFireMode NewFireMode)
{
    // The value comes from the caller, so it must be one of those in the table; Fire's switch
    // would treat an unknown mode as self-loading.
    return StaticEnum<EFireMode>()->IsValidEnumValue(static_cast<int64>(NewFireMode));
}

bool ULXBarrel::UnloadChambered_Validate(bool /*ManualCharge*/)
{
    return true;
}

bool ULXBarrel::Charge_Validate()
{
    return true;
}

// ---- Native event defaults ----

void ULXBarrel::ApplyRecoil_Implementation(UPrimitiveComponent* Component, FVector InLocation, FVector Impulse)
{
    // Fire calls this for a parent that is a primitive, simulated or not, and the choice is made
    // here. The impulse acts at the muzzle, so off-centre recoil also turns the body.
    if (Component && Component->IsSimulatingPhysics())
    {
        Component->AddImpulseAtLocation(Impulse, InLocation);
    }
}

void ULXBarrel::InitialBulletTransform_Implementation(FVector InLocation, FVector InDirection, FVector& OutLocation, FVector& OutDirection)
{
    // By default the shot leaves exactly as aimed; an override can shift the muzzle or direction
    // before Fire adds spread.
    OutLocation = InLocation;
    OutDirection = InDirection;
}
