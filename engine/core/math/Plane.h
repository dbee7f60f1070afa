#pragma once

// Plane X*x + Y*y + Z*z = W: (X, Y, Z) is the normal, W the offset along it.

#include "core/String.h"
#include "core/math/MathUtility.h"
#include "core/math/Vector.h"

struct FPlane : public FVector
{
public:
    /// Offset: normal . (any point of the plane).
    float W = 0.f;

    /// Degenerate plane (zero normal, W 0).
    constexpr FPlane() = default;
    /// Raw coefficients.
    constexpr FPlane(float InX, float InY, float InZ, float InW) : FVector(InX, InY, InZ), W(InW) {}
    /// Plane with normal InNormal and offset InW.
    constexpr FPlane(const FVector& InNormal, float InW) : FVector(InNormal), W(InW) {}
    /// Plane through InBase with normal InNormal (the normal is used as given).
    constexpr FPlane(const FVector& InBase, const FVector& InNormal) : FVector(InNormal), W(InBase | InNormal) {}

    /// Signed distance of P from the plane, in units of the normal's length (X*P.X + Y*P.Y + Z*P.Z - W).
    constexpr float PlaneDot(const FVector& P) const { return X * P.X + Y * P.Y + Z * P.Z - W; }
    /// The normal (X, Y, Z).
    constexpr FVector GetNormal() const { return FVector(X, Y, Z); }
    /// Exact equality of the four coefficients.
    constexpr bool operator==(const FPlane& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
    /// Exact inequality.
    constexpr bool operator!=(const FPlane& V) const { return !(*this == V); }
    /// True when all four coefficients are within Tolerance of V's.
    bool Equals(const FPlane& V, float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return FVector::Equals(V, Tolerance) && FMath::Abs(W - V.W) <= Tolerance;
    }
    /// "X=... Y=... Z=... W=...".
    FString ToString() const { return FString::Printf("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f", X, Y, Z, W); }
};
