#include "core/math/Float16.h"

#include <bit>
#include <cmath>

uint16 FFloat16::FloatToHalfBits(float Value)
{
    const uint32 Bits = std::bit_cast<uint32>(Value);
    const uint32 Sign = (Bits >> 16) & 0x8000u;
    const uint32 Abs = Bits & 0x7FFFFFFFu;

    if (Abs >= 0x7F800000u)
    {
        // Infinity stays infinity; NaN stays a (quiet) NaN with the top payload bits.
        const uint32 Payload = (Abs > 0x7F800000u) ? (0x200u | ((Abs >> 13) & 0x3FFu)) : 0u;
        return static_cast<uint16>(Sign | 0x7C00u | Payload);
    }
    if (Abs >= 0x477FF000u)
    {
        // 65520 and above round to infinity (65520 is the tie between 65504 and 2^16).
        return static_cast<uint16>(Sign | 0x7C00u);
    }
    if (Abs < 0x38800000u)
    {
        // Below 2^-14: a subnormal half, in units of 2^-24.
        const uint32 Exponent = Abs >> 23;
        if (Exponent < 102u)
        {
            // Below 2^-25: rounds to zero.
            return static_cast<uint16>(Sign);
        }
        const uint32 Significand = (Abs & 0x7FFFFFu) | 0x800000u;
        const uint32 Shift = 126u - Exponent;
        uint32 Result = Significand >> Shift;
        const uint32 Remainder = Significand & ((1u << Shift) - 1u);
        const uint32 Halfway = 1u << (Shift - 1u);
        if (Remainder > Halfway || (Remainder == Halfway && (Result & 1u)))
        {
            ++Result;
        }
        return static_cast<uint16>(Sign | Result);
    }

    // Normal: rebias the exponent (127 -> 15) and round the mantissa from 23 to 10 bits.
    uint32 Result = (Abs - 0x38000000u) >> 13;
    const uint32 Remainder = Abs & 0x1FFFu;
    if (Remainder > 0x1000u || (Remainder == 0x1000u && (Result & 1u)))
    {
        ++Result;
    }
    return static_cast<uint16>(Sign | Result);
}

float FFloat16::HalfBitsToFloat(uint16 Bits)
{
    const uint32 Sign = (static_cast<uint32>(Bits) & 0x8000u) << 16;
    const uint32 Exponent = (Bits >> 10) & 0x1Fu;
    const uint32 Mantissa = Bits & 0x3FFu;

    if (Exponent == 0u)
    {
        const float Magnitude = std::ldexp(static_cast<float>(Mantissa), -24);
        return Sign ? -Magnitude : Magnitude;
    }
    if (Exponent == 31u)
    {
        return std::bit_cast<float>(Sign | 0x7F800000u | (Mantissa << 13));
    }
    return std::bit_cast<float>(Sign | ((Exponent + 112u) << 23) | (Mantissa << 13));
}
