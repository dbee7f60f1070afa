/*
 * Builds matrices whose first three rows are the rotated X, Y and Z axes and whose last row
 * carries no translation. The constructor and Make work the rows out from angles or a quaternion.
 * The MakeFrom methods normalise one wanted direction, cross it with a second direction to get a
 * perpendicular axis, and cross those two for the remaining one. Operand order matters: swapping
 * the last product would turn the rotation into a mirror image.
 */
#include "core/math/RotationMatrix.h"

FRotationMatrix::FRotationMatrix(const FRotator& Rot)
{
    float SP = 0.f;
    float CP = 1.f;
    float SY = 0.f;
    float CY = 1.f;
    float SR = 0.f;
    float CR = 1.f;
    FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(FMath::Fmod(Rot.Pitch, 360.f)));
    FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(FMath::Fmod(Rot.Yaw, 360.f)));
    FMath::SinCos(&SR, &CR, FMath::DegreesToRadians(FMath::Fmod(Rot.Roll, 360.f)));

    M[0][0] = CP * CY;
    M[0][1] = CP * SY;
    M[0][2] = SP;
    M[0][3] = 0.f;

    // Roll acts first, then pitch, then yaw, so the X row above is free of roll. With roll 0 this
    // row is (-SY, CY, 0), which is horizontal.
    M[1][0] = SR * SP * CY - CR * SY;
    M[1][1] = SR * SP * SY + CR * CY;
    M[1][2] = -SR * CP;
    M[1][3] = 0.f;

    M[2][0] = -(CR * SP * CY + SR * SY);
    M[2][1] = CY * SR - CR * SP * SY;
    M[2][2] = CR * CP;
    M[2][3] = 0.f;

    M[3][0] = 0.f;
    M[3][1] = 0.f;
    M[3][2] = 0.f;
    M[3][3] = 1.f;
}

FMatrix FRotationMatrix::Make(const FQuat& Rot)
{
    // Doubling first yields the 2xy-style products of the rotation formula. Rot is not normalised
    // here, so it must be unit. A 90 degree turn about Z has Z = W = 0.7071, making ZZ and WZ 1
    // and the X row (0, 1, 0).
    const float X2 = Rot.X + Rot.X;
    const float Y2 = Rot.Y + Rot.Y;
    const float Z2 = Rot.Z + Rot.Z;
    const float XX = Rot.X * X2;
    const float XY = Rot.X * Y2;
    const float XZ = Rot.X * Z2;
    const float YY = Rot.Y * Y2;
    const float YZ = Rot.Y * Z2;
    const float ZZ = Rot.Z * Z2;
    const float WX = Rot.W * X2;
    const float WY = Rot.W * Y2;
    const float WZ = Rot.W * Z2;
    return FMatrix(FVector(1.f - (YY + ZZ), XY + WZ, XZ - WY), FVector(XY - WZ, 1.f - (XX + ZZ), YZ + WX), FVector(XZ + WY, YZ - WX, 1.f - (XX + YY)),
        FVector::ZeroVector);
}

namespace
{
// World up, or world forward when Axis is (nearly) vertical.
FVector ReferenceUp(const FVector& Axis)
{
    // Axis must be unit length for this test; the switch keeps the later cross product from
    // shrinking to nearly zero.
    return (FMath::Abs(Axis.Z) < (1.f - KINDA_SMALL_NUMBER)) ? FVector(0.f, 0.f, 1.f) : FVector(1.f, 0.f, 0.f);
}
} // namespace

FMatrix FRotationMatrix::MakeFromX(const FVector& XAxis)
{
    const FVector NewX = XAxis.GetSafeNormal();
    if (NewX.IsZero())
    {
        return FMatrix(FVector::ZeroVector, FVector::ZeroVector, FVector::ZeroVector, FVector::ZeroVector);
    }
    // Y is the horizontal right of X's heading (up x X), so the rotation has roll 0 even for a
    // nearly vertical X; straight up or down takes heading 0, Y = (0, 1, 0).
    const FVector Right(-NewX.Y, NewX.X, 0.f);
    const float RightSizeSquared = Right.SizeSquared();
    const FVector NewY = RightSizeSquared > 0.f ? Right * FMath::InvSqrt(RightSizeSquared) : FVector(0.f, 1.f, 0.f);
    const FVector NewZ = NewX ^ NewY;
    return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
}

FMatrix FRotationMatrix::MakeFromY(const FVector& YAxis)
{
    const FVector NewY = YAxis.GetSafeNormal();
    // The input (0, 1, 0) does not give the identity: Z becomes (-1, 0, 0) and X becomes (0, 0,
    // 1).
    const FVector NewZ = (ReferenceUp(NewY) ^ NewY).GetSafeNormal();
    const FVector NewX = NewY ^ NewZ;
    return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
}

FMatrix FRotationMatrix::MakeFromZ(const FVector& ZAxis)
{
    const FVector NewZ = ZAxis.GetSafeNormal();
    // A vertical (0, 0, 1) takes world forward as reference, giving X = (0, -1, 0) and Y = (1, 0,
    // 0).
    const FVector NewX = (ReferenceUp(NewZ) ^ NewZ).GetSafeNormal();
    const FVector NewY = NewZ ^ NewX;
    return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
}

FMatrix FRotationMatrix::MakeFromXZ(const FVector& XAxis, const FVector& ZAxis)
{
    const FVector NewX = XAxis.GetSafeNormal();
    FVector Norm = ZAxis.GetSafeNormal();
    // A Z hint along X gives no second direction; fall back to world up (or forward).
    if (FMath::IsNearlyEqual(FMath::Abs(NewX | Norm), 1.f))
    {
        Norm = ReferenceUp(NewX);
    }
    // Only the part of the hint perpendicular to X counts: X = (1, 0, 0) with ZAxis = (1, 0, 1)
    // gives Y = (0, 1, 0) and Z = (0, 0, 1).
    const FVector NewY = (Norm ^ NewX).GetSafeNormal();
    const FVector NewZ = NewX ^ NewY;
    return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
}

FMatrix FRotationMatrix::MakeFromXY(const FVector& XAxis, const FVector& YAxis)
{
    const FVector NewX = XAxis.GetSafeNormal();
    FVector Norm = YAxis.GetSafeNormal();
    if (FMath::IsNearlyEqual(FMath::Abs(NewX | Norm), 1.f))
    {
        // World Y stands in for a hint parallel to X, or world Z when X itself runs along Y.
        Norm = (FMath::Abs(NewX.Y) < (1.f - KINDA_SMALL_NUMBER)) ? FVector(0.f, 1.f, 0.f) : FVector(0.f, 0.f, 1.f);
    }
    const FVector NewZ = (NewX ^ Norm).GetSafeNormal();
    const FVector NewY = NewZ ^ NewX;
    return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
}
