/*
 * Limits a vector's length, turns it about an axis, and derives yaw and pitch from its direction.
 * Each method returns a new value and leaves the vector unchanged. The rotator and quaternion
 * versions compute the same two angles separately, so a change of angle convention must be made in
 * both.
 */
#include "core/math/Vector.h"

#include "core/math/Quat.h"
#include "core/math/Rotator.h"

FVector FVector::GetClampedToMaxSize(float MaxSize) const
{
    if (MaxSize < KINDA_SMALL_NUMBER)
    {
        return FVector();
    }
    const float VSq = SizeSquared();
    if (VSq > FMath::Square(MaxSize))
    {
        // (3, 4, 0) with MaxSize 2.5 has VSq 25 > 6.25, so Scale is 0.5 and the result is (1.5, 2,
        // 0).
        const float Scale = MaxSize * FMath::InvSqrt(VSq);
        return FVector(X * Scale, Y * Scale, Z * Scale);
    }
    return *this;
}

FVector FVector::GetClampedToSize(float Min, float Max) const
{
    float VecSize = Size();
    // A near-zero vector has no usable direction, so the result is zero even when Min is positive.
    const FVector VecDir = (VecSize > SMALL_NUMBER) ? (*this / VecSize) : FVector();
    VecSize = FMath::Clamp(VecSize, Min, Max);
    return VecDir * VecSize;
}

FVector FVector::RotateAngleAxis(float AngleDeg, const FVector& Axis) const
{
    // Rodrigues: R = C I + S [k]x + (1 - C) k k^T, with k = Axis as given.
    float S = 0.f;
    float C = 1.f;
    FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));

    const float XX = Axis.X * Axis.X;
    const float YY = Axis.Y * Axis.Y;
    const float ZZ = Axis.Z * Axis.Z;
    const float XY = Axis.X * Axis.Y;
    const float YZ = Axis.Y * Axis.Z;
    const float ZX = Axis.Z * Axis.X;
    const float XS = Axis.X * S;
    const float YS = Axis.Y * S;
    const float ZS = Axis.Z * S;
    const float OMC = 1.f - C;

    return FVector((OMC * XX + C) * X + (OMC * XY - ZS) * Y + (OMC * ZX + YS) * Z, (OMC * XY + ZS) * X + (OMC * YY + C) * Y + (OMC * YZ - XS) * Z,
        (OMC * ZX - YS) * X + (OMC * YZ + XS) * Y + (OMC * ZZ + C) * Z);
}

FRotator FVector::Rotation() const
{
    const float Yaw = FMath::RadiansToDegrees(FMath::Atan2(Y, X));
    // The horizontal length is never negative, which keeps pitch within -90 to 90 degrees.
    const float Pitch = FMath::RadiansToDegrees(FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y)));
    return FRotator(Pitch, Yaw, 0.f);
}

FRotator FVector::ToOrientationRotator() const
{
    return Rotation();
}

FQuat FVector::ToOrientationQuat() const
{
    const float YawRad = FMath::Atan2(Y, X);
    const float PitchRad = FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y));
    float SP = 0.f;
    float CP = 1.f;
    float SY = 0.f;
    float CY = 1.f;
    FMath::SinCos(&SP, &CP, PitchRad * 0.5f);
    FMath::SinCos(&SY, &CY, YawRad * 0.5f);
    // Yaw times pitch in half angles, with the roll terms dropped because roll is 0.
    return FQuat(SP * SY, -SP * CY, CP * SY, CP * CY);
}
