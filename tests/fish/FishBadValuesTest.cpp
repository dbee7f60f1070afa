// Speed rates too large or below zero once sent a fish's speed, and so its place, to infinity.

#include "FishTestWorld.h"

using namespace FishTest;

namespace
{
constexpr float Frame = 1.f / 60.f;

struct FRateCase
{
    float Multiplier;      // SeekDecelerationMultiplier, 1/s
    float AfterOneTick;    // cm/s, worked by hand from a start of 0 toward 300
    float AfterThreeTicks; // cm/s
};

TEST(FishBadValuesTest, SpeedMovesTowardItsTargetByAtMostTheWholeGap)
{
    // Speed after a tick: C + min(max(dt × k, 0), 1) × (300 − C).
    const FRateCase Cases[] = {
        {6.f, 30.f, 81.f},      // 1/10 of the gap per tick: 30, 57, 81.3
        {1000.f, 300.f, 300.f}, // dt × k = 16.7: the whole gap at once, no overshoot
        {-50.f, 0.f, 0.f},      // a rate below zero moves nothing
    };
    for (const FRateCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Multiplier);
        FTestWorld World;
        AFlockFish* Fish = SpawnConfigured<AFlockFish>(World.Get(), FVector(0.f, 0.f, -5000.f), FRotator::ZeroRotator, [&](AFlockFish& F) {
            F.bIsLeader = true;
            F.Speed = 300.f;
            F.CurrentSpeed = 0.f;
            F.SeekDecelerationMultiplier = Case.Multiplier;
        });
        World.Tick(Frame);
        EXPECT_NEAR(Fish->CurrentSpeed, Case.AfterOneTick, 1.e-3f);
        World.Tick(Frame, 2);
        EXPECT_NEAR(Fish->CurrentSpeed, Case.AfterThreeTicks, 0.5f);
        World.Tick(Frame, 300);
        EXPECT_FALSE(Fish->GetActorLocation().ContainsNaN());
        EXPECT_GE(Fish->CurrentSpeed, 0.f);
        EXPECT_LE(Fish->CurrentSpeed, 300.f);
    }
}
} // namespace
