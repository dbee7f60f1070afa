#pragma once

// The shape a sweep moves: a sphere, or a line when the radius is zero.

#include "core/math/MathUtility.h"

struct FCollisionShape
{
public:
    /// A line (radius 0).
    FCollisionShape() = default;
    /// A sphere of Radius cm; negative radii are taken as their magnitude.
    static FCollisionShape MakeSphere(float Radius)
    {
        FCollisionShape Shape;
        Shape.SphereRadius = FMath::Abs(Radius);
        return Shape;
    }

    /// True for a zero radius: the sweep is a line trace.
    bool IsLine() const { return SphereRadius <= 0.f; }
    bool IsSphere() const { return SphereRadius > 0.f; } // a radius above zero
    /// cm.
    float GetSphereRadius() const { return SphereRadius; }

private:
    float SphereRadius = 0.f; // cm
};
