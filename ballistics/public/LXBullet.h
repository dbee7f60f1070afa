#pragma once

// A bullet: flown step by step through the atmosphere, traced against the world,
// penetrating or ricocheting by material, pooled per class and predicted on clients.
//
// Lengths are world units (cm when WorldScale is 1), velocities world units/s, times s,
// masses kg, air densities kg/m³, spread angles radians (cone half-angles), rotations degrees.

#include "LXMaterialResponseMap.h"
#include "core/Array.h"
#include "core/math/LinearColor.h"
#include "core/math/RandomStream.h"
#include "core/math/Vector.h"
#include "core/math/VectorNetQuantize.h"
#include "object/EnumAsByte.h"
#include "object/ScriptEvent.h"
#include "object/SubclassOf.h"
#include "object/WeakObjectPtr.h"
#include "physics/CollisionChannel.h"
#include "world/Actor.h"
#include "world/HitResult.h"

class APawn;
class UCurveFloat;
class UPhysicalMaterial;
class UPrimitiveComponent;
class UWorld;
struct FLXTraceQuery;

/// Air density model of a bullet.
enum class ELXAtmosphereType : uint8
{
    AT_Constant = 0, // SeaLevelAirDensity everywhere
    AT_Curve = 1,    // AirDensityCurve by altitude, scaled so that altitude 0 gives SeaLevelAirDensity
    AT_Earth = 2,    // standard atmosphere from sea-level pressure and temperature
};
template <>
UEnum* StaticEnum<ELXAtmosphereType>();

class ALXBullet : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "LXBullet"

    ALXBullet();
    ~ALXBullet() override;

    // ---- Reflected properties, in declaration order ----
    FVector Velocity = FVector::ZeroVector;                              // world units/s; replicated with the initial state only
    FRandomStream RandomStream;                                          // every random draw of the flight; replicated with the initial state only
    bool OwnerSafe = false;                                              // the traces ignore the safe-launch actors
    bool DebugEnabled = false;                                           // debug trail and impact drawing
    float DebugTrailTime = 1.f;                                          // s, lifetime of the debug trail
    float DebugTrailWidth = 0.f;                                         // world units, width of the debug trail
    FLinearColor DebugTrailColorFast = FLinearColor(0.f, 1.f, 0.f, 1.f); // trail colour at the mean muzzle speed
    FLinearColor DebugTrailColorSlow = FLinearColor(1.f, 0.f, 0.f, 1.f); // trail colour at rest
    bool DebugPooling = false;                                           // on-screen pool messages
    FVector Wind = FVector::ZeroVector;                                  // world units/s, returned by the default GetWind
    ELXAtmosphereType AtmosphereType = ELXAtmosphereType::AT_Constant;   // air density model
    float SeaLevelAirDensity = 1.21f;                                    // kg/m³ at altitude 0
    float SeaLevelSpeedOfSound = 34300.f;                                // cm/s at altitude 0
    UCurveFloat* AirDensityCurve = nullptr;                              // density shape by altitude (m) for AT_Curve
    bool SpeedOfSoundVariesWithAltitude = false;                         // use SpeedOfSoundCurve
    UCurveFloat* SpeedOfSoundCurve = nullptr;                            // speed-of-sound shape by altitude (world units)
    float WorldScale = 1.f;                                              // world units per cm
    float SeaLevelAirPressure = 1012.5f;                                 // hPa at altitude 0
    float SeaLevelAirTemperature = 20.f;                                 // °C at altitude 0
    float TemperatureLapseRate = 0.00649f;                               // K/m
    float TropopauseAltitude = 11000.f;                                  // m; the temperature stops falling above it
    float SpecificGasConstant = 287.058f;                                // J/(kg·K)
    FVector WorldCenterLocation = FVector::ZeroVector;                   // world space; sea level, or the planet centre for spherical altitude
    bool SphericalAltitude = false;                                      // altitude = distance from WorldCenterLocation − SeaLevelRadius
    float SeaLevelRadius = 6.371e8f;                                     // world units, planet radius
    bool OverrideGravity = false;                                        // use Gravity instead of the world's gravity
    FVector Gravity = FVector(0.f, 0.f, -980.f);                         // world units/s²
    bool SafeLaunch = true;                                              // each flight starts with OwnerSafe on
    bool SafeLaunchIgnoreAttachParent = true;                            // the safe-launch list holds the owner's attach parents
    bool SafeLaunchIgnoreAllAttached = true;                             // ... and everything attached below the topmost one
    float SafeDelay = 1.f;                                               // s of flight with OwnerSafe on; runs down each step
    TArray<AActor*> SafeLaunchIgnoredActors;                             // further actors ignored while OwnerSafe is on
    bool Shotgun = false;                                                // the spawn functions fire a volley of pellets
    int32 ShotCount = 10;                                                // pellets per volley
    float ShotSpread = 0.01f;                                            // radians, pellet direction cone
    float ShotVelocitySpread = 0.01f;                                    // fraction, pellet speed spread either way
    float MuzzleVelocityMin = 100000.f;                                  // cm/s
    float MuzzleVelocityMax = 100000.f;                                  // cm/s
    float Spread = 0.f;                                                  // radians, launch direction cone of Spawn
    float Mass = 0.005f;                                                 // kg
    float Diameter = 0.556f;                                             // cm
    float FormFactor = 1.f;                                              // factor on the drag force
    UCurveFloat* MachDragCurve = nullptr;                                // drag coefficient by Mach number; 0.25 when unset
    float GrazingAngleExponent = 2.f;                                    // exponent of the grazing factor
    float MinPenetration = 10.f;                                         // world units at the mean muzzle speed
    float MaxPenetration = 20.f;                                         // world units at the mean muzzle speed
    float PenetrationNormalization = 0.5f;                               // turn toward the inward normal inside a material, head-on hit
    float PenetrationNormalizationGrazing = 0.f;                         // the same on a grazing hit
    float PenetrationEntryAngleSpread = 0.1f;                            // radians
    float PenetrationExitAngleSpread = 0.1f;                             // radians
    float RicochetProbability = 0.1f;                                    // head-on hit
    float RicochetProbabilityGrazing = 1.f;                              // grazing hit
    float RicochetRestitution = 0.1f;                                    // share of the normal component kept
    float RicochetFriction = 0.f;                                        // share of the tangential component lost
    float RicochetSpread = 0.1f;                                         // radians
    bool SpeedControlsRicochetProbability = false;                       // slower bullets ricochet more often
    bool AddImpulse = true;                                              // push simulating bodies that are hit
    float ImpulseMultiplier = 1.f;                                       // factor on the impact impulse
    EPenTraceType DefaultPenTraceType = EPenTraceType::PT_BackTrace;     // exit search without a material entry
    ULXMaterialResponseMap* MaterialResponseMap = nullptr;               // per-material adjustments
    bool MaterialDensityControlsPenetrationDepth = true;                 // divide the depth by the material's density
    bool MaterialRestitutionControlsRicochet = true;                     // multiply the restitution by the material's
    bool ReliableReplication = false;                                    // corrections go through the reliable multicast
    TEnumAsByte<ECollisionChannel> TraceChannel = ECC_WorldStatic;       // channel of the flight traces
    bool TraceComplex = false;                                           // traces test complex collision
    float CollisionMargin = 1.f;                                         // world units off a surface after an impact
    float DespawnVelocity = 100.f;                                       // world units/s; slower after an impact ends the flight
    TArray<AActor*> IgnoredActors;                                       // actors every flight trace ignores
    bool DoFirstStepImmediately = true;                                  // BeginPlay takes the first step at once
    bool RandomFirstStepDelta = true;                                    // that step lasts a random share of the frame
    bool FixedStep = false;                                              // fixed-length steps instead of one per frame
    float FixedStepSeconds = 0.1f;                                       // s
    int32 MaxTracesPerStep = 8;                                          // most traces in one step (and in one re-trace)
    bool Retrace = true;                                                 // re-trace the previous clear segment at the next step
    bool RetraceOnAnotherChannel = false;                                // the re-trace uses RetraceChannel
    TEnumAsByte<ECollisionChannel> RetraceChannel = ECC_WorldStatic;     // channel of the re-trace
    bool RotateActor = true;                                             // face along the velocity
    bool RotateRandomRoll = true;                                        // random roll at spawn
    bool EnablePooling = true;                                           // finished bullets are pooled, not destroyed
    int32 MaxPoolSize = 50;                                              // most pooled bullets of this class per world

    // ---- Run-time state ----
    float FixedStepAccumulator = 0.f;                      // s of frame time not yet stepped
    bool bRetracePending = false;                          // the last segment was clear and Retrace is on
    FVector RetraceStart = FVector::ZeroVector;            // world space, start of that segment
    float RetraceTime = 0.f;                               // s, time of that segment
    FVector RetraceVelocity = FVector::ZeroVector;         // world units/s after its velocity update
    FVector RetracePreviousVelocity = FVector::ZeroVector; // world units/s before it
    bool bHasBegunPlayOnce = false;                        // the first BeginPlay has run

    // ---- Spawning and pooling ----
    /// Fires a bullet (or a volley) of BulletClass with the class's muzzle speed and spread;
    /// BulletVelocity is a direction whose length scales the speed.
    static void Spawn(
        TSubclassOf<ALXBullet> BulletClass, AActor* BulletOwner, APawn* BulletInstigator, FVector BulletLocation, FVector BulletVelocity);
    /// Fires a bullet of BulletClass with exactly BulletVelocity (world units/s), or a volley around it.
    static void SpawnWithExactVelocity(
        TSubclassOf<ALXBullet> BulletClass, AActor* BulletOwner, APawn* BulletInstigator, FVector BulletLocation, FVector BulletVelocity);
    /// Reuses a pooled bullet of BulletClass in World or spawns one; the bullet now flying, or null.
    static ALXBullet* SpawnOrRecycle(
        UWorld* World, UClass* BulletClass, const FTransform& SpawnTransform, const FVector& NewVelocity, AActor* NewOwner, APawn* NewInstigator);
    /// Removes and returns a pooled bullet of exactly BulletClass in World, or null.
    static ALXBullet* TakeFromPool(UWorld* World, UClass* BulletClass);
    /// Puts this bullet into its class's pool, or destroys it when pooling is off.
    void ReturnToPool();
    /// With authority: ends the flight and tells clients.
    void Deactivate();
    /// The pool of this bullet's class (kept on its class default object).
    const TArray<TWeakObjectPtr<ALXBullet>>& GetPool() const;
    /// False once the flight has ended on this machine: pooled, or destroyed.
    bool IsFlying() const;

    // ---- Flight ----
    /// One step of DeltaTime s: re-trace, velocity update, traces, correction, safe time, rotation.
    void Step(float DeltaTime);
    /// Traces one segment from Start; Velocity holds the end velocity on entry. Returns the time left.
    float TraceStep(const FVector& Start, const FVector& PreviousVelocity, float Time, ECollisionChannel Channel);
    /// Searches the exit of a penetration; the share of the path used, 1 for no exit.
    float ExitTrace(const FVector& EntryPoint, const FVector& DeepPoint, const TWeakObjectPtr<UPrimitiveComponent>& Component,
        EPenTraceType PenTraceType, ECollisionChannel Channel, FVector& ExitLocation, FVector& ExitNormal) const;
    /// The actors the traces ignore while OwnerSafe is on, for the owner Actor.
    TArray<AActor*> GetSafeLaunchIgnoredActors(AActor* Actor) const;
    /// The same list, appended to Out.
    void AppendSafeLaunchIgnoredActors(AActor* Actor, TArray<AActor*>& Out) const;
    /// Every actor attached below Actor, at any depth.
    static TArray<AActor*> GetAllAttachedActors(AActor* Actor);
    /// Altitude of Location in world units: height above WorldCenterLocation, or above the sphere.
    float GetAltitude(const UWorld* World, const FVector& Location) const;

    // ---- Events (content may override the native ones) ----
    bool CollisionFilter(const FHitResult& HitResult) const
    {
        static const FScriptEvent Event("CollisionFilter");
        return CallNativeEvent(this, Event, &ALXBullet::CollisionFilter_Implementation, HitResult);
    }
    float GetAirDensity(UWorld* World, FVector Location) const
    {
        static const FScriptEvent Event("GetAirDensity");
        return CallNativeEvent(this, Event, &ALXBullet::GetAirDensity_Implementation, World, Location);
    }
    float GetSpeedOfSound(UWorld* World, FVector Location) const
    {
        static const FScriptEvent Event("GetSpeedOfSound");
        return CallNativeEvent(this, Event, &ALXBullet::GetSpeedOfSound_Implementation, World, Location);
    }
    FVector GetWind(UWorld* World, FVector Location) const
    {
        static const FScriptEvent Event("GetWind");
        return CallNativeEvent(this, Event, &ALXBullet::GetWind_Implementation, World, Location);
    }
    /// The velocity after DeltaTime s of gravity and drag from PreviousVelocity at Location.
    FVector UpdateVelocity(UWorld* World, FVector Location, FVector PreviousVelocity, float DeltaTime) const
    {
        static const FScriptEvent Event("UpdateVelocity");
        return CallNativeEvent(this, Event, &ALXBullet::UpdateVelocity_Implementation, World, Location, PreviousVelocity, DeltaTime);
    }
    /// Raised with authority for each resolved hit.
    void OnImpact(bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector Normal, FVector ExitLocation,
        FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor, USceneComponent* Component, FName BoneName,
        UPhysicalMaterial* PhysMaterial, FHitResult HitResult)
    {
        static const FScriptEvent Event("OnImpact");
        CallNativeEvent(this, Event, &ALXBullet::OnImpact_Implementation, Ricochet, PassedThrough, Location, IncomingVelocity, Normal, ExitLocation,
            ExitVelocity, Impulse, PenetrationDepth, Actor, Component, BoneName, PhysMaterial, HitResult);
    }
    /// Raised without authority for each resolved hit.
    void OnNetPredictedImpact(bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector Normal, FVector ExitLocation,
        FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor, USceneComponent* Component, FName BoneName,
        UPhysicalMaterial* PhysMaterial, FHitResult HitResult)
    {
        static const FScriptEvent Event("OnNetPredictedImpact");
        CallNativeEvent(this, Event, &ALXBullet::OnNetPredictedImpact_Implementation, Ricochet, PassedThrough, Location, IncomingVelocity, Normal,
            ExitLocation, ExitVelocity, Impulse, PenetrationDepth, Actor, Component, BoneName, PhysMaterial, HitResult);
    }
    /// Raised for each segment without a hit.
    void OnTrace(FVector StartLocation, FVector EndLocation);
    /// Raised on a client when a trajectory correction arrives.
    void OnTrajectoryUpdateReceived(FVector Location, FVector OldVelocity, FVector NewVelocity);

    // ---- Remote calls ----
    void DeactivationBroadcast();
    void ReactivationBroadcast(FVector_NetQuantize NewLocation, FVector NewVelocity, AActor* BulletOwner, APawn* BulletInstigator);
    void VelocityChangeBroadcast(FVector_NetQuantize NewLocation, FVector NewVelocity);
    void VelocityChangeBroadcastReliable(FVector_NetQuantize NewLocation, FVector NewVelocity);

    // ---- Native defaults ----
    virtual void DeactivationBroadcast_Implementation();
    virtual void ReactivationBroadcast_Implementation(
        FVector_NetQuantize NewLocation, FVector NewVelocity, AActor* BulletOwner, APawn* BulletInstigator);
    virtual bool CollisionFilter_Implementation(const FHitResult& HitResult) const;
    virtual float GetSpeedOfSound_Implementation(UWorld* World, FVector Location) const;
    virtual float GetAirDensity_Implementation(UWorld* World, FVector Location) const;
    virtual FVector GetWind_Implementation(UWorld* World, FVector Location) const;
    virtual FVector UpdateVelocity_Implementation(UWorld* World, FVector Location, FVector PreviousVelocity, float DeltaTime) const;
    virtual void OnNetPredictedImpact_Implementation(bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector Normal,
        FVector ExitLocation, FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor, USceneComponent* Component,
        FName BoneName, UPhysicalMaterial* PhysMaterial, FHitResult HitResult);
    virtual void OnImpact_Implementation(bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector Normal,
        FVector ExitLocation, FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor, USceneComponent* Component,
        FName BoneName, UPhysicalMaterial* PhysMaterial, FHitResult HitResult);
    virtual void VelocityChangeBroadcastReliable_Implementation(FVector_NetQuantize NewLocation, FVector NewVelocity);
    virtual void VelocityChangeBroadcast_Implementation(FVector_NetQuantize NewLocation, FVector NewVelocity);

    // ---- Engine overrides ----
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
    void BeginPlay() override;
    void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift) override;
    void LifeSpanExpired() override;
    void Tick(float DeltaSeconds) override;

private:
    /// The pool of BulletClass, or null when its default object is missing or not a bullet.
    static TArray<TWeakObjectPtr<ALXBullet>>* PoolOf(UClass* BulletClass);
    /// Both velocity-change calls share this body.
    void ApplyVelocityChange(const FVector_NetQuantize& NewLocation, const FVector& NewVelocity);
    /// The trace loop of a step: traces until no time is left or the budget is spent.
    void TraceLoop(FLXTraceQuery& Query, FVector Start, float Time, FVector PreviousVelocity, ECollisionChannel Channel, bool& bOutTrajectoryChanged);
    /// TraceStep with the step's query, built again first when it is stale.
    float TraceStepWith(FLXTraceQuery& Query, const FVector& Start, const FVector& PreviousVelocity, float Time, ECollisionChannel Channel);
    /// Fills Query's ignore list and flags from this bullet's settings.
    void BuildTraceQuery(FLXTraceQuery& Query) const;
    /// Turns the actor along Velocity, keeping its roll.
    void FaceVelocity();

    TArray<TWeakObjectPtr<ALXBullet>> Pooled; // the pool of the class, on its default object
    bool bFlying = false;                     // in flight on this machine
};
