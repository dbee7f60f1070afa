#pragma once

// The last direction computed for one wave slot, with the inputs it came from.

#include "core/math/Vector.h"
#include "core/math/Vector2D.h"

#include <limits>

struct FWaveDirectionCacheEntry
{
public:
    /// Rotation in turns that Direction was computed for; NaN until the first computation,
    /// so that no rotation matches it.
    float CachedRotation = std::numeric_limits<float>::quiet_NaN();
    /// Global wave direction (world XY) that Direction was computed for.
    FVector2D CachedGlobalDirection = FVector2D::ZeroVector;
    /// Unit wave direction in world XY (Z = 0), or zero for a zero global direction.
    FVector Direction = FVector::ZeroVector;

    /// True when Direction belongs to exactly this rotation and global direction.
    bool Matches(float Rotation, const FVector2D& GlobalDirection) const
    {
        return CachedRotation == Rotation && CachedGlobalDirection == GlobalDirection;
    }
};
