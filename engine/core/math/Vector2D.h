#pragma once

// Two-component float vector.

#include "core/String.h"
#include "core/math/MathUtility.h"

struct FVector2D
{
public:
    /// First component (units of the caller's frame).
    float X = 0.f;
    /// Second component (units of the caller's frame).
    float Y = 0.f;

    /// (0, 0).
    static const FVector2D ZeroVector;
    /// (1, 1).
    static const FVector2D UnitVector;

    /// Zero vector.
    constexpr FVector2D() = default;
    /// (InX, InY).
    constexpr FVector2D(float InX, float InY) : X(InX), Y(InY) {}
    /// (InF, InF).
    constexpr explicit FVector2D(float InF) : X(InF), Y(InF) {}

    /// Component-wise sum.
    constexpr FVector2D operator+(const FVector2D& V) const { return FVector2D(X + V.X, Y + V.Y); }
    /// Component-wise difference.
    constexpr FVector2D operator-(const FVector2D& V) const { return FVector2D(X - V.X, Y - V.Y); }
    /// Component-wise product.
    constexpr FVector2D operator*(const FVector2D& V) const { return FVector2D(X * V.X, Y * V.Y); }
    /// Component-wise quotient.
    constexpr FVector2D operator/(const FVector2D& V) const { return FVector2D(X / V.X, Y / V.Y); }
    /// Scaled by Scale.
    constexpr FVector2D operator*(float Scale) const { return FVector2D(X * Scale, Y * Scale); }
    /// Divided by Scale.
    constexpr FVector2D operator/(float Scale) const { return FVector2D(X / Scale, Y / Scale); }
    /// Negated.
    constexpr FVector2D operator-() const { return FVector2D(-X, -Y); }
    /// Dot product.
    constexpr float operator|(const FVector2D& V) const { return X * V.X + Y * V.Y; }
    /// 2D cross product (Z of the 3D cross product).
    constexpr float operator^(const FVector2D& V) const { return X * V.Y - Y * V.X; }
    /// Adds V.
    FVector2D& operator+=(const FVector2D& V)
    {
        X += V.X;
        Y += V.Y;
        return *this;
    }
    /// Subtracts V.
    FVector2D& operator-=(const FVector2D& V)
    {
        X -= V.X;
        Y -= V.Y;
        return *this;
    }
    /// Scales by Scale.
    FVector2D& operator*=(float Scale)
    {
        X *= Scale;
        Y *= Scale;
        return *this;
    }
    /// Divides by Scale.
    FVector2D& operator/=(float Scale)
    {
        X /= Scale;
        Y /= Scale;
        return *this;
    }
    /// Exact equality of both components.
    constexpr bool operator==(const FVector2D& V) const { return X == V.X && Y == V.Y; }
    /// Exact inequality.
    constexpr bool operator!=(const FVector2D& V) const { return !(*this == V); }

    /// Dot product of A and B.
    static constexpr float DotProduct(const FVector2D& A, const FVector2D& B) { return A | B; }
    /// 2D cross product of A and B.
    static constexpr float CrossProduct(const FVector2D& A, const FVector2D& B) { return A ^ B; }
    /// Squared distance between two points.
    static float DistSquared(const FVector2D& A, const FVector2D& B) { return (B - A).SizeSquared(); }
    /// Distance between two points.
    static float Distance(const FVector2D& A, const FVector2D& B) { return (B - A).Size(); }

    /// Length.
    float Size() const { return FMath::Sqrt(X * X + Y * Y); }
    /// Squared length.
    constexpr float SizeSquared() const { return X * X + Y * Y; }
    /// True when both components are exactly 0.
    constexpr bool IsZero() const { return X == 0.f && Y == 0.f; }
    /// True when both components are within Tolerance of 0.
    bool IsNearlyZero(float Tolerance = KINDA_SMALL_NUMBER) const { return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance; }
    /// True when each component is within Tolerance of V's.
    bool Equals(const FVector2D& V, float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
    }
    /// Unit copy; squared length exactly 1 is returned unchanged, below Tolerance gives zero.
    FVector2D GetSafeNormal(float Tolerance = SMALL_NUMBER) const
    {
        const float SquareSum = SizeSquared();
        if (SquareSum == 1.f)
        {
            return *this;
        }
        if (SquareSum < Tolerance)
        {
            return FVector2D();
        }
        return *this * FMath::InvSqrt(SquareSum);
    }
    /// Scales to unit length when the squared length exceeds Tolerance; returns whether it did.
    bool Normalize(float Tolerance = SMALL_NUMBER)
    {
        const float SquareSum = SizeSquared();
        if (SquareSum > Tolerance)
        {
            *this *= FMath::InvSqrt(SquareSum);
            return true;
        }
        return false;
    }
    /// "X=... Y=..." with three decimals.
    FString ToString() const { return FString::Printf("X=%3.3f Y=%3.3f", X, Y); }
};

inline constexpr FVector2D FVector2D::ZeroVector(0.f, 0.f);
inline constexpr FVector2D FVector2D::UnitVector(1.f, 1.f);

/// Scale * V.
constexpr FVector2D operator*(float Scale, const FVector2D& V)
{
    return V * Scale;
}
