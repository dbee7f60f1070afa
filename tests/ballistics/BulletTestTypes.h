#pragma once

// Bullet classes for the ballistics tests, as content would derive them: a log of the events
// raised, and a class with other defaults.

#include "LXBullet.h"
#include "world/SceneComponent.h"

#include <vector>

/// One impact event as raised.
struct FImpactRecord
{
    bool bAuthority = false; // OnImpact (true) or OnNetPredictedImpact
    bool bRicochet = false;
    bool bPassedThrough = false;
    FVector Location;
    FVector IncomingVelocity;
    FVector ExitLocation;
    FVector ExitVelocity;
    FVector Impulse;
    float PenetrationDepth = 0.f;
    AActor* Actor = nullptr;
};

class ATestBullet : public ALXBullet
{
public:
    using Super = ALXBullet;
    static UClass* StaticClass(); // reflected class "TestBullet"

    ATestBullet();

    std::vector<FImpactRecord> Impacts; // every impact event, in order
    int32 BeginPlays = 0;               // BeginPlay calls
    FVector VelocityAtBeginPlay;        // at the last BeginPlay
    FRandomStream StreamAtBeginPlay;    // at the last BeginPlay

    void BeginPlay() override;
    void OnImpact_Implementation(bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector Normal, FVector ExitLocation,
        FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor, USceneComponent* Component, FName BoneName,
        UPhysicalMaterial* PhysMaterial, FHitResult HitResult) override;
    void OnNetPredictedImpact_Implementation(bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector Normal,
        FVector ExitLocation, FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor, USceneComponent* Component,
        FName BoneName, UPhysicalMaterial* PhysMaterial, FHitResult HitResult) override;
};

/// A replicated bullet class whose defaults differ from the base class's, with even ricochet odds.
class ATestNetBullet : public ATestBullet
{
public:
    using Super = ATestBullet;
    static UClass* StaticClass(); // reflected class "TestNetBullet"

    ATestNetBullet();
};
