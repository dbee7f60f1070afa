#pragma once

// FVector subclasses that mark how a vector is quantised when it is sent over the network.
// They hold and behave as plain FVector values.

#include "core/math/Vector.h"

/// A location sent over the network rounded to whole units.
struct FVector_NetQuantize : public FVector
{
    /// Zero vector.
    constexpr FVector_NetQuantize() = default;
    /// (InX, InY, InZ).
    constexpr FVector_NetQuantize(float InX, float InY, float InZ) : FVector(InX, InY, InZ) {}
    /// Copy of V.
    constexpr FVector_NetQuantize(const FVector& V) : FVector(V) {}
};

/// A vector sent over the network rounded to 1/10 unit.
struct FVector_NetQuantize10 : public FVector
{
    /// Zero vector.
    constexpr FVector_NetQuantize10() = default;
    /// (InX, InY, InZ).
    constexpr FVector_NetQuantize10(float InX, float InY, float InZ) : FVector(InX, InY, InZ) {}
    /// Copy of V.
    constexpr FVector_NetQuantize10(const FVector& V) : FVector(V) {}
};

/// A vector sent over the network rounded to 1/100 unit.
struct FVector_NetQuantize100 : public FVector
{
    /// Zero vector.
    constexpr FVector_NetQuantize100() = default;
    /// (InX, InY, InZ).
    constexpr FVector_NetQuantize100(float InX, float InY, float InZ) : FVector(InX, InY, InZ) {}
    /// Copy of V.
    constexpr FVector_NetQuantize100(const FVector& V) : FVector(V) {}
};

/// A unit vector sent over the network with fixed precision per component.
struct FVector_NetQuantizeNormal : public FVector
{
    /// Zero vector.
    constexpr FVector_NetQuantizeNormal() = default;
    /// (InX, InY, InZ).
    constexpr FVector_NetQuantizeNormal(float InX, float InY, float InZ) : FVector(InX, InY, InZ) {}
    /// Copy of V.
    constexpr FVector_NetQuantizeNormal(const FVector& V) : FVector(V) {}
};
