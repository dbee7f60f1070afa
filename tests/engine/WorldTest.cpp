/*
 * Exercises spawning, iteration, game time, transforms, player set-up, debug output and the
 * collection of destroyed actors on live worlds. Each test builds its own world, changes it
 * through the engine's calls, then reads the result from getters or from a log filled by actors
 * and delegates. Two sequences matter throughout. A deferred actor is set up between SpawnActor
 * and the finishing call, and a destroyed actor drops out of iteration at once but is collected
 * only when a tick ends or the outermost process frame closes.
 */
#include "TestActors.h"

#include "TestWorld.h"
#include "world/ActorIterator.h"
#include "world/DebugDraw.h"
#include "world/Engine.h"
#include "world/GameplayStatics.h"
#include "world/Level.h"
#include "world/MovementComponent.h"
#include "world/Pawn.h"
#include "world/PhysicsVolume.h"
#include "world/PlayerCameraManager.h"
#include "world/PlayerController.h"
#include "world/PlayerPawn.h"
#include "world/SphereComponent.h"

#include <gtest/gtest.h>

namespace
{
// Returns names in iteration order, so one comparison checks both which actors are visited and in
// what sequence. Subclasses of ATestActor are included.
std::vector<std::string> Names(UWorld* World)
{
    std::vector<std::string> Out;
    for (TActorIterator<ATestActor> It(World); It; ++It)
    {
        Out.push_back(It->GetName().ToStdString());
    }
    return Out;
}

// The name must be free in the target level, since a spawn under a taken name returns null.
FActorSpawnParameters Named(const char* Name)
{
    FActorSpawnParameters Params;
    Params.Name = FName(Name);
    return Params;
}
} // namespace

TEST(SpawnTest, RefusesNullAbstractAndHookedClasses)
{
    FTestWorld World;
    EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
    EXPECT_EQ(World->SpawnActor(ATestAbstractActor::StaticClass()), nullptr);
    EXPECT_EQ(World->SpawnActor(USceneComponent::StaticClass()), nullptr); // not an actor
    // Returning true refuses the spawn. The comparison is with one exact class, so the parent
    // class still spawns.
    World->SetSpawnFailureHook([](UClass* Class) { return Class == ATestActorChild::StaticClass(); });
    EXPECT_EQ(World.Spawn<ATestActorChild>(), nullptr);
    EXPECT_NE(World.Spawn<ATestActor>(), nullptr);
    // Names are unique within a level.
    EXPECT_NE(World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("Solo")), nullptr);
    EXPECT_EQ(World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("Solo")), nullptr);
}

TEST(SpawnTest, DeferredSpawnSeesPropertiesBeforeBeginPlay)
{
    std::vector<std::string> Log;
    FTestWorld World;
    FActorSpawnParameters Params = Named("Late");
    // Holds back BeginPlay until FinishSpawningActor, which gives the test time to set the log and
    // Speed and to bind the event.
    Params.bDeferConstruction = true;
    const FTransform Where(FRotator(0.f, 90.f, 0.f), FVector(100.f, 0.f, 0.f));
    ATestActor* Actor = Cast<ATestActor>(World->SpawnActor(ATestActor::StaticClass(), &Where, Params));
    ASSERT_NE(Actor, nullptr);
    Actor->Log = &Log;
    Actor->Speed = 99.f;
    EXPECT_FALSE(Actor->HasActorBegunPlay());
    // Reads Speed when the event fires, not when it is bound. The cast to int keeps the entry at
    // "speed=99", as to_string on a float would add six decimals.
    Actor->BindScriptEvent<void()>(FName("ReceiveBeginPlay"), [&] { Log.push_back("speed=" + std::to_string(static_cast<int>(Actor->Speed))); });
    World->FinishSpawningActor(Actor, Where);
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    // The actor's entry comes first because ATestActor logs before it calls Super::BeginPlay.
    EXPECT_EQ(Log, (std::vector<std::string>{"Late:BeginPlay", "speed=99"}));
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(100.f, 0.f, 0.f), 1e-3f));
}

TEST(SpawnTest, SpawnEventFiresOnceAfterBeginPlayForEachFinishedSpawnOfItsWorld)
{
    FTestWorld World;
    // A second world, whose spawn must not reach the listener bound to the first.
    FTestWorld Other;
    std::vector<std::string> Seen;
    // The suffix records whether play had begun when the event fired: "+" if so, "-" if not.
    World->OnActorSpawned.AddLambda(
        [&](AActor* Actor) { Seen.push_back(Actor->GetName().ToStdString() + (Actor->HasActorBegunPlay() ? "+" : "-")); });

    World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("Now"));
    Other.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("Elsewhere"));
    EXPECT_EQ(World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("Now")), nullptr) << "a refused spawn";

    FActorSpawnParameters Deferred = Named("Later");
    Deferred.bDeferConstruction = true;
    AActor* Later = World->SpawnActor(ATestActor::StaticClass(), static_cast<const FTransform*>(nullptr), Deferred);
    ASSERT_NE(Later, nullptr);
    EXPECT_EQ(Seen, (std::vector<std::string>{"Now+"})) << "a deferred spawn counts once it is finished";
    World->FinishSpawningActor(Later, FTransform::Identity);
    // Finishing a second time must not fire the event again, so "Later+" is expected just once.
    World->FinishSpawningActor(Later, FTransform::Identity);

    // An actor gone during its BeginPlay was never there to bind to.
    Deferred.Name = FName("Brief");
    // The parameters still carry the deferral flag, so the handler below can be bound before play
    // begins.
    AActor* Brief = World->SpawnActor(ATestActor::StaticClass(), static_cast<const FTransform*>(nullptr), Deferred);
    ASSERT_NE(Brief, nullptr);
    Brief->BindScriptEvent<void()>(FName("ReceiveBeginPlay"), [Brief] { Brief->Destroy(); });
    World->FinishSpawningActor(Brief, FTransform::Identity);

    // Spawned while the world ticks, as a pool or a barrel spawns.
    FTimerHandle Timer;
    // A one-shot timer fires from within the world's tick. Its delay has to fit in the default
    // step of World.Tick(), or the single frame below would end before the spawn.
    World->GetTimerManager().SetTimer(
        Timer, [&World] { World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("InPlay")); }, 0.01f, false);
    World.Tick();
    // Elsewhere belongs to the other world and Brief destroyed itself in BeginPlay, so neither
    // appears.
    EXPECT_EQ(Seen, (std::vector<std::string>{"Now+", "Later+", "InPlay+"}));
}

TEST(WorldTest, PostInitialisationComesAfterLevelActorsAndBeforeBeginPlay)
{
    std::vector<std::string> Log;
    // With false passed here, the test itself calls InitWorld and BeginPlay further down, once an
    // actor has been placed.
    FTestWorld World(EWorldType::Game, false);
    ATestActor* Placed = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("Placed"));
    Placed->Log = &Log;
    const FDelegateHandle Handle = FWorldDelegates::OnPostWorldInitialization.AddLambda([&](UWorld* Initialised, const UWorld::InitializationValues) {
        // The delegate is shared by all worlds, so the handler picks out its own.
        if (Initialised == World.Get())
        {
            Log.push_back("PostInit actors=" + std::to_string(Names(Initialised).size()));
        }
    });
    World->InitWorld();
    World->BeginPlay();
    // The handler captures locals by reference and the delegate outlives this test, so it must be
    // unbound before they go out of scope.
    FWorldDelegates::OnPostWorldInitialization.Remove(Handle);
    EXPECT_EQ(Log, (std::vector<std::string>{"PostInit actors=1", "Placed:BeginPlay"}));
}

TEST(ActorIteratorTest, SpawnOrderSkippingDestroyedActorsAndInactiveLevels)
{
    FTestWorld World;
    World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("A"));
    ATestActor* B = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("B"));
    World.Spawn<ATestActorChild>(FVector::ZeroVector, FRotator::ZeroRotator, Named("C"));
    ULevel* Hidden = World->AddLevel(FName("Hidden"));
    // Iteration skips a level that is not visible, which is why H is missing from the names below.
    Hidden->bIsVisible = false;
    FActorSpawnParameters InHidden = Named("H");
    InHidden.OverrideLevel = Hidden;
    World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, InHidden);

    EXPECT_EQ(Names(World.Get()), (std::vector<std::string>{"A", "B", "C"}));
    B->Destroy();
    // No tick has run since Destroy, so leaving the iteration does not depend on collection.
    EXPECT_EQ(Names(World.Get()), (std::vector<std::string>{"A", "C"}));

    // Spawning and destroying during iteration is safe: the iteration sees the actors it started with.
    std::vector<std::string> Seen;
    for (TActorIterator<ATestActor> It(World.Get()); It; ++It)
    {
        Seen.push_back(It->GetName().ToStdString());
        // Acts on the first actor only; a second spawn named D would be refused.
        if (Seen.size() == 1)
        {
            World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("D"));
            for (TActorIterator<ATestActorChild> Child(World.Get()); Child; ++Child)
            {
                Child->Destroy();
            }
        }
    }
    // D was spawned after the iteration began, and C, though present at the start, was destroyed
    // before its turn.
    EXPECT_EQ(Seen, (std::vector<std::string>{"A"}));
    World.Tick();
    EXPECT_EQ(Names(World.Get()), (std::vector<std::string>{"A", "D"}));
}

TEST(WorldTest, GameTimeAndTicksStopWhilePaused)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    World.Tick(0.5f);
    World.Tick(0.25f);
    EXPECT_FLOAT_EQ(World->GetTimeSeconds(), 0.75f);
    EXPECT_EQ(Actor->TickCount, 2);
    World->SetPaused(true);
    // Three paused frames of one second each: game time and tick count stand still, while the
    // frame delta still reports 1.
    World.Tick(1.f, 3);
    EXPECT_FLOAT_EQ(World->GetTimeSeconds(), 0.75f);
    EXPECT_FLOAT_EQ(World->GetDeltaSeconds(), 1.f);
    EXPECT_EQ(Actor->TickCount, 2);
    World->SetPaused(false);
    World.Tick(0.25f);
    // Continues from 0.75 and adds 0.25; the three paused seconds are not made up.
    EXPECT_FLOAT_EQ(World->GetTimeSeconds(), 1.f);
    EXPECT_EQ(Actor->TickCount, 3);
}

TEST(WorldTest, GravityDefaultsToEarthAndIsReadThroughThePhysicsVolume)
{
    FTestWorld World;
    EXPECT_FLOAT_EQ(World->GetGravityZ(), -980.f);
    World->SetGravityZ(-162.f);
    // The volume was not touched, so it must take its value from the world's setting.
    EXPECT_FLOAT_EQ(World->GetDefaultPhysicsVolume()->GetGravityZ(), -162.f);
    ATestActor* Actor = World.Spawn<ATestActor>();
    UMovementComponent* Movement = NewObject<UMovementComponent>(Actor, UMovementComponent::StaticClass(), FName("Move"));
    Movement->RegisterComponent();
    EXPECT_EQ(Movement->UpdatedComponent, Actor->GetRootComponent()); // the root, taken at initialisation
    // The component reports the changed gravity, not the default of -980.
    EXPECT_FLOAT_EQ(Movement->GetGravityZ(), -162.f);
}

TEST(WorldTest, OriginShiftOffsetsEveryActor)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>(FVector(1000.f, 0.f, 0.f));
    World->SetNewWorldOrigin(FIntVector(400, 0, 0));
    // Actors receive the old origin minus the new one, 0 - 400 = -400, so the one at 1000 ends up
    // at 600.
    EXPECT_EQ(Actor->LastWorldOffset, FVector(-400.f, 0.f, 0.f));
    EXPECT_EQ(Actor->GetActorLocation(), FVector(600.f, 0.f, 0.f));
    // The two conversions are inverses: 600 + 400 = 1000 adds the origin back, and 1000 - 400 =
    // 600 takes it off.
    EXPECT_EQ(UGameplayStatics::RebaseLocalOriginOntoZero(World.Get(), Actor->GetActorLocation()), FVector(1000.f, 0.f, 0.f));
    EXPECT_EQ(UGameplayStatics::RebaseZeroOriginOntoLocal(World.Get(), FVector(1000.f, 0.f, 0.f)), FVector(600.f, 0.f, 0.f));
}

TEST(ActorTest, WithoutRootTheTransformIsIdentityAndSettersFail)
{
    FTestWorld World;
    // Plain AActor, unlike ATestActor, creates no root component, so there is nothing to hold a
    // transform.
    AActor* Bare = World->SpawnActor(AActor::StaticClass());
    ASSERT_NE(Bare, nullptr);
    EXPECT_EQ(Bare->GetActorLocation(), FVector::ZeroVector);
    EXPECT_TRUE(Bare->GetActorTransform().Equals(FTransform::Identity));
    EXPECT_FALSE(Bare->SetActorLocation(FVector(1.f, 2.f, 3.f)));
    EXPECT_FALSE(Bare->SetActorRotation(FRotator(10.f, 0.f, 0.f)));
    EXPECT_FALSE(Bare->SetActorScale3D(FVector(2.f, 2.f, 2.f)));
}

TEST(ActorTest, AttachedComponentsAndActorsFollowTheirParent)
{
    FTestWorld World;
    ATestActor* Parent = World.Spawn<ATestActor>(FVector(100.f, 0.f, 0.f));
    ATestActor* Child = World.Spawn<ATestActor>(FVector(100.f, 50.f, 0.f));
    // Keeping the world transform leaves the child at (100, 50, 0), which fixes its offset from
    // the parent at (0, 50, 0).
    Child->AttachToActor(Parent, FAttachmentTransformRules::KeepWorldTransform);
    Parent->SetActorRotation(FRotator(0.f, 90.f, 0.f));
    // The child's offset (0, 50, 0) turns with the parent to (-50, 0, 0).
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(50.f, 0.f, 0.f), 1e-3f)) << Child->GetActorLocation().ToString().ToStdString();
    EXPECT_EQ(Child->GetAttachParentActor(), Parent);
    TArray<AActor*> Attached;
    Parent->GetAttachedActors(Attached);
    EXPECT_EQ(Attached, (TArray<AActor*>{Child}));
    Parent->AddActorWorldOffset(FVector(0.f, 0.f, 10.f));
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(50.f, 0.f, 10.f), 1e-3f));
}

TEST(ActorTest, AnUnattachedRootKeepsTheRotationAsGiven)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>(FVector(10.f, 0.f, 0.f));
    ATestActor* Child = World.Spawn<ATestActor>(FVector(10.f, 50.f, 0.f));
    Child->AttachToActor(Actor, FAttachmentTransformRules::KeepWorldTransform);
    const USceneComponent* Root = Actor->GetRootComponent();

    // Angles come back exactly as set (yaw 270 is not turned into -90), with their quaternion.
    const FRotator Angles(10.f, 270.f, 30.f);
    Actor->SetActorRotation(Angles);
    // Compared exactly, with no tolerance: converting the angles to a quaternion and back could
    // return a different but equivalent set.
    EXPECT_EQ(Root->GetRelativeRotation(), Angles);
    EXPECT_EQ(Actor->GetActorQuat(), Angles.Quaternion());

    // A quaternion comes back exactly as set, with its angles.
    const FQuat Turn = FRotator(0.f, 90.f, 0.f).Quaternion();
    // This overload takes the quaternion itself, so now the angles are the derived half.
    Actor->SetActorRotation(Turn);
    EXPECT_EQ(Actor->GetActorQuat(), Turn);
    EXPECT_EQ(Root->GetRelativeRotation(), Turn.Rotator());
    // A move keeps the rotation; the child's offset (0, 50, 0) has turned to (-50, 0, 0).
    Actor->SetActorLocation(FVector(20.f, 0.f, 0.f));
    EXPECT_EQ(Actor->GetActorQuat(), Turn);
    // The parent's new x of 20 plus the turned offset of -50 gives -30.
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(-30.f, 0.f, 0.f), 1e-3f)) << Child->GetActorLocation().ToString().ToStdString();
}

TEST(ActorTest, BoundsCoverRegisteredPrimitivesAndCanSkipNonColliding)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>(FVector(0.f, 0.f, 100.f));
    USphereComponent* Near = NewObject<USphereComponent>(Actor, USphereComponent::StaticClass(), FName("Near"));
    Near->SphereRadius = 10.f;
    // Attached before registration, so the component takes its place under the root from the
    // start.
    Near->SetupAttachment(Actor->GetRootComponent());
    Near->RegisterComponent();
    USphereComponent* Far = NewObject<USphereComponent>(Actor, USphereComponent::StaticClass(), FName("Far"));
    Far->SetupAttachment(Actor->GetRootComponent());
    // With radius 20, this sphere spans x from 80 to 120, while Near spans -10 to 10.
    Far->SetRelativeLocation(FVector(100.f, 0.f, 0.f));
    Far->SphereRadius = 20.f;
    Far->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Far->RegisterComponent();

    FVector Origin;
    FVector Extent;
    Actor->GetActorBounds(false, Origin, Extent);
    // x from -10 to 120, y and z ±20 around the actor.
    EXPECT_TRUE(Origin.Equals(FVector(55.f, 0.f, 100.f), 1e-3f)) << Origin.ToString().ToStdString();
    EXPECT_TRUE(Extent.Equals(FVector(65.f, 20.f, 20.f), 1e-3f)) << Extent.ToString().ToStdString();
    // Passing true leaves out Far, which has collision disabled, so only the sphere of radius 10
    // remains.
    Actor->GetActorBounds(true, Origin, Extent);
    EXPECT_TRUE(Extent.Equals(FVector(10.f, 10.f, 10.f), 1e-3f));
}

TEST(ActorTest, ReplicatedCopyWithoutAuthorityRefusesDestroy)
{
    FTestWorld World;
    ATestActor* Copy = World.Spawn<ATestActor>();
    Copy->SetReplicates(true);
    // A simulated proxy is a copy without authority, which is the case Destroy has to refuse.
    Copy->SetRole(ROLE_SimulatedProxy);
    EXPECT_FALSE(Copy->Destroy());
    // The refusal must leave the actor untouched, not half destroyed.
    EXPECT_FALSE(Copy->IsPendingKill());
    EXPECT_TRUE(Copy->Destroy(true)); // the network layer forces it
    EXPECT_TRUE(Copy->IsPendingKill());
}

TEST(ActorTest, LifeSpanDestroysAfterItRunsOut)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    Actor->SetLifeSpan(0.5f);
    EXPECT_FLOAT_EQ(Actor->GetLifeSpan(), 0.5f);
    World.Tick(0.25f);
    EXPECT_FALSE(Actor->IsPendingKill());
    // The next tick reaches 0.25 + 0.3 = 0.55 s, past the 0.5 s span, and collects the actor as it
    // ends. The raw pointer must not be read after that, so the check goes through a weak one.
    TWeakObjectPtr<ATestActor> Weak(Actor);
    World.Tick(0.3f);
    EXPECT_FALSE(Weak.IsValid());
}

TEST(PlayerTest, ControllerPawnAndCameraAreFound)
{
    FTestWorld World;
    APlayerController* Controller = World.Spawn<APlayerController>();
    APawn* Pawn = World.Spawn<APawn>();
    USceneComponent* Root = NewObject<USceneComponent>(Pawn, USceneComponent::StaticClass(), FName("Root"));
    // The pawn is given a root here so that SetActorLocation below has a component to move.
    Pawn->SetRootComponent(Root);
    Root->RegisterComponent();
    Pawn->SetActorLocation(FVector(5.f, 6.f, 7.f));
    Controller->Possess(Pawn);
    EXPECT_EQ(World->GetFirstPlayerController(), Controller);
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World.Get(), 0), Controller);
    // An index past the last controller gives null.
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World.Get(), 1), nullptr);
    EXPECT_EQ(UGameplayStatics::GetPlayerPawn(World.Get(), 0), Pawn);
    // Stops the test here if there is no camera manager, because it is dereferenced below.
    ASSERT_NE(Controller->PlayerCameraManager, nullptr);
    FVector Location;
    FRotator Rotation;
    Controller->PlayerCameraManager->GetCameraViewPoint(Location, Rotation);
    // The view point is the possessed pawn's location, with no offset added.
    EXPECT_EQ(Location, FVector(5.f, 6.f, 7.f));
}

TEST(DebugOutputTest, ShapesAndMessagesAreRecorded)
{
    FTestWorld World;
    // Clears earlier records so that the counts below start from zero.
    FlushPersistentDebugLines(World.Get());
    DrawDebugLine(World.Get(), FVector::ZeroVector, FVector(1.f, 0.f, 0.f), FColor::Red, false, 1.f, 0, 2.f);
    // No lifetime is given, so the sphere lasts a single frame, while the line above asks for one
    // second.
    DrawDebugSphere(World.Get(), FVector::ZeroVector, 5.f, 12, FColor::Green);
    TArray<FDebugDrawRecord> Records = GetDebugDrawRecords(World.Get());
#if UE_BUILD_SHIPPING
    // In a shipping build the draw calls leave no records, so the rest of the test applies to
    // other builds only.
    EXPECT_EQ(Records.Num(), 0);
#else
    ASSERT_EQ(Records.Num(), 2);
    EXPECT_EQ(Records[0].Shape, EDebugShape::Line);
    EXPECT_EQ(Records[0].Color, FColor::Red);
    EXPECT_FLOAT_EQ(Records[0].Thickness, 2.f);
    World.Tick(0.5f);
    Records = GetDebugDrawRecords(World.Get());
    ASSERT_EQ(Records.Num(), 1); // the one-frame sphere is gone, the line lives 1 s
    EXPECT_EQ(Records[0].Shape, EDebugShape::Line);

    ASSERT_NE(GEngine, nullptr);
    // GEngine is global, so messages left by other tests in the process would spoil the count.
    GEngine->ClearOnScreenDebugMessages();
    GEngine->AddOnScreenDebugMessage(1, 2.f, FColor::White, "first");
    // Key -1 marks a message that replaces no other.
    GEngine->AddOnScreenDebugMessage(-1, 2.f, FColor::White, "loose");
    // Key 1 is in use, so this removes "first" and goes to the end: three calls leave two
    // messages, "loose" and then "replaced".
    GEngine->AddOnScreenDebugMessage(1, 2.f, FColor::Yellow, "replaced");
    const TArray<FOnScreenDebugMessage>& Messages = GEngine->GetOnScreenDebugMessages();
    ASSERT_EQ(Messages.Num(), 2);
    EXPECT_EQ(Messages[0].Text, FString("loose"));
    EXPECT_EQ(Messages[1].Text, FString("replaced"));
    EXPECT_EQ(Messages[1].DisplayColor, FColor::Yellow);
#endif
}

// Several worlds in one frame of the process: the ticks leave destroyed actors to one collection
// when the frame closes; a world ticked on its own still collects at the end of its tick.
TEST(WorldCollectionTest, AProcessFrameCollectsOnceWhenItCloses)
{
    FTestWorld First;
    FTestWorld Second;
    // Looks the object up by index and serial instead of by pointer, so it can be asked after
    // collection; the serial tells the object from a later one in the same slot.
    const auto Alive = [](int32 Index, int32 Serial) { return FUObjectArray::Get().Resolve(Index, Serial) != nullptr; };
    // Compares pointer values and does not dereference the actor, so it can be called once the
    // actor has been collected.
    const auto Listed = [](UWorld* World, AActor* Actor) { return World->GetPersistentLevel()->Actors.Contains(Actor); };

    ATestActor* Gone = First.Spawn<ATestActor>();
    ATestActor* Kept = Second.Spawn<ATestActor>();
    // Index and serial are read while the actor is alive, as they cannot be read from it after
    // collection.
    const int32 Index = Gone->GetUniqueID();
    const int32 Serial = FUObjectArray::Get().GetSerial(Index);
    {
        UWorld::FProcessFrame Outer;
        Gone->Destroy();
        {
            UWorld::FProcessFrame Inner;
            First.Tick();
            Second.Tick();
        }
        // The inner frame closing does not collect while the outer one is open.
        EXPECT_TRUE(Alive(Index, Serial));
        EXPECT_TRUE(Listed(First.Get(), Gone));
        // A tick while the outer frame is open leaves the actor in place too.
        First.Tick();
        EXPECT_TRUE(Alive(Index, Serial));
    }
    // The outer frame has closed, and that is when the actor is freed and taken off the level's
    // list.
    EXPECT_FALSE(Alive(Index, Serial));
    EXPECT_FALSE(Listed(First.Get(), Gone));
    EXPECT_TRUE(IsValid(Kept));

    const int32 KeptIndex = Kept->GetUniqueID();
    const int32 KeptSerial = FUObjectArray::Get().GetSerial(KeptIndex);
    Kept->Destroy();
    // No process frame is open now, so this tick collects by itself.
    Second.Tick();
    EXPECT_FALSE(Alive(KeptIndex, KeptSerial));
    EXPECT_FALSE(Listed(Second.Get(), Kept));
}

TEST(PlayerPawnTest, SpawnsTheWorldsPawnClassPossessedByTheControllerAndDestroysIt)
{
    FTestWorld World;
    APlayerController* Controller = World.Spawn<APlayerController>();
    ASSERT_NE(Controller, nullptr);
    // With no pawn class set, the call returns null and leaves the controller without a pawn.
    EXPECT_EQ(SpawnPlayerPawn(*Controller), nullptr); // the world names no pawn class

    World->PlayerPawnClass = APawn::StaticClass();
    APawn* Pawn = SpawnPlayerPawn(*Controller);
    ASSERT_NE(Pawn, nullptr);
    // The link has to hold in both directions, and the controller must also be the pawn's owner.
    EXPECT_EQ(Controller->GetPawn(), Pawn);
    EXPECT_EQ(Pawn->GetController(), Controller);
    EXPECT_EQ(Pawn->GetOwner(), Controller);
    EXPECT_TRUE(Pawn->GetIsReplicated());

    DestroyPlayerPawn(*Controller);
    EXPECT_FALSE(IsValid(Pawn));
    // Destroying the pawn also clears the controller's reference, so nothing is left pointing at a
    // dead pawn.
    EXPECT_EQ(Controller->GetPawn(), nullptr);
    DestroyPlayerPawn(*Controller); // nothing left to destroy
}
