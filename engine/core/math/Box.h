/*
 * Axis-aligned bounds grown by accumulation: an FBox starts empty and expands as points or other
 * boxes are added. IsValid, not the corner values, tells an empty box from a point at the origin,
 * so merging, Intersect and TransformBy test it, while the centre, size and inside queries read
 * Min and Max regardless. FBoxSphereBounds holds a box as centre and half size, with a sphere
 * radius beside it.
 */
#pragma once

// Axis-aligned box and the box-and-sphere bounds of a component (world space, cm).

#include "core/math/MathUtility.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"

struct FBox
{
    FVector Min = FVector::ZeroVector; // cm
    FVector Max = FVector::ZeroVector; // cm
    bool IsValid = false;              // false for the empty box

    FBox() = default;
    FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(true) {}

    /// Grows the box to hold Point.
    FBox& operator+=(const FVector& Point)
    {
        if (!IsValid)
        {
            // The first point replaces both corners, since merging with the zero defaults would
            // stretch the box to the origin.
            Min = Max = Point;
            IsValid = true;
            return *this;
        }
        Min = FVector(FMath::Min(Min.X, Point.X), FMath::Min(Min.Y, Point.Y), FMath::Min(Min.Z, Point.Z));
        Max = FVector(FMath::Max(Max.X, Point.X), FMath::Max(Max.Y, Point.Y), FMath::Max(Max.Z, Point.Z));
        return *this;
    }
    /// Grows the box to hold Other.
    FBox& operator+=(const FBox& Other)
    {
        // An empty Other is skipped, or its zero corners would pull in the origin.
        if (Other.IsValid)
        {
            *this += Other.Min;
            *this += Other.Max;
        }
        return *this;
    }
    FBox operator+(const FBox& Other) const
    {
        FBox Out = *this;
        Out += Other;
        return Out;
    }
    FVector GetCenter() const { return (Min + Max) * 0.5f; }
    FVector GetExtent() const { return (Max - Min) * 0.5f; }
    FVector GetSize() const { return Max - Min; }
    bool IsInside(const FVector& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z; }
    bool IsInsideOrOn(const FVector& P) const { return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z; }
    bool Intersect(const FBox& Other) const
    {
        // Ranges must overlap on all three axes; boxes that merely touch count as intersecting.
        return IsValid && Other.IsValid && Min.X <= Other.Max.X && Max.X >= Other.Min.X && Min.Y <= Other.Max.Y && Max.Y >= Other.Min.Y &&
               Min.Z <= Other.Max.Z && Max.Z >= Other.Min.Z;
    }
    /// The box holding this box's eight corners after Transform.
    FBox TransformBy(const FTransform& Transform) const
    {
        FBox Out;
        if (!IsValid)
        {
            return Out;
        }
        // Bits 0, 1 and 2 of Corner choose Max or Min for X, Y and Z, so 5 gives (Max.X, Min.Y,
        // Max.Z). All eight are needed because rotation can make any corner the extreme one.
        for (int32 Corner = 0; Corner < 8; ++Corner)
        {
            const FVector P((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z);
            Out += Transform.TransformPosition(P);
        }
        return Out;
    }
    static FBox BuildAABB(const FVector& Origin, const FVector& Extent) { return FBox(Origin - Extent, Origin + Extent); }
};

struct FBoxSphereBounds
{
    FVector Origin = FVector::ZeroVector;    // cm
    FVector BoxExtent = FVector::ZeroVector; // half size, cm
    float SphereRadius = 0.f;                // cm

    FBoxSphereBounds() = default;
    FBoxSphereBounds(const FVector& InOrigin, const FVector& InExtent, float InRadius) : Origin(InOrigin), BoxExtent(InExtent), SphereRadius(InRadius)
    {
    }
    // The radius is the half diagonal, so the sphere reaches the corners: a half size of (3, 4, 0)
    // gives 5.
    explicit FBoxSphereBounds(const FBox& Box) : Origin(Box.GetCenter()), BoxExtent(Box.GetExtent()), SphereRadius(Box.GetExtent().Size()) {}

    FBox GetBox() const { return FBox(Origin - BoxExtent, Origin + BoxExtent); }
};
