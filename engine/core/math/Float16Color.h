#pragma once

// Colour with four half-float channels.

#include "core/math/Color.h"
#include "core/math/Float16.h"

struct FFloat16Color
{
public:
    /// Red, linear.
    FFloat16 R;
    /// Green, linear.
    FFloat16 G;
    /// Blue, linear.
    FFloat16 B;
    /// Alpha.
    FFloat16 A;

    /// All channels +0.
    constexpr FFloat16Color() = default;
    /// Each channel rounded to the nearest half.
    FFloat16Color(const FLinearColor& Src) : R(Src.R), G(Src.G), B(Src.B), A(Src.A) {}

    /// The channels widened exactly to float.
    FLinearColor GetFloats() const { return FLinearColor(R.GetFloat(), G.GetFloat(), B.GetFloat(), A.GetFloat()); }
    /// Bitwise equality of all channels.
    constexpr bool operator==(const FFloat16Color& Other) const { return R == Other.R && G == Other.G && B == Other.B && A == Other.A; }
    /// Bitwise inequality.
    constexpr bool operator!=(const FFloat16Color& Other) const { return !(*this == Other); }
};
