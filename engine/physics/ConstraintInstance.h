#pragma once

// A joint between two bodies, or between one body and the world: per-axis linear and
// angular motions with limits, and an angular drive toward a target orientation. It lives
// on the library's six-degree-of-freedom spring joint. Axes are those of the constraint's
// frame: twist about X, Swing2 about Y, Swing1 about Z.

#include "core/Name.h"
#include "core/math/Rotator.h"
#include "core/math/Transform.h"
#include "object/EnumAsByte.h"

#include <memory>

class UEnum;
class UScriptStruct;
struct FBodyInstance;
template <typename E>
UEnum* StaticEnum();

enum ELinearConstraintMotion : int
{
    LCM_Free,
    LCM_Limited,
    LCM_Locked,
    LCM_MAX,
};

enum EAngularConstraintMotion : int
{
    ACM_Free,
    ACM_Limited,
    ACM_Locked,
    ACM_MAX,
};

template <>
UEnum* StaticEnum<ELinearConstraintMotion>();
template <>
UEnum* StaticEnum<EAngularConstraintMotion>();

struct FConstraintInstance
{
public:
    static UScriptStruct* StaticStruct(); // reflected struct "ConstraintInstance"

    FName ConstraintBone1; // bone of the first body
    FName ConstraintBone2; // bone of the second body
    TEnumAsByte<ELinearConstraintMotion> LinearXMotion = LCM_Locked;
    TEnumAsByte<ELinearConstraintMotion> LinearYMotion = LCM_Locked;
    TEnumAsByte<ELinearConstraintMotion> LinearZMotion = LCM_Locked;
    float LinearLimit = 0.f;                                       // cm each way, for limited linear axes
    TEnumAsByte<EAngularConstraintMotion> Swing1Motion = ACM_Free; // about Z
    TEnumAsByte<EAngularConstraintMotion> Swing2Motion = ACM_Free; // about Y
    TEnumAsByte<EAngularConstraintMotion> TwistMotion = ACM_Free;  // about X
    float Swing1LimitDegrees = 45.f;                               // degrees each way
    float Swing2LimitDegrees = 45.f;                               // degrees each way
    float TwistLimitDegrees = 45.f;                                // degrees each way
    bool bTwistPositionDrive = false;                              // drive the twist toward the target
    bool bSwingPositionDrive = false;                              // drive both swings toward the target
    float AngularDriveStiffness = 50.f;                            // 1/s²: angular acceleration per radian of error, for any inertia
    float AngularDriveDamping = 1.f;                               // 1/s: angular acceleration per rad/s of relative spin
    float AngularDriveForceLimit = 0.f; // kg·cm²/s²; 0 for no limit (the joint's springs cannot cap, so a limit is kept but not applied)
    FRotator AngularRotationOffset = FRotator::ZeroRotator; // drive target: body 1's frame relative to body 2's, degrees

    FConstraintInstance();
    ~FConstraintInstance();
    /// Copies the settings; a live joint keeps its bodies and takes the new settings.
    FConstraintInstance(const FConstraintInstance& Other);
    FConstraintInstance& operator=(const FConstraintInstance& Other);

    // ---- Settings ----
    /// Motion of one axis; the limit (cm each way) is shared by the three linear axes.
    void SetLinearXLimit(ELinearConstraintMotion Motion, float InLinearLimit);
    void SetLinearYLimit(ELinearConstraintMotion Motion, float InLinearLimit);                          // as X
    void SetLinearZLimit(ELinearConstraintMotion Motion, float InLinearLimit);                          // as X
    void SetAngularSwing1Limit(EAngularConstraintMotion Motion, float InSwing1LimitDegrees);            // about Z, degrees each way
    void SetAngularSwing2Limit(EAngularConstraintMotion Motion, float InSwing2LimitDegrees);            // about Y, degrees each way
    void SetAngularTwistLimit(EAngularConstraintMotion Motion, float InTwistLimitDegrees);              // about X, degrees each way
    void SetOrientationDriveTwistAndSwing(bool bInEnableTwistDrive, bool bInEnableSwingDrive);          // which axes the drive turns
    void SetAngularDriveParams(float InPositionStrength, float InVelocityStrength, float InForceLimit); // 1/s², 1/s, kg·cm²/s²
    void SetAngularRotationOffset(const FRotator& InOffset);                                            // the drive's target, degrees

    // ---- Joint ----
    /// Joins Body1 to Body2 (the world when null) at a world frame (cm; scale ignored). Body1
    /// must have a body; the joint exists until TermConstraint or until a body goes.
    void InitConstraint(FBodyInstance* Body1, FBodyInstance* Body2, const FTransform& ConstraintToWorld);
    void TermConstraint();                  // frees the joint; the settings stay
    bool IsValidConstraintInstance() const; // the joint exists
    /// Current angle of an axis of the joint (0 twist, 1 swing2, 2 swing1), radians; 0 without a joint.
    float GetCurrentAngle(int32 AngularAxis) const;

private:
    struct FRuntime;
    void CopySettings(const FConstraintInstance& Other);
    void ApplySettings();

    std::unique_ptr<FRuntime> Runtime;
};
