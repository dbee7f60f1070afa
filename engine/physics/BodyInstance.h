#pragma once

// The physics body of a primitive component: its settings, and once the component is
// registered in a world, its rigid body in that world's physics scene. A body that does
// not simulate follows its component (kinematically); one that simulates drives it.
// Units: cm, kg, s; angular velocity in rad/s.

#include "core/Array.h"
#include "core/Name.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"
#include "object/EnumAsByte.h"
#include "physics/CollisionResponseContainer.h"
#include "world/EngineTypes.h"

#include <memory>

class FPhysScene;
class UPhysicalMaterial;
class UPrimitiveComponent;
class UScriptStruct;
class btRigidBody;

struct FBodyInstance
{
public:
    static UScriptStruct* StaticStruct(); // reflected struct "BodyInstance"

    // ---- Settings ----
    bool bSimulatePhysics = false;  // the simulation drives the body and its component
    bool bEnableGravity = true;     // world gravity acts on the body
    bool bOverrideMass = false;     // use MassInKgOverride instead of volume × density
    float MassInKgOverride = 100.f; // kg
    float LinearDamping = 0.01f;    // 1/s: each step scales the velocity by 1 / (1 + dt × LinearDamping)
    float AngularDamping = 0.f;     // 1/s: the same for the angular velocity
    TEnumAsByte<ECollisionEnabled::Type> CollisionEnabled = ECollisionEnabled::QueryAndPhysics; // queries, contacts or both
    TEnumAsByte<ECollisionChannel> ObjectType = ECC_WorldStatic;                                // the channel others see this body on
    UPhysicalMaterial* PhysMaterialOverride = nullptr;                                          // replaces the shapes' material when set
    FCollisionResponseContainer CollisionResponses; // this body's response to each channel; starts from the channels' defaults
    FName BoneName;                                 // the bone whose body this is, on a component with bones; none otherwise (not copied)

    FBodyInstance();
    ~FBodyInstance();
    /// Copies the settings; the copy has no physics state.
    FBodyInstance(const FBodyInstance& Other);
    FBodyInstance& operator=(const FBodyInstance& Other);

    // ---- State ----
    /// True while the body exists in a physics scene.
    bool IsValidBodyInstance() const;
    UPrimitiveComponent* GetOwnerComponent() const { return OwnerComponent; } // set while the body exists
    FPhysScene* GetPhysicsScene() const;                                      // null without a body
    /// Simulation requested and the body exists.
    bool IsInstanceSimulatingPhysics() const;
    /// Turns simulation on or off; shapes that cannot simulate (triangle meshes, terrain) are rebuilt.
    void SetInstanceSimulatePhysics(bool bSimulate);

    // ---- Mass ----
    /// kg; volume × density of the material, or the override. 0 without a body.
    float GetBodyMass() const;
    void SetMassOverride(float MassInKg, bool bNewOverrideMass = true); // kg
    /// Principal moments of inertia, kg·cm².
    FVector GetBodyInertiaTensor() const;
    /// The centre-of-mass frame in world space (cm, unit scale).
    FTransform GetMassSpace() const;
    /// World space, cm.
    FVector GetCOMPosition() const { return CachedCOM; }
    /// The frame the body's shapes were given in (its component's, or its bone's), world space, cm, unit scale.
    FTransform GetUnrealWorldTransform() const;
    /// The centre-of-mass frame in the body's own frame (cm, unit scale); identity without a body.
    FTransform GetMassSpaceLocal() const;

    // ---- Gravity and damping ----
    void SetEnableGravity(bool bGravityEnabled);
    void SetLinearDamping(float InDamping) { LinearDamping = InDamping; }   // 1/s, from the next step
    void SetAngularDamping(float InDamping) { AngularDamping = InDamping; } // 1/s, from the next step

    // ---- Velocity (zero for a body that does not simulate) ----
    /// World space, cm/s, of the centre of mass.
    FVector GetUnrealWorldVelocity() const;
    /// World space, rad/s.
    FVector GetUnrealWorldAngularVelocityInRadians() const;
    /// v + ω × (Point − centre of mass), cm/s; Point in world space, cm.
    FVector GetUnrealWorldVelocityAtPoint(const FVector& Point) const;
    /// cm/s; visible to the next getter.
    void SetLinearVelocity(const FVector& NewVel, bool bAddToCurrent, bool bAutoWake = true);
    /// rad/s; visible to the next getter.
    void SetAngularVelocityInRadians(const FVector& NewAngVel, bool bAddToCurrent, bool bAutoWake = true);

    // ---- Forces (ignored unless simulating; forces act in the next step and are then cleared) ----
    /// kg·cm/s² at the centre of mass; with bAccelChange, cm/s² for any mass.
    void AddForce(const FVector& Force, bool bAllowSubstepping = true, bool bAccelChange = false);
    /// kg·cm/s² at a world point (cm), or a local force at a local point with bIsLocalForce;
    /// adds the torque (Position − centre of mass) × Force.
    void AddForceAtPosition(const FVector& Force, const FVector& Position, bool bAllowSubstepping = true, bool bIsLocalForce = false);
    /// kg·cm²/s² about world axes; with bAccelChange, rad/s² for any inertia.
    void AddTorqueInRadians(const FVector& Torque, bool bAllowSubstepping = true, bool bAccelChange = false);
    /// kg·cm/s now; with bVelChange, cm/s for any mass.
    void AddImpulse(const FVector& Impulse, bool bVelChange);
    /// kg·cm/s at a world point (cm), now.
    void AddImpulseAtPosition(const FVector& Impulse, const FVector& Position);
    /// Drops the forces and torques added since the last step.
    void ClearForces();

    // ---- Sleep and stabilisation ----
    void WakeInstance();          // the body simulates again
    void PutInstanceToSleep();    // stops a simulating body until woken
    bool IsInstanceAwake() const; // simulating and not asleep
    /// cm²/s² of mass-normalised kinetic energy (½v² + ½ωᵀ(I/m)ω) below which the body may
    /// fall asleep; 0 never. Until set the scene's default speeds apply.
    void SetSleepThreshold(float EnergyPerKg);
    float GetSleepThreshold() const { return SleepThreshold; } // cm²/s²; below 0 while the scene's default applies
    /// cm²/s² of mass-normalised kinetic energy below which the body's linear and angular
    /// velocities are zeroed at the start of every sub-step, before forces act; 0 turns it off.
    void SetStabilizationThreshold(float EnergyPerKg) { StabilizationThreshold = FMath::Max(EnergyPerKg, 0.f); }
    float GetStabilizationThreshold() const { return StabilizationThreshold; } // cm²/s²
    /// ½v² + ½ωᵀ(I/m)ω, cm²/s²; 0 for a body that does not simulate.
    float GetMassNormalizedKineticEnergy() const;

    // ---- Collision settings ----
    /// The mode in effect: NoCollision while the owner actor has collision off.
    ECollisionEnabled::Type GetCollisionEnabled() const;
    void SetCollisionEnabled(ECollisionEnabled::Type NewType);                            // contacts are filtered anew
    void SetObjectType(ECollisionChannel Channel);                                        // contacts are filtered anew
    void SetResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse); // contacts are filtered anew
    void SetResponseToAllChannels(ECollisionResponse NewResponse);                        // contacts are filtered anew
    void SetResponseToChannels(const FCollisionResponseContainer& NewResponses);          // contacts are filtered anew
    /// This body's own response to Channel.
    ECollisionResponse GetResponseToChannel(ECollisionChannel Channel) const { return CollisionResponses.GetResponse(Channel); }
    bool HasQueryCollision() const;   // traces and overlaps see it (owner's collision included)
    bool HasPhysicsCollision() const; // bodies touch it (owner's collision included)
    /// The material of the simple shapes: the override, else the body setup's; may be null.
    UPhysicalMaterial* GetSimplePhysicalMaterial() const;
    void SetPhysMaterialOverride(UPhysicalMaterial* NewMaterial); // updates friction, bounce and mass

private:
    friend struct FBodyInstanceScene; // the scene side, physics/BodyInstanceScene.h
    struct FRuntime;
    void CopySettings(const FBodyInstance& Other);
    void ApplyMassProperties();
    void ApplyMaterial();
    void ApplyCollisionFlags();
    void ApplySleepThreshold();
    void RefreshFilter();
    /// True (the value is refused) when bFinite is false; says so in the log the first time for this body.
    bool RefuseNonFinite(bool bFinite, const char* What);

    UPrimitiveComponent* OwnerComponent = nullptr;
    std::unique_ptr<FRuntime> Runtime;
    // State read or written on every force and velocity call, kept beside the settings.
    btRigidBody* RigidBody = nullptr;            // the body while it exists
    float Mass = 0.f;                            // kg
    FVector PendingForce = FVector::ZeroVector;  // kg·cm/s², world, for the next step
    FVector PendingTorque = FVector::ZeroVector; // kg·cm²/s², world, for the next step
    bool bHasPendingForce = false;
    bool bShapeCanSimulate = false;     // the body's shape can be dynamic
    bool bReportedNonFinite = false;    // a non-finite value was refused and logged
    float SleepThreshold = -1.f;        // cm²/s²; below 0: the scene's default speeds
    float StabilizationThreshold = 0.f; // cm²/s²; 0: off
    // The body's motion as of its last change, so that readers need not reach into the body.
    FVector CachedCOM = FVector::ZeroVector;             // world, cm
    FVector CachedLinearVelocity = FVector::ZeroVector;  // world, cm/s
    FVector CachedAngularVelocity = FVector::ZeroVector; // world, rad/s

    /// Copies the body's centre of mass and velocities into the cache.
    void SyncStateFromBody();
};
