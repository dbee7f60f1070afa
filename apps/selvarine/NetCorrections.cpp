#include "NetCorrections.h"

#include "LXBullet.h"

#include "net/NetDriver.h"
#include "object/WeakObjectPtr.h"
#include "world/Actor.h"
#include "world/World.h"

#include <algorithm>
#include <unordered_map>

namespace
{
struct FPlace
{
    TWeakObjectPtr<AActor> Copy;
    FVector Location; // cm, world space
};

struct FWorldCorrections
{
    std::vector<FPlace> Before;
    double Largest = 0.0; // cm
};

std::unordered_map<const UWorld*, FWorldCorrections>& ByWorld()
{
    static std::unordered_map<const UWorld*, FWorldCorrections> Map;
    return Map;
}
} // namespace

void FNetCorrections::BeforeDispatch(const FNetDriver& Net)
{
    UWorld* World = Net.GetWorld();
    if (!World || Net.IsServer())
    {
        return;
    }
    FWorldCorrections& Entry = ByWorld()[World];
    Entry.Before.clear();
    for (AActor* Actor : World->GetActors())
    {
        // A bullet's copy flies by itself and is put back in its pool and out again at another
        // muzzle; its corrections are the shots section's gap, not a move of something shown.
        if (IsValid(Actor) && !Actor->IsHidden() && Actor->GetRootComponent() && Net.GetNetGUID(Actor) != 0 && !Actor->IsA(ALXBullet::StaticClass()))
        {
            Entry.Before.push_back(FPlace{TWeakObjectPtr<AActor>(Actor), Actor->GetActorLocation()});
        }
    }
}

void FNetCorrections::AfterDispatch(const FNetDriver& Net)
{
    UWorld* World = Net.GetWorld();
    if (!World || Net.IsServer())
    {
        return;
    }
    FWorldCorrections& Entry = ByWorld()[World];
    for (const FPlace& Place : Entry.Before)
    {
        if (AActor* Copy = Place.Copy.Get(); Copy && !Copy->IsHidden())
        {
            Entry.Largest = std::max(Entry.Largest, static_cast<double>(FVector::Dist(Copy->GetActorLocation(), Place.Location)));
        }
    }
    Entry.Before.clear();
}

double FNetCorrections::GetLargest(const UWorld& World)
{
    const auto Found = ByWorld().find(&World);
    return Found == ByWorld().end() ? 0.0 : Found->second.Largest;
}
