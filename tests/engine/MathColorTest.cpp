// Byte and linear colours, the sRGB curve and half floats. Expected values come from the piecewise
// sRGB formula and IEEE 754 binary16 worked independently in double precision.

#include "core/math/Color.h"
#include "core/math/Float16.h"
#include "core/math/LinearColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(MathColor, FColorStoresBytesAsBGRA)
{
    // The four channels differ, so any swap shows up in the bytes: red 1, green 2, blue 3, alpha 4
    // must lie in memory as 3, 2, 1, 4.
    const FColor C(1, 2, 3, 4);
    unsigned char Bytes[4];
    // The copy below takes exactly four bytes, which is the whole colour just as long as this
    // holds.
    static_assert(sizeof(FColor) == 4);
    std::memcpy(Bytes, &C, 4);
    EXPECT_EQ(Bytes[0], 3);
    EXPECT_EQ(Bytes[1], 2);
    EXPECT_EQ(Bytes[2], 1);
    EXPECT_EQ(Bytes[3], 4);
    EXPECT_EQ(FColor(9, 8, 7).A, 255);
    // Alpha is the top byte, then red, green and blue. On a little-endian machine this is also the
    // number that the bytes 3, 2, 1, 4 form in memory.
    EXPECT_EQ(C.ToPackedARGB(), 0x04010203u);
}

TEST(MathColor, SRGBTableMatchesThePiecewiseCurve)
{
    struct FCase
    {
        uint8 Byte;
        double Linear;
    };
    // c / 12.92 up to c = 0.04045, ((c + 0.055) / 1.055)^2.4 above (c = byte / 255).
    const FCase Cases[] = {
        {0, 0.0},
        {1, 0.0003035269835488375},
        {10, 0.003035269835488375},
        {11, 0.003346535763899161},
        {128, 0.21586050011389926},
        {200, 0.5775804404296506},
        {255, 1.0},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_FLOAT_EQ(FLinearColor::SRGBToLinear(Case.Byte), static_cast<float>(Case.Linear)) << int(Case.Byte);
        // The constructor from FColor has to give the same value as the direct lookup.
        EXPECT_FLOAT_EQ(FLinearColor(FColor(Case.Byte, 0, 0)).R, static_cast<float>(Case.Linear)) << int(Case.Byte);
    }
    const FLinearColor Converted(FColor(128, 255, 0, 51));
    EXPECT_FLOAT_EQ(Converted.G, 1.f);
    EXPECT_EQ(Converted.B, 0.f);
    // Alpha does not go through the curve: 51 / 255 is 0.2 as it stands.
    EXPECT_FLOAT_EQ(Converted.A, 0.2f);
}

TEST(MathColor, ToFColorRoundTripsEveryByte)
{
    // The channels run differently, one rising, one falling and one at half speed, so a mix-up
    // between red, green and blue cannot cancel out over the loop.
    for (int32 Value = 0; Value < 256; ++Value)
    {
        const uint8 V = static_cast<uint8>(Value);
        const FColor Original(V, static_cast<uint8>(255 - Value), static_cast<uint8>(Value / 2), V);
        EXPECT_EQ(FLinearColor(Original).ToFColor(true), Original) << Value;
    }
    // Without the curve: clamp to [0, 1], then round to the nearest byte.
    EXPECT_EQ(FLinearColor(0.5f, 0.25f, 1.5f, -1.f).ToFColor(false), FColor(128, 64, 255, 0));
    // 0.2158605 is the linear value of byte 128 in the table above, so this checks the way back
    // from a literal and not from a converted colour.
    EXPECT_EQ(FLinearColor(0.2158605f, 0.f, 1.f, 1.f).ToFColor(true), FColor(128, 0, 255, 255));
    // A NaN channel ends at the upper limit, the same end FMath::Clamp gives for NaN in
    // MathTest.cpp.
    EXPECT_EQ(FLinearColor(std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f).ToFColor(true).R, 255);
}

TEST(MathColor, MakeRedToGreenColorFromScalar)
{
    struct FCase
    {
        float Scalar;
        FColor Expected;
    };
    // Green climbs over the first half while red stays full, then red falls over the second half.
    // At 0.25 green is 0.25 * 2 * 255 = 127.5 and is cut to 127, unlike ToFColor, which rounds.
    // Scalars outside [0, 1] act like the nearer end.
    const FCase Cases[] = {
        {0.f, FColor(255, 0, 0)},
        {0.25f, FColor(255, 127, 0)},
        {0.5f, FColor(255, 255, 0)},
        {0.75f, FColor(127, 255, 0)},
        {1.f, FColor(0, 255, 0)},
        {-1.f, FColor(255, 0, 0)},
        {3.f, FColor(0, 255, 0)},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FColor::MakeRedToGreenColorFromScalar(Case.Scalar), Case.Expected) << Case.Scalar;
    }
}

TEST(MathColor, LinearArithmeticAndHSV)
{
    const FLinearColor Mid = FMath::Lerp(FLinearColor(0.f, 0.f, 1.f, 1.f), FLinearColor(1.f, 0.f, 0.f, 0.f), 0.25f);
    EXPECT_TRUE(Mid.Equals(FLinearColor(0.25f, 0.f, 0.75f, 0.75f)));
    // Scaling includes alpha: white's alpha drops to 0.5 and the second colour brings it back to
    // 1. All values are exact in binary, so plain equality works.
    EXPECT_EQ(FLinearColor::White * 0.5f + FLinearColor(0.f, 0.f, 0.f, 0.5f), FLinearColor(0.5f, 0.5f, 0.5f, 1.f));

    // Orange-ish (1, 0.5, 0): hue 30, saturation 1, value 1.
    const FLinearColor HSV = FLinearColor(1.f, 0.5f, 0.f).LinearRGBToHSV();
    // Hue in degrees, saturation and value travel in R, G and B, and alpha is carried along.
    EXPECT_TRUE(HSV.Equals(FLinearColor(30.f, 1.f, 1.f, 1.f)));
    EXPECT_TRUE(HSV.HSVToLinearRGB().Equals(FLinearColor(1.f, 0.5f, 0.f)));
    // Red (hue 0) to blue (hue 240) goes the short way through magenta (hue 300).
    EXPECT_TRUE(FLinearColor::LerpUsingHSV(FLinearColor::Red, FLinearColor::Blue, 0.5f).Equals(FLinearColor(1.f, 0.f, 1.f)));
}

// ---- Half floats ------------------------------------------------------------------------

TEST(MathFloat16, KnownEncodings)
{
    struct FCase
    {
        float Value;
        uint16 Bits;
    };
    // Each value sits on or beside a rounding decision. 1 + 3 * 2^-11 lies halfway between 0x3C01
    // and 0x3C02 and goes to the even 0x3C02. 2^-14 - 2^-26 is a quarter step below the smallest
    // normal, so rounding carries it out of the subnormals into 0x0400.
    const FCase Cases[] = {
        {1.f, 0x3C00},
        {-2.5f, 0xC100},
        {0.1f, 0x2E66},
        {65504.f, 0x7BFF},
        {65519.f, 0x7BFF}, // below the halfway point to 2^16
        {65520.f, 0x7C00}, // the tie rounds to even: infinity
        {1.0e6f, 0x7C00},
        {std::ldexp(1.f, -14), 0x0400}, // smallest normal
        {std::ldexp(1.f, -24), 0x0001}, // smallest subnormal
        {std::ldexp(1.f, -25), 0x0000}, // tie between 0 and 2^-24: to even
        {std::ldexp(1.5f, -25), 0x0001},
        {std::ldexp(1023.f, -24), 0x03FF}, // largest subnormal
        {std::ldexp(1.f, -14) - std::ldexp(1.f, -26), 0x0400},
        {1.f + std::ldexp(1.f, -11), 0x3C00}, // tie: to even
        {1.f + 3.f * std::ldexp(1.f, -11), 0x3C02},
        {-0.f, 0x8000},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FFloat16(Case.Value).Encoded, Case.Bits) << Case.Value;
    }
    const FFloat16 NaNHalf(std::numeric_limits<float>::quiet_NaN());
    // The exact bits of a NaN are left open: a full exponent with a nonzero mantissa is enough,
    // while a zero mantissa would mean infinity.
    EXPECT_EQ(NaNHalf.Encoded & 0x7C00, 0x7C00);
    EXPECT_NE(NaNHalf.Encoded & 0x03FF, 0);
    EXPECT_TRUE(std::isnan(NaNHalf.GetFloat()));

    EXPECT_EQ(FFloat16::FromBits(0x7BFF).GetFloat(), 65504.f);
    EXPECT_EQ(FFloat16::FromBits(0x0001).GetFloat(), std::ldexp(1.f, -24));
    EXPECT_EQ(FFloat16::FromBits(0x8001).GetFloat(), -std::ldexp(1.f, -24));
    EXPECT_EQ(FFloat16::FromBits(0xFC00).GetFloat(), -std::numeric_limits<float>::infinity());
}

TEST(MathFloat16, EveryHalfRoundTripsAndMidpointsGoToEven)
{
    // The counter is 32 bits wide because a uint16 would wrap to 0 after 0xFFFF and the loop would
    // not end.
    for (uint32 Bits = 0; Bits < 0x10000u; ++Bits)
    {
        const uint16 H = static_cast<uint16>(Bits);
        if ((H & 0x7C00) == 0x7C00 && (H & 0x03FF) != 0)
        {
            continue; // NaN
        }
        const float Value = FFloat16::FromBits(H).GetFloat();
        // ASSERT stops at the first wrong half, where EXPECT could print tens of thousands of
        // failures.
        ASSERT_EQ(FFloat16(Value).Encoded, H) << std::hex << Bits;

        // The midpoint to the next larger magnitude is exact in float and rounds to the even one.
        const uint16 Next = static_cast<uint16>(H + 1);
        // H must be finite; Next may be infinity, as for 0x7BFF, and then the midpoint is infinite
        // too and is skipped below. For negative halves H + 1 is also the larger magnitude, since
        // the sign is a separate bit.
        if ((H & 0x7FFF) < 0x7C00 && (Next & 0x7FFF) <= 0x7C00)
        {
            const float Midpoint = 0.5f * (Value + FFloat16::FromBits(Next).GetFloat());
            if (std::isfinite(Midpoint))
            {
                // The lowest bit tells odd from even. Between 0x3C00 and 0x3C01 the midpoint goes
                // down to 0x3C00; between 0x3C01 and 0x3C02 it goes up to 0x3C02.
                ASSERT_EQ(FFloat16(Midpoint).Encoded, (H & 1) ? Next : H) << std::hex << Bits;
            }
        }
    }
}

TEST(MathFloat16, ColorConversion)
{
    const FLinearColor Source(FColor(128, 1, 255, 0));
    const FFloat16Color Half(Source);
    EXPECT_EQ(Half.R.Encoded, 0x32E8); // 0.2158605 to the nearest half
    EXPECT_EQ(Half.B.Encoded, 0x3C00);
    EXPECT_EQ(Half.A.Encoded, 0x0000);
    const FLinearColor Back = Half.GetFloats();
    EXPECT_EQ(FLinearColor(Half), Back);
    EXPECT_EQ(Back.R, FFloat16::FromBits(0x32E8).GetFloat());
    // Near 0.0003 neighbouring halves are about 2.4e-7 apart, so the rounding error stays well
    // inside this tolerance.
    EXPECT_NEAR(Back.G, 0.0003035f, 1e-6f);
}
