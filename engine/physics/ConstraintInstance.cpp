/*
 * Keeps a joint's settings apart from the live library joint, so the settings can be edited,
 * copied and reflected whether or not a joint exists. The setters store their values and then call
 * ApplySettings, which pushes the whole set into the joint or does nothing without one.
 * InitConstraint builds the joint from one world frame, applies the stored settings and registers
 * it with the scene and the bodies; TermConstraint undoes that in reverse dependency order, and
 * also runs from the destructor and at the start of InitConstraint. The live half sits in Runtime,
 * whose being null means "no joint".
 */
#include "physics/ConstraintInstance.h"

#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "physics/BodyInstanceScene.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsUnits.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

// The live half of a constraint, created and dropped as a whole. Body1 is non-null for as long as
// this exists, because InitConstraint refuses a null one; Body2 has to be tested before use.
struct FConstraintInstance::FRuntime
{
    // Kept so that TermConstraint can take the joint out of the scene it was added to.
    FPhysScene* Scene = nullptr;
    FBodyInstance* Body1 = nullptr;
    FBodyInstance* Body2 = nullptr; // null: the world
    // Owned here; the scene receives only the raw pointer, so the joint must leave the scene
    // before this is reset.
    std::unique_ptr<btGeneric6DofSpring2Constraint> Joint;
};

// Built on the first call and shared by later ones. LCM_MAX is left out of the named values
// because it is a count, not a motion.
template <>
UEnum* StaticEnum<ELinearConstraintMotion>()
{
    static UEnum* Enum = DefineEnum<ELinearConstraintMotion>(
        "/Script/Engine", "ELinearConstraintMotion", {{"LCM_Free", LCM_Free}, {"LCM_Limited", LCM_Limited}, {"LCM_Locked", LCM_Locked}});
    return Enum;
}

template <>
UEnum* StaticEnum<EAngularConstraintMotion>()
{
    static UEnum* Enum = DefineEnum<EAngularConstraintMotion>(
        "/Script/Engine", "EAngularConstraintMotion", {{"ACM_Free", ACM_Free}, {"ACM_Limited", ACM_Limited}, {"ACM_Locked", ACM_Locked}});
    return Enum;
}

// Lists the settings by name for reflection; Runtime is left out as live state. A new setting
// needs an entry here and a line in CopySettings, or it will be missing from reflection or lost on
// copy.
UScriptStruct* FConstraintInstance::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FConstraintInstance>(
        "/Script/Engine", "ConstraintInstance", [](TStructBuilder<FConstraintInstance>& B) {
            B.Property("ConstraintBone1", &FConstraintInstance::ConstraintBone1, Reflect::EditReadOnly);
            B.Property("ConstraintBone2", &FConstraintInstance::ConstraintBone2, Reflect::EditReadOnly);
            B.Property("LinearXMotion", &FConstraintInstance::LinearXMotion, Reflect::EditReadOnly);
            B.Property("LinearYMotion", &FConstraintInstance::LinearYMotion, Reflect::EditReadOnly);
            B.Property("LinearZMotion", &FConstraintInstance::LinearZMotion, Reflect::EditReadOnly);
            B.Property("LinearLimit", &FConstraintInstance::LinearLimit, Reflect::EditReadOnly);
            B.Property("Swing1Motion", &FConstraintInstance::Swing1Motion, Reflect::EditReadOnly);
            B.Property("Swing2Motion", &FConstraintInstance::Swing2Motion, Reflect::EditReadOnly);
            B.Property("TwistMotion", &FConstraintInstance::TwistMotion, Reflect::EditReadOnly);
            B.Property("Swing1LimitDegrees", &FConstraintInstance::Swing1LimitDegrees, Reflect::EditReadOnly);
            B.Property("Swing2LimitDegrees", &FConstraintInstance::Swing2LimitDegrees, Reflect::EditReadOnly);
            B.Property("TwistLimitDegrees", &FConstraintInstance::TwistLimitDegrees, Reflect::EditReadOnly);
            B.Property("bTwistPositionDrive", &FConstraintInstance::bTwistPositionDrive, Reflect::EditReadOnly);
            B.Property("bSwingPositionDrive", &FConstraintInstance::bSwingPositionDrive, Reflect::EditReadOnly);
            B.Property("AngularDriveStiffness", &FConstraintInstance::AngularDriveStiffness, Reflect::EditReadOnly);
            B.Property("AngularDriveDamping", &FConstraintInstance::AngularDriveDamping, Reflect::EditReadOnly);
            B.Property("AngularDriveForceLimit", &FConstraintInstance::AngularDriveForceLimit, Reflect::EditReadOnly);
            B.Property("AngularRotationOffset", &FConstraintInstance::AngularRotationOffset, Reflect::EditReadOnly);
        });
    return Struct;
}

// Defaulted here rather than in the header because the unique_ptr to FRuntime needs the complete
// type to destroy it.
FConstraintInstance::FConstraintInstance() = default;

FConstraintInstance::~FConstraintInstance()
{
    TermConstraint();
}

// Takes the settings only. The copy starts without a joint, so nothing has to be applied until its
// own InitConstraint.
FConstraintInstance::FConstraintInstance(const FConstraintInstance& Other)
{
    CopySettings(Other);
}

// Runtime is not assigned: this object's joint, if it has one, stays on its bodies and
// ApplySettings gives it the copied values.
FConstraintInstance& FConstraintInstance::operator=(const FConstraintInstance& Other)
{
    if (this != &Other)
    {
        CopySettings(Other);
        ApplySettings();
    }
    return *this;
}

void FConstraintInstance::CopySettings(const FConstraintInstance& Other)
{
    ConstraintBone1 = Other.ConstraintBone1;
    ConstraintBone2 = Other.ConstraintBone2;
    LinearXMotion = Other.LinearXMotion;
    LinearYMotion = Other.LinearYMotion;
    LinearZMotion = Other.LinearZMotion;
    LinearLimit = Other.LinearLimit;
    Swing1Motion = Other.Swing1Motion;
    Swing2Motion = Other.Swing2Motion;
    TwistMotion = Other.TwistMotion;
    Swing1LimitDegrees = Other.Swing1LimitDegrees;
    Swing2LimitDegrees = Other.Swing2LimitDegrees;
    TwistLimitDegrees = Other.TwistLimitDegrees;
    bTwistPositionDrive = Other.bTwistPositionDrive;
    bSwingPositionDrive = Other.bSwingPositionDrive;
    AngularDriveStiffness = Other.AngularDriveStiffness;
    AngularDriveDamping = Other.AngularDriveDamping;
    AngularDriveForceLimit = Other.AngularDriveForceLimit;
    AngularRotationOffset = Other.AngularRotationOffset;
}

// ---- Settings ----

void FConstraintInstance::SetLinearXLimit(ELinearConstraintMotion Motion, float InLinearLimit)
{
    LinearXMotion = Motion;
    // One limit serves X, Y and Z, so the last call wins: X limited to 10 and then Y limited to 5
    // leaves both at 5 cm each way. The value is overwritten even when Motion is free or locked.
    LinearLimit = InLinearLimit;
    ApplySettings();
}

void FConstraintInstance::SetLinearYLimit(ELinearConstraintMotion Motion, float InLinearLimit)
{
    LinearYMotion = Motion;
    LinearLimit = InLinearLimit;
    ApplySettings();
}

void FConstraintInstance::SetLinearZLimit(ELinearConstraintMotion Motion, float InLinearLimit)
{
    LinearZMotion = Motion;
    LinearLimit = InLinearLimit;
    ApplySettings();
}

// Swing and twist have a limit apiece, unlike the linear axes. The angle is stored for any motion
// but has an effect only while the motion is ACM_Limited.
void FConstraintInstance::SetAngularSwing1Limit(EAngularConstraintMotion Motion, float InSwing1LimitDegrees)
{
    Swing1Motion = Motion;
    Swing1LimitDegrees = InSwing1LimitDegrees;
    ApplySettings();
}

void FConstraintInstance::SetAngularSwing2Limit(EAngularConstraintMotion Motion, float InSwing2LimitDegrees)
{
    Swing2Motion = Motion;
    Swing2LimitDegrees = InSwing2LimitDegrees;
    ApplySettings();
}

void FConstraintInstance::SetAngularTwistLimit(EAngularConstraintMotion Motion, float InTwistLimitDegrees)
{
    TwistMotion = Motion;
    TwistLimitDegrees = InTwistLimitDegrees;
    ApplySettings();
}

void FConstraintInstance::SetOrientationDriveTwistAndSwing(bool bInEnableTwistDrive, bool bInEnableSwingDrive)
{
    bTwistPositionDrive = bInEnableTwistDrive;
    bSwingPositionDrive = bInEnableSwingDrive;
    ApplySettings();
}

// Values are stored as given; ApplySettings counts a negative strength as zero and scales both
// strengths by inertia.
void FConstraintInstance::SetAngularDriveParams(float InPositionStrength, float InVelocityStrength, float InForceLimit)
{
    AngularDriveStiffness = InPositionStrength;
    AngularDriveDamping = InVelocityStrength;
    AngularDriveForceLimit = InForceLimit;
    ApplySettings();
}

void FConstraintInstance::SetAngularRotationOffset(const FRotator& InOffset)
{
    AngularRotationOffset = InOffset;
    ApplySettings();
}

namespace
{
void SetLinearAxis(btGeneric6DofSpring2Constraint& Joint, int Axis, ELinearConstraintMotion Motion, float LimitCm)
{
    switch (Motion)
    {
    case LCM_Free:
        Joint.setLimit(Axis, 1, -1);
        break; // lower above upper: no limit
    case LCM_Limited:
        // The magnitude keeps lower at or below upper; a negative limit used as it stands would
        // swap them and free the axis. A limit of 10 or -10 cm gives -0.1 to 0.1 m, and 0 acts
        // like a locked axis.
        Joint.setLimit(Axis, -PhysicsUnits::LengthToScene(FMath::Abs(LimitCm)), PhysicsUnits::LengthToScene(FMath::Abs(LimitCm)));
        break;
    default:
        // Equal bounds lock the axis. LCM_Locked lands here, as would a value outside the enum.
        Joint.setLimit(Axis, 0, 0);
        break;
    }
}

void SetAngularAxis(btGeneric6DofSpring2Constraint& Joint, int Axis, EAngularConstraintMotion Motion, float LimitDegrees)
{
    // The joint wraps angular bounds into -180 to 180 degrees. Without the cap, 200 would wrap to
    // -160 and its negative to 160, putting lower above upper and freeing the axis; with it, 200
    // becomes 179.
    const btScalar Limit = FMath::DegreesToRadians(FMath::Min(FMath::Abs(LimitDegrees), 179.f));
    switch (Motion)
    {
    case ACM_Free:
        Joint.setLimit(Axis, 1, -1);
        break;
    case ACM_Limited:
        Joint.setLimit(Axis, -Limit, Limit);
        break;
    default:
        Joint.setLimit(Axis, 0, 0);
        break;
    }
}

// Axis uses the joint's 0 to 5 numbering and Target is in radians. A disabled spring keeps its old
// numbers, which do no harm because enabling it again writes all three.
void SetDrive(btGeneric6DofSpring2Constraint& Joint, int Axis, bool bEnable, btScalar Stiffness, btScalar Damping, btScalar Target)
{
    Joint.enableSpring(Axis, bEnable);
    if (bEnable)
    {
        Joint.setStiffness(Axis, Stiffness);
        Joint.setDamping(Axis, Damping);
        Joint.setEquilibriumPoint(Axis, Target);
    }
}

/// Mean principal inertia of a body in scene units, so that drive strengths act as accelerations.
btScalar DriveInertia(const FBodyInstance* Body)
{
    // Zero for the world or a body that is not simulating lets the btMax in ApplySettings pick the
    // other body's inertia.
    if (!Body || !Body->IsInstanceSimulatingPhysics())
    {
        return 0;
    }
    // Converts kg·cm² to kg·m²: principal values 6000, 9000 and 15000 become 0.6, 0.9 and 1.5,
    // whose mean is 1.0.
    const FVector Inertia = Body->GetBodyInertiaTensor() * (PhysicsUnits::MetresPerCm * PhysicsUnits::MetresPerCm);
    return (Inertia.X + Inertia.Y + Inertia.Z) / 3.f;
}
} // namespace

// Rewrites all axes and drives from the stored settings, so setters need not track what changed.
// Without a joint it returns at once, and InitConstraint applies the stored values later.
void FConstraintInstance::ApplySettings()
{
    if (!IsValidConstraintInstance())
    {
        return;
    }
    btGeneric6DofSpring2Constraint& Joint = *Runtime->Joint;
    SetLinearAxis(Joint, 0, LinearXMotion, LinearLimit);
    SetLinearAxis(Joint, 1, LinearYMotion, LinearLimit);
    SetLinearAxis(Joint, 2, LinearZMotion, LinearLimit);
    // The joint numbers its angular axes 3, 4, 5 for X, Y, Z. Swing2 turns about Y and Swing1
    // about Z, which is why Swing2 comes first.
    SetAngularAxis(Joint, 3, TwistMotion, TwistLimitDegrees);
    SetAngularAxis(Joint, 4, Swing2Motion, Swing2LimitDegrees);
    SetAngularAxis(Joint, 5, Swing1Motion, Swing1LimitDegrees);

    // Strengths are per unit of inertia, so they are multiplied by the larger of the two means:
    // with 0.5 and 2, a stiffness of 50 becomes 100. If neither body simulates, the result is zero
    // and the springs exert nothing.
    const btScalar Inertia = btMax(DriveInertia(Runtime->Body1), DriveInertia(Runtime->Body2));
    const btScalar Stiffness = btMax(AngularDriveStiffness, 0.f) * Inertia;
    const btScalar Damping = btMax(AngularDriveDamping, 0.f) * Inertia;
    btVector3 Target(0, 0, 0);
    // The same Euler split the joint uses to measure its own angles, so x, y and z of the target
    // line up with axes 3, 4 and 5.
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(PhysicsUnits::ToScene(AngularRotationOffset.Quaternion())), Target);
    SetDrive(Joint, 3, bTwistPositionDrive, Stiffness, Damping, Target.x());
    SetDrive(Joint, 4, bSwingPositionDrive, Stiffness, Damping, Target.y());
    SetDrive(Joint, 5, bSwingPositionDrive, Stiffness, Damping, Target.z());
    // A sleeping body is skipped by the solver, so changed limits or a new drive target would have
    // no visible effect until something else woke it.
    if (btRigidBody* Body = FBodyInstanceScene::GetRigidBody(*Runtime->Body1))
    {
        Body->activate(true);
    }
}

// ---- Joint ----

void FConstraintInstance::InitConstraint(FBodyInstance* Body1, FBodyInstance* Body2, const FTransform& ConstraintToWorld)
{
    // Runs before the checks, so a call with unusable bodies still ends the previous joint and
    // leaves the constraint without one.
    TermConstraint();
    if (!Body1 || !Body1->IsValidBodyInstance() || Body1 == Body2 || (Body2 && !Body2->IsValidBodyInstance()))
    {
        return;
    }
    FPhysScene* Scene = Body1->GetPhysicsScene();
    // A joint is solved inside one scene, so bodies from two scenes cannot be joined.
    if (Body2 && Body2->GetPhysicsScene() != Scene)
    {
        return;
    }
    // Rebuilt from rotation and location alone to drop the scale, which a rigid joint frame cannot
    // hold.
    const btTransform Frame = PhysicsUnits::ToScene(FTransform(ConstraintToWorld.GetRotation(), ConstraintToWorld.GetLocation()));
    btRigidBody& Rigid1 = *FBodyInstanceScene::GetRigidBody(*Body1);
    // The library places joint frames relative to the centre of mass: with the centre at x = 2 m,
    // no rotation and the joint at 300 cm, the local frame is at x = 1 m. Both sides derive from
    // the same world frame, so the pose at this moment is the joint's zero offset and zero angle.
    const btTransform FrameIn1 = Rigid1.getCenterOfMassTransform().inverse() * Frame;
    Runtime = std::make_unique<FRuntime>();
    Runtime->Scene = Scene;
    Runtime->Body1 = Body1;
    Runtime->Body2 = Body2;
    if (Body2)
    {
        btRigidBody& Rigid2 = *FBodyInstanceScene::GetRigidBody(*Body2);
        const btTransform FrameIn2 = Rigid2.getCenterOfMassTransform().inverse() * Frame;
        // Body2 goes first because the joint measures its second body relative to its first; this
        // gives body 1 relative to body 2, the sense of AngularRotationOffset. The one-body form
        // below agrees, with the world as the first side.
        Runtime->Joint = std::make_unique<btGeneric6DofSpring2Constraint>(Rigid2, Rigid1, FrameIn2, FrameIn1);
    }
    else
    {
        Runtime->Joint = std::make_unique<btGeneric6DofSpring2Constraint>(Rigid1, FrameIn1);
    }
    // Done before the joint enters the scene, so no step can solve it with the library's default
    // limits.
    ApplySettings();
    Scene->AddConstraint(Runtime->Joint.get());
    FBodyInstanceScene::AddConstraint(*Body1, this);
    if (Body2)
    {
        FBodyInstanceScene::AddConstraint(*Body2, this);
    }
}

// Can be called repeatedly. The scene and the bodies must let go while Runtime still holds the
// pointers they are found by, so the reset comes last.
void FConstraintInstance::TermConstraint()
{
    if (!Runtime)
    {
        return;
    }
    Runtime->Scene->RemoveConstraint(Runtime->Joint.get());
    FBodyInstanceScene::RemoveConstraint(*Runtime->Body1, this);
    if (Runtime->Body2)
    {
        FBodyInstanceScene::RemoveConstraint(*Runtime->Body2, this);
    }
    Runtime.reset();
}

bool FConstraintInstance::IsValidConstraintInstance() const
{
    return Runtime && Runtime->Joint;
}

float FConstraintInstance::GetCurrentAngle(int32 AngularAxis) const
{
    check(AngularAxis >= 0 && AngularAxis < 3);
    if (!IsValidConstraintInstance())
    {
        return 0.f;
    }
    // Refreshes the angles from the bodies' current transforms; otherwise they would date from the
    // last time the joint computed them. getAngle counts angular axes from 0, not from 3 as
    // setLimit does.
    Runtime->Joint->calculateTransforms();
    return float(Runtime->Joint->getAngle(AngularAxis));
}
