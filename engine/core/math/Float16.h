#pragma once

// IEEE 754 binary16 ("half") float. Conversion from float rounds to nearest, ties to even, and keeps
// subnormals, infinities and NaN.

#include "core/CoreTypes.h"

struct FFloat16
{
public:
    /// Raw bits: sign, 5 exponent bits, 10 mantissa bits.
    uint16 Encoded = 0;

    /// +0.
    constexpr FFloat16() = default;
    /// Nearest half to FP32 (ties to even); overflow gives infinity.
    FFloat16(float FP32) { Set(FP32); }

    /// Half with the given raw bits.
    static constexpr FFloat16 FromBits(uint16 Bits)
    {
        FFloat16 Result;
        Result.Encoded = Bits;
        return Result;
    }

    /// Stores the nearest half to FP32.
    void Set(float FP32) { Encoded = FloatToHalfBits(FP32); }
    /// The exact float value.
    float GetFloat() const { return HalfBitsToFloat(Encoded); }
    /// The exact float value.
    operator float() const { return GetFloat(); }
    /// Stores the nearest half to FP32.
    FFloat16& operator=(float FP32)
    {
        Set(FP32);
        return *this;
    }
    /// Bitwise equality (so +0 != -0 and NaN == NaN with the same payload).
    constexpr bool operator==(const FFloat16& Other) const { return Encoded == Other.Encoded; }
    /// Bitwise inequality.
    constexpr bool operator!=(const FFloat16& Other) const { return Encoded != Other.Encoded; }

    /// Raw half bits of the nearest half to Value.
    static uint16 FloatToHalfBits(float Value);
    /// Float value of raw half bits (exact).
    static float HalfBitsToFloat(uint16 Bits);
};

// FFloat16Color is defined beside FFloat16 for its users.
#include "core/math/Float16Color.h"
