#pragma once

// Integer 3D vector, used for the world origin (world space, cm).

#include "core/CoreTypes.h"
#include "core/math/MathUtility.h"
#include "core/math/Vector.h"

struct FIntVector
{
    int32 X = 0; // cm
    int32 Y = 0; // cm
    int32 Z = 0; // cm

    constexpr FIntVector() = default;
    constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
    /// Truncates each component toward zero.
    explicit FIntVector(const FVector& V) : X(FMath::TruncToInt(V.X)), Y(FMath::TruncToInt(V.Y)), Z(FMath::TruncToInt(V.Z)) {}

    constexpr bool operator==(const FIntVector& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z; }
    constexpr bool operator!=(const FIntVector& Other) const { return !(*this == Other); }
    constexpr FIntVector operator+(const FIntVector& Other) const { return {X + Other.X, Y + Other.Y, Z + Other.Z}; }
    constexpr FIntVector operator-(const FIntVector& Other) const { return {X - Other.X, Y - Other.Y, Z - Other.Z}; }
    /// The same point as a float vector.
    FVector ToVector() const { return FVector(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z)); }

    static const FIntVector ZeroValue;
};

inline constexpr FIntVector FIntVector::ZeroValue{0, 0, 0};
