#pragma once

// Geometry shared by the triangle-buoyancy records and component.

#include "core/math/MathUtility.h"
#include "core/math/Vector.h"

namespace TriangleGeometry
{
/// ½ × |B − A| × |C − A| × sin of the angle at A, that is ½ |(B − A) × (C − A)|; an edge
/// shorter than 1e-4 counts as zero.
inline float Area(const FVector& A, const FVector& B, const FVector& C)
{
    const FVector AB = B - A;
    const FVector AC = C - A;
    if (AB.SizeSquared() < SMALL_NUMBER || AC.SizeSquared() < SMALL_NUMBER)
    {
        return 0.f;
    }
    return 0.5f * (AB ^ AC).Size();
}
} // namespace TriangleGeometry
