// Status section of the fish: how many are in each state, and the mean distance of the
// followers from their leaders (cm).

#include "StatusLine.h"

#include "FishState.h"
#include "FlockFish.h"

#include "world/ActorIterator.h"
#include "world/World.h"

#include <cstdio>

namespace
{
std::string FishStatus(UWorld& World)
{
    int32 Fish = 0;
    int32 InState[3] = {0, 0, 0}; // seek, chase, flee
    int32 Followers = 0;
    double FollowDistance = 0.0;
    for (TActorIterator<AFlockFish> It(&World); It; ++It)
    {
        ++Fish;
        if (const FFishState* State = It->GetCurrentState())
        {
            ++InState[static_cast<int32>(State->GetKind())];
        }
        if (const AFlockFish* Leader = It->GetLeader(); Leader && !It->bIsLeader)
        {
            ++Followers;
            FollowDistance += It->GetDistanceTo(Leader);
        }
    }
    if (Fish == 0)
    {
        return {};
    }
    char Text[160];
    std::snprintf(Text, sizeof(Text), "fish %d seek=%d chase=%d flee=%d", Fish, InState[static_cast<int32>(EFishStateKind::Seek)],
        InState[static_cast<int32>(EFishStateKind::Chase)], InState[static_cast<int32>(EFishStateKind::Flee)]);
    std::string Out = Text;
    if (Followers > 0)
    {
        std::snprintf(Text, sizeof(Text), " follow=%.1f", FollowDistance / Followers);
        Out += Text;
    }
    return Out;
}

// Named to follow the ocean section, whose probes come first on the line.
const FStatusLine::FRegistrar GFishStatus("ocean-fish", &FishStatus);
} // namespace
