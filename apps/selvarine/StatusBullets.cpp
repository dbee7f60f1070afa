// Status section of the ballistics: bullets in flight and in their pools, and the speed of
// the fastest one in flight (m/s).

#include "StatusLine.h"

#include "LXBullet.h"

#include "world/ActorIterator.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace
{
std::string BulletStatus(UWorld& World)
{
    int32 Flying = 0;
    int32 Pooled = 0;
    float Fastest = 0.f;
    for (TActorIterator<ALXBullet> It(&World); It; ++It)
    {
        if (It->IsFlying())
        {
            ++Flying;
            Fastest = std::max(Fastest, It->Velocity.Size());
        }
        else
        {
            ++Pooled;
        }
    }
    if (Flying + Pooled == 0)
    {
        return {};
    }
    char Text[96];
    std::snprintf(Text, sizeof(Text), "bullets flying=%d pooled=%d fastest=%.1fm/s", Flying, Pooled, static_cast<double>(Fastest) / 100.0);
    return Text;
}

// Named to follow the sections of the sea, whose probes come first on the line.
const FStatusLine::FRegistrar GBulletStatus("shots", &BulletStatus);
} // namespace
