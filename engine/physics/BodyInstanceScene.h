#pragma once

// The scene side of FBodyInstance: creating and freeing its rigid body, moving it with its
// component, the sub-step hooks and the shapes that queries meet. Only physics/ and
// world/PrimitiveComponent.cpp include this header; it brings in the physics library's types.
// Scene units are those of physics/PhysicsUnits.h.

#include "physics/BodyInstance.h"

#include <LinearMath/btTransform.h>

class btCollisionShape;
class btRigidBody;
struct FBuiltBodyShape;
struct FConstraintInstance;

struct FBodyInstanceScene
{
    /// Creates the body from Shape at the component's transform and adds it to Scene.
    static void InitBody(
        FBodyInstance& Instance, UPrimitiveComponent* Owner, FPhysScene* InScene, FBuiltBodyShape&& Shape, const FTransform& ComponentToWorld);
    /// Removes the body from its scene, breaks its constraints and frees it.
    static void TermBody(FBodyInstance& Instance);
    /// Moves the body to follow its component. Teleports keep a kinematic body from
    /// pushing what it passes; ResetPhysics also stops a simulating body.
    static void SetBodyTransform(FBodyInstance& Instance, const FTransform& ComponentToWorld, ETeleportType Teleport);
    /// Where the body (its centre-of-mass frame) is when its component is at ComponentToWorld, scene units.
    static btTransform GetBodySceneTransformFor(const FBodyInstance& Instance, const FTransform& ComponentToWorld);
    /// The component transform the simulation gives, with Scale kept.
    static FTransform GetComponentTransformFromBody(const FBodyInstance& Instance, const FVector& Scale);
    /// The library's body (scene units); null without one.
    static btRigidBody* GetRigidBody(const FBodyInstance& Instance);
    /// The shape complex queries use (the triangle mesh when there is one).
    static const btCollisionShape* GetComplexShape(const FBodyInstance& Instance);
    /// The primary shape is a triangle mesh.
    static bool IsPrimaryShapeTriMesh(const FBodyInstance& Instance);
    /// Complex queries meet a triangle mesh.
    static bool IsComplexShapeTriMesh(const FBodyInstance& Instance);
    /// Component-to-world transform of the complex shape, scene units.
    static btTransform GetComponentSceneTransform(const FBodyInstance& Instance);
    /// A joint this body takes part in.
    static void AddConstraint(FBodyInstance& Instance, FConstraintInstance* Constraint);
    /// The joint is gone.
    static void RemoveConstraint(FBodyInstance& Instance, FConstraintInstance* Constraint);
    /// Applies forces, damping and kinematic motion for one sub-step of H s of N.
    static void PreSubstep(FBodyInstance& Instance, float H, int32 SubstepIndex, int32 NumSubsteps);
    /// Clears the forces and the kinematic move once a step is done.
    static void PostStep(FBodyInstance& Instance);
};
