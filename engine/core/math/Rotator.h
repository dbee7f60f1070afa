#pragma once

// Orientation as pitch, yaw and roll in degrees (X forward, Y right, Z up).
// Pitch turns about Y (positive noses up), yaw about Z (positive turns right), roll about X.

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/math/MathUtility.h"
#include "core/math/Vector.h"

struct FQuat;

struct FRotator
{
public:
    /// Rotation about the right axis, degrees, positive up.
    float Pitch = 0.f;
    /// Rotation about the up axis, degrees.
    float Yaw = 0.f;
    /// Rotation about the forward axis, degrees.
    float Roll = 0.f;

    /// (0, 0, 0).
    static const FRotator ZeroRotator;

    // ---- Construction ----------------------------------------------------------

    /// Zero rotator.
    constexpr FRotator() = default;
    /// All three angles set to InF degrees.
    constexpr explicit FRotator(float InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
    /// Pitch, yaw and roll in degrees.
    constexpr FRotator(float InPitch, float InYaw, float InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
    /// The rotator of a quaternion (same as Quat.Rotator()).
    explicit FRotator(const FQuat& Quat);
    /// Rotator from Euler angles (X = roll, Y = pitch, Z = yaw), degrees.
    static FRotator MakeFromEuler(const FVector& Euler) { return FRotator(Euler.Y, Euler.Z, Euler.X); }

    // ---- Operators (component-wise, no normalisation) ----------------------------

    /// Component-wise sum.
    constexpr FRotator operator+(const FRotator& R) const { return FRotator(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
    /// Component-wise difference.
    constexpr FRotator operator-(const FRotator& R) const { return FRotator(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
    /// Every angle scaled by Scale.
    constexpr FRotator operator*(float Scale) const { return FRotator(Pitch * Scale, Yaw * Scale, Roll * Scale); }
    /// Negated angles (not in general the inverse rotation).
    constexpr FRotator operator-() const { return FRotator(-Pitch, -Yaw, -Roll); }
    /// Adds R component-wise.
    FRotator& operator+=(const FRotator& R)
    {
        Pitch += R.Pitch;
        Yaw += R.Yaw;
        Roll += R.Roll;
        return *this;
    }
    /// Subtracts R component-wise.
    FRotator& operator-=(const FRotator& R)
    {
        Pitch -= R.Pitch;
        Yaw -= R.Yaw;
        Roll -= R.Roll;
        return *this;
    }
    /// Scales every angle.
    FRotator& operator*=(float Scale)
    {
        Pitch *= Scale;
        Yaw *= Scale;
        Roll *= Scale;
        return *this;
    }
    /// Exact equality of the three angles.
    constexpr bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
    /// Exact inequality.
    constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }

    // ---- Comparison --------------------------------------------------------------

    /// True when every angle, normalised, is within Tolerance degrees of 0.
    bool IsNearlyZero(float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
    }
    /// True when every angle is exactly a multiple of 360 degrees.
    bool IsZero() const { return ClampAxis(Pitch) == 0.f && ClampAxis(Yaw) == 0.f && ClampAxis(Roll) == 0.f; }
    /// True when each angle differs from R's by at most Tolerance degrees, modulo 360.
    bool Equals(const FRotator& R, float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
    }
    /// True when any angle is NaN or infinite.
    bool ContainsNaN() const { return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll); }

    // ---- Conversion --------------------------------------------------------------

    /// Unit forward (X) direction of this rotation; roll does not affect it.
    FVector Vector() const;
    /// Quaternion of this rotation.
    FQuat Quaternion() const;
    /// Euler angles as (roll, pitch, yaw) in degrees.
    FVector Euler() const { return FVector(Roll, Pitch, Yaw); }
    /// The opposite rotation, worked through the quaternion.
    FRotator GetInverse() const;
    /// V rotated from this rotation's local frame into the parent frame.
    FVector RotateVector(const FVector& V) const;
    /// V rotated from the parent frame into this rotation's local frame.
    FVector UnrotateVector(const FVector& V) const;

    // ---- Normalisation -----------------------------------------------------------

    /// Every angle brought to [0, 360).
    FRotator Clamp() const { return FRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }
    /// Copy with every angle brought to (-180, 180].
    FRotator GetNormalized() const
    {
        FRotator Rot = *this;
        Rot.Normalize();
        return Rot;
    }
    /// Brings every angle to (-180, 180] in place.
    void Normalize()
    {
        Pitch = NormalizeAxis(Pitch);
        Yaw = NormalizeAxis(Yaw);
        Roll = NormalizeAxis(Roll);
    }
    /// Angle in degrees brought to [0, 360).
    static float ClampAxis(float Angle)
    {
        Angle = FMath::Fmod(Angle, 360.f);
        if (Angle < 0.f)
        {
            Angle += 360.f;
        }
        // A tiny negative remainder can round up to exactly 360.
        return Angle >= 360.f ? 0.f : Angle;
    }
    /// Angle in degrees brought to (-180, 180].
    static float NormalizeAxis(float Angle)
    {
        Angle = ClampAxis(Angle);
        if (Angle > 180.f)
        {
            Angle -= 360.f;
        }
        return Angle;
    }

    /// "P=... Y=... R=..." with six decimals.
    FString ToString() const { return FString::Printf("P=%f Y=%f R=%f", Pitch, Yaw, Roll); }
};

inline constexpr FRotator FRotator::ZeroRotator(0.f, 0.f, 0.f);

/// Every angle of R scaled by Scale.
constexpr FRotator operator*(float Scale, const FRotator& R)
{
    return R * Scale;
}
