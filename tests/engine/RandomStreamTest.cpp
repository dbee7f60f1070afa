// FRandomStream and the process-wide 15-bit generator. Sequences were worked independently with
// the LCG formulas in Python.

#include "core/math/RandomStream.h"
#include "core/math/Random.h"
#include "core/math/RotationMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// One LCG step of FRandomStream, worked in uint32.
int32 NextSeed(int32 Seed)
{
    // The multiply and add run in uint32 because they are meant to wrap modulo 2^32, and overflow
    // in int32 would be undefined. From 12345 the full sum is 2424406000440, which leaves
    // 2044445496 after wrapping, the first state in the table of the next test. A result with the
    // top bit set comes back as a negative int32.
    return static_cast<int32>(static_cast<uint32>(Seed) * 196314165u + 907633515u);
}
} // namespace

TEST(RandomStream, SequenceFromAFixedSeed)
{
    struct FStep
    {
        // The state after the step, not before it. It is negative when the top bit is set, so it
        // has to be read as uint32 before the shift that gives the fraction.
        int32 Seed;
        float Fraction;
    };
    struct FSequence
    {
        int32 InitialSeed;
        FStep Steps[4];
    };
    // Fraction = (uint32(state) >> 9) / 2^23, exact in float.
    const FSequence Sequences[] = {
        {12345, {{2044445496, 0.4760094881057739f}, {-1452691965, 0.6617687940597534f}, {-1815284214, 0.5773462057113647f},
                    {-178029699, 0.9585491418838501f}}},
        {-7, {{-466565640, 0.891369104385376f}, {-1364312125, 0.6823462247848511f}, {795222730, 0.18515217304229736f},
                 {-1318273219, 0.6930655241012573f}}},
    };
    for (const FSequence& Sequence : Sequences)
    {
        FRandomStream Stream(Sequence.InitialSeed);
        for (const FStep& Step : Sequence.Steps)
        {
            // The draw has to come before the seed is read, since it is the draw that moves the
            // state on. Exact comparison is right here because a 23-bit integer over 2^23 has no
            // rounding in float.
            EXPECT_EQ(Stream.GetFraction(), Step.Fraction);
            EXPECT_EQ(Stream.GetCurrentSeed(), Step.Seed);
        }
        // Four draws have moved the current seed but must leave the initial one alone, as Reset
        // rewinds to it. FRand then repeats the first fraction, so it shares its formula with
        // GetFraction.
        EXPECT_EQ(Stream.GetInitialSeed(), Sequence.InitialSeed);
        Stream.Reset();
        EXPECT_EQ(Stream.GetCurrentSeed(), Sequence.InitialSeed);
        EXPECT_EQ(Stream.FRand(), Sequence.Steps[0].Fraction);
    }
}

TEST(RandomStream, FractionStaysBelowOne)
{
    // Seeds whose next state is 0xFFFFFFFF and 0: the extreme fractions.
    EXPECT_EQ(FRandomStream(1933857988).GetFraction(), 1.f - std::ldexp(1.f, -23));
    // State 0xFFFFFFFF shifts to 8388607, giving 1 - 2^-23, and state 0 gives 0. Dropping the low
    // 9 bits is what keeps the top below one: the full 32-bit value converted to float would round
    // up to 2^32 and divide to exactly 1.
    EXPECT_EQ(FRandomStream(-1768226079).GetFraction(), 0.f);

    FRandomStream Stream(99);
    for (int32 Index = 0; Index < 100000; ++Index)
    {
        const float F = Stream.FRand();
        ASSERT_GE(F, 0.f);
        ASSERT_LT(F, 1.f);
    }
}

TEST(RandomStream, EveryDrawThroughConstAdvancesOnce)
{
    FRandomStream Stream(424242);
    // Calls through this reference compile only if the draws are const member functions, yet they
    // must still advance the seed that Stream holds.
    const FRandomStream& Const = Stream;
    // The lambdas capture by reference, so the draws run on one stream, each starting from the
    // state the last one left. RandHelper gets a positive bound here because a bound of 0 takes no
    // step, as checked further down.
    const std::vector<std::function<void()>> Draws = {
        [&] { (void)Const.GetFraction(); },
        [&] { (void)Const.FRand(); },
        [&] { (void)Const.GetUnsignedInt(); },
        [&] { (void)Const.FRandRange(-3.f, 8.f); },
        [&] { (void)Const.RandRange(10, 20); },
        [&] { (void)Const.RandHelper(7); },
    };
    for (size_t Index = 0; Index < Draws.size(); ++Index)
    {
        // Reading the seed anew before each draw keeps one wrong step count from failing the draws
        // after it.
        const int32 Before = Const.GetCurrentSeed();
        Draws[Index]();
        EXPECT_EQ(Const.GetCurrentSeed(), NextSeed(Before)) << "draw " << Index;
    }

    // The cone takes exactly two steps, and none without a positive half-angle.
    int32 Before = Const.GetCurrentSeed();
    (void)Const.VRandCone(FVector(1, 2, 3), 0.2f);
    EXPECT_EQ(Const.GetCurrentSeed(), NextSeed(NextSeed(Before)));
    Before = Const.GetCurrentSeed();
    (void)Const.VRandCone(FVector(1, 2, 3), 0.2f, 0.4f);
    EXPECT_EQ(Const.GetCurrentSeed(), NextSeed(NextSeed(Before)));
    // One saved seed covers the three calls below, so a step taken by any of them shows in the
    // last check. With no positive half-angle the direction comes back made unit, (0, 0, 5) as (0,
    // 0, 1), while a vector of length 1e-5 is too short for that and gives zero.
    Before = Const.GetCurrentSeed();
    EXPECT_EQ(Const.VRandCone(FVector(0, 0, 5), 0.f), FVector(0, 0, 1));
    EXPECT_EQ(Const.VRandCone(FVector(1e-5f, 0, 0), -1.f), FVector::ZeroVector);
    EXPECT_EQ(Const.RandHelper(0), 0);
    EXPECT_EQ(Const.GetCurrentSeed(), Before);
}

TEST(RandomStream, DrawValuesFollowFromTheFraction)
{
    // FRandRange is Min + (Max - Min) * one fraction; GetUnsignedInt is the new state's bits.
    const float F = FRandomStream(12345).GetFraction();
    // Each expectation builds its own stream from 12345, so each sees the first draw. With F about
    // 0.476 this one is about 14.76.
    EXPECT_EQ(FRandomStream(12345).FRandRange(10.f, 20.f), 10.f + 10.f * F);
    EXPECT_EQ(FRandomStream(12345).GetUnsignedInt(), 2044445496u);
    // Both ends count, so 0 to 9 is ten values and the factor is 10, not 9.
    EXPECT_EQ(FRandomStream(12345).RandRange(0, 9), 4); // trunc(0.476 * 10)

    FRandomStream Stream(5);
    bool bSeen[3] = {false, false, false};
    for (int32 Index = 0; Index < 1000; ++Index)
    {
        const int32 Value = Stream.RandRange(3, 5);
        ASSERT_GE(Value, 3);
        ASSERT_LE(Value, 5);
        // The two asserts above keep this index within 0 to 2.
        bSeen[Value - 3] = true;
    }
    EXPECT_TRUE(bSeen[0] && bSeen[1] && bSeen[2]);

    const FVector Unit = Stream.GetUnitVector();
    EXPECT_NEAR(Unit.Size(), 1.f, 1e-5f);
}

TEST(RandomStream, VRandConeMatchesTheWorkedDraw)
{
    // u, v from two steps; theta = 360 u degrees, phi = fmod(acos(2v - 1), half-angle); Dir turned by
    // phi about the Y axis and then by theta about the X axis of its rotation, made unit.
    struct FCase
    {
        int32 Seed;
        FVector Dir;
        float Horizontal, Vertical; // Vertical < 0: the single half-angle overload
        FVector Expected;
    };
    const FCase Cases[] = {
        {2024, FVector(100, -50, 30), 0.25f, -1.f, FVector(0.8411750635343085f, -0.47082640320712166f, 0.2659831019653259f)},
        {77, FVector(1, 0, 0), 0.1f, 0.4f, FVector(0.9997748004259727f, -0.02106777739515883f, 0.0025489583822939066f)},
    };
    for (const FCase& Case : Cases)
    {
        const FRandomStream Stream(Case.Seed);
        // The sign of Vertical only picks the overload; the negative value itself is never passed
        // on.
        const FVector Result = Case.Vertical < 0.f ? Stream.VRandCone(Case.Dir, Case.Horizontal)
                                                   : Stream.VRandCone(Case.Dir, Case.Horizontal, Case.Vertical);
        EXPECT_NEAR(Result.X, Case.Expected.X, 2e-5f);
        EXPECT_NEAR(Result.Y, Case.Expected.Y, 2e-5f);
        EXPECT_NEAR(Result.Z, Case.Expected.Z, 2e-5f);
        EXPECT_NEAR(Result.Size(), 1.f, 1e-5f);
    }
}

TEST(RandomStream, VRandConeStaysInsideTheCone)
{
    FRandomStream Stream(31337);
    const FVector Dir(3, -1, 2);
    const FVector Unit = Dir.GetSafeNormal();
    const float HalfAngle = 0.15f;
    for (int32 Index = 0; Index < 2000; ++Index)
    {
        const FVector V = Stream.VRandCone(Dir, HalfAngle);
        ASSERT_NEAR(V.Size(), 1.f, 1e-5f);
        // Both vectors are unit, so their dot product is the cosine of the angle. Rounding can
        // lift it just over 1, where acos gives NaN, hence the clamp. The slack is wide because
        // acos magnifies errors near 1: a cosine off by 1e-7 is an angle of about 4.5e-4.
        ASSERT_LE(std::acos(std::min(1.0, double(V | Unit))), HalfAngle + 1e-3);
    }
}

TEST(RandomStream, SeedingAndText)
{
    FRandomStream Stream;
    EXPECT_EQ(Stream.GetInitialSeed(), 0);
    EXPECT_EQ(Stream.GetCurrentSeed(), 0);
    Stream.Initialize(-99);
    EXPECT_EQ(Stream.GetInitialSeed(), -99);
    EXPECT_EQ(Stream.GetCurrentSeed(), -99);
    EXPECT_EQ(Stream.ToString().ToStdString(), "FRandomStream(InitialSeed=-99, Seed=-99)");

    // Seeding the shared generator makes the new seed predictable: 16838 is the first value after
    // RandInit(1), and GenerateNewSeed stores it as both the initial and the current seed.
    FMath::RandInit(1);
    Stream.GenerateNewSeed();
    EXPECT_EQ(Stream.GetInitialSeed(), 16838);
    EXPECT_EQ(Stream.GetCurrentSeed(), 16838);
}

// ---- Process-wide generator -------------------------------------------------------------

TEST(MathRand, ClassicSequenceAndReseed)
{
    // next = next * 1103515245 + 12345; value = (next / 65536) % 32768.
    const int32 FromOne[] = {16838, 5758, 10113, 17515, 31051};
    // From 42 the product and sum wrap to 3397979675 in 32 bits; divided by 65536 that is 51849,
    // and modulo 32768 it is 19081.
    const int32 FromFortyTwo[] = {19081, 17033, 15269, 25461, 13856};
    // The second round starts from whatever state the first left, so it passes only if RandInit
    // replaces that state fully.
    for (int32 Round = 0; Round < 2; ++Round)
    {
        FMath::RandInit(1);
        for (int32 Expected : FromOne)
        {
            EXPECT_EQ(FMath::Rand(), Expected);
        }
        FMath::RandInit(42);
        for (int32 Expected : FromFortyTwo)
        {
            // Seeded through FMath but read through CRand, which shows that both use one state.
            EXPECT_EQ(CRand(), Expected);
        }
    }
}

TEST(MathRand, RangeCoversBothEnds)
{
    // A fixed seed makes the million draws the same on each run. With 32768 possible values, each
    // end is expected about 30 times.
    FMath::RandInit(7);
    bool bSawZero = false;
    bool bSawMax = false;
    for (int32 Index = 0; Index < 1000000; ++Index)
    {
        const int32 Value = FMath::Rand();
        ASSERT_GE(Value, 0);
        ASSERT_LE(Value, SELVARINE_RAND_MAX);
        bSawZero |= (Value == 0);
        bSawMax |= (Value == SELVARINE_RAND_MAX);
    }
    EXPECT_TRUE(bSawZero);
    EXPECT_TRUE(bSawMax);

    for (int32 Index = 0; Index < 10000; ++Index)
    {
        const float F = FMath::FRand();
        ASSERT_GE(F, 0.f);
        ASSERT_LT(F, 1.f);
        const int32 R = FMath::RandRange(-2, 2);
        ASSERT_GE(R, -2);
        ASSERT_LE(R, 2);
    }
    EXPECT_NEAR(FMath::VRand().Size(), 1.f, 1e-5f);
}
