// Values that give a bullet no finite motion stop it where it is instead of carrying NaN into
// its trace, its position and its replication.

#include "BulletTestTypes.h"
#include "engine/PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace PhysicsTest;

namespace
{
// Feeds bullets values that lead to NaN or infinite motion and checks that they end up stopped at
// their spawn point. Each case defers the spawn, breaks one property, finishes the spawn and ticks
// three frames. The second test takes the same route with finite values, so a bullet that simply
// never moved could not satisfy both.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

struct FBadBullet
{
    const char* Name;
    // Runs after the default velocity is set and before FinishSpawning, so a case may overwrite
    // that velocity and the bullet has the bad value from its first step.
    std::function<void(ATestBullet&)> Set;
};

TEST(BulletNonFinite, MotionThatIsNotFiniteDeactivatesTheBulletInPlace)
{
    const FBadBullet Cases[] = {
        {"NaN velocity", [](ATestBullet& B) { B.Velocity = FVector(NaN, 0.f, 0.f); }},
        {"infinite velocity", [](ATestBullet& B) { B.Velocity = FVector(0.f, -Inf, 0.f); }},
        {"infinite gravity",
            [](ATestBullet& B) {
                B.OverrideGravity = true;
                B.Gravity = FVector(0.f, 0.f, -Inf);
            }},
        // 1 / 1e-45 kg is beyond the float range, so is the drag's deceleration.
        {"all but weightless", [](ATestBullet& B) { B.Mass = 1.e-45f; }},
        {"NaN form factor", [](ATestBullet& B) { B.FormFactor = NaN; }},
    };
    for (const FBadBullet& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        const FTransform Where(FVector(0.f, 0.f, 500.f));
        auto* Bullet = Cast<ATestBullet>(World->SpawnActor(ATestBullet::StaticClass(), &Where, Params));
        Bullet->Velocity = FVector(90000.f, 0.f, 0.f);
        Case.Set(*Bullet);
        Bullet->FinishSpawning(Where);
        World.Tick(1.f / 60.f, 3);
        EXPECT_FALSE(Bullet->IsFlying());
        EXPECT_FALSE(Bullet->Velocity.ContainsNaN());
        EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), FVector(0.f, 0.f, 500.f), 1.e-3f));
        // The pool belongs to the class and outlives this case's world, so it is emptied before
        // the next case builds another.
        const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Bullet->GetPool()).Reset();
    }
}

TEST(BulletNonFinite, FiniteValuesStillFly)
{
    FTestWorld World;
    NoGravity(World);
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform Where(FVector(0.f, 0.f, 500.f));
    auto* Bullet = Cast<ATestBullet>(World->SpawnActor(ATestBullet::StaticClass(), &Where, Params));
    Bullet->Mass = 0.f; // no drag term: the bullet keeps its speed
    Bullet->Velocity = FVector(6000.f, 0.f, 0.f);
    Bullet->FinishSpawning(Where);
    World.Tick(1.f / 60.f, 3);
    EXPECT_TRUE(Bullet->IsFlying());
    // 6000 / 60 is 100 units a frame, about 300 over three ticks; the bound leaves a frame to
    // spare.
    EXPECT_GT(Bullet->GetActorLocation().X, 200.f);
}
} // namespace
