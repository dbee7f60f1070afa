#pragma once

// A world: levels of actors, the game clock, ticking, gravity, origin and net mode.

#include "core/Array.h"
#include "core/math/IntVector.h"
#include "core/math/Rotator.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"
#include "object/Delegates.h"
#include "object/Object.h"
#include "physics/CollisionQueryParams.h"
#include "physics/CollisionResponseParams.h"
#include "physics/CollisionShape.h"
#include "world/EngineTypes.h"
#include "world/TickFunction.h"
#include "world/TimerManager.h"

#include <functional>
#include <memory>

class AActor;
class APawn;
class APlayerController;
class APhysicsVolume;
class ULevel;
class FPhysScene;
class FScene;
struct FHitResult;

struct FActorSpawnParameters
{
    FName Name;                      // None picks a unique name
    AActor* Owner = nullptr;         // owner of the new actor
    APawn* Instigator = nullptr;     // instigator of the new actor
    ULevel* OverrideLevel = nullptr; // level to spawn into; the persistent level when null
    bool bDeferConstruction = false; // caller finishes the spawn with FinishSpawning
    bool bNoFail = false;            // spawn even when the collision handling would refuse
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
};

/// Options of InitWorld, passed on to the post-initialisation event.
struct FWorldInitializationValues
{
    bool bInitializeScenes = true;   // create the render scene
    bool bCreatePhysicsScene = true; // create the physics scene
};

class UWorld : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "World"

    using InitializationValues = FWorldInitializationValues;

    UWorld();
    ~UWorld() override;

    /// Creates a world of the given type with an empty persistent level.
    static UWorld* CreateWorld(EWorldType::Type InWorldType, FName WorldName = NAME_None);
    /// Ends play, destroys every actor and the world, and collects them.
    static void DestroyWorld(UWorld* World);
    /// Every world that exists, in creation order.
    static const TArray<UWorld*>& GetAllWorlds();
    /// Drops destroyed actors from every world's levels, then deletes destroyed objects.
    static void CollectGarbageWithWorlds();

    /// One frame of the process over several worlds: while one is open, a world's tick leaves
    /// collection to it, and it collects once when it closes. Nests.
    class FProcessFrame
    {
    public:
        FProcessFrame();
        ~FProcessFrame();
        FProcessFrame(const FProcessFrame&) = delete;
        FProcessFrame& operator=(const FProcessFrame&) = delete;
    };

    EWorldType::Type WorldType = EWorldType::None; // kind of world
    float TimeSeconds = 0.f;                       // s of game time; stops while paused
    float UnpausedTimeSeconds = 0.f;               // s, stops never
    float RealTimeSeconds = 0.f;                   // s of real time since the world began
    float DeltaTimeSeconds = 0.f;                  // s, the current frame's time step
    FIntVector OriginLocation;                     // world origin in the shared coordinate frame, cm
    UClass* PlayerPawnClass = nullptr;             // pawn a server spawns for each client; none when null

    /// Initialises the world and fires FWorldDelegates::OnPostWorldInitialization.
    void InitWorld(const InitializationValues IVS = InitializationValues());
    bool IsInitialized() const { return bIsWorldInitialized; }
    /// Runs BeginPlay on every actor that has finished spawning.
    void BeginPlay();
    bool HasBegunPlay() const { return bBegunPlay; }
    /// Runs one frame: tick groups with the physics step between them, timers, the render
    /// updates of the frame's changed components, then collection.
    void Tick(ELevelTick TickType, float DeltaSeconds);
    void Tick(float DeltaSeconds) { Tick(LEVELTICK_All, DeltaSeconds); }
    /// Frames begun so far; during a frame, the number of that frame.
    uint64 GetFrameNumber() const { return FrameNumber; }
    bool IsTicking() const { return bInTick; }

    float GetTimeSeconds() const { return TimeSeconds; }
    float GetRealTimeSeconds() const { return RealTimeSeconds; }
    float GetDeltaSeconds() const { return DeltaTimeSeconds; }
    bool IsPaused() const { return bPaused; }
    void SetPaused(bool bInPaused) { bPaused = bInPaused; }

    /// Gravity, cm/s² (negative is down).
    float GetGravityZ() const { return GravityZ; }
    void SetGravityZ(float InGravityZ) { GravityZ = InGravityZ; }
    APhysicsVolume* GetDefaultPhysicsVolume() const;

    /// Moves the world origin; every actor gets ApplyWorldOffset(old − new).
    bool SetNewWorldOrigin(FIntVector InNewOriginLocation);

    ENetMode GetNetMode() const { return NetMode; }
    void SetNetMode(ENetMode InNetMode) { NetMode = InNetMode; }
    bool IsNetMode(ENetMode Mode) const { return NetMode == Mode; }

    FTimerManager& GetTimerManager() { return TimerManager; }
    FTickTaskManager& GetTickTaskManager() { return TickTaskManager; }

    ULevel* GetPersistentLevel() const { return PersistentLevel; }
    const TArray<ULevel*>& GetLevels() const { return Levels; }
    /// Adds a level (initially active) to the world.
    ULevel* AddLevel(FName LevelName);
    /// Every actor of every level, in spawn order.
    TArray<AActor*> GetActors() const;

    /// Spawns an actor of Class (null for a null or abstract class, or when spawning fails).
    AActor* SpawnActor(UClass* Class, const FTransform* Transform = nullptr, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
    AActor* SpawnActor(
        UClass* Class, const FVector* Location, const FRotator* Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
    template <typename T>
    T* SpawnActor(
        UClass* Class, const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Location, &Rotation, SpawnParameters));
    }
    template <typename T>
    T* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, SpawnParameters));
    }
    template <typename T>
    T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(T::StaticClass(), static_cast<const FTransform*>(nullptr), SpawnParameters));
    }
    template <typename T>
    T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr, APawn* Instigator = nullptr)
    {
        FActorSpawnParameters Params;
        Params.Owner = Owner;
        Params.Instigator = Instigator;
        Params.bDeferConstruction = true;
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, Params));
    }
    /// Finishes a deferred spawn.
    void FinishSpawningActor(AActor* Actor, const FTransform& Transform);
    /// Fired for each actor once it has finished spawning (components initialised, BeginPlay
    /// run if the world has begun play); not for one destroyed before that.
    TMulticastDelegate<void(AActor*)> OnActorSpawned;
    /// Test hook: when set and it returns true for a class, spawning that class fails.
    void SetSpawnFailureHook(std::function<bool(UClass*)> Hook) { SpawnFailureHook = std::move(Hook); }
    /// Destroys an actor; same as Actor->Destroy().
    bool DestroyActor(AActor* Actor, bool bNetForce = false);

    /// Player controllers in creation order.
    const TArray<APlayerController*>& GetPlayerControllers() const { return PlayerControllers; }
    APlayerController* GetFirstPlayerController() const;
    void AddController(APlayerController* Controller);
    void RemoveController(APlayerController* Controller);

    UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

    /// The step run between the start-physics and end-physics tick groups; DeltaSeconds in s.
    using FPhysicsStep = std::function<void(UWorld& World, float DeltaSeconds)>;
    /// Installs the physics step (the physics scene does this).
    void SetPhysicsStep(FPhysicsStep Step) { PhysicsStep = std::move(Step); }
    /// The world's physics scene, created with the world.
    FPhysScene* GetPhysicsScene() const { return PhysicsScene.get(); }
    /// The world's render scene (its primitives' scene proxies), created with the world.
    FScene* GetScene() const { return Scene.get(); }

    // ---- Collision queries (world space, cm; defined with the physics scene) ----
    /// The first blocking hit on TraceChannel between Start and End.
    bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
        const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
        const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    /// Overlapping hits nearer than the first blocking hit, nearest first, then that hit; true with a blocking hit.
    bool LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
        const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
        const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    /// A shape moved from Start to End at Rot: the first blocking hit.
    bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
        const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
        const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    /// A shape moved from Start to End at Rot, hits ordered as LineTraceMultiByChannel's.
    bool SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
        const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
        const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;

    /// Called by an actor's Destroy; removes it from play now, from the level at collection.
    void RemoveActor(AActor* Actor);

private:
    void EndPlayAll(EEndPlayReason::Type Reason);
    void PurgeDestroyedActors();

    ULevel* PersistentLevel = nullptr;
    TArray<ULevel*> Levels;
    TArray<APlayerController*> PlayerControllers;
    mutable APhysicsVolume* DefaultPhysicsVolume = nullptr;
    FTimerManager TimerManager;
    FTickTaskManager TickTaskManager;
    FPhysicsStep PhysicsStep;
    std::unique_ptr<FPhysScene> PhysicsScene;
    std::unique_ptr<FScene> Scene;
    std::function<bool(UClass*)> SpawnFailureHook;
    float GravityZ = -980.f;
    ENetMode NetMode = NM_Standalone;
    uint64 FrameNumber = 0;
    bool bIsWorldInitialized = false;
    bool bBegunPlay = false;
    bool bPaused = false;
    bool bInTick = false;
};

struct FWorldDelegates
{
    using FWorldInitializationEvent = TMulticastDelegate<void(UWorld*, const UWorld::InitializationValues)>;
    /// Fired at the end of InitWorld, after the level's actors were constructed and before BeginPlay.
    static FWorldInitializationEvent OnPostWorldInitialization;
    /// Fired when a world is about to be destroyed.
    static TMulticastDelegate<void(UWorld*)> OnWorldCleanup;
};
