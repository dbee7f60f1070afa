/*
 * Combines, inverts and converts transforms that scale a point, then rotate it, then translate it.
 * Inverse is the identity taken relative to this transform, so it shares the handling of near-zero
 * scales in GetRelativeTransform. Rotations must be unit quaternions, because their inverse is
 * taken as the conjugate.
 */
#include "core/math/Transform.h"

FTransform FTransform::operator*(const FTransform& Other) const
{
    // Apply this, then Other: P -> Other.R(Other.S * (R(S * P) + T)) + Other.T.
    FTransform Result;
    // Other's rotation stands on the left because the right-hand quaternion acts first.
    Result.Rotation = Other.Rotation * Rotation;
    Result.Scale3D = Scale3D * Other.Scale3D;
    Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
    return Result;
}

FTransform FTransform::Inverse() const
{
    return FTransform::Identity.GetRelativeTransform(*this);
}

FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
    const FVector SafeRecipScale3D = GetSafeScaleReciprocal(Other.Scale3D);
    const FQuat InverseRotation = Other.Rotation.Inverse();

    FTransform Result;
    Result.Scale3D = Scale3D * SafeRecipScale3D;
    Result.Rotation = InverseRotation * Rotation;
    // Undoes Other's steps in reverse: translation, rotation, then scale. Result * Other gives
    // this transform back, up to rounding, unless a scale reciprocal was zeroed.
    Result.Translation = InverseRotation.RotateVector(Translation - Other.Translation) * SafeRecipScale3D;
    return Result;
}

FVector FTransform::GetSafeScaleReciprocal(const FVector& InScale, float Tolerance)
{
    // Near-zero axes give 0 rather than a huge or infinite value, so a scale of (2, 0, -4) becomes
    // (0.5, 0, -0.25).
    const auto SafeRecip = [Tolerance](float S) { return FMath::Abs(S) <= Tolerance ? 0.f : 1.f / S; };
    return FVector(SafeRecip(InScale.X), SafeRecip(InScale.Y), SafeRecip(InScale.Z));
}

FMatrix FTransform::ToMatrixWithScale() const
{
    // Scaling each rotated axis stretches along the local axes, matching scale before rotation.
    return FMatrix(Rotation.GetAxisX() * Scale3D.X, Rotation.GetAxisY() * Scale3D.Y, Rotation.GetAxisZ() * Scale3D.Z, Translation);
}

FMatrix FTransform::ToMatrixNoScale() const
{
    return FMatrix(Rotation.GetAxisX(), Rotation.GetAxisY(), Rotation.GetAxisZ(), Translation);
}

FString FTransform::ToString() const
{
    const FRotator R = Rotator();
    return FString::Printf(
        "%f,%f,%f|%f,%f,%f|%f,%f,%f", Translation.X, Translation.Y, Translation.Z, R.Pitch, R.Yaw, R.Roll, Scale3D.X, Scale3D.Y, Scale3D.Z);
}

FVector FTransform::UnitAxisVector(EAxis::Type Axis)
{
    switch (Axis)
    {
    case EAxis::X:
        return FVector(1.f, 0.f, 0.f);
    case EAxis::Y:
        return FVector(0.f, 1.f, 0.f);
    case EAxis::Z:
        return FVector(0.f, 0.f, 1.f);
    case EAxis::None:
        break;
    }
    // None and values outside the enum both end here.
    checkf(false, "a transform axis must be X, Y or Z");
    return FVector::ZeroVector;
}
