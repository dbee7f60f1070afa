#pragma once

// Rotation quaternion (X, Y, Z vector part, W scalar part). A * B applies B first, then A.

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/math/MathUtility.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"

struct FQuat
{
public:
    /// Vector part, X.
    float X = 0.f;
    /// Vector part, Y.
    float Y = 0.f;
    /// Vector part, Z.
    float Z = 0.f;
    /// Scalar part.
    float W = 1.f;

    /// The identity rotation (0, 0, 0, 1).
    static const FQuat Identity;

    // ---- Construction ----------------------------------------------------------

    /// Identity rotation.
    constexpr FQuat() = default;
    /// Raw components; not normalised.
    constexpr FQuat(float InX, float InY, float InZ, float InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    /// Rotation of AngleRad radians about the unit vector Axis.
    FQuat(const FVector& Axis, float AngleRad)
    {
        const float HalfAngle = 0.5f * AngleRad;
        float S = 0.f;
        float C = 1.f;
        FMath::SinCos(&S, &C, HalfAngle);
        X = S * Axis.X;
        Y = S * Axis.Y;
        Z = S * Axis.Z;
        W = C;
    }
    /// Quaternion of a rotator.
    explicit FQuat(const FRotator& R);

    /// Shortest-arc rotation carrying the direction of A onto that of B; identity when either is zero,
    /// 180 degrees about an axis perpendicular to A when they are antiparallel.
    static FQuat FindBetweenVectors(const FVector& A, const FVector& B);
    /// FindBetweenVectors for unit inputs.
    static FQuat FindBetweenNormals(const FVector& A, const FVector& B);
    /// Same as FindBetweenVectors.
    static FQuat FindBetween(const FVector& A, const FVector& B) { return FindBetweenVectors(A, B); }
    /// Rotation from Euler angles (X = roll, Y = pitch, Z = yaw), degrees.
    static FQuat MakeFromEuler(const FVector& Euler);

    // ---- Operators ---------------------------------------------------------------

    /// Composition: the result applies Q first, then this.
    FQuat operator*(const FQuat& Q) const
    {
        return FQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y, W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X, W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
            W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
    }
    /// Composes Q in place (this = this * Q).
    FQuat& operator*=(const FQuat& Q)
    {
        *this = *this * Q;
        return *this;
    }
    /// V rotated by this quaternion.
    FVector operator*(const FVector& V) const { return RotateVector(V); }
    /// Components scaled.
    constexpr FQuat operator*(float Scale) const { return FQuat(X * Scale, Y * Scale, Z * Scale, W * Scale); }
    /// Components divided.
    constexpr FQuat operator/(float Scale) const { return FQuat(X / Scale, Y / Scale, Z / Scale, W / Scale); }
    /// Component-wise sum (not a rotation composition).
    constexpr FQuat operator+(const FQuat& Q) const { return FQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
    /// Component-wise difference.
    constexpr FQuat operator-(const FQuat& Q) const { return FQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
    /// 4D dot product.
    constexpr float operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }
    /// Exact component equality (Q and -Q compare unequal).
    constexpr bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
    /// Exact inequality.
    constexpr bool operator!=(const FQuat& Q) const { return !(*this == Q); }

    // ---- Queries -------------------------------------------------------------------

    /// True when Q or -Q matches this within Tolerance per component (same rotation).
    bool Equals(const FQuat& Q, float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return (FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance && FMath::Abs(Z - Q.Z) <= Tolerance &&
                   FMath::Abs(W - Q.W) <= Tolerance) ||
               (FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance && FMath::Abs(Z + Q.Z) <= Tolerance &&
                   FMath::Abs(W + Q.W) <= Tolerance);
    }
    /// True when this is the identity rotation within Tolerance.
    bool IsIdentity(float Tolerance = SMALL_NUMBER) const { return Equals(Identity, Tolerance); }
    /// Length of the 4-vector.
    float Size() const { return FMath::Sqrt(SizeSquared()); }
    /// Squared length of the 4-vector.
    constexpr float SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    /// True when the squared size is within THRESH_QUAT_NORMALIZED of 1.
    bool IsNormalized() const { return FMath::Abs(1.f - SizeSquared()) < THRESH_QUAT_NORMALIZED; }
    /// True when any component is NaN or infinite.
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W); }

    /// Scales to unit size; becomes the identity when the squared size is below Tolerance.
    void Normalize(float Tolerance = SMALL_NUMBER)
    {
        const float SquareSum = SizeSquared();
        if (SquareSum >= Tolerance)
        {
            const float Scale = FMath::InvSqrt(SquareSum);
            X *= Scale;
            Y *= Scale;
            Z *= Scale;
            W *= Scale;
        }
        else
        {
            *this = FQuat();
        }
    }
    /// Normalised copy (identity when nearly zero).
    FQuat GetNormalized(float Tolerance = SMALL_NUMBER) const
    {
        FQuat Result = *this;
        Result.Normalize(Tolerance);
        return Result;
    }
    /// Inverse of a unit quaternion (the conjugate).
    constexpr FQuat Inverse() const { return FQuat(-X, -Y, -Z, W); }

    // ---- Rotating vectors --------------------------------------------------------------

    /// V rotated by this (unit) quaternion.
    FVector RotateVector(const FVector& V) const
    {
        // V' = V + 2w(Q x V) + 2 Q x (Q x V)
        const FVector Q(X, Y, Z);
        const FVector T = (Q ^ V) * 2.f;
        return V + (T * W) + (Q ^ T);
    }
    /// V rotated by the inverse of this (unit) quaternion.
    FVector UnrotateVector(const FVector& V) const
    {
        const FVector Q(-X, -Y, -Z);
        const FVector T = (Q ^ V) * 2.f;
        return V + (T * W) + (Q ^ T);
    }
    /// Rotated unit X axis (forward).
    FVector GetAxisX() const { return RotateVector(FVector(1.f, 0.f, 0.f)); }
    /// Rotated unit Y axis (right).
    FVector GetAxisY() const { return RotateVector(FVector(0.f, 1.f, 0.f)); }
    /// Rotated unit Z axis (up).
    FVector GetAxisZ() const { return RotateVector(FVector(0.f, 0.f, 1.f)); }
    /// Same as GetAxisX.
    FVector GetForwardVector() const { return GetAxisX(); }
    /// Same as GetAxisY.
    FVector GetRightVector() const { return GetAxisY(); }
    /// Same as GetAxisZ.
    FVector GetUpVector() const { return GetAxisZ(); }
    /// Same as GetAxisX.
    FVector Vector() const { return GetAxisX(); }

    // ---- Angles --------------------------------------------------------------------------

    /// Rotator of this rotation, degrees; pitch is +-90 at the poles.
    FRotator Rotator() const;
    /// Euler angles (roll, pitch, yaw) in degrees.
    FVector Euler() const;
    /// Rotation angle in radians, [0, 2 pi].
    float GetAngle() const { return 2.f * FMath::Acos(W); }
    /// Unit rotation axis; (1, 0, 0) when the angle is nearly zero.
    FVector GetRotationAxis() const
    {
        const float S = FMath::Sqrt(FMath::Max(1.f - (W * W), 0.f));
        if (S >= 0.0001f)
        {
            return FVector(X / S, Y / S, Z / S);
        }
        return FVector(1.f, 0.f, 0.f);
    }
    /// Unit axis and angle in radians of this (unit) quaternion.
    void ToAxisAndAngle(FVector& Axis, float& Angle) const
    {
        Angle = GetAngle();
        Axis = GetRotationAxis();
    }
    /// Angle in radians of the rotation between this and Q, [0, pi].
    float AngularDistance(const FQuat& Q) const
    {
        const float InnerProd = X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W;
        return FMath::Acos((2.f * InnerProd * InnerProd) - 1.f);
    }

    /// Spherical interpolation by Slerp in [0, 1] along the shorter arc; normalised result.
    static FQuat Slerp(const FQuat& Quat1, const FQuat& Quat2, float Slerp);

    /// "X=... Y=... Z=... W=...".
    FString ToString() const { return FString::Printf("X=%.9f Y=%.9f Z=%.9f W=%.9f", X, Y, Z, W); }
};

inline constexpr FQuat FQuat::Identity(0.f, 0.f, 0.f, 1.f);

/// Components of Q scaled.
constexpr FQuat operator*(float Scale, const FQuat& Q)
{
    return Q * Scale;
}
