#pragma once

// The fish manager: on its first tick it spawns a school of each listed fish class at random
// points of an underwater box around itself, the first fish of each school its leader; then it
// can follow the player actor every tick, and the schools follow because every fish keeps to
// a box centred on the world's first manager.

#include "core/Array.h"
#include "core/math/Vector.h"
#include "object/WeakObjectPtr.h"
#include "world/Actor.h"

class AFishManager : public AActor
{
public:
    using Super = AActor;
    /// Reflected class "FishManager".
    static UClass* StaticClass();

    AFishManager();

    // ---- Reflected properties, in declaration order ----
    TArray<UClass*> FlockTypes;          // fish class of each school (a flocking fish class)
    TArray<float> NumInFlock;            // fish of each school, by FlockTypes index; missing entries count as 0
    float MinZ = -9000.f;                // world Z, cm: bottom of the box
    float MaxZ = -950.f;                 // world Z, cm: top of the box
    float UnderwaterBoxLength = 10000.f; // cm, half the box's X and Y extent around the manager
    bool AttachToPlayer = false;         // follow the player actor every tick
    bool DebugMode = false;              // copied into every spawned fish
    UClass* PlayerType = nullptr;        // class of the player actor to follow

    // ---- Engine overrides ----
    /// Spawns the schools until set-up is done, then follows the player. Runs no content tick.
    void Tick(float DeltaSeconds) override;

    /// The set-up step: spawns the schools once, then looks for the player actor when wanted.
    void SpawnFlocks();

    /// The player actor followed while it lives, else null.
    AActor* GetPlayerActor() const { return PlayerActor.Get(); }

    // ---- Run-time state (not reflected) ----
    float BoxMaxX = 0.f;                // world X, cm, fixed at spawn
    float BoxMaxY = 0.f;                // world Y, cm, fixed at spawn
    float BoxMinX = 0.f;                // world X, cm, fixed at spawn
    float BoxMinY = 0.f;                // world Y, cm, fixed at spawn
    TWeakObjectPtr<AActor> PlayerActor; // the actor followed; does not keep it alive
    bool bFlocksSpawned = false;        // the schools have been spawned
    bool bSetupDone = false;            // schools spawned, and the player found or not wanted

private:
    /// A random point of the spawn box, world space, cm (draws Z, then Y, then X).
    FVector RandomPointInBox() const;
};
