#pragma once

// 4x4 float matrix for row vectors: a point P transforms as [P 1] * M, so M = A * B applies A first.
// Rows 0..2 are the X, Y and Z axes, row 3 the origin.

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/math/Axis.h"
#include "core/math/MathUtility.h"
#include "core/math/Plane.h"
#include "core/math/Vector.h"

struct FRotator;
struct FQuat;

struct FMatrix
{
public:
    /// Elements, M[Row][Column].
    float M[4][4] = {{1.f, 0.f, 0.f, 0.f}, {0.f, 1.f, 0.f, 0.f}, {0.f, 0.f, 1.f, 0.f}, {0.f, 0.f, 0.f, 1.f}};

    /// The identity matrix.
    static const FMatrix Identity;

    /// Identity matrix.
    constexpr FMatrix() = default;
    /// Rows from four planes (X, Y, Z, W each).
    constexpr FMatrix(const FPlane& InX, const FPlane& InY, const FPlane& InZ, const FPlane& InW)
        : M{{InX.X, InX.Y, InX.Z, InX.W}, {InY.X, InY.Y, InY.Z, InY.W}, {InZ.X, InZ.Y, InZ.Z, InZ.W}, {InW.X, InW.Y, InW.Z, InW.W}}
    {
    }
    /// Axis rows X, Y, Z and origin row W, with the last column (0, 0, 0, 1).
    constexpr FMatrix(const FVector& InX, const FVector& InY, const FVector& InZ, const FVector& InW)
        : M{{InX.X, InX.Y, InX.Z, 0.f}, {InY.X, InY.Y, InY.Z, 0.f}, {InZ.X, InZ.Y, InZ.Z, 0.f}, {InW.X, InW.Y, InW.Z, 1.f}}
    {
    }

    /// Product: the result applies this first, then Other.
    FMatrix operator*(const FMatrix& Other) const;
    /// Exact equality of all elements.
    bool operator==(const FMatrix& Other) const;
    /// Exact inequality.
    bool operator!=(const FMatrix& Other) const { return !(*this == Other); }
    /// True when every element is within Tolerance of Other's.
    bool Equals(const FMatrix& Other, float Tolerance = KINDA_SMALL_NUMBER) const;

    /// Point transformed ([P 1] * M).
    FVector TransformPosition(const FVector& V) const;
    /// Direction transformed, no translation ([V 0] * M).
    FVector TransformVector(const FVector& V) const;
    /// Point transformed by the inverse of this matrix.
    FVector InverseTransformPosition(const FVector& V) const { return Inverse().TransformPosition(V); }
    /// Direction transformed by the inverse of this matrix.
    FVector InverseTransformVector(const FVector& V) const { return Inverse().TransformVector(V); }

    /// Transposed copy.
    FMatrix GetTransposed() const;
    /// Determinant of the 4x4 matrix.
    float Determinant() const;
    /// General inverse; the identity for a singular matrix.
    FMatrix Inverse() const;

    /// Row 0, 1 or 2 as a vector (the axis with any scale in it).
    FVector GetScaledAxis(EAxis::Type Axis) const;
    /// Row 0, 1 or 2 made unit with GetSafeNormal.
    FVector GetUnitAxis(EAxis::Type Axis) const { return GetScaledAxis(Axis).GetSafeNormal(); }
    /// Writes row 0, 1 or 2 (first three columns).
    void SetAxis(int32 Index, const FVector& Axis);
    /// Translation row.
    FVector GetOrigin() const { return FVector(M[3][0], M[3][1], M[3][2]); }
    /// Writes the translation row (first three columns).
    void SetOrigin(const FVector& Origin)
    {
        M[3][0] = Origin.X;
        M[3][1] = Origin.Y;
        M[3][2] = Origin.Z;
    }

    /// Rotator of the rotation part (pitch and yaw from the X axis, roll from Y and Z), degrees.
    FRotator Rotator() const;
    /// Quaternion of the rotation part (the axes must be orthonormal).
    FQuat ToQuat() const;

    /// Rows as text.
    FString ToString() const;
};

inline constexpr FMatrix FMatrix::Identity{};
