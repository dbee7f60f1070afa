// Status section of the sea: water height and horizontal displacement at three
// fixed probe points, answered by the first ocean manager of the world.

#include "StatusLine.h"

#include "OceanManager.h"

#include "world/World.h"

#include <cstdio>

namespace
{
// Probe points, world XY in cm; each is queried at the manager's rest height.
constexpr float ProbeXY[][2] = {{0.f, 0.f}, {1000.f, 0.f}, {0.f, 1000.f}};

std::string OceanStatus(UWorld& World)
{
    AOceanManager* Ocean = FindFirstOceanManager(&World);
    if (!Ocean)
    {
        return std::string();
    }
    std::string Text = "ocean";
    const float RestHeight = Ocean->GetActorLocation().Z;
    for (const auto& XY : ProbeXY)
    {
        const FVector Probe(XY[0], XY[1], RestHeight);
        const FVector Wave = Ocean->GetWaveHeightValue(Probe, &World, false, false);
        char Part[128];
        std::snprintf(Part, sizeof(Part), " (%.0f,%.0f) h=%.2f d=(%.2f,%.2f)", static_cast<double>(XY[0]), static_cast<double>(XY[1]),
            static_cast<double>(Wave.Z), static_cast<double>(Wave.X), static_cast<double>(Wave.Y));
        Text += Part;
    }
    return Text;
}

const FStatusLine::FRegistrar GOceanStatus("ocean", &OceanStatus);
} // namespace
