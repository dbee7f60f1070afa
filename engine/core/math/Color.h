#pragma once

// 8-bit colour, usually sRGB-encoded. Bytes are stored in the order B, G, R, A.

#include "core/CoreTypes.h"
#include "core/String.h"

struct FLinearColor;

struct FColor
{
public:
    /// Blue, 0..255.
    uint8 B = 0;
    /// Green, 0..255.
    uint8 G = 0;
    /// Red, 0..255.
    uint8 R = 0;
    /// Alpha (opacity), 0..255.
    uint8 A = 0;

    /// (255, 255, 255, 255).
    static const FColor White;
    /// (0, 0, 0, 255).
    static const FColor Black;
    /// (0, 0, 0, 0).
    static const FColor Transparent;
    /// (255, 0, 0).
    static const FColor Red;
    /// (0, 255, 0).
    static const FColor Green;
    /// (0, 0, 255).
    static const FColor Blue;
    /// (255, 255, 0).
    static const FColor Yellow;
    /// (0, 255, 255).
    static const FColor Cyan;
    /// (255, 0, 255).
    static const FColor Magenta;
    /// (243, 156, 18).
    static const FColor Orange;
    /// (169, 7, 228).
    static const FColor Purple;
    /// (26, 188, 156).
    static const FColor Turquoise;
    /// (189, 195, 199).
    static const FColor Silver;
    /// (46, 204, 113).
    static const FColor Emerald;

    /// All bytes 0.
    constexpr FColor() = default;
    /// Red, green, blue and alpha bytes.
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}

    /// Equality of all four bytes.
    constexpr bool operator==(const FColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
    /// Inequality.
    constexpr bool operator!=(const FColor& C) const { return !(*this == C); }

    /// Bytes read as linear values / 255, with no sRGB decoding.
    FLinearColor ReinterpretAsLinear() const;
    /// Packed as 0xAARRGGBB.
    constexpr uint32 ToPackedARGB() const { return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B); }

    /// Red at 0, yellow at 0.5, green at 1 (clamped outside): red = 255 * clamp(2 - 2S), green = 255 * clamp(2S).
    static FColor MakeRedToGreenColorFromScalar(float Scalar);

    /// "(R=...,G=...,B=...,A=...)".
    FString ToString() const { return FString::Printf("(R=%d,G=%d,B=%d,A=%d)", R, G, B, A); }
};

inline constexpr FColor FColor::White(255, 255, 255);
inline constexpr FColor FColor::Black(0, 0, 0);
inline constexpr FColor FColor::Transparent(0, 0, 0, 0);
inline constexpr FColor FColor::Red(255, 0, 0);
inline constexpr FColor FColor::Green(0, 255, 0);
inline constexpr FColor FColor::Blue(0, 0, 255);
inline constexpr FColor FColor::Yellow(255, 255, 0);
inline constexpr FColor FColor::Cyan(0, 255, 255);
inline constexpr FColor FColor::Magenta(255, 0, 255);
inline constexpr FColor FColor::Orange(243, 156, 18);
inline constexpr FColor FColor::Purple(169, 7, 228);
inline constexpr FColor FColor::Turquoise(26, 188, 156);
inline constexpr FColor FColor::Silver(189, 195, 199);
inline constexpr FColor FColor::Emerald(46, 204, 113);

// FLinearColor is used together with FColor almost everywhere.
#include "core/math/LinearColor.h"
