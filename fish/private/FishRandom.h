#pragma once

// The fish's random numbers: the C library's rand scaled by 1/32767, so both ends of a
// range can be drawn.

#include "core/math/Random.h"

namespace FishRandom
{
/// Min + u × (Max − Min) for u = rand() / 32767, single precision.
inline float InRange(float Min, float Max)
{
    const float U = static_cast<float>(CRand()) * (1.f / static_cast<float>(SELVARINE_RAND_MAX));
    return U * (Max - Min) + Min;
}
} // namespace FishRandom
