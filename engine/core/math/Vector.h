#pragma once

// Three-component float vector: X forward, Y right, Z up (cm unless stated).

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/math/MathUtility.h"
#include "core/math/Vector2D.h"

struct FRotator;
struct FQuat;

struct FVector
{
public:
    /// Forward component.
    float X = 0.f;
    /// Right component.
    float Y = 0.f;
    /// Up component.
    float Z = 0.f;

    /// (0, 0, 0).
    static const FVector ZeroVector;
    /// (1, 1, 1).
    static const FVector OneVector;
    /// (0, 0, 1).
    static const FVector UpVector;
    /// (0, 0, -1).
    static const FVector DownVector;
    /// (1, 0, 0).
    static const FVector ForwardVector;
    /// (-1, 0, 0).
    static const FVector BackwardVector;
    /// (0, 1, 0).
    static const FVector RightVector;
    /// (0, -1, 0).
    static const FVector LeftVector;

    // ---- Construction ----------------------------------------------------------

    /// Zero vector.
    constexpr FVector() = default;
    /// (InX, InY, InZ).
    constexpr FVector(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}
    /// (InF, InF, InF).
    constexpr explicit FVector(float InF) : X(InF), Y(InF), Z(InF) {}
    /// (V.X, V.Y, InZ).
    constexpr explicit FVector(const FVector2D& V, float InZ) : X(V.X), Y(V.Y), Z(InZ) {}

    /// Sets all three components.
    void Set(float InX, float InY, float InZ)
    {
        X = InX;
        Y = InY;
        Z = InZ;
    }

    // ---- Operators ---------------------------------------------------------------

    /// Cross product.
    constexpr FVector operator^(const FVector& V) const { return FVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X); }
    /// Dot product.
    constexpr float operator|(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    /// Component-wise sum.
    constexpr FVector operator+(const FVector& V) const { return FVector(X + V.X, Y + V.Y, Z + V.Z); }
    /// Component-wise difference.
    constexpr FVector operator-(const FVector& V) const { return FVector(X - V.X, Y - V.Y, Z - V.Z); }
    /// Component-wise product.
    constexpr FVector operator*(const FVector& V) const { return FVector(X * V.X, Y * V.Y, Z * V.Z); }
    /// Component-wise quotient.
    constexpr FVector operator/(const FVector& V) const { return FVector(X / V.X, Y / V.Y, Z / V.Z); }
    /// Bias added to every component.
    constexpr FVector operator+(float Bias) const { return FVector(X + Bias, Y + Bias, Z + Bias); }
    /// Bias subtracted from every component.
    constexpr FVector operator-(float Bias) const { return FVector(X - Bias, Y - Bias, Z - Bias); }
    /// Scaled by Scale.
    constexpr FVector operator*(float Scale) const { return FVector(X * Scale, Y * Scale, Z * Scale); }
    /// Divided by Scale (multiplies by 1 / Scale).
    constexpr FVector operator/(float Scale) const
    {
        const float RScale = 1.f / Scale;
        return FVector(X * RScale, Y * RScale, Z * RScale);
    }
    /// Negated.
    constexpr FVector operator-() const { return FVector(-X, -Y, -Z); }
    /// Adds V.
    FVector& operator+=(const FVector& V)
    {
        X += V.X;
        Y += V.Y;
        Z += V.Z;
        return *this;
    }
    /// Subtracts V.
    FVector& operator-=(const FVector& V)
    {
        X -= V.X;
        Y -= V.Y;
        Z -= V.Z;
        return *this;
    }
    /// Multiplies component-wise by V.
    FVector& operator*=(const FVector& V)
    {
        X *= V.X;
        Y *= V.Y;
        Z *= V.Z;
        return *this;
    }
    /// Divides component-wise by V.
    FVector& operator/=(const FVector& V)
    {
        X /= V.X;
        Y /= V.Y;
        Z /= V.Z;
        return *this;
    }
    /// Scales by Scale.
    FVector& operator*=(float Scale)
    {
        X *= Scale;
        Y *= Scale;
        Z *= Scale;
        return *this;
    }
    /// Divides by Scale (multiplies by 1 / Scale).
    FVector& operator/=(float Scale)
    {
        const float RScale = 1.f / Scale;
        X *= RScale;
        Y *= RScale;
        Z *= RScale;
        return *this;
    }
    /// Exact equality of all components.
    constexpr bool operator==(const FVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
    /// Exact inequality.
    constexpr bool operator!=(const FVector& V) const { return !(*this == V); }
    /// Component by index 0..2.
    float& operator[](int32 Index)
    {
        check(Index >= 0 && Index < 3);
        return Index == 0 ? X : (Index == 1 ? Y : Z);
    }
    /// Component by index 0..2.
    float operator[](int32 Index) const
    {
        check(Index >= 0 && Index < 3);
        return Index == 0 ? X : (Index == 1 ? Y : Z);
    }

    // ---- Static helpers ----------------------------------------------------------

    /// Cross product A x B.
    static constexpr FVector CrossProduct(const FVector& A, const FVector& B) { return A ^ B; }
    /// Dot product A . B.
    static constexpr float DotProduct(const FVector& A, const FVector& B) { return A | B; }
    /// Distance between two points.
    static float Dist(const FVector& V1, const FVector& V2) { return FMath::Sqrt(DistSquared(V1, V2)); }
    /// Distance between two points.
    static float Distance(const FVector& V1, const FVector& V2) { return Dist(V1, V2); }
    /// Squared distance between two points.
    static constexpr float DistSquared(const FVector& V1, const FVector& V2)
    {
        return (V2.X - V1.X) * (V2.X - V1.X) + (V2.Y - V1.Y) * (V2.Y - V1.Y) + (V2.Z - V1.Z) * (V2.Z - V1.Z);
    }
    /// Distance in the XY plane.
    static float Dist2D(const FVector& V1, const FVector& V2) { return FMath::Sqrt(DistSquared2D(V1, V2)); }
    /// Squared distance in the XY plane.
    static constexpr float DistSquared2D(const FVector& V1, const FVector& V2)
    {
        return (V2.X - V1.X) * (V2.X - V1.X) + (V2.Y - V1.Y) * (V2.Y - V1.Y);
    }
    /// V with its component along the plane normal removed (PlaneNormal must be unit).
    static FVector VectorPlaneProject(const FVector& V, const FVector& PlaneNormal) { return V - V.ProjectOnToNormal(PlaneNormal); }

    // ---- Size and direction ------------------------------------------------------

    /// Length.
    float Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
    /// Squared length.
    constexpr float SizeSquared() const { return X * X + Y * Y + Z * Z; }
    /// Length in the XY plane.
    float Size2D() const { return FMath::Sqrt(X * X + Y * Y); }
    /// Squared length in the XY plane.
    constexpr float SizeSquared2D() const { return X * X + Y * Y; }
    /// True when all components are exactly 0.
    constexpr bool IsZero() const { return X == 0.f && Y == 0.f && Z == 0.f; }
    /// True when all components are within Tolerance of 0.
    bool IsNearlyZero(float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
    }
    /// True when the squared length is within THRESH_VECTOR_NORMALIZED of 1.
    bool IsNormalized() const { return FMath::Abs(1.f - SizeSquared()) < THRESH_VECTOR_NORMALIZED; }
    /// True when each component is within Tolerance of V's.
    bool Equals(const FVector& V, float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
    }
    /// True when any component is NaN or infinite.
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z); }

    /// Unit copy: squared length exactly 1 is returned unchanged, below Tolerance gives the zero vector,
    /// otherwise the vector is scaled by InvSqrt of its squared length.
    FVector GetSafeNormal(float Tolerance = SMALL_NUMBER) const
    {
        const float SquareSum = X * X + Y * Y + Z * Z;
        if (SquareSum == 1.f)
        {
            return *this;
        }
        if (SquareSum < Tolerance)
        {
            return FVector();
        }
        const float Scale = FMath::InvSqrt(SquareSum);
        return FVector(X * Scale, Y * Scale, Z * Scale);
    }
    /// Unit copy of the XY part with Z = 0; same rules as GetSafeNormal on X*X + Y*Y.
    FVector GetSafeNormal2D(float Tolerance = SMALL_NUMBER) const
    {
        const float SquareSum = X * X + Y * Y;
        if (SquareSum == 1.f)
        {
            return FVector(X, Y, 0.f);
        }
        if (SquareSum < Tolerance)
        {
            return FVector();
        }
        const float Scale = FMath::InvSqrt(SquareSum);
        return FVector(X * Scale, Y * Scale, 0.f);
    }
    /// Unit copy without a zero check; the vector must not be zero.
    FVector GetUnsafeNormal() const
    {
        const float Scale = FMath::InvSqrt(X * X + Y * Y + Z * Z);
        return FVector(X * Scale, Y * Scale, Z * Scale);
    }
    /// Scales to unit length in place when the squared length exceeds Tolerance; returns whether it did.
    bool Normalize(float Tolerance = SMALL_NUMBER)
    {
        const float SquareSum = X * X + Y * Y + Z * Z;
        if (SquareSum > Tolerance)
        {
            const float Scale = FMath::InvSqrt(SquareSum);
            X *= Scale;
            Y *= Scale;
            Z *= Scale;
            return true;
        }
        return false;
    }
    /// Copy shortened to MaxSize when longer; zero when MaxSize < KINDA_SMALL_NUMBER.
    FVector GetClampedToMaxSize(float MaxSize) const;
    /// Copy with its length clamped to [Min, Max], direction kept.
    FVector GetClampedToSize(float Min, float Max) const;
    /// Each component clamped to [-Radius, Radius].
    FVector BoundToCube(float Radius) const
    {
        return FVector(FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius));
    }
    /// Component-wise absolute value.
    FVector GetAbs() const { return FVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    /// Largest component.
    float GetMax() const { return FMath::Max(FMath::Max(X, Y), Z); }
    /// Smallest component.
    float GetMin() const { return FMath::Min(FMath::Min(X, Y), Z); }
    /// Largest absolute component.
    float GetAbsMax() const { return FMath::Max(FMath::Max(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }

    // ---- Transformations ------------------------------------------------------------

    /// Rotated by AngleDeg degrees about Axis with Rodrigues' formula; Axis is used as given (not
    /// normalised), so a non-unit axis also scales the result.
    FVector RotateAngleAxis(float AngleDeg, const FVector& Axis) const;
    /// Reflected about the plane with the unit normal MirrorNormal.
    FVector MirrorByVector(const FVector& MirrorNormal) const { return *this - MirrorNormal * (2.f * (*this | MirrorNormal)); }
    /// Projection onto A (A must not be zero).
    FVector ProjectOnTo(const FVector& A) const { return A * ((*this | A) / (A | A)); }
    /// Projection onto the unit vector Normal.
    FVector ProjectOnToNormal(const FVector& Normal) const { return Normal * (*this | Normal); }

    /// Rotation whose X axis points along this vector: pitch and yaw in degrees, roll 0.
    FRotator Rotation() const;
    /// Same as Rotation().
    FRotator ToOrientationRotator() const;
    /// Quaternion of Rotation().
    FQuat ToOrientationQuat() const;

    /// "X=... Y=... Z=..." with three decimals.
    FString ToString() const { return FString::Printf("X=%3.3f Y=%3.3f Z=%3.3f", X, Y, Z); }
};

inline constexpr FVector FVector::ZeroVector(0.f, 0.f, 0.f);
inline constexpr FVector FVector::OneVector(1.f, 1.f, 1.f);
inline constexpr FVector FVector::UpVector(0.f, 0.f, 1.f);
inline constexpr FVector FVector::DownVector(0.f, 0.f, -1.f);
inline constexpr FVector FVector::ForwardVector(1.f, 0.f, 0.f);
inline constexpr FVector FVector::BackwardVector(-1.f, 0.f, 0.f);
inline constexpr FVector FVector::RightVector(0.f, 1.f, 0.f);
inline constexpr FVector FVector::LeftVector(0.f, -1.f, 0.f);

/// Scale * V.
constexpr FVector operator*(float Scale, const FVector& V)
{
    return V * Scale;
}

// The network-quantised subclasses live beside FVector so that every user of FVector sees them.
#include "core/math/VectorNetQuantize.h"
