/*
 * Converts linear colours to and from sRGB bytes and HSV. Decoding a byte is a table lookup, while
 * encoding evaluates the curve per channel and then quantizes. HSV travels in an ordinary
 * FLinearColor, with hue in R, saturation in G and value in B, so LerpUsingHSV can chain both
 * conversions, but callers must track which form a colour holds.
 */
#include "core/math/LinearColor.h"

#include <array>
#include <cmath>

namespace
{
// Linear value of every sRGB byte, worked in double with the piecewise curve.
std::array<float, 256> BuildSRGBToLinearTable()
{
    std::array<float, 256> Table{};
    for (int32 Index = 0; Index < 256; ++Index)
    {
        const double C = Index / 255.0;
        const double Linear = C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
        Table[static_cast<size_t>(Index)] = static_cast<float>(Linear);
    }
    return Table;
}

const std::array<float, 256>& SRGBToLinearTable()
{
    // Built on first use, so statics in other files can decode colours during their own
    // initialization.
    static const std::array<float, 256> Table = BuildSRGBToLinearTable();
    return Table;
}

float LinearToSRGB(float Linear)
{
    return Linear <= 0.0031308f ? Linear * 12.92f : FMath::Pow(Linear, 1.f / 2.4f) * 1.055f - 0.055f;
}

uint8 QuantizeUnit(float Value)
{
    // Adding 0.5 before the floor rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. Clamping must
    // precede the cast, which would wrap 256 to 0.
    return static_cast<uint8>(FMath::Clamp(FMath::FloorToInt(Value * 255.f + 0.5f), 0, 255));
}
} // namespace

float FLinearColor::SRGBToLinear(uint8 Value)
{
    return SRGBToLinearTable()[Value];
}

FLinearColor::FLinearColor(const FColor& Color)
    : R(SRGBToLinear(Color.R)), G(SRGBToLinear(Color.G)), B(SRGBToLinear(Color.B)), A(static_cast<float>(Color.A) / 255.f)
{
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
    float FloatR = FMath::Clamp(R, 0.f, 1.f);
    float FloatG = FMath::Clamp(G, 0.f, 1.f);
    float FloatB = FMath::Clamp(B, 0.f, 1.f);
    const float FloatA = FMath::Clamp(A, 0.f, 1.f);
    if (bSRGB)
    {
        FloatR = LinearToSRGB(FloatR);
        FloatG = LinearToSRGB(FloatG);
        FloatB = LinearToSRGB(FloatB);
    }
    return FColor(QuantizeUnit(FloatR), QuantizeUnit(FloatG), QuantizeUnit(FloatB), QuantizeUnit(FloatA));
}

FLinearColor FLinearColor::LinearRGBToHSV() const
{
    const float RGBMin = FMath::Min3(R, G, B);
    const float RGBMax = FMath::Max3(R, G, B);
    const float RGBRange = RGBMax - RGBMin;

    float Hue = 0.f;
    // Greys have no range, so hue stays 0 and the division by zero is avoided.
    if (RGBRange > 0.f)
    {
        if (RGBMax == R)
        {
            // G - B may be negative, so a full turn is added first: (1, 0, 0.5) gives -30, stored
            // as 330.
            Hue = FMath::Fmod(((G - B) / RGBRange) * 60.f + 360.f, 360.f);
        }
        else if (RGBMax == G)
        {
            Hue = ((B - R) / RGBRange) * 60.f + 120.f;
        }
        else
        {
            Hue = ((R - G) / RGBRange) * 60.f + 240.f;
        }
    }
    const float Saturation = (RGBMax == 0.f) ? 0.f : (RGBRange / RGBMax);
    return FLinearColor(Hue, Saturation, RGBMax, A);
}

FLinearColor FLinearColor::HSVToLinearRGB() const
{
    float Hue = FMath::Fmod(R, 360.f);
    if (Hue < 0.f)
    {
        Hue += 360.f;
    }
    const float Saturation = G;
    const float Value = B;

    const float HDiv60 = Hue / 60.f;
    const float HDiv60Floor = FMath::Floor(HDiv60);
    const float HDiv60Fraction = HDiv60 - HDiv60Floor;

    // Full, minimum, falling and rising channel of the current 60-degree sector.
    const float RGBValues[4] = {
        Value, Value * (1.f - Saturation), Value * (1.f - (HDiv60Fraction * Saturation)), Value * (1.f - ((1.f - HDiv60Fraction) * Saturation))};
    // Each row names the RGBValues entries for R, G and B in one sector. Hue 90 is sector 1 with
    // fraction 0.5, so at full saturation and value row {2, 0, 1} gives (0.5, 1, 0).
    static constexpr int32 RGBSwizzle[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
    // The modulo guards the table index: a tiny negative hue plus 360 can round to exactly 360,
    // which is sector 6.
    const int32 Sector = static_cast<int32>(HDiv60Floor) % 6;

    return FLinearColor(RGBValues[RGBSwizzle[Sector][0]], RGBValues[RGBSwizzle[Sector][1]], RGBValues[RGBSwizzle[Sector][2]], A);
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
{
    const FLinearColor FromHSV = From.LinearRGBToHSV();
    const FLinearColor ToHSV = To.LinearRGBToHSV();

    float FromHue = FromHSV.R;
    float ToHue = ToHSV.R;
    // Go the shorter way round the hue circle.
    if (FMath::Abs(FromHue - ToHue) > 180.f)
    {
        // Raising the smaller hue by a full turn lets the plain lerp cross 0: for 350 to 10, the
        // target becomes 370 and the midpoint 360 wraps to 0.
        if (ToHue > FromHue)
        {
            FromHue += 360.f;
        }
        else
        {
            ToHue += 360.f;
        }
    }
    float NewHue = FMath::Lerp(FromHue, ToHue, Progress);
    NewHue = FMath::Fmod(NewHue, 360.f);
    if (NewHue < 0.f)
    {
        NewHue += 360.f;
    }
    const float NewSaturation = FMath::Lerp(FromHSV.G, ToHSV.G, Progress);
    const float NewValue = FMath::Lerp(FromHSV.B, ToHSV.B, Progress);
    const float NewAlpha = FMath::Lerp(From.A, To.A, Progress);
    return FLinearColor(NewHue, NewSaturation, NewValue, NewAlpha).HSVToLinearRGB();
}
