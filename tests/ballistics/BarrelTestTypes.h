#pragma once

// Barrels and rounds for the barrel tests: rounds that log each flight they start, a barrel
// that logs its recoil and the client aim it receives, and a replicated gun that carries one.

#include "LXBarrel.h"
#include "LXBullet.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <vector>

/// One flight as it began.
struct FFlightRecord
{
    UClass* Class = nullptr;
    FVector Location;
    FVector Velocity; // cm/s
    AActor* Owner = nullptr;
    APawn* Instigator = nullptr;
    UWorld* World = nullptr;
};

/// A round that logs every flight it starts and flies no step at once.
class ABarrelTestRound : public ALXBullet
{
public:
    using Super = ALXBullet;
    static UClass* StaticClass(); // reflected class "BarrelTestRound"

    ABarrelTestRound();
    void BeginPlay() override;

    static std::vector<FFlightRecord> Flights; // every flight of every round class below, in order
};

/// A second round class, for the ammunition order.
class ABarrelTestRoundB : public ABarrelTestRound
{
public:
    using Super = ABarrelTestRound;
    static UClass* StaticClass(); // reflected class "BarrelTestRoundB"
};

/// A shotgun round of four pellets.
class ABarrelTestPellets : public ABarrelTestRound
{
public:
    using Super = ABarrelTestRound;
    static UClass* StaticClass(); // reflected class "BarrelTestPellets"

    ABarrelTestPellets();
};

/// One recoil as ApplyRecoil received it.
struct FRecoilRecord
{
    UPrimitiveComponent* Component = nullptr;
    FVector Location;
    FVector Impulse; // kg·cm/s
};

/// A barrel that logs its recoil calls and the client aim updates that reach it.
class UBarrelProbe : public ULXBarrel
{
public:
    using Super = ULXBarrel;
    static UClass* StaticClass(); // reflected class "BarrelProbe"

    std::vector<FRecoilRecord> Recoils;
    int32 ClientAimsReceived = 0;

    void ApplyRecoil_Implementation(UPrimitiveComponent* Component, FVector InLocation, FVector Impulse) override;
    void ClientAim_Implementation(FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim) override;
};

/// A replicated actor whose barrel hangs below its root.
class ABarrelTestGun : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "BarrelTestGun"

    ABarrelTestGun();

    USceneComponent* Root = nullptr;
    UBarrelProbe* Barrel = nullptr;
};

/// A world without gravity holding one gun whose barrel chambers ABarrelTestRound, with the
/// barrel's three events counted.
class FBarrelRig
{
public:
    FBarrelRig();
    ~FBarrelRig();
    FBarrelRig(const FBarrelRig&) = delete;
    FBarrelRig& operator=(const FBarrelRig&) = delete;

    /// One frame of DeltaSeconds s, Frames times.
    void Tick(float DeltaSeconds, int32 Frames = 1);
    /// Counts the three events of Target into this rig's counters.
    void Count(ULXBarrel* Target);

    UWorld* World = nullptr;
    ABarrelTestGun* Gun = nullptr;
    UBarrelProbe* Barrel = nullptr;
    int32 Shots = 0;    // ShotFired
    int32 Ready = 0;    // ReadyToShoot
    int32 Depleted = 0; // AmmoDepleted
};

/// Empties the pools of the test round classes, whose bullets outlive no world.
void ResetBarrelTestPools();
