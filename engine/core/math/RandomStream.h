#pragma once

// Deterministic random numbers from a 32-bit linear congruential generator. Every draw advances the
// state exactly once (also through const), so two streams with the same seed draw the same sequence.

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/math/MathUtility.h"
#include "core/math/Vector.h"

struct FRandomStream
{
public:
    /// Seed 0.
    constexpr FRandomStream() = default;
    /// Initial and current seed set to InSeed.
    constexpr explicit FRandomStream(int32 InSeed) : InitialSeed(InSeed), Seed(InSeed) {}

    // ---- Seeding ---------------------------------------------------------------

    /// Sets both the initial and the current seed.
    void Initialize(int32 InSeed)
    {
        InitialSeed = InSeed;
        Seed = InSeed;
    }
    /// Current seed back to the initial seed.
    void Reset() const { Seed = InitialSeed; }
    /// Initializes with a seed drawn from FMath::Rand.
    void GenerateNewSeed();
    /// The seed given at initialisation.
    int32 GetInitialSeed() const { return InitialSeed; }
    /// The current state.
    int32 GetCurrentSeed() const { return Seed; }

    // ---- Draws (each advances the state once per underlying step) -------------------

    /// Uniform float in [0, 1): one step; the top 23 bits of the new state form the mantissa.
    float GetFraction() const;
    /// Same as GetFraction.
    float FRand() const { return GetFraction(); }
    /// The new state's bits after one step.
    uint32 GetUnsignedInt() const
    {
        MutateSeed();
        return static_cast<uint32>(Seed);
    }
    /// Uniform integer in [0, A - 1] from one step; 0 without a step when A <= 0.
    int32 RandHelper(int32 A) const;
    /// Uniform integer in [Min, Max] from one step (none when Max < Min, giving Min).
    int32 RandRange(int32 Min, int32 Max) const { return Min + RandHelper(Max - Min + 1); }
    /// Min + (Max - Min) * FRand(): one step.
    float FRandRange(float InMin, float InMax) const { return InMin + (InMax - InMin) * FRand(); }
    /// Uniform unit vector by rejection from the cube (three steps per try).
    FVector GetUnitVector() const;
    /// Same as GetUnitVector.
    FVector VRand() const { return GetUnitVector(); }
    /// Unit vector in a cone of ConeHalfAngleRad radians about Dir (two steps: roll U, then angle V);
    /// Dir.GetSafeNormal() without a draw when the half-angle is not above 0.
    FVector VRandCone(const FVector& Dir, float ConeHalfAngleRad) const;
    /// Unit vector in an elliptic cone about Dir with horizontal (yaw) and vertical (pitch) half-angles
    /// in radians (two steps); Dir.GetSafeNormal() without a draw unless both are above 0.
    FVector VRandCone(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad) const;

    /// "FRandomStream(InitialSeed=..., Seed=...)".
    FString ToString() const;

    /// Exact equality of both seeds.
    constexpr bool operator==(const FRandomStream& Other) const { return InitialSeed == Other.InitialSeed && Seed == Other.Seed; }

private:
    template <typename T>
    friend struct TBaseStructure;

    /// One LCG step: Seed = Seed * 196314165 + 907633515 (mod 2^32).
    void MutateSeed() const { Seed = static_cast<int32>(static_cast<uint32>(Seed) * 196314165u + 907633515u); }

    int32 InitialSeed = 0;
    mutable int32 Seed = 0;
};
