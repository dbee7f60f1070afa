// Status section of hulls on triangle buoyancy: for every one, the draft (water height at
// the hull's centre minus its lowest point, cm), the roll and the pitch (degrees), by
// actor name.

#include "StatusLine.h"

#include "AdvancedBuoyancyComponent.h"
#include "OceanManager.h"

#include "world/ActorIterator.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <cstdio>

namespace
{
std::string AdvancedBuoyancyStatus(UWorld& World)
{
    std::string Text;
    for (TActorIterator<AActor> It(&World); It; ++It)
    {
        const UAdvancedBuoyancyComponent* Buoyancy = It->FindComponentByClass<UAdvancedBuoyancyComponent>();
        const UStaticMeshComponent* Hull = Buoyancy ? Buoyancy->BuoyantMesh : nullptr;
        if (!Hull || !Buoyancy->TheOcean)
        {
            continue;
        }
        const FVector Centre = Hull->GetComponentLocation();
        const float WaterZ = Buoyancy->TheOcean->GetWaveHeightValue(Centre, &World, true, false).Z;
        const float Draft = WaterZ - Hull->Bounds.GetBox().Min.Z;
        const FRotator Rotation = Hull->GetComponentRotation();
        char Part[160];
        std::snprintf(Part, sizeof(Part), " %s draft=%.1f roll=%.1f pitch=%.1f", *It->GetName(), static_cast<double>(Draft),
            static_cast<double>(Rotation.Roll), static_cast<double>(Rotation.Pitch));
        Text += Part;
    }
    return Text.empty() ? Text : "boats" + Text;
}

// Named to follow the other buoyancy sections.
const FStatusLine::FRegistrar GAdvancedBuoyancyStatus("ocean-boats", &AdvancedBuoyancyStatus);
} // namespace
