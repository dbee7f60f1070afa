// Status section of floating static meshes: for every buoyant mesh, the height (world Z
// of its body, cm) and the tilt (angle of the body's up axis from the vertical, degrees),
// by actor name.

#include "StatusLine.h"

#include "BuoyantMeshComponent.h"

#include "core/math/MathUtility.h"
#include "world/ActorIterator.h"
#include "world/World.h"

#include <cstdio>

namespace
{
std::string BuoyantMeshStatus(UWorld& World)
{
    std::string Text;
    for (TActorIterator<AActor> It(&World); It; ++It)
    {
        const UBuoyantMeshComponent* Mesh = It->FindComponentByClass<UBuoyantMeshComponent>();
        const UPrimitiveComponent* Body = Mesh ? Mesh->GetPhysicsBody() : nullptr;
        if (!Body)
        {
            continue;
        }
        const float Tilt = FMath::RadiansToDegrees(FMath::Acos(FMath::Clamp(Body->GetUpVector().Z, -1.f, 1.f)));
        char Part[160];
        std::snprintf(Part, sizeof(Part), " %s z=%.1f tilt=%.1f", *It->GetName(), static_cast<double>(Body->GetComponentLocation().Z),
            static_cast<double>(Tilt));
        Text += Part;
    }
    return Text.empty() ? Text : "hulls" + Text;
}

// Named to follow the point-buoyancy section.
const FStatusLine::FRegistrar GBuoyantMeshStatus("ocean-hulls", &BuoyantMeshStatus);
} // namespace
