// Status section of the barrels: how many there are, the shots this machine saw them fire and
// the bullet impacts it saw. On a server the shots are counted by the client whose connection
// owns the barrel ("client1" is the first connection), "level" for barrels no client owns.
// Barrels and bullets are counted from the first line on, and from their spawn after that.

#include "StatusLine.h"

#include "LXBarrel.h"
#include "LXBullet.h"

#include "net/NetConnection.h"
#include "net/NetDriver.h"
#include "object/WeakObjectPtr.h"
#include "world/Actor.h"
#include "world/World.h"

#include <cstdio>
#include <map>
#include <unordered_map>

namespace
{
struct FWorldCounts
{
    std::map<int32, int64> ShotsByClient; // connection slot + 1, or 0 for no client
    int64 Impacts = 0;
    std::unordered_map<const UObject*, TWeakObjectPtr<UObject>> Watched; // barrels and bullets already counted
    bool bSubscribed = false;

    /// Whether Object is new here; marks it watched.
    bool Watch(UObject* Object)
    {
        TWeakObjectPtr<UObject>& Entry = Watched[Object];
        if (Entry.Get() == Object)
        {
            return false; // the same object, not a new one in its memory
        }
        Entry = Object;
        return true;
    }
};

std::unordered_map<const UWorld*, FWorldCounts>& Counts()
{
    static std::unordered_map<const UWorld*, FWorldCounts> ByWorld;
    return ByWorld;
}

int32 ClientOf(const UWorld* World, const AActor* Owner)
{
    const FNetDriver* Net = FNetDriver::FindForWorld(World);
    if (!Net || !Net->IsServer())
    {
        return 0;
    }
    const FNetConnection* Connection = Net->GetOwningConnection(Owner);
    return Connection ? Connection->GetSlot() + 1 : 0;
}

void WatchBarrel(UWorld* World, ULXBarrel* Barrel)
{
    if (!Counts()[World].Watch(Barrel))
    {
        return;
    }
    Barrel->ShotFired.Add(Barrel, [World, Barrel] { ++Counts()[World].ShotsByClient[ClientOf(World, Barrel->GetOwner())]; });
}

using FImpactSignature = void(
    bool, bool, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*, USceneComponent*, FName, UPhysicalMaterial*, FHitResult);

// Counts the bullet's impact events, then runs their native bodies as before.
void WatchBullet(UWorld* World, ALXBullet* Bullet)
{
    if (!Counts()[World].Watch(Bullet))
    {
        return;
    }
    const auto Count = [World](bool, bool, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*, USceneComponent*, FName,
                           UPhysicalMaterial*, FHitResult) { ++Counts()[World].Impacts; };
    ChainScriptEvent(*Bullet, FName("OnImpact"), std::function<FImpactSignature>(Count),
        std::function<FImpactSignature>(
            [Bullet](bool Ricochet, bool PassedThrough, FVector Location, FVector In, FVector Normal, FVector ExitLocation, FVector Exit,
                FVector Impulse, float Depth, AActor* Actor, USceneComponent* Component, FName Bone, UPhysicalMaterial* Material, FHitResult Hit) {
                Bullet->OnImpact_Implementation(
                    Ricochet, PassedThrough, Location, In, Normal, ExitLocation, Exit, Impulse, Depth, Actor, Component, Bone, Material, Hit);
            }));
    ChainScriptEvent(*Bullet, FName("OnNetPredictedImpact"), std::function<FImpactSignature>(Count),
        std::function<FImpactSignature>(
            [Bullet](bool Ricochet, bool PassedThrough, FVector Location, FVector In, FVector Normal, FVector ExitLocation, FVector Exit,
                FVector Impulse, float Depth, AActor* Actor, USceneComponent* Component, FName Bone, UPhysicalMaterial* Material, FHitResult Hit) {
                Bullet->OnNetPredictedImpact_Implementation(
                    Ricochet, PassedThrough, Location, In, Normal, ExitLocation, Exit, Impulse, Depth, Actor, Component, Bone, Material, Hit);
            }));
}

void Watch(UWorld* World, AActor* Actor)
{
    if (!IsValid(Actor))
    {
        return;
    }
    if (ALXBullet* Bullet = Cast<ALXBullet>(Actor))
    {
        WatchBullet(World, Bullet);
        return;
    }
    for (UActorComponent* Component : Actor->GetComponents())
    {
        if (ULXBarrel* Barrel = Cast<ULXBarrel>(Component))
        {
            WatchBarrel(World, Barrel);
        }
    }
}

std::string BarrelStatus(UWorld& World)
{
    FWorldCounts& C = Counts()[&World];
    if (!C.bSubscribed)
    {
        C.bSubscribed = true;
        UWorld* Where = &World;
        World.OnActorSpawned.AddLambda([Where](AActor* Actor) { Watch(Where, Actor); });
    }
    int32 Barrels = 0;
    for (AActor* Actor : World.GetActors())
    {
        Watch(&World, Actor);
        if (IsValid(Actor) && !Actor->IsA(ALXBullet::StaticClass()))
        {
            for (UActorComponent* Component : Actor->GetComponents())
            {
                Barrels += Cast<ULXBarrel>(Component) ? 1 : 0;
            }
        }
    }
    if (Barrels == 0 && C.Impacts == 0)
    {
        return {};
    }
    std::string Out = "barrels " + std::to_string(Barrels) + " shots";
    const FNetDriver* Net = FNetDriver::FindForWorld(&World);
    if (Net && Net->IsServer())
    {
        for (const auto& [Client, Shots] : C.ShotsByClient)
        {
            Out += (Client ? " client" + std::to_string(Client) : std::string(" level")) + "=" + std::to_string(Shots);
        }
    }
    else
    {
        int64 Shots = 0;
        for (const auto& Entry : C.ShotsByClient)
        {
            Shots += Entry.second;
        }
        Out += "=" + std::to_string(Shots);
    }
    return Out + " impacts=" + std::to_string(C.Impacts);
}

// Named to come after the ocean, which leads the line, and before the sky.
const FStatusLine::FRegistrar GBarrelStatus("ocean-plane-barrels", &BarrelStatus);
} // namespace
