#pragma once

// Colour with linear float channels (not gamma-encoded), nominally 0..1.

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/math/Color.h"
#include "core/math/MathUtility.h"
#include "core/math/Vector.h"

struct FFloat16Color;

struct FLinearColor
{
public:
    /// Red, linear.
    float R = 0.f;
    /// Green, linear.
    float G = 0.f;
    /// Blue, linear.
    float B = 0.f;
    /// Alpha (opacity), 0..1.
    float A = 0.f;

    /// (1, 1, 1, 1).
    static const FLinearColor White;
    /// (0.5, 0.5, 0.5, 1).
    static const FLinearColor Gray;
    /// (0, 0, 0, 1).
    static const FLinearColor Black;
    /// (0, 0, 0, 0).
    static const FLinearColor Transparent;
    /// (1, 0, 0, 1).
    static const FLinearColor Red;
    /// (0, 1, 0, 1).
    static const FLinearColor Green;
    /// (0, 0, 1, 1).
    static const FLinearColor Blue;
    /// (1, 1, 0, 1).
    static const FLinearColor Yellow;

    // ---- Construction ----------------------------------------------------------

    /// All channels 0.
    constexpr FLinearColor() = default;
    /// Linear channels; alpha defaults to opaque.
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.f) : R(InR), G(InG), B(InB), A(InA) {}
    /// From an sRGB byte colour: R, G, B through the sRGB-to-linear table, A = byte / 255.
    FLinearColor(const FColor& Color);
    /// (V.X, V.Y, V.Z, 1).
    explicit constexpr FLinearColor(const FVector& V) : R(V.X), G(V.Y), B(V.Z), A(1.f) {}
    /// From half-float channels, each widened exactly.
    explicit FLinearColor(const FFloat16Color& C);
    /// Same as the FColor constructor.
    static FLinearColor FromSRGBColor(const FColor& Color) { return FLinearColor(Color); }
    /// Linear value of an sRGB byte: c / 12.92 for c <= 0.04045, else ((c + 0.055) / 1.055)^2.4, c = byte / 255.
    static float SRGBToLinear(uint8 Value);

    // ---- Operators (channel-wise, alpha included) --------------------------------

    /// Channel-wise sum.
    constexpr FLinearColor operator+(const FLinearColor& C) const { return FLinearColor(R + C.R, G + C.G, B + C.B, A + C.A); }
    /// Channel-wise difference.
    constexpr FLinearColor operator-(const FLinearColor& C) const { return FLinearColor(R - C.R, G - C.G, B - C.B, A - C.A); }
    /// Channel-wise product.
    constexpr FLinearColor operator*(const FLinearColor& C) const { return FLinearColor(R * C.R, G * C.G, B * C.B, A * C.A); }
    /// Channel-wise quotient.
    constexpr FLinearColor operator/(const FLinearColor& C) const { return FLinearColor(R / C.R, G / C.G, B / C.B, A / C.A); }
    /// Every channel scaled.
    constexpr FLinearColor operator*(float Scalar) const { return FLinearColor(R * Scalar, G * Scalar, B * Scalar, A * Scalar); }
    /// Every channel divided.
    constexpr FLinearColor operator/(float Scalar) const { return FLinearColor(R / Scalar, G / Scalar, B / Scalar, A / Scalar); }
    /// Adds C.
    FLinearColor& operator+=(const FLinearColor& C)
    {
        R += C.R;
        G += C.G;
        B += C.B;
        A += C.A;
        return *this;
    }
    /// Subtracts C.
    FLinearColor& operator-=(const FLinearColor& C)
    {
        R -= C.R;
        G -= C.G;
        B -= C.B;
        A -= C.A;
        return *this;
    }
    /// Multiplies channel-wise by C.
    FLinearColor& operator*=(const FLinearColor& C)
    {
        R *= C.R;
        G *= C.G;
        B *= C.B;
        A *= C.A;
        return *this;
    }
    /// Scales every channel.
    FLinearColor& operator*=(float Scalar)
    {
        R *= Scalar;
        G *= Scalar;
        B *= Scalar;
        A *= Scalar;
        return *this;
    }
    /// Exact equality of the four channels.
    constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
    /// Exact inequality.
    constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }
    /// True when every channel is within Tolerance of C's.
    bool Equals(const FLinearColor& C, float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(R - C.R) < Tolerance && FMath::Abs(G - C.G) < Tolerance && FMath::Abs(B - C.B) < Tolerance &&
               FMath::Abs(A - C.A) < Tolerance;
    }

    // ---- Conversion ----------------------------------------------------------------

    /// Byte colour: channels clamped to [0, 1], encoded with the linear-to-sRGB curve when bSRGB
    /// (alpha never), then rounded to the nearest of 0..255.
    FColor ToFColor(bool bSRGB) const;
    /// Bytes = round(clamp(channel) * 255), no curve.
    FColor QuantizeRound() const { return ToFColor(false); }
    /// Copy with every channel clamped to [InMin, InMax].
    FLinearColor GetClamped(float InMin = 0.f, float InMax = 1.f) const
    {
        return FLinearColor(
            FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax), FMath::Clamp(B, InMin, InMax), FMath::Clamp(A, InMin, InMax));
    }
    /// As (hue degrees [0, 360), saturation, value, alpha) in R, G, B, A.
    FLinearColor LinearRGBToHSV() const;
    /// Reads R, G, B, A as hue degrees, saturation, value, alpha and returns linear RGB.
    FLinearColor HSVToLinearRGB() const;
    /// Interpolation in HSV space, hue along the shorter way; alpha linear.
    static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress);

    /// "(R=...,G=...,B=...,A=...)".
    FString ToString() const { return FString::Printf("(R=%f,G=%f,B=%f,A=%f)", R, G, B, A); }
};

inline constexpr FLinearColor FLinearColor::White(1.f, 1.f, 1.f);
inline constexpr FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
inline constexpr FLinearColor FLinearColor::Black(0.f, 0.f, 0.f);
inline constexpr FLinearColor FLinearColor::Transparent(0.f, 0.f, 0.f, 0.f);
inline constexpr FLinearColor FLinearColor::Red(1.f, 0.f, 0.f);
inline constexpr FLinearColor FLinearColor::Green(0.f, 1.f, 0.f);
inline constexpr FLinearColor FLinearColor::Blue(0.f, 0.f, 1.f);
inline constexpr FLinearColor FLinearColor::Yellow(1.f, 1.f, 0.f);

/// Every channel of C scaled.
constexpr FLinearColor operator*(float Scalar, const FLinearColor& C)
{
    return C * Scalar;
}
