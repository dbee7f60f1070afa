// Status section of floating bodies: for every body a point buoyancy component drives,
// its height (world Z of the body, cm) and its tilt (angle of its up axis from the
// vertical, degrees), by actor name.

#include "StatusLine.h"

#include "BuoyancyComponent.h"

#include "core/math/MathUtility.h"
#include "world/ActorIterator.h"
#include "world/PrimitiveComponent.h"
#include "world/World.h"

#include <cstdio>

namespace
{
std::string BuoyancyStatus(UWorld& World)
{
    std::string Text;
    for (TActorIterator<AActor> It(&World); It; ++It)
    {
        const UBuoyancyComponent* Buoyancy = It->FindComponentByClass<UBuoyancyComponent>();
        const USceneComponent* Body = Buoyancy ? Buoyancy->UpdatedComponent : nullptr;
        if (!Body)
        {
            continue;
        }
        const float Tilt = FMath::RadiansToDegrees(FMath::Acos(Body->GetUpVector().Z));
        char Part[160];
        std::snprintf(Part, sizeof(Part), " %s z=%.1f tilt=%.1f", *It->GetName(), static_cast<double>(Body->GetComponentLocation().Z),
            static_cast<double>(Tilt));
        Text += Part;
    }
    return Text.empty() ? Text : "floats" + Text;
}

// Named to follow the ocean section, whose probes come first on the line.
const FStatusLine::FRegistrar GBuoyancyStatus("ocean-floats", &BuoyancyStatus);
} // namespace
