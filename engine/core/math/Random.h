#pragma once

// The process-wide 15-bit random generator, standing in for the C library's rand.
//
// FMath::Rand() returns [0, SELVARINE_RAND_MAX] from one deterministic generator shared by the
// whole process (next = next * 1103515245 + 12345; value = (next / 65536) % 32768), starting from
// seed 1. Module code uses CRand() wherever it needs the C library's rand, and scales by
// 1 / SELVARINE_RAND_MAX when both ends of a range must be reachable. std::rand is never used.
// FMath::RandInit reseeds it (tests only; the game never does).

#include "core/CoreTypes.h"
#include "core/math/MathUtility.h"

/// Largest value of FMath::Rand and CRand.
inline constexpr int32 SELVARINE_RAND_MAX = 32767;

/// The C library's rand: next value of the process-wide generator, in [0, SELVARINE_RAND_MAX].
inline int32 CRand()
{
    return FMath::Rand();
}
