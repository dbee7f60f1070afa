#pragma once

// A gun barrel: a primitive component whose world transform is the muzzle (X axis forward).
// With authority its tick chambers bullet classes from the ammunition list and fires them by
// fire mode; on a client with client-side aim it streams its aim to the server. It also
// predicts hits and solves aim for content, and draws a debug aim arrow through its proxy.
//
// Lengths are cm, velocities cm/s, times s, rates shots/s, spread angles radians (cone half-angles).

#include "LXBullet.h"
#include "core/Array.h"
#include "core/math/RandomStream.h"
#include "core/math/Vector.h"
#include "core/math/VectorNetQuantize.h"
#include "net/RemoteCall.h"
#include "object/Delegates.h"
#include "object/ScriptEvent.h"
#include "object/SubclassOf.h"
#include "object/WeakObjectPtr.h"
#include "world/PrimitiveComponent.h"

class AActor;
class APlayerController;
class FPrimitiveSceneProxy;

/// What a shot does to the trigger and to the loading of the next bullet.
enum class EFireMode : uint8
{
    FM_Auto = 0,       // the trigger stays pulled; the next bullet is loaded
    FM_Semiauto = 1,   // one shot per pull; the next bullet is loaded
    FM_Burst = 2,      // a pull fires BurstCount shots; a release does not cut the burst short
    FM_InterBurst = 3, // as FM_Burst, but a release ends the burst
    FM_Manual = 4,     // bolt action: the shot releases the trigger; nothing loads until Charge
    FM_Slamfire = 5,   // the trigger stays pulled; nothing loads until Charge
    FM_Gatling = 6,    // shots follow a spinning barrel between FireRateMin and FireRateMax
};
template <>
UEnum* StaticEnum<EFireMode>();

class ULXBarrel : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "LXBarrel"

    /// Parameterless notifications; registered as "<Name>__DelegateSignature".
    using FShotFired = TDynamicMulticastDelegate<>;
    using FAmmoDepleted = TDynamicMulticastDelegate<>;
    using FReadyToShoot = TDynamicMulticastDelegate<>;

    ULXBarrel();
    ~ULXBarrel() override;

    // ---- Reflected properties, in declaration order ----
    float DebugArrowSize = 100.f;                     // cm, length of the debug aim arrow
    float InheritVelocity = 1.f;                      // share of the attach parent's velocity at the muzzle added to a shot
    float RecoilMultiplier = 1.f;                     // scale of the recoil impulse
    FVector AdditionalVelocity = FVector::ZeroVector; // cm/s, world axes, added to every shot
    float Spread = 0.f;                               // radians, added to the bullet class's Spread
    float MuzzleVelocityMultiplierMin = 1.f;          // factor on the bullet class's MuzzleVelocityMin
    float MuzzleVelocityMultiplierMax = 1.f;          // factor on the bullet class's MuzzleVelocityMax
    float FireRateMin = 1.f;                          // shots/s, low end of the drawn rate; gatling idle rate
    float FireRateMax = 1.f;                          // shots/s, high end of the drawn rate; gatling spooled rate
    EFireMode FireMode = EFireMode::FM_Auto;          // replicated; current fire mode
    bool ShootingBlocked = false;                     // replicated; nothing fires while set, chambering goes on
    int32 BurstCount = 3;                             // shots per pull in FM_Burst and FM_InterBurst
    bool GatlingAutoSpool = true;                     // a gatling barrel spools up while Shooting
    float GatlingSpoolUpTime = 1.f;                   // 1/s, rate at which GatlingRPS closes on its target, up and down
    float GatlingSpoolDownTime = 1.f;                 // declared for content; not read
    float GatlingPhase = 0.f;                         // fraction of the next gatling shot
    bool CycleAmmo = true;                            // true: Ammo is a repeating pattern; false: entries are consumed from the front
    bool CycleAmmoUnlimited = true;                   // in cycle mode, CycleAmmoCount is ignored
    TArray<TSubclassOf<ALXBullet>> Ammo;              // replicated; the ammunition list
    int32 CycleAmmoCount = 0;                         // replicated; bullets left in limited cycle mode
    int32 CycleAmmoPos = 0;                           // replicated; index in Ammo of the next bullet in cycle mode
    TSubclassOf<ALXBullet> ChamberedBullet;           // replicated; class of the bullet in the chamber, none when empty
    bool Shooting = false;                            // replicated; the trigger is held or a burst runs
    bool Spooling = false;                            // replicated; gatling spool requested
    float GatlingRPS = 1.f;                           // shots/s, current gatling rate
    bool LoadNext = true;                             // load the next bullet once the cooldown has run out
    float Cooldown = 0.f;                             // s until the next bullet may be chambered
    int32 BurstRemaining = 0;                         // shots left in the running burst
    bool ReplicateVariables = true;                   // declared for content; not read
    bool ReplicateShotFiredEvents = true;             // announce shots on every machine through ShotFiredMulticast
    bool ClientSideAim = false;                       // the owning client supplies the muzzle location and direction
    float ClientAimUpdateFrequency = 30.f;            // aim updates/s a client sends while Shooting
    float ClientAimDistanceLimit = 200.f;             // cm, largest distance of a client's muzzle location from the component
    FShotFired ShotFired;                             // raised once per shot
    FAmmoDepleted AmmoDepleted;                       // raised when nothing can be chambered
    FReadyToShoot ReadyToShoot;                       // raised when a bullet is chambered

    // ---- Content calls ----
    /// Pulls (true) or releases (false) the trigger; on a client goes to the server.
    void Shoot(bool Trigger);
    /// Server call: Spooling = Spool.
    void GatlingSpool(bool Spool) { CallRemoteFunction(this, "GatlingSpool", &ULXBarrel::GatlingSpool_Implementation, Spool); }
    /// Server call: FireMode = NewFireMode.
    void SwitchFireMode(EFireMode NewFireMode) { CallRemoteFunction(this, "SwitchFireMode", &ULXBarrel::SwitchFireMode_Implementation, NewFireMode); }
    /// Server call: the next bullet loads once the cooldown has run out.
    void Charge() { CallRemoteFunction(this, "Charge", &ULXBarrel::Charge_Implementation); }
    /// Server call: empties the chamber; with ManualCharge nothing loads until Charge.
    void UnloadChambered(bool ManualCharge) { CallRemoteFunction(this, "UnloadChambered", &ULXBarrel::UnloadChambered_Implementation, ManualCharge); }
    /// With authority: replaces the ammunition list and count, optionally emptying the chamber,
    /// releasing the trigger and stopping automatic loading.
    void SetAmmo(int32 count, bool UnloadChambered, bool CancelShooting, bool ManualCharge, const TArray<TSubclassOf<ALXBullet>>& NewAmmo);
    /// The list, with the chambered class first when CountChambered and one is chambered.
    TArray<TSubclassOf<ALXBullet>> GetAmmo(bool CountChambered) const;
    /// Bullets left (CycleAmmoCount in cycle mode, else the list's size), plus the chambered one when asked.
    int32 GetAmmoCount(bool CountChambered) const;
    /// With authority: chambers the next bullet from Ammo, or raises AmmoDepleted.
    void NextBullet();

    // ---- Prediction and aim solving (world space; s, cm, cm/s) ----
    /// PredictHitFromLocation from the muzzle along the barrel's X axis.
    void PredictHit(bool& Hit, FVector& HitLocation, float& HitTime, AActor*& HitActor, TArray<FVector>& Trajectory,
        TSubclassOf<ALXBullet> BulletClass, TArray<AActor*> IgnoredActors, float MaxTime, float Step) const;
    /// Flies a bullet of BulletClass from StartLocation along AimDirection at the mean muzzle speed,
    /// tracing each Step s, for at most MaxTime s.
    void PredictHitFromLocation(bool& Hit, FVector& HitLocation, float& HitTime, AActor*& HitActor, TArray<FVector>& Trajectory,
        TSubclassOf<ALXBullet> BulletClass, FVector StartLocation, FVector AimDirection, TArray<AActor*> IgnoredActors, float MaxTime,
        float Step) const;
    /// CalculateAimDirectionFromLocation from the muzzle.
    void CalculateAimDirection(TSubclassOf<ALXBullet> BulletClass, FVector TargetLocation, FVector TargetVelocity, FVector& AimDirection,
        FVector& PredictedTargetLocation, FVector& PredictedIntersectionLocation, float& PredictedFlightTime, float& Error, float MaxTime, float Step,
        int32 NumIterations) const;
    /// The unit aim direction from StartLocation that meets a target moving at TargetVelocity; Error
    /// is the miss distance in cm, 1e17 when no flight reached the target's plane.
    void CalculateAimDirectionFromLocation(TSubclassOf<ALXBullet> BulletClass, FVector StartLocation, FVector TargetLocation, FVector TargetVelocity,
        FVector& AimDirection, FVector& PredictedTargetLocation, FVector& PredictedIntersectionLocation, float& PredictedFlightTime, float& Error,
        float MaxTime, float Step, int32 NumIterations) const;

    // ---- Events (content may override them) ----
    /// Pushes the attach parent back by Impulse (kg·cm/s) at InLocation, once per shot.
    void ApplyRecoil(UPrimitiveComponent* Component, FVector InLocation, FVector Impulse)
    {
        CallNativeEvent(this, "ApplyRecoil", &ULXBarrel::ApplyRecoil_Implementation, Component, InLocation, Impulse);
    }
    /// The muzzle location and direction a shot uses (world space).
    void InitialBulletTransform(FVector InLocation, FVector InDirection, FVector& OutLocation, FVector& OutDirection)
    {
        CallNativeEvent(
            this, "InitialBulletTransform", &ULXBarrel::InitialBulletTransform_Implementation, InLocation, InDirection, OutLocation, OutDirection);
    }

    // ---- Native bodies ----
    virtual void ApplyRecoil_Implementation(UPrimitiveComponent* Component, FVector InLocation, FVector Impulse);
    virtual void InitialBulletTransform_Implementation(FVector InLocation, FVector InDirection, FVector& OutLocation, FVector& OutDirection);
    virtual void ShotFiredMulticast_Implementation();
    virtual void ShootRep_Implementation(bool Trigger);
    virtual void ShootRepCSA_Implementation(bool Trigger, FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim);
    virtual void ClientAim_Implementation(FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim);
    virtual void GatlingSpool_Implementation(bool Spool);
    virtual void SwitchFireMode_Implementation(EFireMode NewFireMode);
    virtual void UnloadChambered_Implementation(bool ManualCharge);
    virtual void Charge_Implementation();

    // ---- Validation of the server calls (false closes the sending client's connection) ----
    virtual bool ShootRep_Validate(bool Trigger);
    /// Refuses a non-finite location and a non-finite or zero aim.
    virtual bool ShootRepCSA_Validate(bool Trigger, FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim);
    /// Refuses a non-finite location and a non-finite or zero aim.
    virtual bool ClientAim_Validate(FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim);
    virtual bool GatlingSpool_Validate(bool Spool);
    /// Refuses a mode outside EFireMode.
    virtual bool SwitchFireMode_Validate(EFireMode NewFireMode);
    virtual bool UnloadChambered_Validate(bool ManualCharge);
    virtual bool Charge_Validate();

    // ---- Run-time state (not reflected) ----
    /// World space unit direction of the next shot; zero until the first tick.
    const FVector& GetAim() const { return Aim; }
    /// Muzzle location of the next shot, world space (local origin), cm; zero until the first tick.
    const FVector& GetAimLocation() const { return AimLocation; }
    /// Whether the server holds a client's aim for the current owning connection.
    bool HasClientAim() const { return bHasClientAim; }
    /// s since the last aim update a client sent.
    float GetClientAimTimer() const { return ClientAimTimer; }
    /// The barrel's own random stream; every draw of a shot comes from it.
    const FRandomStream& GetShotRandomStream() const { return ShotRandomStream; }
    FRandomStream& GetShotRandomStream() { return ShotRandomStream; }

    // ---- Engine overrides ----
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    FPrimitiveSceneProxy* CreateSceneProxy() override;

private:
    /// Server call: presses or releases the trigger.
    void ShootRep(bool Trigger) { CallRemoteFunction(this, "ShootRep", &ULXBarrel::ShootRep_Implementation, Trigger); }
    /// Server call: the client's aim, then as ShootRep.
    void ShootRepCSA(bool Trigger, FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim)
    {
        CallRemoteFunction(this, "ShootRepCSA", &ULXBarrel::ShootRepCSA_Implementation, Trigger, NewLocation, NewAim);
    }
    /// Unreliable server call: the client's aim.
    void ClientAim(FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim)
    {
        CallRemoteFunction(this, "ClientAim", &ULXBarrel::ClientAim_Implementation, NewLocation, NewAim);
    }
    /// Multicast: raises ShotFired on every machine.
    void ShotFiredMulticast() { CallRemoteFunction(this, "ShotFiredMulticast", &ULXBarrel::ShotFiredMulticast_Implementation); }

    /// Aim and AimLocation for this tick, and the client's aim updates.
    void UpdateAim(float DeltaTime);
    /// Gatling spin and its shots.
    void TickGatling(float DeltaTime);
    /// The cooldown loop of every other mode.
    void TickCooldown(float DeltaTime);
    /// Fires the chambered bullet from L along A.
    void Fire(AActor* OwnerActor, const FVector& L, const FVector& A);
    /// Stores a client's aim (zero-origin location).
    void StoreClientAim(const FVector& NewLocation, const FVector& NewAim);
    /// Forgets the client's aim when the barrel's owning connection is not the one it came from.
    void CheckAimConnection();

    FRandomStream ShotRandomStream;                            // seeded at construction with one rand()
    FVector Aim = FVector::ZeroVector;                         // world space unit direction of the next shot
    FVector AimLocation = FVector::ZeroVector;                 // world space (local origin), cm
    bool bHasClientAim = false;                                // a client's aim arrived for the current owner
    float ClientAimTimer = 0.f;                                // s since the last aim update was sent
    uint32 AimConnectionPeer = 0;                              // transport peer of the owning connection last tick; 0 for none
    TWeakObjectPtr<APlayerController> AimConnectionController; // that connection's player controller
};
