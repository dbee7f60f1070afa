// Status section of the shots of a world, counted from events as they happen: each bullet
// that spawns is watched from the world's spawn event on, and its own events count its
// flights (BeginPlay, raised again on each reuse), their impacts by outcome and, on a client,
// the trajectory corrections it receives. For each copy the distance (cm) between it and the
// server's bullet at its last correction is kept; the largest of them is printed. The bullets
// pooled are the entries of this world in the pools of the classes seen.
//
// A bullet's impacts during its very first step, which it takes inside its spawn, come before
// the spawn event and are not counted.

#include "StatusLine.h"

#include "LXBullet.h"

#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace
{
struct FShotCounts
{
    int32 Shots = 0;
    int32 Penetrations = 0;
    int32 Ricochets = 0;
    int32 Stops = 0;
    int32 Corrections = 0;
    std::unordered_set<UClass*> Classes;
    std::unordered_map<const ALXBullet*, double> LastCorrection; // cm
};

std::unordered_map<const UWorld*, FShotCounts>& CountsByWorld()
{
    static std::unordered_map<const UWorld*, FShotCounts> Counts;
    return Counts;
}

void CountImpact(const UWorld* World, bool bRicochet, bool bPassedThrough)
{
    FShotCounts& Counts = CountsByWorld()[World];
    if (bRicochet)
    {
        ++Counts.Ricochets;
    }
    else if (bPassedThrough)
    {
        ++Counts.Penetrations;
    }
    else
    {
        ++Counts.Stops;
    }
}

void Watch(const UWorld* World, ALXBullet* Bullet)
{
    FShotCounts& Counts = CountsByWorld()[World];
    ++Counts.Shots;
    Counts.Classes.insert(Bullet->GetClass());
    Bullet->BindScriptEvent<void()>(FName("ReceiveBeginPlay"), [World] { ++CountsByWorld()[World].Shots; });
    Bullet->BindScriptEvent<void(EEndPlayReason::Type)>(FName("ReceiveEndPlay"), [World, Bullet](EEndPlayReason::Type Reason) {
        if (Reason != EEndPlayReason::RemovedFromWorld)
        {
            CountsByWorld()[World].LastCorrection.erase(Bullet);
        }
    });
    // The impact events keep running what was bound before, or the bullet's native default.
    using FImpactSignature = void(
        bool, bool, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*, USceneComponent*, FName, UPhysicalMaterial*, FHitResult);
    const auto Count = [World](bool Ricochet, bool PassedThrough, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*,
                           USceneComponent*, FName, UPhysicalMaterial*, FHitResult) { CountImpact(World, Ricochet, PassedThrough); };
    ChainScriptEvent(*Bullet, FName("OnImpact"), std::function<FImpactSignature>(Count),
        std::function<FImpactSignature>([Bullet](bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector Normal,
                                            FVector ExitLocation, FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor,
                                            USceneComponent* Component, FName BoneName, UPhysicalMaterial* PhysMaterial, FHitResult HitResult) {
            Bullet->OnImpact_Implementation(Ricochet, PassedThrough, Location, IncomingVelocity, Normal, ExitLocation, ExitVelocity, Impulse,
                PenetrationDepth, Actor, Component, BoneName, PhysMaterial, HitResult);
        }));
    ChainScriptEvent(*Bullet, FName("OnNetPredictedImpact"), std::function<FImpactSignature>(Count),
        std::function<FImpactSignature>([Bullet](bool Ricochet, bool PassedThrough, FVector Location, FVector IncomingVelocity, FVector Normal,
                                            FVector ExitLocation, FVector ExitVelocity, FVector Impulse, float PenetrationDepth, AActor* Actor,
                                            USceneComponent* Component, FName BoneName, UPhysicalMaterial* PhysMaterial, FHitResult HitResult) {
            Bullet->OnNetPredictedImpact_Implementation(Ricochet, PassedThrough, Location, IncomingVelocity, Normal, ExitLocation, ExitVelocity,
                Impulse, PenetrationDepth, Actor, Component, BoneName, PhysMaterial, HitResult);
        }));
    // Raised before the copy moves to the server's location. A copy's own step raises it too,
    // from within the world's tick; what the server sent arrives before the tick.
    Bullet->BindScriptEvent<void(FVector, FVector, FVector)>(
        FName("OnTrajectoryUpdateReceived"), [World, Bullet](FVector Location, FVector, FVector) {
            if (World->IsTicking())
            {
                return;
            }
            FShotCounts& Counts = CountsByWorld()[World];
            ++Counts.Corrections;
            Counts.LastCorrection[Bullet] = static_cast<double>(FVector::Dist(Bullet->GetActorLocation(), Location));
        });
}

struct FWorldWatcher
{
    FWorldWatcher()
    {
        FWorldDelegates::OnPostWorldInitialization.AddLambda([](UWorld* World, const UWorld::InitializationValues) {
            CountsByWorld()[World] = FShotCounts();
            World->OnActorSpawned.AddLambda([World](AActor* Actor) {
                if (ALXBullet* Bullet = Cast<ALXBullet>(Actor))
                {
                    Watch(World, Bullet);
                }
            });
        });
        FWorldDelegates::OnWorldCleanup.AddLambda([](UWorld* World) { CountsByWorld().erase(World); });
    }
};
const FWorldWatcher GWorldWatcher;

std::string ShotStatus(UWorld& World)
{
    const auto Found = CountsByWorld().find(&World);
    if (Found == CountsByWorld().end() || Found->second.Shots == 0)
    {
        return {};
    }
    const FShotCounts& Counts = Found->second;
    int32 Pooled = 0;
    for (UClass* Class : Counts.Classes)
    {
        for (const TWeakObjectPtr<ALXBullet>& Entry : Class->GetDefaultObject<ALXBullet>()->GetPool())
        {
            Pooled += Entry.Get() && Entry.Get()->GetWorld() == &World ? 1 : 0;
        }
    }
    char Text[192];
    std::snprintf(Text, sizeof(Text), "shots fired=%d penetrations=%d ricochets=%d stops=%d pooled=%d", Counts.Shots, Counts.Penetrations,
        Counts.Ricochets, Counts.Stops, Pooled);
    std::string Out = Text;
    if (World.GetNetMode() == NM_Client)
    {
        double Largest = 0.0;
        for (const auto& [Bullet, Distance] : Counts.LastCorrection)
        {
            Largest = std::max(Largest, Distance);
        }
        std::snprintf(Text, sizeof(Text), " corrections=%d gap=%.1fcm", Counts.Corrections, Largest);
        Out += Text;
    }
    return Out;
}

// Named to follow the section of bullets in flight.
const FStatusLine::FRegistrar GShotStatus("shots-events", &ShotStatus);
} // namespace
