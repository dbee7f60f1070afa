/*
 * Chooses the steering a fish gets in one update: flee, chase, or seek as leader or follower. Flee
 * and chase look their target up when they need it and fall back to seeking in the same update
 * once it is gone.
 */
#include "FishState.h"

#include "FlockFish.h"

void FFishSeekState::Update(float DeltaSeconds)
{
    if (Owner->bIsLeader)
    {
        Owner->SteerAsLeader(DeltaSeconds);
    }
    else
    {
        Owner->SteerAsFollower(DeltaSeconds);
    }
}

void FFishFleeState::Update(float DeltaSeconds)
{
    if (AActor* Enemy = Target.Get())
    {
        Owner->Flee(Enemy, DeltaSeconds);
    }
    else
    {
        FFishSeekState(Owner).Update(DeltaSeconds);
    }
}

void FFishChaseState::Update(float DeltaSeconds)
{
    if (AActor* Prey = Target.Get())
    {
        Owner->Catch(Prey);
    }
    // A prey destroyed by what the catch set off ends the chase.
    if (AActor* Prey = Target.Get())
    {
        Owner->Chase(Prey, DeltaSeconds);
    }
    else
    {
        FFishSeekState(Owner).Update(DeltaSeconds);
    }
}
