#pragma once

// The physics scene of one world: a rigid-body simulation stepped once per world frame
// between the start-physics and during-physics tick groups, and the collision queries
// (traces, sweeps, overlaps) against the bodies in it. Public functions take and return
// the engine's units (cm, kg, s); the scene works in metres inside.

#include "core/Array.h"
#include "core/math/Quat.h"
#include "core/math/Vector.h"
#include "physics/CollisionChannel.h"
#include "physics/RecordedLineTrace.h"

#include <memory>

class UWorld;
class UPrimitiveComponent;
struct FBodyInstance;
struct FHitResult;
struct FCollisionQueryParams;
struct FCollisionResponseParams;
struct FCollisionShape;
struct btDbvtBroadphase;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btRigidBody;
class btTypedConstraint;

class FPhysScene
{
public:
    /// Creates the scene of World and installs its step in the world's frame.
    explicit FPhysScene(UWorld* InWorld);
    ~FPhysScene();
    FPhysScene(const FPhysScene&) = delete;
    FPhysScene& operator=(const FPhysScene&) = delete;

    UWorld* GetWorld() const { return World; } // the world that owns the scene

    // ---- Stepping ----
    float MaxSubstepDeltaTime = 1.f / 60.f; // s; a longer frame is split into equal sub-steps
    int32 MaxSubsteps = 8;                  // at most this many sub-steps per frame
    /// Advances the simulation by DeltaSeconds s in equal sub-steps: forces added before the
    /// call act throughout and are cleared after it; simulating bodies then move their components.
    void Step(float DeltaSeconds);
    /// Sub-steps a frame of DeltaSeconds s is split into.
    int32 GetNumSubsteps(float DeltaSeconds) const;
    /// Frames stepped so far.
    uint64 GetStepCount() const { return StepCount; }

    // ---- Traces and sweeps (world space, cm) ----
    /// The first blocking hit between Start and End.
    bool LineTraceSingle(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
        const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const;
    /// Overlapping hits nearer than the first blocking hit, nearest first, then that blocking hit.
    /// Returns whether there was a blocking hit.
    bool LineTraceMulti(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
        const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const;
    /// A sphere (or line) moved from Start to End: the first blocking hit.
    bool SweepSingle(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel, const FCollisionShape& Shape,
        const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const;
    /// A sphere (or line) moved from Start to End, hits ordered as in LineTraceMulti.
    bool SweepMulti(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
        const FCollisionShape& Shape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const;
    /// A line against one component only, whatever its responses; needs query collision.
    bool LineTraceComponent(FHitResult& OutHit, const FVector& Start, const FVector& End, const UPrimitiveComponent* Component,
        const FCollisionQueryParams& Params) const;
    /// Sweeps Component's own shape by Delta at rotation Rotation against what it blocks,
    /// ignoring its actor and what it starts inside. False when the shape cannot sweep.
    bool ComponentSweep(FHitResult& OutHit, const UPrimitiveComponent* Component, const FVector& Delta, const FQuat& Rotation) const;
    /// Components whose shapes overlap Component's and that generate overlap events with it.
    void ComponentOverlaps(const UPrimitiveComponent* Component, TArray<UPrimitiveComponent*>& OutComponents) const;
    /// From now on appends every LineTraceSingle and LineTraceMulti to Recorder, in call order; null stops.
    void SetLineTraceRecorder(TArray<FRecordedLineTrace>* Recorder) { LineTraceRecorder = Recorder; }

    // ---- Bodies and constraints (engine internals) ----
    void AddBody(FBodyInstance* Body);    // a body whose rigid body exists
    void RemoveBody(FBodyInstance* Body); // nothing when it is not in the scene
    /// Puts a body's rigid body back after its settings changed, so contacts are filtered anew.
    void ReaddRigidBody(FBodyInstance* Body);
    void UpdateAabb(btCollisionObject* Object);           // after a move outside the step
    void AddConstraint(btTypedConstraint* Constraint);    // its bodies stop touching each other
    void RemoveConstraint(btTypedConstraint* Constraint); // before the joint is freed
    /// The world's gravity as the scene applies it, scene units.
    float GetSceneGravityZ() const;
    btDiscreteDynamicsWorld* GetDynamicsWorld() const { return DynamicsWorld.get(); } // the library's world, scene units
    int32 GetNumBodies() const { return Bodies.Num(); }                               // bodies in the scene

private:
    void WriteBackSimulatedBodies();

    UWorld* World = nullptr;
    TArray<FRecordedLineTrace>* LineTraceRecorder = nullptr;
    std::unique_ptr<btCollisionConfiguration> CollisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> Dispatcher;
    std::unique_ptr<btDbvtBroadphase> Broadphase;
    std::unique_ptr<btConstraintSolver> Solver;
    std::unique_ptr<btOverlapFilterCallback> FilterCallback;
    std::unique_ptr<btDiscreteDynamicsWorld> DynamicsWorld;
    TArray<FBodyInstance*> Bodies;      // in the order they were added
    TArray<FBodyInstance*> StepScratch; // bodies to write back after a step
    uint64 StepCount = 0;
    bool bTearingDown = false;
    mutable bool bReportedGravity = false; // a non-finite world gravity was logged
};
