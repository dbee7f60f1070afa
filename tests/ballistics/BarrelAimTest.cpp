// A barrel's hit prediction, aim solver and debug arrow. Expected values are worked by hand:
// a straight bullet flies S + V t; a bullet under gravity alone S + V t + g t² / 2, which the
// mean of the step's end velocities gives exactly; step counts are those of a time summed
// in single precision.

#include "LXBarrel.h"
#include "engine/PhysicsTestHelpers.h"
#include "object/Reflection.h"
#include "render/RenderingThread.h"
#include "render/SceneView.h"
#include "world/DebugDraw.h"
#include "world/LevelLoader.h"
#include "world/PlayerController.h"
#include "world/PlayerViews.h"
#include "world/PrimitiveSceneProxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <utility>

using namespace PhysicsTest;

namespace
{
constexpr const char* Package = "/Script/BallisticsTests";

/// No gravity and no drag: the velocity update returns its input. Mean muzzle speed 500 cm/s.
class AAimStraightBullet : public ALXBullet
{
public:
    using Super = ALXBullet;
    static UClass* StaticClass();

    AAimStraightBullet()
    {
        MuzzleVelocityMin = 400.f;
        MuzzleVelocityMax = 600.f;
    }
    FVector UpdateVelocity_Implementation(UWorld*, FVector, FVector PreviousVelocity, float) const override { return PreviousVelocity; }
};

UClass* AAimStraightBullet::StaticClass()
{
    static UClass* Class = DefineClass<AAimStraightBullet>(Package, "AimStraightBullet", CLASS_None, [](TClassBuilder<AAimStraightBullet>&) {});
    return Class;
}

/// As the straight bullet, without safe launch.
class AAimUnsafeBullet : public AAimStraightBullet
{
public:
    using Super = AAimStraightBullet;
    static UClass* StaticClass();

    AAimUnsafeBullet() { SafeLaunch = false; }
};

UClass* AAimUnsafeBullet::StaticClass()
{
    static UClass* Class = DefineClass<AAimUnsafeBullet>(Package, "AimUnsafeBullet", CLASS_None, [](TClassBuilder<AAimUnsafeBullet>&) {});
    return Class;
}

/// The base velocity update in airless space: the world's gravity alone. 1000 cm/s.
class AAimFallingBullet : public ALXBullet
{
public:
    using Super = ALXBullet;
    static UClass* StaticClass();

    AAimFallingBullet()
    {
        SeaLevelAirDensity = 0.f;
        MuzzleVelocityMin = 1000.f;
        MuzzleVelocityMax = 1000.f;
    }
};

UClass* AAimFallingBullet::StaticClass()
{
    static UClass* Class = DefineClass<AAimFallingBullet>(Package, "AimFallingBullet", CLASS_None, [](TClassBuilder<AAimFallingBullet>&) {});
    return Class;
}

/// A prediction's outputs, starting from values no prediction writes.
struct FPrediction
{
    bool Hit = true;
    FVector HitLocation = FVector(-7.f, -7.f, -7.f);
    float HitTime = -7.f;
    AActor* HitActor = reinterpret_cast<AActor*>(0x10);
    TArray<FVector> Trajectory;

    FPrediction() { Trajectory.Add(FVector(-7.f, -7.f, -7.f)); }
};

/// A solver's outputs, starting from values no solver writes.
struct FAim
{
    FVector AimDirection = FVector(-7.f, -7.f, -7.f);
    FVector PredictedTargetLocation = FVector(-7.f, -7.f, -7.f);
    FVector PredictedIntersectionLocation = FVector(-7.f, -7.f, -7.f);
    float PredictedFlightTime = -7.f;
    float Error = -7.f;
};

class BarrelAim : public ::testing::Test
{
protected:
    FTestWorld World;
    UBoxComponent* Hull = nullptr;
    ULXBarrel* Barrel = nullptr;

    void SetUp() override
    {
        NoGravity(World);
        // A turret: a 1 m hull around the barrel; both speed multipliers average 2.
        Hull = SpawnRoot<UBoxComponent>(World.Get(), FTransform(FVector::ZeroVector), [&](UBoxComponent& Box) {
            Box.BoxExtent = FVector(50.f);
            MakeSolid(Box);
            Barrel = NewObject<ULXBarrel>(Box.GetOwner());
            Barrel->SetupAttachment(&Box);
            Barrel->MuzzleVelocityMultiplierMin = 1.f;
            Barrel->MuzzleVelocityMultiplierMax = 3.f;
        });
    }

    /// A wall whose front face is at X = Front.
    UBoxComponent* Wall(float Front) { return SpawnSolidBox(World.Get(), FVector(Front + 50.f, 0.f, 0.f), FVector(50.f, 500.f, 500.f)); }

    FPrediction Predict(UClass* Class, const FVector& Start, const FVector& Aim, float MaxTime, float Step, TArray<AActor*> Ignored = {}) const
    {
        FPrediction P;
        Barrel->PredictHitFromLocation(P.Hit, P.HitLocation, P.HitTime, P.HitActor, P.Trajectory, Class, Start, Aim, Ignored, MaxTime, Step);
        return P;
    }

    FAim Solve(
        UClass* Class, const FVector& Start, const FVector& Target, const FVector& TargetVelocity, float MaxTime, float Step, int32 Iterations) const
    {
        FAim A;
        Barrel->CalculateAimDirectionFromLocation(Class, Start, Target, TargetVelocity, A.AimDirection, A.PredictedTargetLocation,
            A.PredictedIntersectionLocation, A.PredictedFlightTime, A.Error, MaxTime, Step, Iterations);
        return A;
    }
};
} // namespace

TEST_F(BarrelAim, AClearFlightCountsItsStepsByTheSummedTime)
{
    // 1000 cm/s: the product of the two means (500 × 2), not the mean of the products (1100).
    struct FCase
    {
        float MaxTime, Step;
        int32 Steps;
    };
    const FCase Cases[] = {
        {1.f, 0.25f, 4},
        {1.f, 0.3f, 4},
        {0.9f, 0.3f, 3},
        {1.f, 0.1f, 10},   // the sum passes 1 after ten steps
        {1.f, 0.01f, 101}, // a hundred steps sum to just under 1
        {0.f, 0.1f, 0},
        {-1.f, 0.1f, 0},
        {1.f, 0.f, 0}, // a step that never advances flies nothing
        {1.f, -0.25f, 0},
    };
    const FVector Start(0.f, 0.f, 300.f); // above the hull
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "MaxTime " << Case.MaxTime << " Step " << Case.Step);
        const FPrediction P = Predict(AAimStraightBullet::StaticClass(), Start, FVector(0.f, 3.f, 0.f), Case.MaxTime, Case.Step);
        EXPECT_FALSE(P.Hit);
        EXPECT_EQ(P.HitActor, nullptr);
        EXPECT_EQ(P.HitTime, Case.MaxTime);
        ASSERT_EQ(P.Trajectory.Num(), Case.Steps);
        for (int32 Index = 0; Index < Case.Steps; ++Index)
        {
            EXPECT_TRUE(NearVector(P.Trajectory[Index], Start + FVector(0.f, 1000.f * Case.Step * Index, 0.f), 0.05f)) << Index;
        }
        EXPECT_TRUE(NearVector(P.HitLocation, Start + FVector(0.f, 1000.f * Case.Step * Case.Steps, 0.f), 0.05f));
    }

    // Neither a time nor a step that is not a number flies anything.
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [MaxTime, Step] : {std::pair(NaN, 0.1f), std::pair(1.f, NaN)})
    {
        const FPrediction P = Predict(AAimStraightBullet::StaticClass(), Start, FVector(0.f, 1.f, 0.f), MaxTime, Step);
        EXPECT_FALSE(P.Hit);
        EXPECT_TRUE(P.Trajectory.IsEmpty());
        EXPECT_EQ(P.HitLocation, Start);
    }
}

TEST_F(BarrelAim, AFlightUnderGravityFollowsTheParabolaAndAddsTheBarrelsVelocity)
{
    World->SetGravityZ(-980.f);
    Barrel->MuzzleVelocityMultiplierMin = 1.f;
    Barrel->MuzzleVelocityMultiplierMax = 1.f;
    Barrel->AdditionalVelocity = FVector(0.f, 50.f, 0.f);
    const FVector Start(0.f, 0.f, 1000.f);
    const FPrediction P = Predict(AAimFallingBullet::StaticClass(), Start, FVector(2.f, 0.f, 0.f), 1.f, 0.25f);
    EXPECT_FALSE(P.Hit);
    ASSERT_EQ(P.Trajectory.Num(), 4);
    for (int32 Index = 0; Index < 4; ++Index)
    {
        const float T = 0.25f * Index;
        EXPECT_TRUE(NearVector(P.Trajectory[Index], Start + FVector(1000.f * T, 50.f * T, -490.f * T * T), 0.01f)) << Index;
    }
    EXPECT_TRUE(NearVector(P.HitLocation, FVector(1000.f, 50.f, 510.f), 0.01f));
}

TEST_F(BarrelAim, AShotInheritsItsSimulatingParentsVelocity)
{
    UBoxComponent* Raft = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 1000.f), FVector(50.f), true);
    Raft->SetPhysicsLinearVelocity(FVector(0.f, 300.f, 0.f));
    ULXBarrel* Mounted = NewObject<ULXBarrel>(Raft->GetOwner());
    Mounted->SetupAttachment(Raft);
    Mounted->RegisterComponent();
    Mounted->InheritVelocity = 0.5f;
    FPrediction P;
    Mounted->PredictHit(P.Hit, P.HitLocation, P.HitTime, P.HitActor, P.Trajectory, AAimStraightBullet::StaticClass(), {}, 1.f, 0.5f);
    // 500 cm/s forward (multipliers 1) and half the raft's 300 cm/s sideways.
    EXPECT_FALSE(P.Hit);
    EXPECT_TRUE(NearVector(P.HitLocation, FVector(500.f, 150.f, 1000.f), 0.01f));
}

TEST_F(BarrelAim, AWallStopsTheFlightPartWayThroughAStep)
{
    // Step 0.1 s at 1000 cm/s: the third step runs from 200 to 300 and meets the wall at 40 %.
    UBoxComponent* Target = Wall(240.f);
    const FPrediction P = Predict(AAimStraightBullet::StaticClass(), FVector::ZeroVector, FVector(1.f, 0.f, 0.f), 1.f, 0.1f);
    EXPECT_TRUE(P.Hit);
    EXPECT_EQ(P.HitActor, Target->GetOwner());
    EXPECT_NEAR(P.HitTime, 0.24f, 1e-5f);
    EXPECT_TRUE(NearVector(P.HitLocation, FVector(240.f, 0.f, 0.f), 0.01f));
    ASSERT_EQ(P.Trajectory.Num(), 3);
    EXPECT_TRUE(NearVector(P.Trajectory[0], FVector::ZeroVector, 1e-4f));
    EXPECT_TRUE(NearVector(P.Trajectory[1], FVector(100.f, 0.f, 0.f), 0.01f));
    EXPECT_TRUE(NearVector(P.Trajectory[2], FVector(240.f, 0.f, 0.f), 0.01f));

    // From the barrel itself: its location, along its X axis.
    Hull->SetWorldRotation(FRotator(0.f, 90.f, 0.f));
    AActor* Side = SpawnSolidBox(World.Get(), FVector(0.f, 450.f, 0.f), FVector(500.f, 50.f, 500.f))->GetOwner();
    FPrediction Q;
    Barrel->PredictHit(Q.Hit, Q.HitLocation, Q.HitTime, Q.HitActor, Q.Trajectory, AAimStraightBullet::StaticClass(), {}, 1.f, 0.1f);
    EXPECT_TRUE(Q.Hit);
    EXPECT_EQ(Q.HitActor, Side);
    EXPECT_NEAR(Q.HitTime, 0.4f, 1e-5f);
}

TEST_F(BarrelAim, TheOwnerIsPassedOnASafeLaunchAndListedActorsAlways)
{
    // The flight starts inside the turret's hull.
    const FPrediction Safe = Predict(AAimStraightBullet::StaticClass(), FVector::ZeroVector, FVector(1.f, 0.f, 0.f), 0.5f, 0.1f);
    EXPECT_FALSE(Safe.Hit);
    EXPECT_EQ(Safe.Trajectory.Num(), 5);

    const FPrediction Unsafe = Predict(AAimUnsafeBullet::StaticClass(), FVector::ZeroVector, FVector(1.f, 0.f, 0.f), 0.5f, 0.1f);
    EXPECT_TRUE(Unsafe.Hit);
    EXPECT_EQ(Unsafe.HitActor, Barrel->GetOwner());
    EXPECT_EQ(Unsafe.HitTime, 0.f);

    AActor* Near = Wall(150.f)->GetOwner();
    AActor* Far = Wall(350.f)->GetOwner();
    const FPrediction Past = Predict(
        AAimUnsafeBullet::StaticClass(), FVector::ZeroVector, FVector(1.f, 0.f, 0.f), 0.5f, 0.1f, {Barrel->GetOwner(), Near});
    EXPECT_TRUE(Past.Hit);
    EXPECT_EQ(Past.HitActor, Far);
    EXPECT_NEAR(Past.HitTime, 0.35f, 1e-5f);
}

TEST_F(BarrelAim, NoBulletClassWritesNothing)
{
    for (UClass* Class : {static_cast<UClass*>(nullptr), AActor::StaticClass()})
    {
        const FPrediction P = Predict(Class, FVector::ZeroVector, FVector(1.f, 0.f, 0.f), 1.f, 0.1f);
        EXPECT_TRUE(P.Hit);
        EXPECT_EQ(P.HitTime, -7.f);
        EXPECT_EQ(P.HitLocation, FVector(-7.f, -7.f, -7.f));
        EXPECT_EQ(P.HitActor, reinterpret_cast<AActor*>(0x10));
        EXPECT_EQ(P.Trajectory.Num(), 1);

        const FAim A = Solve(Class, FVector::ZeroVector, FVector(1000.f, 0.f, 0.f), FVector::ZeroVector, 1.f, 0.1f, 3);
        EXPECT_EQ(A.AimDirection, FVector(-7.f, -7.f, -7.f));
        EXPECT_EQ(A.Error, -7.f);
    }
}

TEST_F(BarrelAim, AStillTargetInEmptySpaceIsMetOnTheLineOfSight)
{
    // 5000 cm at 1000 cm/s.
    const FVector Start(100.f, 0.f, 300.f);
    const FVector Target = Start + FVector(3000.f, 4000.f, 0.f);
    const FAim A = Solve(AAimStraightBullet::StaticClass(), Start, Target, FVector::ZeroVector, 10.f, 0.1f, 1);
    EXPECT_NEAR(A.Error, 0.f, 0.05f);
    EXPECT_NEAR(A.PredictedFlightTime, 5.f, 1e-4f);
    EXPECT_TRUE(NearVector(A.AimDirection, FVector(0.6f, 0.8f, 0.f), 1e-5f));
    EXPECT_TRUE(NearVector(A.PredictedIntersectionLocation, Target, 0.05f));
    EXPECT_TRUE(NearVector(A.PredictedTargetLocation, Target, 1e-3f));

    // No iterations: only the line of sight is written.
    const FAim Sight = Solve(AAimStraightBullet::StaticClass(), Start, Target, FVector::ZeroVector, 10.f, 0.1f, 0);
    EXPECT_TRUE(NearVector(Sight.AimDirection, FVector(0.6f, 0.8f, 0.f), 1e-6f));
    EXPECT_EQ(Sight.Error, -7.f);
    EXPECT_EQ(Sight.PredictedFlightTime, -7.f);
    EXPECT_EQ(Sight.PredictedIntersectionLocation, FVector(-7.f, -7.f, -7.f));
    EXPECT_EQ(Sight.PredictedTargetLocation, FVector(-7.f, -7.f, -7.f));
}

TEST_F(BarrelAim, AMovingTargetIsLedUntilTheRelativeFlightMeetsIt)
{
    // A target 5000 cm ahead crossing at 600 cm/s is met by aiming at (0.8, 0.6): the bullet
    // closes at 800 cm/s and arrives after 6.25 s, when the target is at (5000, 3750).
    const FAim A = Solve(AAimStraightBullet::StaticClass(), FVector::ZeroVector, FVector(5000.f, 0.f, 0.f), FVector(0.f, 600.f, 0.f), 10.f, 0.1f, 8);
    EXPECT_TRUE(NearVector(A.AimDirection, FVector(0.8f, 0.6f, 0.f), 1e-4f));
    EXPECT_NEAR(A.Error, 0.f, 0.5f);
    EXPECT_NEAR(A.PredictedFlightTime, 6.25f, 1e-3f);
    EXPECT_TRUE(NearVector(A.PredictedTargetLocation, FVector(5000.f, 3750.f, 0.f), 1.f));

    // One iteration describes the flight along the line of sight: it crosses the target's
    // plane after 5 s, 3000 cm behind it, and turns the aim by atan(3000 / 5000).
    const FAim First = Solve(
        AAimStraightBullet::StaticClass(), FVector::ZeroVector, FVector(5000.f, 0.f, 0.f), FVector(0.f, 600.f, 0.f), 10.f, 0.1f, 1);
    EXPECT_NEAR(First.Error, 3000.f, 0.1f);
    EXPECT_NEAR(First.PredictedFlightTime, 5.f, 1e-4f);
    EXPECT_TRUE(NearVector(First.PredictedIntersectionLocation, FVector(5000.f, -3000.f, 0.f), 0.1f));
    EXPECT_TRUE(NearVector(First.AimDirection, FVector(5000.f, 3000.f, 0.f).GetSafeNormal(), 1e-5f));
}

TEST_F(BarrelAim, UnderGravityTheAimRisesByTheBallisticAngle)
{
    // Level range d = 10000 cm at v = 10000 cm/s: sin 2θ = g d / v², θ = 2.81201°, t = d / (v cos θ) = 1.0012056 s.
    World->SetGravityZ(-980.f);
    Barrel->MuzzleVelocityMultiplierMin = 10.f;
    Barrel->MuzzleVelocityMultiplierMax = 10.f;
    const FVector Target(10000.f, 0.f, 0.f);
    const FAim A = Solve(AAimFallingBullet::StaticClass(), FVector::ZeroVector, Target, FVector::ZeroVector, 3.f, 0.01f, 6);
    const float Elevation = FMath::RadiansToDegrees(FMath::Asin(A.AimDirection.Z));
    EXPECT_NEAR(Elevation, 2.81201f, 2e-3f);
    EXPECT_NEAR(A.AimDirection.Y, 0.f, 1e-6f);
    EXPECT_NEAR(A.PredictedFlightTime, 1.0012056f, 1e-4f);
    EXPECT_LT(A.Error, 1.f);

    // The prediction along that aim meets a wall through the target at the target.
    Wall(Target.X);
    const FPrediction P = Predict(AAimFallingBullet::StaticClass(), FVector::ZeroVector, A.AimDirection, 2.f, 0.01f);
    EXPECT_TRUE(P.Hit);
    EXPECT_TRUE(NearVector(P.HitLocation, Target, 1.f));
    EXPECT_NEAR(P.HitTime, 1.0012056f, 1e-4f);
}

TEST_F(BarrelAim, NoSolutionIsReportedAsAHugeError)
{
    struct FCase
    {
        const char* What;
        float Distance, MaxTime, Step;
    };
    const FCase Cases[] = {
        {"out of range", 20000.f, 5.f, 0.1f}, // 20 s of flight needed
        {"negative time", 1000.f, -1.f, 0.1f},
        {"zero step", 1000.f, 5.f, 0.f},
        {"negative step", 1000.f, 5.f, -0.1f},
        {"no time", 1000.f, std::numeric_limits<float>::quiet_NaN(), 0.1f},
        {"no step", 1000.f, 5.f, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const FAim A = Solve(AAimStraightBullet::StaticClass(), FVector::ZeroVector, FVector(0.f, Case.Distance, 0.f), FVector::ZeroVector,
            Case.MaxTime, Case.Step, 3);
        EXPECT_EQ(A.Error, 1e17f);
        EXPECT_TRUE(NearVector(A.AimDirection, FVector(0.f, 1.f, 0.f), 1e-6f));
        EXPECT_EQ(A.PredictedFlightTime, -7.f);
    }
}

TEST_F(BarrelAim, TheSolverKeepsTheLastCompletedIterationWhenALaterOneFails)
{
    // The first flight lands 3000 cm beside the target; the corrected aim needs 6.25 s, more than MaxTime.
    const FAim A = Solve(AAimStraightBullet::StaticClass(), FVector::ZeroVector, FVector(5000.f, 0.f, 0.f), FVector(0.f, 600.f, 0.f), 5.5f, 0.1f, 3);
    EXPECT_EQ(A.Error, 1e17f);
    EXPECT_NEAR(A.PredictedFlightTime, 5.f, 1e-4f);
    EXPECT_TRUE(NearVector(A.PredictedIntersectionLocation, FVector(5000.f, -3000.f, 0.f), 0.1f));
    EXPECT_TRUE(NearVector(A.AimDirection, FVector(5000.f, 3000.f, 0.f).GetSafeNormal(), 1e-5f));
}

namespace
{
/// The shapes Barrel's proxy drew in the last frame.
TArray<FDebugDrawRecord> DrawnBy(const UWorld* World, const UPrimitiveComponent* Barrel)
{
    TArray<FDebugDrawRecord> Out;
    for (const FDebugDrawRecord& Record : GetDebugDrawRecords(World))
    {
        if (Record.SceneProxyId == Barrel->ComponentId.PrimIDValue)
        {
            Out.Add(Record);
        }
    }
    return Out;
}

void RunFrame(FTestWorld& World)
{
    World.Tick();
    RenderWorldViews(*World.Get());
    FlushRenderingCommands();
}
} // namespace

TEST_F(BarrelAim, TheArrowIsDrawnAlongTheBarrelInEveryViewOnceShown)
{
    World->SpawnActor<APlayerController>();
    World->SpawnActor<APlayerController>();
    Hull->SetWorldLocationAndRotation(FVector(100.f, 200.f, 300.f), FRotator(0.f, 90.f, 0.f).Quaternion());
    Barrel->DebugArrowSize = 50.f;
    Barrel->MarkRenderStateDirty();

    // Hidden in game by default, yet relevant to an editor's view.
    RunFrame(World);
    EXPECT_TRUE(DrawnBy(World.Get(), Barrel).IsEmpty());
    FlushRenderingCommands();
    ASSERT_NE(Barrel->SceneProxy, nullptr);
    FSceneViewFamily EditorFamily;
    EditorFamily.EngineShowFlags.Game = false;
    FSceneView EditorView;
    EditorView.Family = &EditorFamily;
    const FPrimitiveViewRelevance Editor = Barrel->SceneProxy->GetViewRelevance(&EditorView);
    EXPECT_TRUE(Editor.bDrawRelevance);
    EXPECT_TRUE(Editor.bDynamicRelevance);
    EXPECT_FALSE(Editor.bShadowRelevance);
    EXPECT_FALSE(Barrel->SceneProxy->WillEverBeLit());

    Barrel->SetHiddenInGame(false);
    for (const float Length : {50.f, 80.f})
    {
        SCOPED_TRACE(Length);
        Barrel->DebugArrowSize = Length; // read once the render state is rebuilt
        Barrel->MarkRenderStateDirty();
        RunFrame(World);
        const TArray<FDebugDrawRecord> Arrows = DrawnBy(World.Get(), Barrel);
        ASSERT_EQ(Arrows.Num(), 2);
        for (int32 View = 0; View < 2; ++View)
        {
            const FDebugDrawRecord& Arrow = Arrows[View];
            EXPECT_EQ(Arrow.Shape, EDebugShape::DirectionalArrow);
            EXPECT_EQ(Arrow.ViewIndex, View);
            EXPECT_TRUE(NearVector(Arrow.Start, FVector(100.f, 200.f, 300.f), 1e-3f));
            EXPECT_TRUE(NearVector(Arrow.End, FVector(100.f, 200.f + Length, 300.f), 1e-3f));
            EXPECT_NEAR(Arrow.Size, Length * 0.1f, 1e-4f);
            EXPECT_NEAR(Arrow.Thickness, Length * 0.01f, 1e-5f);
            EXPECT_EQ(Arrow.DepthPriority, 16);
            EXPECT_EQ(Arrow.Color, FColor(0, 255, 0));
        }
    }
}

namespace
{
std::filesystem::path RangeLevel()
{
    const char* Source = std::getenv("SELVARINE_SOURCE_DIR");
    const std::filesystem::path Root = Source ? std::filesystem::path(Source)
                                              : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return Root / "levels" / "ballistics" / "range.json";
}
} // namespace

TEST(BarrelAimRange, APredictionOfAContentBulletFollowsTheFlightOfOne)
{
    // The rifle bullet of the range's class file: standard atmosphere and a Mach drag curve.
    FLevelLoader Loader;
    FLevelError LoadError;
    ASSERT_TRUE(Loader.Load(RangeLevel().string(), LoadError)) << LoadError.Format("range.json");
    UWorld* World = Loader.GetWorld();
    AActor* Gun = Loader.GetResolver().FindActor(FString("Gun"));
    AActor* Plywood = Loader.GetResolver().FindActor(FString("PlywoodPlate"));
    ASSERT_TRUE(Gun && Plywood);
    UClass* Rifle = UClass::FindClass(FName("RifleBullet"));
    ASSERT_NE(Rifle, nullptr);
    ULXBarrel* Barrel = NewObject<ULXBarrel>(Gun);
    Barrel->RegisterComponent();
    const FVector Muzzle = Gun->GetActorLocation();

    // At the plywood plate: the plate is hit where the line of sight meets it, a little low.
    FPrediction AtPlate;
    Barrel->PredictHitFromLocation(AtPlate.Hit, AtPlate.HitLocation, AtPlate.HitTime, AtPlate.HitActor, AtPlate.Trajectory, Rifle, Muzzle,
        Plywood->GetActorLocation() - Muzzle, {}, 0.5f, 0.01f);
    EXPECT_TRUE(AtPlate.Hit);
    EXPECT_EQ(AtPlate.HitActor, Plywood);
    EXPECT_GT(AtPlate.HitTime, 2000.f / 91000.f);
    EXPECT_LT(AtPlate.HitLocation.Z, Muzzle.Z);

    // Away from the plates, step by step as a bullet of the class flies with the same steps.
    const float Step = 0.02f;
    const FVector Aim = FRotator(20.f, 180.f, 0.f).Vector();
    FPrediction Clear;
    Barrel->PredictHitFromLocation(Clear.Hit, Clear.HitLocation, Clear.HitTime, Clear.HitActor, Clear.Trajectory, Rifle, Muzzle, Aim, {}, 0.3f, Step);
    ASSERT_FALSE(Clear.Hit);
    ASSERT_EQ(Clear.Trajectory.Num(), 16); // fifteen steps of 0.02 s sum to just under 0.3 s

    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform At(Muzzle);
    ALXBullet* Bullet = Cast<ALXBullet>(World->SpawnActor(Rifle, &At, Params));
    ASSERT_NE(Bullet, nullptr);
    Bullet->Velocity = Aim * 91000.f;
    Bullet->DoFirstStepImmediately = false;
    Bullet->SetActorTickEnabled(false);
    Bullet->FinishSpawning(At);
    for (int32 Index = 0; Index < Clear.Trajectory.Num(); ++Index)
    {
        EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), Clear.Trajectory[Index], 0.05f)) << Index;
        Bullet->Step(Step);
    }
    EXPECT_TRUE(NearVector(Bullet->GetActorLocation(), Clear.HitLocation, 0.05f));
    // Drag has slowed it well below a drag-free flight.
    EXPECT_LT(FVector::Dist(Clear.HitLocation, Muzzle), 0.3f * 91000.f * 0.95f);
}
