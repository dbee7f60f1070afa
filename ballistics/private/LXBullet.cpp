/*
 * Registers the bullet class with the reflection system and computes how a bullet's velocity
 * changes over a time step. UpdateVelocity is the centre: it asks for air density, speed of sound
 * and wind at a location, applies gravity and then subtracts drag. Density and speed of sound in
 * turn depend on the altitude when a curve or the earth model is chosen. These methods are const
 * and take the world and location as arguments, so they also run on the class default object,
 * which has no place in a level.
 */
#include "LXBullet.h"

#include "core/math/MathUtility.h"
#include "net/LifetimeProperty.h"
#include "object/CoreStructs.h"
#include "object/CurveFloat.h"
#include "object/Reflection.h"
#include "physics/PhysicalMaterial.h"
#include "world/Pawn.h"
#include "world/SceneComponent.h"
#include "world/World.h"

namespace
{
constexpr const char* Package = "/Script/Lorvex";
constexpr EFunctionFlags ReliableMulticast = FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable;
constexpr EFunctionFlags UnreliableMulticast = FUNC_Net | FUNC_NetMulticast;
// Dimensionless; used at every speed when the class has no MachDragCurve.
constexpr float DefaultDragCoefficient = 0.25f;
} // namespace

template <>
UEnum* StaticEnum<ELXAtmosphereType>()
{
    // The function-local static defines the enum on the first call, and later calls return the
    // same object.
    static UEnum* Enum = DefineEnum<ELXAtmosphereType>(Package, "ELXAtmosphereType",
        {{"AT_Constant", ELXAtmosphereType::AT_Constant}, {"AT_Curve", ELXAtmosphereType::AT_Curve}, {"AT_Earth", ELXAtmosphereType::AT_Earth}});
    return Enum;
}

UClass* ALXBullet::StaticClass()
{
    // Members are bound here to the names under which the engine and content classes find them.
    // The strings must match those used elsewhere, such as "Velocity" in
    // GetLifetimeReplicatedProps or "OnTrace" in the script event; renaming one side alone breaks
    // the lookup.
    static UClass* Class = DefineClass<ALXBullet>(Package, "LXBullet", CLASS_None, [](TClassBuilder<ALXBullet>& B) {
        using namespace Reflect;
        // The replicated flag goes together with an entry in GetLifetimeReplicatedProps, which
        // sets when the value is sent.
        B.Property("Velocity", &ALXBullet::Velocity, ReadWrite | CPF_Replicated);
        B.Property("RandomStream", &ALXBullet::RandomStream, ReadWrite | CPF_Replicated);
        B.Property("OwnerSafe", &ALXBullet::OwnerSafe, ReadWrite);
        B.Property("DebugEnabled", &ALXBullet::DebugEnabled, Edit);
        B.Property("DebugTrailTime", &ALXBullet::DebugTrailTime, Edit);
        B.Property("DebugTrailWidth", &ALXBullet::DebugTrailWidth, Edit);
        B.Property("DebugTrailColorFast", &ALXBullet::DebugTrailColorFast, Edit);
        B.Property("DebugTrailColorSlow", &ALXBullet::DebugTrailColorSlow, Edit);
        B.Property("DebugPooling", &ALXBullet::DebugPooling, Edit);
        B.Property("Wind", &ALXBullet::Wind, Edit);
        B.Property("AtmosphereType", &ALXBullet::AtmosphereType, EditSaveGame);
        B.Property("SeaLevelAirDensity", &ALXBullet::SeaLevelAirDensity, Edit);
        B.Property("SeaLevelSpeedOfSound", &ALXBullet::SeaLevelSpeedOfSound, Edit);
        B.Property("AirDensityCurve", &ALXBullet::AirDensityCurve, Edit);
        B.Property("SpeedOfSoundVariesWithAltitude", &ALXBullet::SpeedOfSoundVariesWithAltitude, Edit);
        B.Property("SpeedOfSoundCurve", &ALXBullet::SpeedOfSoundCurve, Edit);
        B.Property("WorldScale", &ALXBullet::WorldScale, Edit);
        B.Property("SeaLevelAirPressure", &ALXBullet::SeaLevelAirPressure, EditSaveGame);
        B.Property("SeaLevelAirTemperature", &ALXBullet::SeaLevelAirTemperature, EditSaveGame);
        B.Property("TemperatureLapseRate", &ALXBullet::TemperatureLapseRate, EditSaveGame);
        B.Property("TropopauseAltitude", &ALXBullet::TropopauseAltitude, EditSaveGame);
        B.Property("SpecificGasConstant", &ALXBullet::SpecificGasConstant, EditSaveGame);
        B.Property("WorldCenterLocation", &ALXBullet::WorldCenterLocation, EditSaveGame);
        B.Property("SphericalAltitude", &ALXBullet::SphericalAltitude, EditSaveGame);
        B.Property("SeaLevelRadius", &ALXBullet::SeaLevelRadius, EditSaveGame);
        B.Property("OverrideGravity", &ALXBullet::OverrideGravity, Edit);
        B.Property("Gravity", &ALXBullet::Gravity, Edit);
        B.Property("SafeLaunch", &ALXBullet::SafeLaunch, Edit);
        B.Property("SafeLaunchIgnoreAttachParent", &ALXBullet::SafeLaunchIgnoreAttachParent, Edit);
        B.Property("SafeLaunchIgnoreAllAttached", &ALXBullet::SafeLaunchIgnoreAllAttached, Edit);
        B.Property("SafeDelay", &ALXBullet::SafeDelay, Edit);
        B.Property("SafeLaunchIgnoredActors", &ALXBullet::SafeLaunchIgnoredActors, Edit);
        B.Property("Shotgun", &ALXBullet::Shotgun, Edit);
        B.Property("ShotCount", &ALXBullet::ShotCount, Edit);
        B.Property("ShotSpread", &ALXBullet::ShotSpread, Edit);
        B.Property("ShotVelocitySpread", &ALXBullet::ShotVelocitySpread, Edit);
        B.Property("MuzzleVelocityMin", &ALXBullet::MuzzleVelocityMin, Edit);
        B.Property("MuzzleVelocityMax", &ALXBullet::MuzzleVelocityMax, Edit);
        B.Property("Spread", &ALXBullet::Spread, Edit);
        B.Property("Mass", &ALXBullet::Mass, Edit);
        B.Property("Diameter", &ALXBullet::Diameter, Edit);
        B.Property("FormFactor", &ALXBullet::FormFactor, Edit);
        B.Property("MachDragCurve", &ALXBullet::MachDragCurve, Edit);
        B.Property("GrazingAngleExponent", &ALXBullet::GrazingAngleExponent, Edit);
        B.Property("MinPenetration", &ALXBullet::MinPenetration, Edit);
        B.Property("MaxPenetration", &ALXBullet::MaxPenetration, Edit);
        B.Property("PenetrationNormalization", &ALXBullet::PenetrationNormalization, Edit);
        B.Property("PenetrationNormalizationGrazing", &ALXBullet::PenetrationNormalizationGrazing, Edit);
        B.Property("PenetrationEntryAngleSpread", &ALXBullet::PenetrationEntryAngleSpread, Edit);
        B.Property("PenetrationExitAngleSpread", &ALXBullet::PenetrationExitAngleSpread, Edit);
        B.Property("RicochetProbability", &ALXBullet::RicochetProbability, Edit);
        B.Property("RicochetProbabilityGrazing", &ALXBullet::RicochetProbabilityGrazing, Edit);
        B.Property("RicochetRestitution", &ALXBullet::RicochetRestitution, Edit);
        B.Property("RicochetFriction", &ALXBullet::RicochetFriction, Edit);
        B.Property("RicochetSpread", &ALXBullet::RicochetSpread, Edit);
        B.Property("SpeedControlsRicochetProbability", &ALXBullet::SpeedControlsRicochetProbability, Edit);
        B.Property("AddImpulse", &ALXBullet::AddImpulse, Edit);
        B.Property("ImpulseMultiplier", &ALXBullet::ImpulseMultiplier, Edit);
        B.Property("DefaultPenTraceType", &ALXBullet::DefaultPenTraceType, Edit);
        B.Property("MaterialResponseMap", &ALXBullet::MaterialResponseMap, Edit);
        B.Property("MaterialDensityControlsPenetrationDepth", &ALXBullet::MaterialDensityControlsPenetrationDepth, Edit);
        B.Property("MaterialRestitutionControlsRicochet", &ALXBullet::MaterialRestitutionControlsRicochet, Edit);
        B.Property("ReliableReplication", &ALXBullet::ReliableReplication, Edit);
        B.Property("TraceChannel", &ALXBullet::TraceChannel, Edit);
        B.Property("TraceComplex", &ALXBullet::TraceComplex, Edit);
        B.Property("CollisionMargin", &ALXBullet::CollisionMargin, Edit);
        B.Property("DespawnVelocity", &ALXBullet::DespawnVelocity, Edit);
        B.Property("IgnoredActors", &ALXBullet::IgnoredActors, Edit);
        B.Property("DoFirstStepImmediately", &ALXBullet::DoFirstStepImmediately, Edit);
        B.Property("RandomFirstStepDelta", &ALXBullet::RandomFirstStepDelta, Edit);
        B.Property("FixedStep", &ALXBullet::FixedStep, Edit);
        B.Property("FixedStepSeconds", &ALXBullet::FixedStepSeconds, Edit);
        B.Property("MaxTracesPerStep", &ALXBullet::MaxTracesPerStep, Edit);
        B.Property("Retrace", &ALXBullet::Retrace, Edit);
        B.Property("RetraceOnAnotherChannel", &ALXBullet::RetraceOnAnotherChannel, Edit);
        B.Property("RetraceChannel", &ALXBullet::RetraceChannel, Edit);
        B.Property("RotateActor", &ALXBullet::RotateActor, Edit);
        B.Property("RotateRandomRoll", &ALXBullet::RotateRandomRoll, Edit);
        B.Property("EnablePooling", &ALXBullet::EnablePooling, Edit);
        B.Property("MaxPoolSize", &ALXBullet::MaxPoolSize, Edit);
        B.Property("Pooled", &ALXBullet::Pooled, Internal);

        // A native event has a C++ default in the method ending in _Implementation, which a
        // content class can override.
        B.Function("CollisionFilter", &ALXBullet::CollisionFilter, NativeEvent, {"HitResult"});
        B.Function("Deactivate", &ALXBullet::Deactivate, CallableAuthorityOnly);
        B.Function("DeactivationBroadcast", &ALXBullet::DeactivationBroadcast, ReliableMulticast);
        B.Function("GetAirDensity", &ALXBullet::GetAirDensity, NativeEvent, {"World", "Location"});
        B.Function("GetSpeedOfSound", &ALXBullet::GetSpeedOfSound, NativeEvent, {"World", "Location"});
        B.Function("GetWind", &ALXBullet::GetWind, NativeEvent, {"World", "Location"});
        // One name for each of the 14 parameters, in the order of the signature. Both impact
        // events share the list, so their signatures have to change together.
        const std::initializer_list<const char*> ImpactParams = {"Ricochet", "PassedThrough", "Location", "IncomingVelocity", "Normal",
            "ExitLocation", "ExitVelocity", "Impulse", "PenetrationDepth", "Actor", "Component", "BoneName", "PhysMaterial", "HitResult"};
        // The two impact events differ in where they run: this one on the authority, the next one
        // where there is something to show, so not on a dedicated server.
        B.Function("OnImpact", &ALXBullet::OnImpact, NativeEvent | FUNC_BlueprintAuthorityOnly, ImpactParams);
        B.Function("OnNetPredictedImpact", &ALXBullet::OnNetPredictedImpact, NativeEvent | FUNC_BlueprintCosmetic, ImpactParams);
        B.Function("OnTrace", &ALXBullet::OnTrace, ImplementableEvent, {"StartLocation", "EndLocation"});
        B.Function(
            "OnTrajectoryUpdateReceived", &ALXBullet::OnTrajectoryUpdateReceived, ImplementableEvent, {"Location", "OldVelocity", "NewVelocity"});
        // Reliable, because a lost message would leave a client's copy out of play while the
        // server's bullet flies again.
        B.Function("ReactivationBroadcast", &ALXBullet::ReactivationBroadcast, ReliableMulticast,
            {"NewLocation", "NewVelocity", "BulletOwner", "BulletInstigator"});
        const std::initializer_list<const char*> SpawnParams = {"BulletClass", "BulletOwner", "BulletInstigator", "BulletLocation", "BulletVelocity"};
        B.Function("Spawn", &ALXBullet::Spawn, Callable, SpawnParams);
        B.Function("SpawnWithExactVelocity", &ALXBullet::SpawnWithExactVelocity, Callable, SpawnParams);
        B.Function("UpdateVelocity", &ALXBullet::UpdateVelocity, NativeEvent, {"World", "Location", "PreviousVelocity", "DeltaTime"});
        // The same payload in two deliveries: this one may be dropped under load, the next is
        // resent until it arrives.
        B.Function("VelocityChangeBroadcast", &ALXBullet::VelocityChangeBroadcast, UnreliableMulticast, {"NewLocation", "NewVelocity"});
        B.Function("VelocityChangeBroadcastReliable", &ALXBullet::VelocityChangeBroadcastReliable, ReliableMulticast, {"NewLocation", "NewVelocity"});
    });
    return Class;
}

ALXBullet::ALXBullet()
{
    PrimaryActorTick.bCanEverTick = true;
    // Ticking before physics moves the bullet ahead of the frame's simulation.
    SetTickGroup(TG_PrePhysics);
    SetActorEnableCollision(false);
    // Content classes cannot add components, so the bullet brings the root it moves.
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("DefaultSceneRoot"));
}

ALXBullet::~ALXBullet() = default;

void ALXBullet::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    // The base class adds its own replicated properties first; without this call they would no
    // longer be sent.
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
    // Both values are sent just once, when the bullet first appears on a client. Later changes of
    // the velocity travel through the broadcasts, so assigning Velocity on the server alone does
    // not reach clients that already have the bullet.
    DoRepLifetime(OutLifetimeProps, StaticClass(), "Velocity", COND_InitialOnly);
    DoRepLifetime(OutLifetimeProps, StaticClass(), "RandomStream", COND_InitialOnly);
}

// Height above sea level in world units, not yet divided by WorldScale. In spherical mode it is
// the distance to the centre less the radius: 1050 units from the centre with SeaLevelRadius 1000
// gives 50. Otherwise it is the Z offset from WorldCenterLocation. Below sea level the result is
// negative.
float ALXBullet::GetAltitude(const UWorld* World, const FVector& Location) const
{
    FVector Relative = Location - WorldCenterLocation;
    if (World)
    {
        // Locations are relative to the world's movable origin. Adding the origin back keeps the
        // altitude steady when it shifts: local Z 200 with the origin at 5000 counts as 5200.
        Relative += FVector(
            static_cast<float>(World->OriginLocation.X), static_cast<float>(World->OriginLocation.Y), static_cast<float>(World->OriginLocation.Z));
    }
    return SphericalAltitude ? Relative.Size() - SeaLevelRadius : Relative.Z;
}

float ALXBullet::GetAirDensity_Implementation(UWorld* World, FVector Location) const
{
    // A zero scale leaves the altitude in world units rather than dividing by it.
    const float Scale = WorldScale != 0.f ? WorldScale : 1.f;
    switch (AtmosphereType)
    {
    case ELXAtmosphereType::AT_Curve:
    {
        if (!AirDensityCurve)
        {
            return SeaLevelAirDensity;
        }
        const float AtZero = AirDensityCurve->GetFloatValue(0.f);
        if (AtZero == 0.f)
        {
            return SeaLevelAirDensity; // a curve that cannot be scaled to sea level is not used
        }
        // The curve supplies a ratio to its own value at zero, so its units cancel out. A sea
        // level density of 1.2 with a curve falling from 2 to 1 gives 0.6.
        return SeaLevelAirDensity * AirDensityCurve->GetFloatValue(GetAltitude(World, Location) / Scale) / AtZero;
    }
    case ELXAtmosphereType::AT_Earth:
    {
        const float H = GetAltitude(World, Location) / Scale * 0.01f; // m
        // At 1000 m this is about 0.9774. It reaches zero near 44,331 m, and above that the power
        // of a negative base is NaN, which the check on Product turns into zero pressure and so
        // zero density.
        const float Bracket = static_cast<float>(1.0 - static_cast<double>(H) * 2.25577e-5);
        const float PressureRatio = powf(Bracket, 5.25588f);
        const float Product = PressureRatio * SeaLevelAirPressure;
        const float Pressure = (Product > 0.f ? Product : 0.f) * 100.f; // Pa; a negative or undefined product is 0
        // The altitude is capped, so the air stops cooling above the tropopause. From 15 °C with a
        // lapse rate of 0.0065 and a cap of 11000 m, 20000 m gives -56.5 °C.
        const float Temperature = SeaLevelAirTemperature - FMath::Min(TropopauseAltitude, H) * TemperatureLapseRate; // °C
        // Density is pressure over absolute temperature times the gas constant. At 1000 m, with
        // 1013.25 at sea level, 15 °C, a lapse rate of 0.0065 and a gas constant of 287.05, it is
        // 89,874 / (281.65 * 287.05), about 1.11.
        return static_cast<float>(
            static_cast<double>(Pressure) / ((static_cast<double>(Temperature) + 273.15) * static_cast<double>(SpecificGasConstant)));
    }
    // An enum value without a case of its own also gets the constant density.
    case ELXAtmosphereType::AT_Constant:
    default:
        return SeaLevelAirDensity;
    }
}

float ALXBullet::GetSpeedOfSound_Implementation(UWorld* World, FVector Location) const
{
    // Scaled to world units so that UpdateVelocity can divide a world speed by it to get the Mach
    // number.
    const float AtSeaLevel = SeaLevelSpeedOfSound * WorldScale;
    if (!SpeedOfSoundVariesWithAltitude || !SpeedOfSoundCurve)
    {
        return AtSeaLevel;
    }
    const float AtZero = SpeedOfSoundCurve->GetFloatValue(0.f);
    if (AtZero == 0.f)
    {
        return AtSeaLevel; // a curve that cannot be scaled to sea level is not used
    }
    // As with the density curve, the ratio to the value at zero counts: a curve falling from 1 to
    // 0.9 turns 34000 at scale 1 into 30600.
    return SpeedOfSoundCurve->GetFloatValue(GetAltitude(World, Location)) * WorldScale * SeaLevelSpeedOfSound / AtZero;
}

FVector ALXBullet::GetWind_Implementation(UWorld* /*World*/, FVector /*Location*/) const
{
    return Wind;
}

// One explicit step: gravity first, then drag computed from the velocity that gravity has already
// changed. Density, speed of sound and wind are sampled once at Location and held for all of
// DeltaTime, so shorter steps follow the true path more closely.
FVector ALXBullet::UpdateVelocity_Implementation(UWorld* World, FVector Location, FVector PreviousVelocity, float DeltaTime) const
{
    // Called through the events and not through their _Implementation methods, so overrides in
    // content classes take effect.
    const float AirDensity = GetAirDensity(World, Location);
    const float SpeedOfSound = GetSpeedOfSound(World, Location);

    FVector NewVelocity = PreviousVelocity;
    if (OverrideGravity)
    {
        NewVelocity += Gravity * DeltaTime;
    }
    else
    {
        // World gravity acts along Z alone, while the override above is a full vector. Without a
        // world there is no gravity.
        NewVelocity.Z += (World ? World->GetGravityZ() : 0.f) * DeltaTime;
    }

    // Drag acts on the motion through the air: a bullet moving exactly with the wind has none, and
    // a headwind increases it.
    const FVector Relative = NewVelocity - GetWind(World, Location);
    // Drag divides by the mass and the scale; without either there is no drag term.
    if (Mass == 0.f || WorldScale == 0.f)
    {
        return NewVelocity;
    }
    const float Speed = Relative.Size();
    // A zero speed of sound reads the drag curve at Mach 0 instead of dividing by zero.
    const float Mach = SpeedOfSound != 0.f ? Speed / SpeedOfSound : 0.f;
    const float DragCoefficient = MachDragCurve ? MachDragCurve->GetFloatValue(Mach) : DefaultDragCoefficient;
    // Grows with the square of both speed and diameter. Speed 80000, coefficient 0.25, diameter 1,
    // density 1.2 and form factor 1 give 640000 * 0.25 * 2.5e-5 * 157.0796 * 1.2, about 754.
    const float Drag = Speed * Speed * 1e-4f * DragCoefficient * (Diameter * Diameter * 2.5e-5f) * 157.0796f * AirDensity * FormFactor;
    // Drag points against the relative motion, and the safe normal is zero when there is none. A
    // drag of 754 with mass 0.01, a step of 0.01 s and scale 1 takes 754 units/s off the speed.
    return NewVelocity - Relative.GetSafeNormal() * Drag * (1.f / Mass) * DeltaTime * (1.f / WorldScale);
}

// Accepts every hit unless a content class overrides it. The barrel's hit prediction does not
// consult it, so a filtering class can fly past something the prediction stops at.
bool ALXBullet::CollisionFilter_Implementation(const FHitResult& /*HitResult*/) const
{
    return true;
}

// Empty so that a class without its own impact handling can still receive the event.
void ALXBullet::OnImpact_Implementation(
    bool, bool, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*, USceneComponent*, FName, UPhysicalMaterial*, FHitResult)
{
}

void ALXBullet::OnNetPredictedImpact_Implementation(
    bool, bool, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*, USceneComponent*, FName, UPhysicalMaterial*, FHitResult)
{
}

void ALXBullet::OnTrace(FVector StartLocation, FVector EndLocation)
{
    // Built on the first call and shared by all bullets, so later traces do not construct it
    // again.
    static const FScriptEvent Event("OnTrace");
    CallImplementableEvent<void(FVector, FVector)>(this, Event, StartLocation, EndLocation);
}

void ALXBullet::OnTrajectoryUpdateReceived(FVector Location, FVector OldVelocity, FVector NewVelocity)
{
    CallImplementableEvent<void(FVector, FVector, FVector)>(this, "OnTrajectoryUpdateReceived", Location, OldVelocity, NewVelocity);
}
