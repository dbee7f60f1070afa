/*
 * Gives tests bullet classes that log what a flight raises. The authoritative and the predicted
 * impact handlers both go through Record and append to the same Impacts list, told apart by
 * bAuthority, so a test can read events in order. BeginPlay snapshots the starting state. The net
 * variant inherits the logging and changes only defaults.
 */
#include "BulletTestTypes.h"

#include "object/Reflection.h"

namespace
{
constexpr const char* Package = "/Script/BallisticsTests";

FImpactRecord Record(bool bAuthority, bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector ExitLocation,
    FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor)
{
    // Positional initialisation: the order must match the fields of FImpactRecord, and the
    // neighbouring bools and vectors would swap without a compile error.
    return FImpactRecord{
        bAuthority, Ricochet, PassedThrough, Location, IncomingVelocity, ExitLocation, ExitVelocity, Impulse, PenetrationDepth, Actor};
}
} // namespace

UClass* ATestBullet::StaticClass()
{
    // A function-local static, so the class is defined once, on the first call.
    static UClass* Class = DefineClass<ATestBullet>(Package, "TestBullet", CLASS_None, [](TClassBuilder<ATestBullet>&) {});
    return Class;
}

ATestBullet::ATestBullet() = default;

void ATestBullet::BeginPlay()
{
    // Captured before the base call, which may already step the bullet and so change its velocity
    // and stream.
    ++BeginPlays;
    VelocityAtBeginPlay = Velocity;
    StreamAtBeginPlay = RandomStream;
    Super::BeginPlay();
}

void ATestBullet::OnImpact_Implementation(bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector,
    FVector ExitLocation, FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor, USceneComponent*, FName, UPhysicalMaterial*,
    FHitResult)
{
    Impacts.push_back(
        Record(true, Ricochet, PassedThrough, Location, IncomingVelocity, ExitLocation, ExitVelocity, Impulse, PenetrationDepth, Actor));
}

void ATestBullet::OnNetPredictedImpact_Implementation(bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector,
    FVector ExitLocation, FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor, USceneComponent*, FName, UPhysicalMaterial*,
    FHitResult)
{
    Impacts.push_back(
        Record(false, Ricochet, PassedThrough, Location, IncomingVelocity, ExitLocation, ExitVelocity, Impulse, PenetrationDepth, Actor));
}

UClass* ATestNetBullet::StaticClass()
{
    static UClass* Class = DefineClass<ATestNetBullet>(Package, "TestNetBullet", CLASS_None, [](TClassBuilder<ATestNetBullet>&) {});
    return Class;
}

ATestNetBullet::ATestNetBullet()
{
    bReplicates = true;
    SafeDelay = 0.2f;
    RicochetProbability = 0.5f;
    RicochetProbabilityGrazing = 0.5f;
}
