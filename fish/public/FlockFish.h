#pragma once

// A flocking fish: a pawn that senses other actors through the overlaps of its interaction
// sphere, chooses every tick to flee an enemy, chase prey or seek (a leader seeks random
// points of its box, a follower swims behind its leader apart from its neighbours), bends
// every steering direction away from obstacles traced ahead, and keeps inside a box centred
// on the world's first fish manager. Movement is kinematic: a rotation and a world offset
// each tick, no physics, no sweeping.

#include "FishState.h"
#include "core/Array.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"
#include "object/WeakObjectPtr.h"
#include "world/Pawn.h"

#include <memory>

class UPrimitiveComponent;
class USphereComponent;
class UStaticMeshComponent;
struct FHitResult;

class AFlockFish : public APawn
{
public:
    using Super = APawn;
    /// Reflected class "FlockFish".
    static UClass* StaticClass();

    AFlockFish();
    ~AFlockFish() override;

    // ---- Reflected properties, in declaration order ----
    USphereComponent* FishInteractionSphere = nullptr;            // "FishInteractionSphere", radius 10 cm; its overlaps fill the nearby lists
    bool bIsLeader = false;                                       // leads its school: seeks random targets
    TArray<UClass*> EnemyTypes;                                   // exact classes of actors the fish flees
    TArray<UClass*> PreyTypes;                                    // exact classes of actors the fish chases
    UClass* NeighborType = nullptr;                               // class searched for a leader at set-up when the world has no fish manager
    float FollowDist = 50.f;                                      // cm behind the leader a follower aims at
    float Speed = 1200.f;                                         // cm/s, cruising speed
    float MaxSpeed = 2400.f;                                      // cm/s, approached when chasing, fleeing or catching up
    float TurnSpeed = 3.f;                                        // 1/s, interpolation speed of the rotation
    float TurnFrequency = 1.f;                                    // s between a leader's targets
    float HungerResetTime = 20.f;                                 // s the fish stays full after a catch
    float DistanceBehindSpeedUpRange = 3000.f;                    // cm from its leader beyond which a follower speeds up
    float SeparationDistanceMultiplier = 0.75f;                   // separation distance per cm of the sphere's scaled radius
    float FleeDistanceMultiplier = 5.f;                           // not read by the fish
    float FleeAccelerationMultiplier = 2.f;                       // 1/s, rate toward MaxSpeed while fleeing
    float ChaseAccelerationMultiplier = 2.f;                      // 1/s, rate toward MaxSpeed while chasing
    float SeekDecelerationMultiplier = 1.f;                       // 1/s, rate toward Speed of a seeking leader
    float AvoidForceMultiplier = 1.f;                             // cm, scale of each avoidance component before normalisation
    float AvoidanceForce = 20000.f;                               // cm, length of the avoidance vector
    UClass* PlayerType = nullptr;                                 // not read by the fish
    FVector UnderwaterMin = FVector(-40000.f, -40000.f, -9000.f); // world space, cm: lower corner of the fish's box
    FVector UnderwaterMax = FVector(40000.f, 40000.f, -950.f);    // world space, cm: upper corner of the fish's box
    float CustomZSeekMin = 0.f;                                   // world Z, cm: bottom of the seek box when CustomZSeekMax is not 0
    float CustomZSeekMax = 0.f;                                   // world Z, cm: when not 0, top of the seek box
    float NumNeighborsToEvaluate = 5.f;                           // neighbours taken into the separation
    float UpdateEveryTick = 0.f;                                  // s; 0 runs the state every tick, else at most once per this
    bool DebugMode = true;                                        // draw the avoidance trace each tick

    // ---- Engine overrides ----
    /// Set-up on the first tick, bounds, hunger, targets, state, then rotation and offset.
    void Tick(float DeltaSeconds) override;

    // ---- Steering (run by the states; DeltaSeconds in s) ----
    /// Eases toward Speed and heads for TargetLocation.
    void SteerAsLeader(float DeltaSeconds);
    /// Heads for a point behind the leader; without a living leader, steers as a leader.
    void SteerAsFollower(float DeltaSeconds);
    /// Moves Prey to a random point of the seek box when it is closer than 1000 cm; the fish is then full.
    void Catch(AActor* Prey);
    /// Speeds toward MaxSpeed and heads for Prey.
    void Chase(AActor* Prey, float DeltaSeconds);
    /// Speeds toward MaxSpeed and heads away from Enemy.
    void Flee(AActor* Enemy, float DeltaSeconds);
    /// Push away from the obstacle hit by the trace ahead on channel 17, cm; zero without a hit.
    FVector AvoidObstacles() const;
    /// Separation from the first NumNeighborsToEvaluate neighbours (chasing), cm.
    FVector ChaseSeparation() const;
    /// Separation from NumNeighborsToEvaluate + 1 neighbours, or all of them (following), cm.
    FVector FollowerSeparation() const;
    /// TargetLocation = a random point of the seek box.
    void PickRandomTarget();
    /// Re-centres the seek box on the manager and puts the fish back inside its box.
    void KeepInBounds();

    // ---- Queries ----
    /// The state chosen this tick; null before the first tick.
    const FFishState* GetCurrentState() const { return CurrentState.get(); }
    /// The leader while it lives, else null.
    AFlockFish* GetLeader() const { return Leader.Get(); }
    /// The fish manager found at set-up while it lives, else null.
    AActor* GetManager() const { return Manager.Get(); }
    /// The interaction sphere's scaled radius, cm; 0 without a sphere.
    float GetInteractionRadius() const;

    // ---- Run-time state (not reflected; references do not keep their actors alive) ----
    FVector TargetLocation = FVector::ZeroVector;         // world space, cm: a leader's seek target
    float SeparationDistance = 300.f;                     // cm; set at set-up from the sphere's radius
    float AvoidTraceLength = 5000.f;                      // cm; set at set-up from the sphere's radius
    float CurrentSpeed = 1200.f;                          // cm/s
    TWeakObjectPtr<AFlockFish> Leader;                    // set by the spawning manager or the leader search
    TArray<TWeakObjectPtr<AActor>> NeighborSearchResults; // actors of NeighborType found by the leader search
    TArray<TWeakObjectPtr<AActor>> NearbyEnemies;         // overlapping enemies, in order of arrival
    TArray<TWeakObjectPtr<AActor>> NearbyPrey;            // overlapping prey, in order of arrival
    TArray<TWeakObjectPtr<AActor>> NearbyFriends;         // overlapping neighbours, in order of arrival
    bool bIsFull = false;                                 // caught prey and does not chase
    float HungerTimer = 0.f;                              // s since the fish became full
    float BoxHalfSize = 10000.f;                          // cm, half the box's X and Y extent around the manager
    FVector SeekMin = FVector::ZeroVector;                // world space, cm: lower corner of the seek box
    FVector SeekMax = FVector::ZeroVector;                // world space, cm: upper corner of the seek box
    FVector MoveOffset = FVector::ZeroVector;             // world space, cm added every tick
    FRotator TargetRotation = FRotator::ZeroRotator;      // world space, degrees, set every tick
    float TurnTimer = 0.f;                                // s since a leader last picked a target
    float UpdateTimer = 0.f;                              // s since the last state update
    bool bSetupDone = false;                              // set-up has run
    bool bHasManager = false;                             // a fish manager was found at set-up
    TWeakObjectPtr<AActor> Manager;                       // the world's first fish manager, found at set-up

protected:
    UStaticMeshComponent* BaseMesh = nullptr; // "FishMesh", the root

    /// Sorts an overlapping actor into enemies, prey or neighbours by its exact class.
    void OnBeginOverlap(UPrimitiveComponent* ActivatedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex,
        bool bFromSweep, const FHitResult& SweepResult);
    /// Removes every entry of OtherActor from the first list holding it.
    void OnEndOverlap(UPrimitiveComponent* ActivatedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex);

private:
    /// Seek box corners, separation distance, trace length, manager or leader.
    void Setup();
    /// Drops entries of actors that are gone from the nearby lists.
    void ForgetDestroyedActors();
    /// Replaces the current state by this tick's: flee, else chase (unless full), else seek.
    void ChooseState();
    /// Whether the fish picks its own targets: a leader, or a follower without a living leader.
    bool PicksOwnTargets() const { return bIsLeader || !Leader.Get(); }
    /// TargetRotation eased toward the direction D (world space).
    void TurnToward(const FVector& D, float DeltaSeconds);
    /// MoveOffset = forward × DeltaSeconds × CurrentSpeed.
    void MoveForward(float DeltaSeconds);
    FVector GetForward() const;          // world space unit; (1, 0, 0) without a root
    FRotator GetCurrentRotation() const; // world space, degrees; zero without a root

    std::unique_ptr<FFishState> CurrentState;
};
