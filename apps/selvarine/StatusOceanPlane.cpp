// Status section of the ocean plane: for every ocean plane follower, the world location
// of the plane it moves (cm) and the plane's X and Y scale, by actor name.

#include "StatusLine.h"

#include "InfiniteSystemComponent.h"

#include "world/ActorIterator.h"
#include "world/World.h"

#include <cstdio>

namespace
{
std::string OceanPlaneStatus(UWorld& World)
{
    std::string Text;
    for (TActorIterator<AActor> It(&World); It; ++It)
    {
        const UInfiniteSystemComponent* Follower = It->FindComponentByClass<UInfiniteSystemComponent>();
        const USceneComponent* Plane = Follower ? Follower->GetAttachParent() : nullptr;
        if (!Plane)
        {
            continue;
        }
        const FVector Location = Plane->GetComponentLocation();
        const FVector Scale = Plane->GetRelativeScale3D();
        char Part[192];
        std::snprintf(Part, sizeof(Part), " %s at (%.0f,%.0f,%.0f) scale (%.2f,%.2f)", *It->GetName(), static_cast<double>(Location.X),
            static_cast<double>(Location.Y), static_cast<double>(Location.Z), static_cast<double>(Scale.X), static_cast<double>(Scale.Y));
        Text += Part;
    }
    return Text.empty() ? Text : "plane" + Text;
}

// Named to follow the other sections of the sea.
const FStatusLine::FRegistrar GOceanPlaneStatus("ocean-plane", &OceanPlaneStatus);
} // namespace
