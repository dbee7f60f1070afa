/*
 * Scales colour bytes to floats and builds a red-to-green ramp.
 */
#include "core/math/Color.h"

#include "core/math/LinearColor.h"
#include "core/math/MathUtility.h"

FLinearColor FColor::ReinterpretAsLinear() const
{
    return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A / 255.f);
}

FColor FColor::MakeRedToGreenColorFromScalar(float Scalar)
{
    // Each ramp spans half the range: at 0.25 red is clamped to 1 and green is 0.5, which
    // truncates to 127.
    const float RedScalar = FMath::Clamp((1.f - Scalar) / 0.5f, 0.f, 1.f);
    const float GreenScalar = FMath::Clamp(Scalar / 0.5f, 0.f, 1.f);
    const int32 NewR = FMath::TruncToInt(255.f * RedScalar);
    const int32 NewG = FMath::TruncToInt(255.f * GreenScalar);
    return FColor(static_cast<uint8>(NewR), static_cast<uint8>(NewG), 0);
}
