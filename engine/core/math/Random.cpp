/*
 * Draws numbers from two independent process-wide generators, one stepped by Rand and the other by
 * SRand. Both step through AdvanceAtomic, so threads share one sequence and no step is lost.
 * FRand, RandHelper and VRand build on Rand, so a call to one moves the sequence for the others.
 */
#include "core/math/Random.h"

#include "core/math/Vector.h"

#include <atomic>
#include <bit>

namespace
{
// State of the 15-bit generator; atomic so that concurrent callers never race.
std::atomic<uint32> GRandState{1u};
// State of the SRand generator.
std::atomic<uint32> GSRandState{0u};

template <typename StepType>
uint32 AdvanceAtomic(std::atomic<uint32>& State, StepType Step)
{
    uint32 Old = State.load(std::memory_order_relaxed);
    uint32 New = Step(Old);
    // A failed exchange reloads Old with the current state, so Step may run several times per draw
    // and must have no side effects.
    while (!State.compare_exchange_weak(Old, New, std::memory_order_relaxed))
    {
        New = Step(Old);
    }
    return New;
}
} // namespace

int32 FMath::Rand()
{
    const uint32 Next = AdvanceAtomic(GRandState, [](uint32 S) { return S * 1103515245u + 12345u; });
    // From seed 1 the first new state is 1103527590, which gives 16838.
    return static_cast<int32>((Next / 65536u) % 32768u);
}

void FMath::RandInit(int32 Seed)
{
    GRandState.store(static_cast<uint32>(Seed), std::memory_order_relaxed);
}

float FMath::FRand()
{
    return static_cast<float>(Rand()) / 32768.f;
}

int32 FMath::RandHelper(int32 A)
{
    return A > 0 ? Min(TruncToInt(FRand() * static_cast<float>(A)), A - 1) : 0;
}

FVector FMath::VRand()
{
    FVector Result;
    float Length = 0.f;
    // Points outside the unit ball are drawn again, since the cube's corners would favour the
    // diagonals.
    do
    {
        Result.X = FRand() * 2.f - 1.f;
        Result.Y = FRand() * 2.f - 1.f;
        Result.Z = FRand() * 2.f - 1.f;
        Length = Result.SizeSquared();
    } while (Length > 1.f || Length < KINDA_SMALL_NUMBER);
    return Result * InvSqrt(Length);
}

void FMath::SRandInit(int32 Seed)
{
    GSRandState.store(static_cast<uint32>(Seed), std::memory_order_relaxed);
}

float FMath::SRand()
{
    const uint32 Next = AdvanceAtomic(GSRandState, [](uint32 S) { return S * 196314165u + 907633515u; });
    return std::bit_cast<float>(0x3F800000u | (Next >> 9)) - 1.f;
}
