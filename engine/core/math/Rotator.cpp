/*
 * Converts pitch, yaw and roll into a direction, a quaternion or a rotated vector. Vector works
 * out just the forward row of the matching FRotationMatrix, while RotateVector and UnrotateVector
 * build the whole matrix, and GetInverse goes through the quaternion.
 */
#include "core/math/Rotator.h"

#include "core/math/Quat.h"
#include "core/math/RotationMatrix.h"

FRotator::FRotator(const FQuat& Quat)
{
    *this = Quat.Rotator();
}

FVector FRotator::Vector() const
{
    // The remainder keeps large angles accurate.
    const float PitchNoWinding = FMath::Fmod(Pitch, 360.f);
    const float YawNoWinding = FMath::Fmod(Yaw, 360.f);
    float CP = 1.f;
    float SP = 0.f;
    float CY = 1.f;
    float SY = 0.f;
    FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(PitchNoWinding));
    FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(YawNoWinding));
    return FVector(CP * CY, CP * SY, SP);
}

FQuat FRotator::Quaternion() const
{
    constexpr float DegToRadHalf = PI / 180.f / 2.f;
    float SP = 0.f;
    float CP = 1.f;
    float SY = 0.f;
    float CY = 1.f;
    float SR = 0.f;
    float CR = 1.f;
    FMath::SinCos(&SP, &CP, FMath::Fmod(Pitch, 360.f) * DegToRadHalf);
    FMath::SinCos(&SY, &CY, FMath::Fmod(Yaw, 360.f) * DegToRadHalf);
    FMath::SinCos(&SR, &CR, FMath::Fmod(Roll, 360.f) * DegToRadHalf);
    // X and Y carry minus signs because positive roll and pitch turn about -X and -Y: pitch 90
    // alone gives Y = -0.7071, W = 0.7071.
    return FQuat(CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY, CR * CP * CY + SR * SP * SY);
}

FRotator FRotator::GetInverse() const
{
    // Negating the angles would undo the three turns in the wrong order; the conjugate reverses
    // the whole rotation.
    return Quaternion().Inverse().Rotator();
}

FVector FRotator::RotateVector(const FVector& V) const
{
    return FRotationMatrix(*this).TransformVector(V);
}

FVector FRotator::UnrotateVector(const FVector& V) const
{
    // The rows are perpendicular unit vectors, so the transpose is the inverse.
    return FRotationMatrix(*this).GetTransposed().TransformVector(V);
}
