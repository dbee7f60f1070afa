#pragma once

// Geometry shared by the triangle-buoyancy records and component.

#include "core/math/MathUtility.h"
#include "core/math/Vector.h"

#include <cmath>

namespace TriangleGeometry
{
/// ½ × |B − A| × |C − A| × sin of the angle at A; an edge shorter than 1e-4 counts as zero.
inline float Area(const FVector& A, const FVector& B, const FVector& C)
{
    const FVector AB = B - A;
    const FVector AC = C - A;
    const float Cosine = FMath::Clamp(AB.GetSafeNormal() | AC.GetSafeNormal(), -1.f, 1.f);
    return 0.5f * AB.Size() * AC.Size() * std::sin(std::acos(Cosine));
}
} // namespace TriangleGeometry
