#pragma once

// A scene component with a shape: bounds, collision settings, a physics body, traces
// against itself and overlap events with other primitives.
//
// Overlaps: two components overlap when their shapes penetrate, both generate overlap
// events, both have query collision, they belong to different actors and the weaker of
// their responses to each other's object type is Overlap. Begin and end events fire on
// both components whenever a move, a registration or a destruction changes that.

#include "core/Array.h"
#include "core/math/Box.h"
#include "object/Delegates.h"
#include "object/SubclassOf.h"
#include "physics/BodyInstance.h"
#include "physics/CollisionChannel.h"
#include "render/SceneTypes.h"
#include "world/SceneComponent.h"

#include <memory>

class AActor;
class FPrimitiveSceneProxy;
class UBodySetup;
class UPhysicalMaterial;
class btCollisionShape;
struct FCollisionQueryParams;
struct FKAggregateGeom;

/// (OverlappedComponent, OtherActor, OtherComp, OtherBodyIndex, bFromSweep, SweepResult).
using FComponentBeginOverlapSignature =
    TDynamicMulticastDelegate<UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32, bool, const FHitResult&>;
/// (OverlappedComponent, OtherActor, OtherComp, OtherBodyIndex).
using FComponentEndOverlapSignature = TDynamicMulticastDelegate<UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32>;

class UPrimitiveComponent : public USceneComponent
{
public:
    using Super = USceneComponent;
    static UClass* StaticClass(); // reflected class "PrimitiveComponent"

    UPrimitiveComponent();
    ~UPrimitiveComponent() override;

    FBoxSphereBounds Bounds;                                 // world space, cm; updated with the transform
    bool bGenerateOverlapEvents = false;                     // raise begin and end overlap events
    FBodyInstance BodyInstance;                              // physics and collision settings, and the body once registered
    FComponentBeginOverlapSignature OnComponentBeginOverlap; // another component started to overlap this one
    FComponentEndOverlapSignature OnComponentEndOverlap;     // another component stopped overlapping this one
    FPrimitiveComponentId ComponentId;                       // names the component to the render side; unique in the process
    /// The render-side proxy while the render state exists. The rendering thread owns and
    /// uses it; the game thread only hands it over.
    FPrimitiveSceneProxy* SceneProxy = nullptr;

    /// Bounds of the shape under LocalToWorld; the base has none (a point at the origin).
    virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;

    // ---- Render state ----
    /// A new proxy for the render side, or null for a component that draws nothing (the base).
    virtual FPrimitiveSceneProxy* CreateSceneProxy();
    /// Rebuilds the proxy at the end of the frame, e.g. after a setting it copies changed.
    void MarkRenderStateDirty();
    /// Sends the transform to the proxy at the end of the frame.
    void MarkRenderTransformDirty();
    bool IsRenderStateCreated() const { return bRenderStateCreated; } // registered in a world with a scene
    bool IsRenderStateDirty() const { return bRenderStateDirty; }     // a rebuild is pending
    /// Destroys and creates the render state now.
    void RecreateRenderState_Concurrent();
    /// The rebuild or transform update marked this frame (the scene calls this).
    void DoDeferredRenderUpdates_Concurrent();

    // ---- Collision settings ----
    /// Whether and how the component collides (its own setting).
    ECollisionEnabled::Type GetCollisionEnabled() const { return BodyInstance.CollisionEnabled; }
    virtual void SetCollisionEnabled(ECollisionEnabled::Type NewType); // and updates overlaps
    /// True for query or physics collision, when the owner has collision enabled.
    bool IsCollisionEnabled() const;
    bool IsQueryCollisionEnabled() const { return BodyInstance.HasQueryCollision(); }     // traces and overlaps see it
    bool IsPhysicsCollisionEnabled() const { return BodyInstance.HasPhysicsCollision(); } // bodies touch it
    ECollisionChannel GetCollisionObjectType() const { return BodyInstance.ObjectType; }  // the channel others see it on
    void SetCollisionObjectType(ECollisionChannel Channel);                               // and updates overlaps
    /// Its own response to Channel.
    ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const { return BodyInstance.GetResponseToChannel(Channel); }
    /// Its responses to every channel.
    const FCollisionResponseContainer& GetCollisionResponseToChannels() const { return BodyInstance.CollisionResponses; }
    void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse); // and updates overlaps
    void SetCollisionResponseToAllChannels(ECollisionResponse NewResponse);                        // and updates overlaps
    bool GetGenerateOverlapEvents() const { return bGenerateOverlapEvents; }                       // raises overlap events
    void SetGenerateOverlapEvents(bool bInGenerateOverlapEvents);                                  // and updates overlaps
    /// Replaces the material of the component's simple shapes.
    void SetPhysMaterialOverride(UPhysicalMaterial* NewPhysMaterial) { BodyInstance.SetPhysMaterialOverride(NewPhysMaterial); }

    // ---- Physics body ----
    // A component has one body, BodyInstance, and ignores bone names. Components with bones
    // (skinned meshes) keep a body per bone: a bone name picks that bone's body, and no bone
    // name picks the root body, which is BodyInstance.

    /// Hands the body to the simulation, or takes it back (it then follows the component).
    virtual void SetSimulatePhysics(bool bSimulate);
    /// True once the body of BoneName exists and simulates.
    virtual bool IsSimulatingPhysics(FName BoneName = NAME_None) const;
    bool IsGravityEnabled() const { return BodyInstance.bEnableGravity; } // world gravity acts on the root body
    virtual void SetEnableGravity(bool bGravityEnabled);                  // world gravity acts on the body (every body)
    /// Mass of the root body, kg; 0 without one.
    float GetMass() const { return BodyInstance.GetBodyMass(); }
    /// Mass the body of BoneName has or would have, kg: the override, else volume × density.
    virtual float CalculateMass(FName BoneName = NAME_None);
    /// kg; with bOverrideMass false the mass goes back to volume × density.
    void SetMassOverrideInKg(FName BoneName = NAME_None, float MassInKg = 1.f, bool bOverrideMass = true);
    /// The body of BoneName; null only for a bone the component does not have (check
    /// IsValidBodyInstance). Welded bodies are not kept apart here, so bGetWelded has no effect.
    virtual FBodyInstance* GetBodyInstance(FName BoneName = NAME_None, bool bGetWelded = true) const;
    /// World space, cm.
    FVector GetCenterOfMass(FName BoneName = NAME_None) const;
    void WakeRigidBody(FName BoneName = NAME_None);          // the body simulates again
    void PutRigidBodyToSleep(FName BoneName = NAME_None);    // stops it until woken
    bool RigidBodyIsAwake(FName BoneName = NAME_None) const; // simulating and not asleep

    // ---- Forces, impulses and velocities (no effect on a body that does not simulate) ----
    /// kg·cm/s² at the centre of mass, this step; with bAccelChange, cm/s².
    void AddForce(FVector Force, FName BoneName = NAME_None, bool bAccelChange = false);
    /// kg·cm/s² at a world point (cm), this step.
    void AddForceAtLocation(FVector Force, FVector Location, FName BoneName = NAME_None);
    /// kg·cm²/s² about world axes, this step; with bAccelChange, rad/s².
    void AddTorqueInRadians(FVector Torque, FName BoneName = NAME_None, bool bAccelChange = false);
    /// Same as AddTorqueInRadians.
    void AddTorque(FVector Torque, FName BoneName = NAME_None, bool bAccelChange = false) { AddTorqueInRadians(Torque, BoneName, bAccelChange); }
    /// kg·cm/s now; with bVelChange, cm/s.
    void AddImpulse(FVector Impulse, FName BoneName = NAME_None, bool bVelChange = false);
    /// kg·cm/s at a world point (cm), now.
    virtual void AddImpulseAtLocation(FVector Impulse, FVector Location, FName BoneName = NAME_None);
    /// World space, cm/s.
    FVector GetPhysicsLinearVelocity(FName BoneName = NAME_None) const;
    /// World space, cm/s; visible to the next getter.
    void SetPhysicsLinearVelocity(FVector NewVel, bool bAddToCurrent = false, FName BoneName = NAME_None);
    /// World space, cm/s, at a world point (cm).
    FVector GetPhysicsLinearVelocityAtPoint(FVector Point, FName BoneName = NAME_None) const;
    /// World space, rad/s.
    FVector GetPhysicsAngularVelocityInRadians(FName BoneName = NAME_None) const;
    /// World space, rad/s; visible to the next getter.
    void SetPhysicsAngularVelocityInRadians(FVector NewAngVel, bool bAddToCurrent = false, FName BoneName = NAME_None);
    /// 1/s, of the root body.
    float GetLinearDamping() const { return BodyInstance.LinearDamping; }
    void SetLinearDamping(float InDamping) { BodyInstance.SetLinearDamping(InDamping); } // 1/s, of the root body
    /// 1/s, of the root body.
    float GetAngularDamping() const { return BodyInstance.AngularDamping; }
    void SetAngularDamping(float InDamping) { BodyInstance.SetAngularDamping(InDamping); } // 1/s, of the root body

    // ---- Queries and overlaps ----
    /// A line against this component only (world space, cm); needs query collision.
    bool LineTraceComponent(FHitResult& OutHit, const FVector Start, const FVector End, const FCollisionQueryParams& Params);
    /// The components overlapping this one now, in the order they began to.
    void GetOverlappingComponents(TArray<UPrimitiveComponent*>& OutOverlappingComponents) const;
    /// Owners of the overlapping components, once each, of ClassFilter or a subclass when given.
    void GetOverlappingActors(TArray<AActor*>& OutOverlappingActors, TSubclassOf<AActor> ClassFilter = nullptr) const;
    bool IsOverlappingComponent(const UPrimitiveComponent* OtherComp) const; // now
    bool IsOverlappingActor(const AActor* Other) const;                      // any of its components, now
    /// Recomputes this component's overlaps and raises the events of what changed.
    void UpdateOverlaps();

    // ---- Shape and physics state ----
    /// Simple collision shapes in component space (cm, before scale); none in the base.
    virtual void GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const;
    /// Collision data shared with an asset; null when the component has none.
    virtual UBodySetup* GetBodySetup() const;
    /// Whether the component has a body in its world's physics scene.
    bool HasValidPhysicsState() const { return BodyInstance.IsValidBodyInstance(); }
    /// Rebuilds the body, e.g. after the shape changed.
    void RecreatePhysicsState();
    /// Moves the component to where the simulation put its body (the physics scene calls this).
    void SyncComponentToRBPhysics();

    bool MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
        ETeleportType Teleport = ETeleportType::None) override;
    FVector GetComponentVelocity() const override;
    /// A component collected while still registered leaves its overlaps and the scene first.
    void BeginDestroy() override;

protected:
    void OnUpdateTransform(EUpdateTransformFlags Flags, ETeleportType Teleport) override;
    void OnRegister() override;
    void OnUnregister() override;
    /// A scene shape the component builds itself (terrain), with the shape's offset from the
    /// component (cm); null for components described by simple shapes and a body setup.
    virtual std::unique_ptr<btCollisionShape> CreateCustomCollisionShape(FTransform& OutShapeOffset) const;
    /// Call after a change of the shape's size.
    void OnShapeChanged();
    void OnVisibilityChanged() override;
    void OnHiddenInGameChanged() override;
    /// Adds the component's proxy to its world's scene.
    virtual void CreateRenderState_Concurrent();
    /// Takes the proxy out of the scene; it is deleted on the rendering thread.
    virtual void DestroyRenderState_Concurrent();
    virtual void SendRenderTransform_Concurrent();

private:
    void CreatePhysicsState();
    void DestroyPhysicsState();
    void ClearOverlaps();
    void BeginComponentOverlap(UPrimitiveComponent* Other);
    void EndComponentOverlap(UPrimitiveComponent* Other);

    TArray<UPrimitiveComponent*> OverlappingComponents; // kept in step on both sides of each pair
    FVector BodyScale = FVector::OneVector;             // world scale the body was built with
    bool bSyncingFromPhysics = false;
    bool bUpdatingOverlaps = false;
    bool bOverlapsNeedUpdate = false;
    bool bRenderStateCreated = false;
    bool bRenderStateDirty = false;
    bool bRenderTransformDirty = false;
    bool bMarkedForEndOfFrameUpdate = false;
    void RequestEndOfFrameUpdate();
};
