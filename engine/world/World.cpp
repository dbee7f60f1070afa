/*
 * Creates, runs and tears down worlds. CreateWorld builds the level, physics scene and render
 * scene and enters the world in a process-wide list; InitWorld and BeginPlay each act once; Tick
 * then drives clocks, tick groups, physics, timers and end-of-frame updates. Actors go in two
 * steps: RemoveActor ends play and marks them, and they stay in the level's array until
 * PurgeDestroyedActors drops them just before garbage is collected. An open FProcessFrame holds
 * back the collection at the end of Tick, so several worlds can tick in one frame and collect
 * once.
 */
#include "world/World.h"

#include "object/Reflection.h"
#include "physics/PhysicsScene.h"
#include "render/RenderingThread.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/Engine.h"
#include "world/Level.h"
#include "world/PhysicsVolume.h"
#include "world/PlayerController.h"
#include "world/Scene.h"
#include "world/SceneComponent.h"

FWorldDelegates::FWorldInitializationEvent FWorldDelegates::OnPostWorldInitialization;
TMulticastDelegate<void(UWorld*)> FWorldDelegates::OnWorldCleanup;

namespace
{
TArray<UWorld*>& AllWorlds()
{
    static TArray<UWorld*> Worlds;
    return Worlds;
}

// Shared by all worlds; while it is above zero, Tick leaves garbage collection to the last
// FProcessFrame to close.
int32 GOpenProcessFrames = 0;
} // namespace

UClass* UWorld::StaticClass()
{
    static UClass* Class = DefineClass<UWorld>("/Script/Engine", "World", CLASS_None, [](TClassBuilder<UWorld>& B) {
        B.Function("GetTimeSeconds", &UWorld::GetTimeSeconds, Reflect::Pure);
        B.Function("GetGravityZ", &UWorld::GetGravityZ, Reflect::Pure);
    });
    return Class;
}

UWorld::UWorld() = default;

UWorld::~UWorld()
{
    AllWorlds().RemoveSingle(this);
}

UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, FName WorldName)
{
    UWorld* World = NewObject<UWorld>(nullptr, UWorld::StaticClass(), WorldName);
    World->WorldType = InWorldType;
    World->PersistentLevel = World->AddLevel(FName("PersistentLevel"));
    World->PhysicsScene = std::make_unique<FPhysScene>(World);
    World->Scene = std::make_unique<FScene>(World);
    AllWorlds().Add(World);
    return World;
}

void UWorld::DestroyWorld(UWorld* World)
{
    if (!World)
    {
        return;
    }
    // A frame still being drawn finishes before the world's records go.
    FlushRenderingCommands();
    FWorldDelegates::OnWorldCleanup.Broadcast(World);
    // Must precede the marking below: EndPlayAll passes over actors already pending kill, which
    // would then never be sent their EndPlay.
    World->EndPlayAll(EEndPlayReason::Quit);
    for (ULevel* Level : World->Levels)
    {
        for (AActor* Actor : Level->Actors)
        {
            Actor->MarkPendingKill();
            for (UActorComponent* Component : Actor->GetComponents())
            {
                Component->UnregisterComponent();
                Component->MarkPendingKill();
            }
        }
        Level->MarkPendingKill();
    }
    if (World->DefaultPhysicsVolume)
    {
        World->DefaultPhysicsVolume->MarkPendingKill();
    }
    World->MarkPendingKill();
    AllWorlds().RemoveSingle(World);
    CollectGarbageWithWorlds();
}

const TArray<UWorld*>& UWorld::GetAllWorlds()
{
    return AllWorlds();
}

void UWorld::CollectGarbageWithWorlds()
{
    for (UWorld* World : AllWorlds())
    {
        // Lists are purged first, in every listed world, so that none still names a destroyed
        // actor when collection runs.
        World->PurgeDestroyedActors();
    }
    CollectGarbage();
}

UWorld::FProcessFrame::FProcessFrame()
{
    ++GOpenProcessFrames;
}

UWorld::FProcessFrame::~FProcessFrame()
{
    check(GOpenProcessFrames > 0);
    // Frames may nest: with two open, closing one brings the count to 1, and only the other,
    // reaching 0, collects.
    if (--GOpenProcessFrames == 0)
    {
        CollectGarbageWithWorlds();
    }
}

ULevel* UWorld::AddLevel(FName LevelName)
{
    ULevel* Level = NewObject<ULevel>(this, ULevel::StaticClass(), LevelName);
    Levels.Add(Level);
    return Level;
}

TArray<AActor*> UWorld::GetActors() const
{
    TArray<AActor*> Out;
    for (ULevel* Level : Levels)
    {
        Out.Append(Level->Actors);
    }
    return Out;
}

void UWorld::InitWorld(const InitializationValues IVS)
{
    if (bIsWorldInitialized)
    {
        return;
    }
    // Set before the broadcast, so a listener that calls InitWorld again returns at once.
    bIsWorldInitialized = true;
    FWorldDelegates::OnPostWorldInitialization.Broadcast(this, IVS);
}

void UWorld::BeginPlay()
{
    if (bBegunPlay)
    {
        return;
    }
    bBegunPlay = true;
    // Actors spawned by another actor's BeginPlay begin play inside their spawn.
    for (int32 LevelIndex = 0; LevelIndex < Levels.Num(); ++LevelIndex)
    {
        ULevel* Level = Levels[LevelIndex];
        // Indexed, with Num read each time, because BeginPlay may spawn actors and grow the array,
        // which could invalidate an iterator.
        for (int32 Index = 0; Index < Level->Actors.Num(); ++Index)
        {
            Level->Actors[Index]->DispatchBeginPlay();
        }
    }
}

void UWorld::Tick(ELevelTick TickType, float DeltaSeconds)
{
    // Ticking is not reentrant: a tick function, timer or physics step must not tick the same
    // world.
    check(!bInTick);
    ++FrameNumber;
    bInTick = true;
    DeltaTimeSeconds = DeltaSeconds;
    RealTimeSeconds += DeltaSeconds;
    // While paused, the frame number and RealTimeSeconds still advance and the scene still sends
    // its updates, but no tick function or timer runs.
    if (!bPaused)
    {
        TimeSeconds += DeltaSeconds;
        UnpausedTimeSeconds += DeltaSeconds;
    }
    if (!bPaused && bBegunPlay)
    {
        TickTaskManager.StartFrame(FrameNumber, DeltaSeconds);
        TickTaskManager.RunTickGroup(TG_PrePhysics, TickType);
        TickTaskManager.RunTickGroup(TG_StartPhysics, TickType);
        // The step sits between TG_StartPhysics and TG_DuringPhysics, so the first two groups can
        // still affect it and later ones see its result.
        if (PhysicsStep)
        {
            PhysicsStep(*this, DeltaSeconds);
        }
        TickTaskManager.RunTickGroup(TG_DuringPhysics, TickType);
        TickTaskManager.RunTickGroup(TG_EndPhysics, TickType);
        TickTaskManager.RunTickGroup(TG_PostPhysics, TickType);
        // Timers fire after the groups up to TG_PostPhysics, so callbacks see this frame's work
        // there, and the last three groups see what callbacks did.
        TimerManager.Tick(DeltaSeconds);
        TickTaskManager.RunTickGroup(TG_PostUpdateWork, TickType);
        TickTaskManager.RunTickGroup(TG_LastDemotable, TickType);
        TickTaskManager.RunTickGroup(TG_NewlySpawned, TickType);
        TickTaskManager.EndFrame();
    }
    if (Scene)
    {
        Scene->SendAllEndOfFrameUpdates();
    }
    bInTick = false;
    if (GEngine)
    {
        GEngine->TickOnScreenDebugMessages(this, DeltaSeconds);
    }
    if (GOpenProcessFrames == 0)
    {
        CollectGarbageWithWorlds();
    }
}

APhysicsVolume* UWorld::GetDefaultPhysicsVolume() const
{
    // Created on first request and cached, even through a const world; DestroyWorld marks it only
    // if it was made.
    if (!DefaultPhysicsVolume)
    {
        // Lives in the world but in no level, so actor iteration never sees it.
        DefaultPhysicsVolume = NewObject<APhysicsVolume>(const_cast<UWorld*>(this), APhysicsVolume::StaticClass(), FName("DefaultPhysicsVolume"));
    }
    return DefaultPhysicsVolume;
}

bool UWorld::SetNewWorldOrigin(FIntVector InNewOriginLocation)
{
    if (InNewOriginLocation == OriginLocation)
    {
        return true;
    }
    // Old minus new: moving the origin from (0,0,0) to (1000,0,0) passes each valid actor an
    // offset of -1000 in X, so its absolute place is kept.
    const FVector Offset = (OriginLocation - InNewOriginLocation).ToVector();
    for (AActor* Actor : GetActors())
    {
        if (IsValid(Actor))
        {
            Actor->ApplyWorldOffset(Offset, true);
        }
    }
    OriginLocation = InNewOriginLocation;
    return true;
}

AActor* UWorld::SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation, const FActorSpawnParameters& SpawnParameters)
{
    const FTransform Transform(Rotation ? *Rotation : FRotator::ZeroRotator, Location ? *Location : FVector::ZeroVector);
    return SpawnActor(Class, &Transform, SpawnParameters);
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters)
{
    if (!Class || Class->HasAnyClassFlags(CLASS_Abstract) || !Class->IsChildOf(AActor::StaticClass()) || IsPendingKill())
    {
        return nullptr;
    }
    if (SpawnFailureHook && SpawnFailureHook(Class))
    {
        return nullptr;
    }
    ULevel* Level = SpawnParameters.OverrideLevel ? SpawnParameters.OverrideLevel : PersistentLevel;
    if (!SpawnParameters.Name.IsNone())
    {
        for (AActor* Existing : Level->Actors)
        {
            // An actor pending kill stays in the array until the purge, but no longer blocks its
            // name.
            if (Existing->GetFName() == SpawnParameters.Name && !Existing->IsPendingKill())
            {
                return nullptr; // names are unique within a level
            }
        }
    }
    AActor* Actor = NewObject<AActor>(Level, Class, SpawnParameters.Name);
    Actor->SetOwner(SpawnParameters.Owner);
    Actor->SetInstigator(SpawnParameters.Instigator);
    if (Actor->bReplicates && Actor->GetRemoteRole() == ROLE_None && Actor->HasAuthority())
    {
        Actor->SetReplicates(true);
    }
    // Listed before FinishSpawning, so GetActors already returns the actor to code that runs
    // during it.
    Level->Actors.Add(Actor);
    const FTransform SpawnTransform = Transform ? *Transform : FTransform::Identity;
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        Root->SetWorldTransform(SpawnTransform, false, nullptr, ETeleportType::TeleportPhysics);
    }
    // A deferred actor is returned listed but unfinished; the caller completes it through
    // FinishSpawningActor.
    if (!SpawnParameters.bDeferConstruction)
    {
        Actor->FinishSpawning(SpawnTransform);
    }
    return Actor;
}

void UWorld::FinishSpawningActor(AActor* Actor, const FTransform& Transform)
{
    if (Actor)
    {
        Actor->FinishSpawning(Transform);
    }
}

bool UWorld::DestroyActor(AActor* Actor, bool bNetForce)
{
    return Actor && Actor->Destroy(bNetForce);
}

void UWorld::RemoveActor(AActor* Actor)
{
    Actor->RouteEndPlay(EEndPlayReason::Destroyed);
    Actor->UnregisterActorTickFunctions();
    TimerManager.ClearAllTimersForObject(Actor);
    // A copy, so the loop stays valid if unregistering a component changes the actor's own list.
    const TArray<UActorComponent*> Components = Actor->GetComponents();
    for (UActorComponent* Component : Components)
    {
        Component->UnregisterComponent();
        TimerManager.ClearAllTimersForObject(Component);
        Component->MarkPendingKill();
    }
    if (APlayerController* Controller = Cast<APlayerController>(Actor))
    {
        RemoveController(Controller);
    }
    // Only marks: the level's array keeps the pointer until PurgeDestroyedActors, so a loop over
    // that array is not shifted by a removal.
    Actor->MarkPendingKill();
}

void UWorld::EndPlayAll(EEndPlayReason::Type Reason)
{
    // GetActors returns a copy, so EndPlay code may spawn or destroy actors without upsetting the
    // loop; one destroyed meanwhile is skipped by the check.
    for (AActor* Actor : GetActors())
    {
        if (!Actor->IsPendingKill())
        {
            Actor->RouteEndPlay(Reason);
            Actor->UnregisterActorTickFunctions();
        }
    }
}

void UWorld::PurgeDestroyedActors()
{
    for (ULevel* Level : Levels)
    {
        Level->Actors.RemoveAll([](const AActor* Actor) { return Actor->IsPendingKill(); });
    }
    PlayerControllers.RemoveAll([](const APlayerController* Controller) { return Controller->IsPendingKill(); });
}

APlayerController* UWorld::GetFirstPlayerController() const
{
    for (APlayerController* Controller : PlayerControllers)
    {
        if (IsValid(Controller))
        {
            return Controller;
        }
    }
    return nullptr;
}

void UWorld::AddController(APlayerController* Controller)
{
    // AddUnique keeps one entry per controller, so the single removal in RemoveController is
    // enough.
    PlayerControllers.AddUnique(Controller);
}

void UWorld::RemoveController(APlayerController* Controller)
{
    PlayerControllers.RemoveSingle(Controller);
}
