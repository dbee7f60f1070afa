#pragma once

// Two-component integer point (pixels, grid cells).

#include "core/CoreTypes.h"
#include "core/String.h"

struct FIntPoint
{
public:
    /// First coordinate.
    int32 X = 0;
    /// Second coordinate.
    int32 Y = 0;

    /// (0, 0).
    static const FIntPoint ZeroValue;
    /// (INDEX_NONE, INDEX_NONE), meaning "no point".
    static const FIntPoint NoneValue;

    /// (0, 0).
    constexpr FIntPoint() = default;
    /// (InX, InY).
    constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}

    /// Component-wise sum.
    constexpr FIntPoint operator+(const FIntPoint& P) const { return FIntPoint(X + P.X, Y + P.Y); }
    /// Component-wise difference.
    constexpr FIntPoint operator-(const FIntPoint& P) const { return FIntPoint(X - P.X, Y - P.Y); }
    /// Scaled by Scale.
    constexpr FIntPoint operator*(int32 Scale) const { return FIntPoint(X * Scale, Y * Scale); }
    /// Divided by Divisor, rounding towards zero; Divisor must not be 0.
    FIntPoint operator/(int32 Divisor) const
    {
        check(Divisor != 0);
        return FIntPoint(X / Divisor, Y / Divisor);
    }
    /// Adds P.
    FIntPoint& operator+=(const FIntPoint& P)
    {
        X += P.X;
        Y += P.Y;
        return *this;
    }
    /// Subtracts P.
    FIntPoint& operator-=(const FIntPoint& P)
    {
        X -= P.X;
        Y -= P.Y;
        return *this;
    }
    /// Equality of both coordinates.
    constexpr bool operator==(const FIntPoint& P) const { return X == P.X && Y == P.Y; }
    /// Inequality.
    constexpr bool operator!=(const FIntPoint& P) const { return !(*this == P); }

    /// "X=... Y=...".
    FString ToString() const { return FString::Printf("X=%d Y=%d", X, Y); }
};

inline constexpr FIntPoint FIntPoint::ZeroValue(0, 0);
inline constexpr FIntPoint FIntPoint::NoneValue(INDEX_NONE, INDEX_NONE);
