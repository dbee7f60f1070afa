// The ocean plane follower: an ocean plane (a scene component) with the follower attached,
// and a player whose camera looks from a view-target actor. Expected placements and
// scales are worked by hand from the snap and scale rules.

#include "InfiniteSystemComponent.h"
#include "TestWorld.h"
#include "world/Pawn.h"
#include "world/PlayerCameraManager.h"
#include "world/PlayerController.h"
#include "world/SceneComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
AActor* SpawnWithRoot(FTestWorld& World, UClass* Class, const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator)
{
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform Where(Rotation, Location);
    AActor* Actor = World->SpawnActor(Class, &Where, Params);
    Actor->SetRootComponent(NewObject<USceneComponent>(Actor));
    Actor->FinishSpawning(Where);
    return Actor;
}

class InfiniteSystemTest : public ::testing::Test
{
protected:
    explicit InfiniteSystemTest(EWorldType::Type Type = EWorldType::Game) : World(Type)
    {
        AActor* Sea = SpawnWithRoot(World, AActor::StaticClass(), FVector::ZeroVector);
        Plane = Sea->GetRootComponent();
        Follower = NewObject<UInfiniteSystemComponent>(Sea);
        Follower->SetupAttachment(Plane);
        Follower->RegisterComponent();
    }

    /// A player whose camera is at Location looking along Rotation.
    void AddPlayer(const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator)
    {
        Player = World.Spawn<APlayerController>();
        Camera = SpawnWithRoot(World, AActor::StaticClass(), Location, Rotation);
        Player->PlayerCameraManager->SetViewTarget(Camera);
    }

    void Tick() { World.Tick(); }

    FTestWorld World;
    USceneComponent* Plane = nullptr;
    UInfiniteSystemComponent* Follower = nullptr;
    APlayerController* Player = nullptr;
    AActor* Camera = nullptr;
};

::testing::AssertionResult Near(const FVector& Actual, const FVector& Expected, float Tolerance = 1e-2f)
{
    if (Actual.Equals(Expected, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Actual.ToString().ToStdString() << ", expected " << Expected.ToString().ToStdString();
}
} // namespace

TEST_F(InfiniteSystemTest, FollowsTheCameraOnTheSnapGridAndKeepsItsHeight)
{
    EXPECT_EQ(Follower->FollowMethod, EFollowMethod::FollowCamera);
    AddPlayer(FVector(1250.f, -30.f, 800.f));
    Follower->GridSnapSize = 500.f;
    Tick();
    // X: floor(1500 / 500) × 500; Y: floor(220 / 500) × 500.
    EXPECT_TRUE(Near(Plane->GetComponentLocation(), FVector(1500.f, 0.f, 0.f)));

    Plane->SetWorldLocation(FVector(0.f, 0.f, -40.f));
    Follower->GridSnapSize = 0.f;
    Camera->SetActorLocation(FVector(-777.5f, 123.25f, 300.f));
    Tick();
    EXPECT_TRUE(Near(Plane->GetComponentLocation(), FVector(-777.5f, 123.25f, -40.f)));
}

TEST_F(InfiniteSystemTest, ScalesWithTheCameraHeight)
{
    AddPlayer(FVector::ZeroVector);
    struct FCase
    {
        float CameraZ; // cm above the plane at Z 0
        float Scale;
    };
    // (height − 1) / 1000, at least 1 and at most 100; below or at 1 cm the least.
    const std::vector<FCase> Cases = {{5001.f, 5.f}, {0.5f, 1.f}, {200000.f, 100.f}, {800.f, 1.f}, {-20001.f, 20.f}, {1.f, 1.f}};
    for (const FCase& Case : Cases)
    {
        Camera->SetActorLocation(FVector(0.f, 0.f, Case.CameraZ));
        Tick();
        EXPECT_TRUE(Near(Plane->GetRelativeScale3D(), FVector(Case.Scale, Case.Scale, 1.f), 1e-4f)) << Case.CameraZ;
    }

    // Without scaling the scale is reset every frame.
    Plane->SetRelativeScale3D(FVector(3.f));
    Follower->ScaleByDistance = false;
    Tick();
    EXPECT_EQ(Plane->GetRelativeScale3D(), FVector(1.f, 1.f, 1.f));
}

TEST_F(InfiniteSystemTest, LookAtPointOnThePlaneOrTheEndOfTheRay)
{
    Follower->FollowMethod = EFollowMethod::LookAtLocation;
    Plane->SetWorldLocation(FVector(0.f, 0.f, 100.f));
    // 45 degrees down from 1100 cm: the ray meets Z 100 1000 cm ahead.
    AddPlayer(FVector(0.f, 0.f, 1100.f), FRotator(-45.f, 90.f, 0.f));
    Tick();
    EXPECT_TRUE(Near(Plane->GetComponentLocation(), FVector(0.f, 1000.f, 100.f), 0.05f));

    // Looking 30 degrees up the ray never meets the plane: the end of the 20000 cm ray.
    Camera->SetActorRotation(FRotator(30.f, 0.f, 0.f));
    Tick();
    EXPECT_TRUE(Near(Plane->GetComponentLocation(), FVector(17320.51f, 0.f, 100.f), 0.05f));
}

TEST_F(InfiniteSystemTest, FollowsThePawnOrStaysOnItsOwnSpot)
{
    Follower->FollowMethod = EFollowMethod::FollowPawn;
    Follower->GridSnapSize = 500.f;
    Plane->SetWorldLocation(FVector(260.f, -740.f, 50.f));
    AddPlayer(FVector(9000.f, 9000.f, 600.f));
    // Without a pawn the target is the plane itself: it only snaps.
    Tick();
    EXPECT_TRUE(Near(Plane->GetComponentLocation(), FVector(500.f, -500.f, 50.f)));

    APawn* Pawn = Cast<APawn>(SpawnWithRoot(World, APawn::StaticClass(), FVector(-1200.f, 320.f, 0.f)));
    Player->Possess(Pawn);
    Tick();
    EXPECT_TRUE(Near(Plane->GetComponentLocation(), FVector(-1000.f, 500.f, 50.f)));
}

TEST_F(InfiniteSystemTest, StationaryOnlyScales)
{
    Follower->FollowMethod = EFollowMethod::Stationary;
    Plane->SetWorldLocation(FVector(10.f, 20.f, 0.f));
    AddPlayer(FVector(5000.f, 5000.f, 3001.f));
    Tick();
    EXPECT_EQ(Plane->GetComponentLocation(), FVector(10.f, 20.f, 0.f));
    EXPECT_TRUE(Near(Plane->GetRelativeScale3D(), FVector(3.f, 3.f, 1.f), 1e-4f));
}

TEST_F(InfiniteSystemTest, WithoutAPlayerNothingMoves)
{
    Plane->SetRelativeScale3D(FVector(2.f));
    Tick();
    EXPECT_EQ(Plane->GetComponentLocation(), FVector::ZeroVector);
    EXPECT_EQ(Plane->GetRelativeScale3D(), FVector(2.f));
}

namespace
{
class InfiniteSystemEditorTest : public InfiniteSystemTest
{
protected:
    InfiniteSystemEditorTest() : InfiniteSystemTest(EWorldType::Editor) {}
};
} // namespace

TEST_F(InfiniteSystemEditorTest, EditorWorldLeavesTheParentAlone)
{
    // A camera exists, but outside a game world it is not the viewer.
    AddPlayer(FVector(1250.f, -30.f, 8000.f));
    Plane->SetWorldLocation(FVector(40.f, 50.f, 60.f));
    Plane->SetRelativeScale3D(FVector(2.f));
    Tick();
    EXPECT_EQ(Plane->GetComponentLocation(), FVector(40.f, 50.f, 60.f));
    EXPECT_EQ(Plane->GetRelativeScale3D(), FVector(2.f));
}
