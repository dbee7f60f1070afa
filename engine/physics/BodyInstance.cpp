/*
 * Couples one component's collision settings to a Bullet rigid body, converting between the
 * component's centimetres and the scene's metres measured at the centre of mass. Settings live in
 * the instance and can be changed with no body; InitBody builds the body and applies them, and
 * TermBody takes it down. Forces are summed up until PreSubstep hands them to Bullet and PostStep
 * clears them, while velocities and impulses change the body at once. Code that changes the body's
 * motion then refreshes the cached state, which the velocity getters read. Non-finite input is
 * refused, and a step that yields a non-finite state is rolled back.
 */
#include "physics/BodyInstance.h"

#include "physics/BodyInstanceScene.h"

#include "core/Log.h"
#include "object/Reflection.h"
#include "physics/BodySetup.h"
#include "physics/ConstraintInstance.h"
#include "physics/PhysicalMaterial.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsShapeBuilder.h"
#include "physics/PhysicsUnits.h"
#include "world/Actor.h"
#include "world/PrimitiveComponent.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>

namespace
{
// Friction and restitution used when neither the override nor the body setup supplies a material.
constexpr float DefaultFriction = 0.7f;
constexpr float DefaultRestitution = 0.3f;
constexpr float DefaultDensity = 1.f; // g/cm³
// Bullet treats a mass of zero as immovable, so a simulated body needs a mass above it.
constexpr float MinMassKg = 1.e-3f;
// Below these speeds a body may fall asleep (m/s and rad/s).
constexpr btScalar SleepLinearSpeed = 0.01f;
constexpr btScalar SleepAngularSpeed = 0.01f;

// Finite in cm as well as in the scene's metres (a scene length can overflow once scaled up).
bool IsFinite(const btVector3& V)
{
    // Angular velocities and inertias are passed through here too; for them the scaling only makes
    // the limit stricter.
    return !PhysicsUnits::FromScene(V).ContainsNaN();
}

bool IsFinite(const btTransform& T)
{
    const btQuaternion Q = T.getRotation();
    return IsFinite(T.getOrigin()) && std::isfinite(Q.x()) && std::isfinite(Q.y()) && std::isfinite(Q.z()) && std::isfinite(Q.w());
}
} // namespace

// Exists exactly as long as the body does: InitBody creates it and TermBody resets it. Shape is
// declared before Body so that the body, which points at the collision shape, is destroyed first.
struct FBodyInstance::FRuntime
{
    FPhysScene* Scene = nullptr;
    FBuiltBodyShape Shape;
    std::unique_ptr<btRigidBody> Body;
    bool bKinematicMoved = false;                             // moved without teleport since the last step
    btTransform KinematicStart = btTransform::getIdentity();  // pose at the last step
    btTransform KinematicTarget = btTransform::getIdentity(); // pose the component moved to
    btTransform LastFinite = btTransform::getIdentity();      // pose after the last step that stayed finite
    // Not owned. TermBody ends these constraints before the body leaves the scene.
    TArray<FConstraintInstance*> Constraints;
};

UScriptStruct* FBodyInstance::StaticStruct()
{
    // Built on the first call and shared by later ones.
    static UScriptStruct* Struct = DefineStruct<FBodyInstance>("/Script/Engine", "BodyInstance", [](TStructBuilder<FBodyInstance>& B) {
        B.Property("bSimulatePhysics", &FBodyInstance::bSimulatePhysics, Reflect::EditReadOnly);
        B.Property("bEnableGravity", &FBodyInstance::bEnableGravity, Reflect::EditReadOnly);
        B.Property("bOverrideMass", &FBodyInstance::bOverrideMass, Reflect::EditReadOnly);
        B.Property("MassInKgOverride", &FBodyInstance::MassInKgOverride, Reflect::EditReadOnly);
        B.Property("LinearDamping", &FBodyInstance::LinearDamping, Reflect::EditReadOnly);
        B.Property("AngularDamping", &FBodyInstance::AngularDamping, Reflect::EditReadOnly);
        B.Property("CollisionEnabled", &FBodyInstance::CollisionEnabled, Reflect::EditReadOnly);
        B.Property("ObjectType", &FBodyInstance::ObjectType, Reflect::EditReadOnly);
        B.Property("PhysMaterialOverride", &FBodyInstance::PhysMaterialOverride, Reflect::EditReadOnly);
        B.Property("CollisionResponses", &FBodyInstance::CollisionResponses, Reflect::EditReadOnly);
    });
    return Struct;
}

FBodyInstance::FBodyInstance() : CollisionResponses(FCollisionResponseContainer::GetDefaultResponseContainer()) {}

FBodyInstance::~FBodyInstance()
{
    // The scene and the Bullet body both hold a pointer to this instance, so the body must go
    // first. Without a body this does nothing.
    FBodyInstanceScene::TermBody(*this);
}

// A copy takes the settings alone and has no body until InitBody is called for it.
FBodyInstance::FBodyInstance(const FBodyInstance& Other)
{
    CopySettings(Other);
}

// The target keeps its own component and body. Only the fields are written; nothing is pushed to a
// live body here.
FBodyInstance& FBodyInstance::operator=(const FBodyInstance& Other)
{
    if (this != &Other)
    {
        CopySettings(Other);
    }
    return *this;
}

// Covers the same ten settings that StaticStruct registers, so a setting added there needs a line
// here as well.
void FBodyInstance::CopySettings(const FBodyInstance& Other)
{
    bSimulatePhysics = Other.bSimulatePhysics;
    bEnableGravity = Other.bEnableGravity;
    bOverrideMass = Other.bOverrideMass;
    MassInKgOverride = Other.MassInKgOverride;
    LinearDamping = Other.LinearDamping;
    AngularDamping = Other.AngularDamping;
    CollisionEnabled = Other.CollisionEnabled;
    ObjectType = Other.ObjectType;
    PhysMaterialOverride = Other.PhysMaterialOverride;
    CollisionResponses = Other.CollisionResponses;
}

// Returns true when the value is bad and the caller must drop it. One flag serves all kinds of
// value, so a refused velocity also silences the warning for a later refused force; the refusal
// itself still happens.
bool FBodyInstance::RefuseNonFinite(bool bFinite, const char* What)
{
    if (bFinite)
    {
        return false;
    }
    if (!bReportedNonFinite)
    {
        bReportedNonFinite = true;
        const AActor* Actor = OwnerComponent ? OwnerComponent->GetOwner() : nullptr;
        Logf(ELogLevel::Warning, "%s.%s: the physics body refused a non-finite %s (reported once)", Actor ? *Actor->GetName() : "(no actor)",
            OwnerComponent ? *OwnerComponent->GetName() : "(no component)", What);
    }
    return true;
}

// Runtime and RigidBody are set and cleared together, so a true result also allows Runtime to be
// dereferenced.
bool FBodyInstance::IsValidBodyInstance() const
{
    return RigidBody != nullptr;
}

FPhysScene* FBodyInstance::GetPhysicsScene() const
{
    return Runtime ? Runtime->Scene : nullptr;
}

// InitBody takes bShapeCanSimulate from the shape and TermBody clears it, so the setters that pass
// this test go on to use the body without a separate null check.
bool FBodyInstance::IsInstanceSimulatingPhysics() const
{
    return bSimulatePhysics && bShapeCanSimulate;
}

// ---- Life cycle ----

// ---- Mass, material and flags ----

UPhysicalMaterial* FBodyInstance::GetSimplePhysicalMaterial() const
{
    // The override wins over the body setup's material. Null is a normal result and makes the
    // callers use the defaults above.
    if (PhysMaterialOverride)
    {
        return PhysMaterialOverride;
    }
    const UBodySetup* BodySetup = OwnerComponent ? OwnerComponent->GetBodySetup() : nullptr;
    return BodySetup ? BodySetup->PhysMaterial : nullptr;
}

void FBodyInstance::SetPhysMaterialOverride(UPhysicalMaterial* NewMaterial)
{
    PhysMaterialOverride = NewMaterial;
    if (IsValidBodyInstance())
    {
        ApplyMaterial();
        // The material's density feeds the mass, so the mass has to be worked out again, not just
        // the friction.
        ApplyMassProperties();
    }
}

void FBodyInstance::ApplyMaterial()
{
    const UPhysicalMaterial* Material = GetSimplePhysicalMaterial();
    RigidBody->setFriction(Material ? Material->Friction : DefaultFriction);
    RigidBody->setRestitution(Material ? Material->Restitution : DefaultRestitution);
}

// Works out the mass, then makes the body dynamic or kinematic to match. InitBody must have set
// the scene, shape and transform first, as gravity and the world inertia are derived from them.
void FBodyInstance::ApplyMassProperties()
{
    const UPhysicalMaterial* Material = GetSimplePhysicalMaterial();
    const float Density = Material ? Material->Density : DefaultDensity;
    // cm³ times g/cm³ gives grams, and 1e-3 turns them into kg: a cube of 100 cm has 1,000,000
    // cm³, so 1000 kg at density 1.
    const float VolumeMass = Runtime->Shape.VolumeCm3 * DefaultDensity * 1.e-3f;
    float Candidate = bOverrideMass ? MassInKgOverride : Runtime->Shape.VolumeCm3 * Density * 1.e-3f;
    // The inertia is tested as well because it can overflow while the mass alone is still finite.
    if (RefuseNonFinite(std::isfinite(Candidate) && IsFinite(Runtime->Shape.InertiaPerKg * Candidate), "mass"))
    {
        // The shape's volume at the default density, or the least mass.
        Candidate = IsFinite(Runtime->Shape.InertiaPerKg * VolumeMass) ? VolumeMass : MinMassKg;
    }
    // An override of 0 or less, or a shape without volume, ends up at 0.001 kg.
    Mass = FMath::Max(Candidate, MinMassKg);
    btRigidBody* Body = Runtime->Body.get();
    if (IsInstanceSimulatingPhysics())
    {
        // InertiaPerKg is the inertia of one kilogram of this shape, so it scales linearly with
        // the mass.
        Body->setMassProps(Mass, Runtime->Shape.InertiaPerKg * Mass);
        Body->setCollisionFlags(Body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        Body->setActivationState(ACTIVE_TAG);
    }
    else
    {
        // Bullet marks a body of zero mass as static, so the flags are set after this call to turn
        // it into a kinematic one. Mass keeps the computed value, which GetBodyMass still reports.
        Body->setMassProps(0, btVector3(0, 0, 0));
        Body->setCollisionFlags((Body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
        Body->setLinearVelocity(btVector3(0, 0, 0));
        Body->setAngularVelocity(btVector3(0, 0, 0));
    }
    // Bullet keeps the inverse inertia in world axes, which must be rebuilt from the new local
    // inertia and the current rotation.
    Body->updateInertiaTensor();
    // Bullet stores gravity as a force, acceleration times mass, so it must be set again after the
    // mass changes.
    SetEnableGravity(bEnableGravity);
    SyncStateFromBody();
}

void FBodyInstance::ApplyCollisionFlags()
{
    btRigidBody* Body = Runtime->Body.get();
    int Flags = Body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // The body stays in the scene without physics collision; its contacts just no longer push
    // anything.
    if (!HasPhysicsCollision())
    {
        Flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    Body->setCollisionFlags(Flags);
}

void FBodyInstance::RefreshFilter()
{
    if (IsValidBodyInstance())
    {
        // Bullet fixes a body's collision group and mask when it is added to the world, so a
        // filter change counts only after the body is added again. The flags are brought up to
        // date before that.
        ApplyCollisionFlags();
        Runtime->Scene->ReaddRigidBody(this);
    }
}

float FBodyInstance::GetBodyMass() const
{
    return IsValidBodyInstance() ? Mass : 0.f;
}

void FBodyInstance::SetMassOverride(float MassInKg, bool bNewOverrideMass)
{
    bOverrideMass = bNewOverrideMass;
    MassInKgOverride = MassInKg;
    // Without a body the values are only stored; InitBody reads them through ApplyMassProperties.
    if (IsValidBodyInstance())
    {
        ApplyMassProperties();
    }
}

FVector FBodyInstance::GetBodyInertiaTensor() const
{
    if (!IsValidBodyInstance())
    {
        return FVector::ZeroVector;
    }
    // Computed from the shape, not read from Bullet, because Bullet holds zero inertia for a
    // kinematic body. The result is about the principal axes, those of GetMassSpace.
    const btVector3 I = Runtime->Shape.InertiaPerKg * Mass;
    return FVector(PhysicsUnits::InertiaFromScene(I.x()), PhysicsUnits::InertiaFromScene(I.y()), PhysicsUnits::InertiaFromScene(I.z()));
}

FTransform FBodyInstance::GetUnrealWorldTransform() const
{
    // The body knows no scale, so the result has scale one.
    return IsValidBodyInstance() ? FBodyInstanceScene::GetComponentTransformFromBody(*this, FVector::OneVector) : FTransform::Identity;
}

FTransform FBodyInstance::GetMassSpaceLocal() const
{
    return Runtime ? Runtime->Shape.LocalCOM : FTransform::Identity;
}

FTransform FBodyInstance::GetMassSpace() const
{
    return IsValidBodyInstance() ? PhysicsUnits::FromScene(RigidBody->getWorldTransform()) : FTransform::Identity;
}

void FBodyInstance::SetInstanceSimulatePhysics(bool bSimulate)
{
    // Taken before the flag changes, so that the comparison below can detect a switch.
    const bool bWasSimulating = IsInstanceSimulatingPhysics();
    bSimulatePhysics = bSimulate;
    if (!IsValidBodyInstance())
    {
        return;
    }
    // This shape was built in a form that cannot simulate, so the component must build its physics
    // state anew. bSimulatePhysics is already set by then, and nothing of the old Runtime may be
    // touched after the call.
    if (bSimulate && !Runtime->Shape.bCanSimulate)
    {
        OwnerComponent->RecreatePhysicsState();
        return;
    }
    if (bWasSimulating != IsInstanceSimulatingPhysics())
    {
        ApplyMassProperties();
        // Lets the world register the body again with its new dynamic or kinematic flags.
        Runtime->Scene->ReaddRigidBody(this);
    }
}

void FBodyInstance::SetEnableGravity(bool bGravityEnabled)
{
    bEnableGravity = bGravityEnabled;
    if (!IsValidBodyInstance())
    {
        return;
    }
    btRigidBody* Body = Runtime->Body.get();
    if (bGravityEnabled)
    {
        Body->setFlags(Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        Body->setGravity(btVector3(0, 0, Runtime->Scene->GetSceneGravityZ()));
    }
    else
    {
        // Without this flag Bullet would give a dynamic body the world's gravity again whenever it
        // is added, undoing the zero set below.
        Body->setFlags(Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        Body->setGravity(btVector3(0, 0, 0));
    }
}

// ---- Velocities ----

FVector FBodyInstance::GetUnrealWorldVelocity() const
{
    // A body that is not simulated reports zero, even while its component moves it.
    return IsInstanceSimulatingPhysics() ? CachedLinearVelocity : FVector::ZeroVector;
}

FVector FBodyInstance::GetUnrealWorldAngularVelocityInRadians() const
{
    return IsInstanceSimulatingPhysics() ? CachedAngularVelocity : FVector::ZeroVector;
}

FVector FBodyInstance::GetUnrealWorldVelocityAtPoint(const FVector& Point) const
{
    // The spin adds ω × r: turning at (0, 0, 2) rad/s, a point 100 cm along X from the centre of
    // mass gains (0, 200, 0) cm/s.
    return IsInstanceSimulatingPhysics() ? CachedLinearVelocity + (CachedAngularVelocity ^ (Point - CachedCOM)) : FVector::ZeroVector;
}

// Must follow each change to the body's motion, or the getters and the lever arm in
// AddForceAtPosition use old values. Angular velocity contains no length, so it is converted
// without the metre scale.
void FBodyInstance::SyncStateFromBody()
{
    if (RigidBody)
    {
        CachedCOM = PhysicsUnits::FromScene(RigidBody->getCenterOfMassPosition());
        CachedLinearVelocity = PhysicsUnits::FromScene(RigidBody->getLinearVelocity());
        CachedAngularVelocity = PhysicsUnits::DirFromScene(RigidBody->getAngularVelocity());
    }
}

void FBodyInstance::SetLinearVelocity(const FVector& NewVel, bool bAddToCurrent, bool bAutoWake)
{
    if (!IsInstanceSimulatingPhysics())
    {
        return;
    }
    btRigidBody* Body = Runtime->Body.get();
    const btVector3 Velocity = PhysicsUnits::ToScene(NewVel);
    const btVector3 Result = bAddToCurrent ? Body->getLinearVelocity() + Velocity : Velocity;
    // Tests the sum and not the input, since two finite velocities can overflow when added. A
    // refused call leaves the body as it was.
    if (RefuseNonFinite(IsFinite(Result), "velocity"))
    {
        return;
    }
    Body->setLinearVelocity(Result);
    // Without the wake, a sleeping body stores the velocity but does not move until something
    // activates it.
    if (bAutoWake)
    {
        Body->activate(true);
    }
    SyncStateFromBody();
}

void FBodyInstance::SetAngularVelocityInRadians(const FVector& NewAngVel, bool bAddToCurrent, bool bAutoWake)
{
    if (!IsInstanceSimulatingPhysics())
    {
        return;
    }
    btRigidBody* Body = Runtime->Body.get();
    const btVector3 Velocity = PhysicsUnits::DirToScene(NewAngVel);
    const btVector3 Result = bAddToCurrent ? Body->getAngularVelocity() + Velocity : Velocity;
    if (RefuseNonFinite(IsFinite(Result), "angular velocity"))
    {
        return;
    }
    Body->setAngularVelocity(Result);
    if (bAutoWake)
    {
        Body->activate(true);
    }
    SyncStateFromBody();
}

// ---- Forces ----

void FBodyInstance::AddForce(const FVector& Force, bool /*bAllowSubstepping*/, bool bAccelChange)
{
    if (!IsInstanceSimulatingPhysics())
    {
        return;
    }
    // An acceleration becomes a force through the mass: 980 cm/s² on 10 kg adds 9800 kg·cm/s².
    const FVector Sum = PendingForce + (bAccelChange ? Force * Mass : Force);
    if (RefuseNonFinite(!Force.ContainsNaN() && !Sum.ContainsNaN(), "force"))
    {
        return;
    }
    // Kept here instead of going to Bullet, so that PreSubstep can apply the same force in every
    // sub-step.
    PendingForce = Sum;
    bHasPendingForce = true; // wakes the body when the step applies it
}

void FBodyInstance::AddForceAtPosition(const FVector& Force, const FVector& Position, bool /*bAllowSubstepping*/, bool bIsLocalForce)
{
    if (!IsInstanceSimulatingPhysics())
    {
        return;
    }
    FVector WorldForce = Force;
    FVector WorldPosition = Position;
    if (bIsLocalForce)
    {
        const FTransform& ToWorld = OwnerComponent->GetComponentTransform();
        // The force is only rotated, so the component's scale does not change its strength; the
        // position takes the full transform with scale.
        WorldForce = ToWorld.TransformVectorNoScale(Force);
        WorldPosition = ToWorld.TransformPosition(Position);
    }
    const FVector Arm = WorldPosition - CachedCOM;
    const FVector ForceSum = PendingForce + WorldForce;
    // Torque is arm × force: an arm of (100, 0, 0) with a force of (0, 0, 50) adds (0, -5000, 0).
    const FVector TorqueSum = PendingTorque + (Arm ^ WorldForce);
    // Both sums are tested before either is stored, so a refused call leaves no force without its
    // torque.
    if (RefuseNonFinite(!Force.ContainsNaN() && !Position.ContainsNaN() && !ForceSum.ContainsNaN() && !TorqueSum.ContainsNaN(), "force"))
    {
        return;
    }
    PendingForce = ForceSum;
    PendingTorque = TorqueSum;
    bHasPendingForce = true;
}

void FBodyInstance::AddTorqueInRadians(const FVector& Torque, bool /*bAllowSubstepping*/, bool bAccelChange)
{
    if (!IsInstanceSimulatingPhysics())
    {
        return;
    }
    FVector WorldTorque = Torque;
    if (bAccelChange)
    {
        // Inertia about world axes: R diag(I) Rᵀ applied to the angular acceleration.
        const FQuat Rotation = GetMassSpace().GetRotation();
        // About the principal axes the inertia is diagonal, so the product is taken per axis: an
        // acceleration of (1, 1, 0) with inertia (2, 4, 4) gives a torque of (2, 4, 0).
        const FVector Local = Rotation.UnrotateVector(Torque) * GetBodyInertiaTensor();
        WorldTorque = Rotation.RotateVector(Local);
    }
    const FVector Sum = PendingTorque + WorldTorque;
    if (RefuseNonFinite(!Torque.ContainsNaN() && !Sum.ContainsNaN(), "torque"))
    {
        return;
    }
    PendingTorque = Sum;
    bHasPendingForce = true;
}

void FBodyInstance::AddImpulse(const FVector& Impulse, bool bVelChange)
{
    if (!IsInstanceSimulatingPhysics())
    {
        return;
    }
    // The impulse is applied first and its result tested, so the old velocity is kept for putting
    // back.
    const btVector3 Linear = RigidBody->getLinearVelocity();
    // Bullet divides an impulse by the mass, so a wanted velocity change is multiplied by it
    // beforehand.
    RigidBody->applyCentralImpulse(PhysicsUnits::ToScene(bVelChange ? Impulse * Mass : Impulse));
    if (RefuseNonFinite(!Impulse.ContainsNaN() && IsFinite(RigidBody->getLinearVelocity()), "impulse"))
    {
        RigidBody->setLinearVelocity(Linear);
        return;
    }
    RigidBody->activate(true);
    SyncStateFromBody();
}

void FBodyInstance::AddImpulseAtPosition(const FVector& Impulse, const FVector& Position)
{
    if (!IsInstanceSimulatingPhysics())
    {
        return;
    }
    btRigidBody* Body = Runtime->Body.get();
    const btVector3 Linear = Body->getLinearVelocity();
    const btVector3 Angular = Body->getAngularVelocity();
    // Bullet expects the point relative to the centre of mass. An off-centre impulse changes both
    // velocities, hence both are saved above and restored on refusal.
    Body->applyImpulse(PhysicsUnits::ToScene(Impulse), PhysicsUnits::ToScene(Position) - Body->getCenterOfMassPosition());
    if (RefuseNonFinite(
            !Impulse.ContainsNaN() && !Position.ContainsNaN() && IsFinite(Body->getLinearVelocity()) && IsFinite(Body->getAngularVelocity()),
            "impulse"))
    {
        Body->setLinearVelocity(Linear);
        Body->setAngularVelocity(Angular);
        return;
    }
    Body->activate(true);
    SyncStateFromBody();
}

// PostStep calls this after the whole step, not between sub-steps.
void FBodyInstance::ClearForces()
{
    PendingForce = FVector::ZeroVector;
    PendingTorque = FVector::ZeroVector;
    bHasPendingForce = false;
}

// ---- Sleep ----

void FBodyInstance::WakeInstance()
{
    if (IsValidBodyInstance())
    {
        // The argument forces activation; otherwise Bullet ignores the call for a kinematic body.
        RigidBody->activate(true);
    }
}

void FBodyInstance::PutInstanceToSleep()
{
    if (IsInstanceSimulatingPhysics())
    {
        // The velocities are cleared so the body does not resume its old motion on waking. Pending
        // forces are kept and wake it in the next step.
        RigidBody->setLinearVelocity(btVector3(0, 0, 0));
        RigidBody->setAngularVelocity(btVector3(0, 0, 0));
        RigidBody->setActivationState(ISLAND_SLEEPING);
    }
    SyncStateFromBody();
}

void FBodyInstance::SetSleepThreshold(float EnergyPerKg)
{
    // A negative stored value means the default speeds, so negative input is raised to 0. No speed
    // is below a threshold of 0, so Bullet then finds no body slow enough to sleep.
    SleepThreshold = FMath::Max(EnergyPerKg, 0.f);
    ApplySleepThreshold();
}

void FBodyInstance::ApplySleepThreshold()
{
    // With no body the threshold is just kept; InitBody applies it later.
    if (!RigidBody)
    {
        return;
    }
    if (SleepThreshold < 0.f)
    {
        RigidBody->setSleepingThresholds(SleepLinearSpeed, SleepAngularSpeed);
        return;
    }
    // The speeds at which all the energy is in one kind of motion: ½v² = E, ½(I/m)ω² = E.
    const btScalar Energy = PhysicsUnits::LengthToScene(PhysicsUnits::LengthToScene(SleepThreshold)); // m²/s²
    const btVector3& Inertia = Runtime->Shape.InertiaPerKg;                                           // m²
    const btScalar MeanInertia = (Inertia.x() + Inertia.y() + Inertia.z()) / 3;
    // A threshold of 50 cm²/s² is 0.005 m²/s², which gives √0.01 = 0.1 m/s, that is 10 cm/s.
    const btScalar Linear = btSqrt(2 * Energy);
    // A shape without inertia would divide by zero, so its angular threshold is 0.
    const btScalar Angular = MeanInertia > 0 ? btSqrt(2 * Energy / MeanInertia) : 0;
    RigidBody->setSleepingThresholds(Linear, Angular);
}

float FBodyInstance::GetMassNormalizedKineticEnergy() const
{
    if (!IsInstanceSimulatingPhysics())
    {
        return 0.f;
    }
    const btVector3 Inertia = Runtime->Shape.InertiaPerKg;                                                          // m², principal
    // The transposed basis is the inverse rotation. It brings the spin from world axes to the
    // principal axes, where the inertia is diagonal.
    const btVector3 Spin = RigidBody->getWorldTransform().getBasis().transpose() * RigidBody->getAngularVelocity(); // rad/s, principal axes
    const btScalar Linear = RigidBody->getLinearVelocity().length2();                                               // m²/s²
    const btScalar Angular = Inertia.x() * Spin.x() * Spin.x() + Inertia.y() * Spin.y() * Spin.y() + Inertia.z() * Spin.z() * Spin.z();
    // Same unit as SleepThreshold: 0.1 m/s without spin gives 0.5 · 0.01 · 10000 = 50 cm²/s².
    return 0.5f * static_cast<float>(Linear + Angular) * 1.e4f; // cm²/s²
}

bool FBodyInstance::IsInstanceAwake() const
{
    // A pending force counts as awake because the next sub-step will activate the body.
    return IsInstanceSimulatingPhysics() && (bHasPendingForce || RigidBody->isActive());
}

// ---- Collision settings ----

ECollisionEnabled::Type FBodyInstance::GetCollisionEnabled() const
{
    const AActor* Owner = OwnerComponent ? OwnerComponent->GetOwner() : nullptr;
    // An actor with collision switched off overrides the body's own setting. The flags and filter
    // are stored in the scene, so a change of that switch needs RefreshFilter to reach a live
    // body.
    return Owner && !Owner->GetActorEnableCollision() ? ECollisionEnabled::NoCollision : CollisionEnabled.GetValue();
}

bool FBodyInstance::HasQueryCollision() const
{
    const ECollisionEnabled::Type Mode = GetCollisionEnabled();
    return Mode == ECollisionEnabled::QueryOnly || Mode == ECollisionEnabled::QueryAndPhysics;
}

bool FBodyInstance::HasPhysicsCollision() const
{
    const ECollisionEnabled::Type Mode = GetCollisionEnabled();
    return Mode == ECollisionEnabled::PhysicsOnly || Mode == ECollisionEnabled::QueryAndPhysics;
}

void FBodyInstance::SetCollisionEnabled(ECollisionEnabled::Type NewType)
{
    // An unchanged value skips the costly removal and re-adding of the body; the setters below do
    // the same.
    if (CollisionEnabled != NewType)
    {
        CollisionEnabled = NewType;
        RefreshFilter();
    }
}

void FBodyInstance::SetObjectType(ECollisionChannel Channel)
{
    check(FCollisionResponseContainer::IsValidChannel(Channel));
    if (ObjectType != Channel)
    {
        ObjectType = Channel;
        RefreshFilter();
    }
}

void FBodyInstance::SetResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
    if (CollisionResponses.SetResponse(Channel, NewResponse))
    {
        RefreshFilter();
    }
}

void FBodyInstance::SetResponseToAllChannels(ECollisionResponse NewResponse)
{
    if (CollisionResponses.SetAllChannels(NewResponse))
    {
        RefreshFilter();
    }
}

void FBodyInstance::SetResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
    if (!(CollisionResponses == NewResponses))
    {
        CollisionResponses = NewResponses;
        RefreshFilter();
    }
}

// ---- Transforms and stepping ----

// ---- Scene side ----

btRigidBody* FBodyInstanceScene::GetRigidBody(const FBodyInstance& Instance)
{
    return Instance.RigidBody;
}

// Takes over the built shape and puts a new body into the scene. The instance must stay at its
// address while the body lives, because Bullet and the scene keep pointers to it.
void FBodyInstanceScene::InitBody(
    FBodyInstance& Instance, UPrimitiveComponent* Owner, FPhysScene* InScene, FBuiltBodyShape&& Shape, const FTransform& ComponentToWorld)
{
    check(Owner && InScene && Shape.Shape);
    // An instance that already has a body gives it up first, along with its constraints.
    TermBody(Instance);
    Instance.OwnerComponent = Owner;
    Instance.CachedLinearVelocity = FVector::ZeroVector;
    Instance.CachedAngularVelocity = FVector::ZeroVector;
    Instance.Runtime = std::make_unique<FBodyInstance::FRuntime>();
    Instance.Runtime->Scene = InScene;
    Instance.Runtime->Shape = std::move(Shape);
    // Starts with zero mass and no motion state; ApplyMassProperties sets the real mass below.
    btRigidBody::btRigidBodyConstructionInfo Info(0, nullptr, Instance.Runtime->Shape.Shape);
    Instance.Runtime->Body = std::make_unique<btRigidBody>(Info);
    Instance.RigidBody = Instance.Runtime->Body.get();
    // Must precede ApplyMassProperties, which uses it to choose between dynamic and kinematic.
    Instance.bShapeCanSimulate = Instance.Runtime->Shape.bCanSimulate;
    btRigidBody* Body = Instance.RigidBody;
    Body->setUserPointer(&Instance);
    Instance.ApplySleepThreshold();
    Body->setDamping(0, 0); // damping is applied by PreSubstep in the engine's form
    btTransform Start = GetBodySceneTransformFor(Instance, ComponentToWorld);
    // A bad start pose is replaced by the scene's origin, so the body still comes into being.
    if (Instance.RefuseNonFinite(IsFinite(Start), "position"))
    {
        Start = btTransform::getIdentity();
    }
    Instance.Runtime->LastFinite = Start;
    Body->setWorldTransform(Start);
    // Both poses must match, or the first kinematic move would start from the wrong place.
    Body->setInterpolationWorldTransform(Start);
    Instance.ApplyMassProperties();
    Instance.ApplyMaterial();
    Instance.ApplyCollisionFlags();
    // Comes last, since the world reads the body's flags and pose on adding it.
    InScene->AddBody(&Instance);
}

void FBodyInstanceScene::TermBody(FBodyInstance& Instance)
{
    if (!Instance.Runtime)
    {
        return;
    }
    // Iterates over a copy, because ending a constraint can call RemoveConstraint and shrink the
    // list.
    const TArray<FConstraintInstance*> Constraints = Instance.Runtime->Constraints;
    for (FConstraintInstance* Constraint : Constraints)
    {
        Constraint->TermConstraint();
    }
    // The scene must let go of the body before Runtime.reset() destroys it.
    Instance.Runtime->Scene->RemoveBody(&Instance);
    Instance.RigidBody = nullptr;
    Instance.bShapeCanSimulate = false;
    Instance.Mass = 0.f;
    Instance.ClearForces();
    Instance.Runtime.reset();
}

void FBodyInstanceScene::AddConstraint(FBodyInstance& Instance, FConstraintInstance* Constraint)
{
    check(Instance.Runtime != nullptr);
    Instance.Runtime->Constraints.AddUnique(Constraint);
}

void FBodyInstanceScene::RemoveConstraint(FBodyInstance& Instance, FConstraintInstance* Constraint)
{
    // The body may already be gone when a constraint ends, and then there is no list to edit.
    if (Instance.Runtime)
    {
        Instance.Runtime->Constraints.RemoveSingle(Constraint);
    }
}

// A kinematic body moved without teleport gets a velocity from the move, so it can push others.
// Other moves just place the body; a simulated one keeps its velocity unless the teleport asks for
// a reset.
void FBodyInstanceScene::SetBodyTransform(FBodyInstance& Instance, const FTransform& ComponentToWorld, ETeleportType Teleport)
{
    if (!Instance.IsValidBodyInstance())
    {
        return;
    }
    btRigidBody* Body = Instance.Runtime->Body.get();
    const btTransform Target = GetBodySceneTransformFor(Instance, ComponentToWorld);
    if (Instance.RefuseNonFinite(IsFinite(Target), "position"))
    {
        return;
    }
    const bool bSimulating = Instance.IsInstanceSimulatingPhysics();
    if (!bSimulating && Teleport == ETeleportType::None)
    {
        // The simulation derives the kinematic velocity from the last stepped pose to this one.
        if (!Instance.Runtime->bKinematicMoved)
        {
            // Only the first move since the last step sets the start: moves from 0 to 10 and then
            // to 30 count as one move from 0 to 30.
            Instance.Runtime->KinematicStart = Body->getInterpolationWorldTransform();
            Instance.Runtime->bKinematicMoved = true;
        }
        Instance.Runtime->KinematicTarget = Target;
        Body->setWorldTransform(Target);
    }
    else
    {
        Body->setWorldTransform(Target);
        // With both poses equal Bullet sees no distance travelled, so a teleported kinematic body
        // gets no velocity from the jump.
        Body->setInterpolationWorldTransform(Target);
        Instance.Runtime->bKinematicMoved = false;
        if (bSimulating && Teleport == ETeleportType::ResetPhysics)
        {
            Body->setLinearVelocity(btVector3(0, 0, 0));
            Body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    // A later rollback then returns to this pose and not to one from before the move.
    Instance.Runtime->LastFinite = Target;
    Body->activate(true);
    // Keeps the body's bounds in the broadphase up to date between steps, so it is found at its
    // new place.
    Instance.Runtime->Scene->UpdateAabb(Body);
    Instance.SyncStateFromBody();
}

btTransform FBodyInstanceScene::GetBodySceneTransformFor(const FBodyInstance& Instance, const FTransform& ComponentToWorld)
{
    check(Instance.Runtime != nullptr);
    // The component's scale is left out, so LocalCOM must already be at the scaled size. With
    // LocalCOM at X = 10 and an unrotated component at X = 100, the body sits at 110 cm, or 1.1 m.
    return PhysicsUnits::ToScene(Instance.Runtime->Shape.LocalCOM * FTransform(ComponentToWorld.GetRotation(), ComponentToWorld.GetLocation()));
}

FTransform FBodyInstanceScene::GetComponentTransformFromBody(const FBodyInstance& Instance, const FVector& Scale)
{
    check(Instance.IsValidBodyInstance());
    // Undoes GetBodySceneTransformFor: a body at 110 cm with LocalCOM at 10 gives the component
    // 100. The scale is lost in the body, so the caller supplies it.
    FTransform Out = Instance.Runtime->Shape.LocalCOM.Inverse() * PhysicsUnits::FromScene(Instance.RigidBody->getWorldTransform());
    Out.SetScale3D(Scale);
    return Out;
}

const btCollisionShape* FBodyInstanceScene::GetComplexShape(const FBodyInstance& Instance)
{
    return Instance.Runtime ? Instance.Runtime->Shape.ComplexShape : nullptr;
}

bool FBodyInstanceScene::IsPrimaryShapeTriMesh(const FBodyInstance& Instance)
{
    return Instance.Runtime && Instance.Runtime->Shape.bPrimaryIsTriMesh;
}

bool FBodyInstanceScene::IsComplexShapeTriMesh(const FBodyInstance& Instance)
{
    // A complex shape that differs from the primary one is a triangle mesh; when they are the same
    // shape, the primary's flag decides.
    return Instance.Runtime && (Instance.Runtime->Shape.ComplexShape != Instance.Runtime->Shape.Shape || Instance.Runtime->Shape.bPrimaryIsTriMesh);
}

btTransform FBodyInstanceScene::GetComponentSceneTransform(const FBodyInstance& Instance)
{
    check(Instance.IsValidBodyInstance());
    // Bullet applies the right-hand transform first, so the order is the reverse of the FTransform
    // product in GetComponentTransformFromBody.
    return Instance.RigidBody->getWorldTransform() * PhysicsUnits::ToScene(Instance.Runtime->Shape.LocalCOM).inverse();
}

// Runs before each sub-step of H seconds. The order matters: wake, stabilise, damp, then push, so
// that new forces are neither wiped out nor damped in the same sub-step.
void FBodyInstanceScene::PreSubstep(FBodyInstance& Instance, float H, int32 SubstepIndex, int32 NumSubsteps)
{
    if (!Instance.IsValidBodyInstance())
    {
        return;
    }
    btRigidBody* Body = Instance.Runtime->Body.get();
    if (Instance.IsInstanceSimulatingPhysics())
    {
        if (Instance.bHasPendingForce)
        {
            Body->activate(); // forces wake the body they push
        }
        // Stops a body whose energy per kg is below the threshold, which removes slight jitter.
        // Forces applied further down can still move it.
        if (Instance.StabilizationThreshold > 0.f && Body->isActive() && Instance.GetMassNormalizedKineticEnergy() < Instance.StabilizationThreshold)
        {
            Body->setLinearVelocity(btVector3(0, 0, 0));
            Body->setAngularVelocity(btVector3(0, 0, 0));
        }
        if (Body->isActive())
        {
            // Dividing by 1 + H·d never reverses the motion, however large the damping: with H =
            // 0.02 and d = 5, a speed of 100 becomes 100 / 1.1 ≈ 90.9. Negative damping counts as
            // 0.
            Body->setLinearVelocity(Body->getLinearVelocity() * btScalar(1.f / (1.f + H * FMath::Max(Instance.LinearDamping, 0.f))));
            Body->setAngularVelocity(Body->getAngularVelocity() * btScalar(1.f / (1.f + H * FMath::Max(Instance.AngularDamping, 0.f))));
        }
        if (Instance.bHasPendingForce)
        {
            Body->applyCentralForce(PhysicsUnits::ToScene(Instance.PendingForce));
            Body->applyTorque(PhysicsUnits::TorqueToScene(Instance.PendingTorque));
        }
    }
    else if (Instance.Runtime->bKinematicMoved && NumSubsteps > 1)
    {
        // Spread a kinematic move evenly over the sub-steps.
        const btScalar Alpha = btScalar(SubstepIndex + 1) / btScalar(NumSubsteps);
        // With four sub-steps Alpha runs 0.25, 0.5, 0.75, 1, so the last one lands on the target.
        // A single sub-step needs none of this, as SetBodyTransform has already placed the body
        // there.
        btTransform Pose;
        Pose.setOrigin(Instance.Runtime->KinematicStart.getOrigin().lerp(Instance.Runtime->KinematicTarget.getOrigin(), Alpha));
        Pose.setRotation(Instance.Runtime->KinematicStart.getRotation().slerp(Instance.Runtime->KinematicTarget.getRotation(), Alpha));
        Body->setWorldTransform(Pose);
    }
}

void FBodyInstanceScene::PostStep(FBodyInstance& Instance)
{
    Instance.ClearForces();
    if (Instance.Runtime)
    {
        // The next kinematic move takes a new start pose.
        Instance.Runtime->bKinematicMoved = false;
        // A step that left the body non-finite is undone: the body rests where it last was.
        btRigidBody* Body = Instance.Runtime->Body.get();
        if (Instance.RefuseNonFinite(
                IsFinite(Body->getWorldTransform()) && IsFinite(Body->getLinearVelocity()) && IsFinite(Body->getAngularVelocity()),
                "state after a step"))
        {
            // Both poses are restored and the velocities cleared, so nothing non-finite is carried
            // into the next step.
            Body->setWorldTransform(Instance.Runtime->LastFinite);
            Body->setInterpolationWorldTransform(Instance.Runtime->LastFinite);
            Body->setLinearVelocity(btVector3(0, 0, 0));
            Body->setAngularVelocity(btVector3(0, 0, 0));
            Instance.Runtime->Scene->UpdateAabb(Body);
        }
        // After a rollback this stores the same pose again; otherwise it advances to the new one.
        Instance.Runtime->LastFinite = Body->getWorldTransform();
    }
    // Comes after a possible rollback, so the cache gets the restored state.
    Instance.SyncStateFromBody();
}
