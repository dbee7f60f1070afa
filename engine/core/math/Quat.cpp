/*
 * Builds quaternions from vector pairs and Euler angles, converts them back to angles and blends
 * between two of them. Euler angles pass through FRotator in both directions, so they share its
 * axis conventions and the pole handling in Rotator. The vector-pair functions differ just in the
 * length product they hand to a common helper.
 */
#include "core/math/Quat.h"

namespace
{
// Shortest arc from A to B, given |A| * |B|.
FQuat FindBetweenHelper(const FVector& A, const FVector& B, float NormAB)
{
    // Zero-length input has no direction; the negated test catches NaN as well.
    if (!(NormAB > SMALL_NUMBER))
    {
        return FQuat::Identity;
    }
    // Perpendicular unit vectors X and Y give W = 1 and cross product (0, 0, 1), which normalises
    // to 90 degrees about Z.
    float W = NormAB + (A | B);
    FQuat Result;
    if (W >= 1e-6f * NormAB)
    {
        // (A x B, |A||B| + A.B), normalised, turns A onto B by the angle between them.
        Result = FQuat(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X, W);
    }
    else
    {
        // Antiparallel: half a turn about any axis perpendicular to A.
        W = 0.f;
        // Comparing X with Z keeps the chosen axis from being zero for a non-zero A: (1, 0, 0)
        // turns about Y, (0, 1, 0) about Z.
        Result = FMath::Abs(A.X) > FMath::Abs(A.Z) ? FQuat(-A.Y, A.X, 0.f, W) : FQuat(0.f, -A.Z, A.Y, W);
    }
    Result.Normalize();
    return Result;
}
} // namespace

FQuat::FQuat(const FRotator& R)
{
    *this = R.Quaternion();
}

FQuat FQuat::FindBetweenVectors(const FVector& A, const FVector& B)
{
    return FindBetweenHelper(A, B, FMath::Sqrt(A.SizeSquared() * B.SizeSquared()));
}

// Both inputs must be unit length, since 1 is passed as their length product without a check.
FQuat FQuat::FindBetweenNormals(const FVector& A, const FVector& B)
{
    return FindBetweenHelper(A, B, 1.f);
}

FQuat FQuat::MakeFromEuler(const FVector& Euler)
{
    return FRotator::MakeFromEuler(Euler).Quaternion();
}

FRotator FQuat::Rotator() const
{
    // For a unit quaternion this is half the sine of the pitch, so it stays within [-0.5, 0.5];
    // 0.25 means 30 degrees.
    const float SingularityTest = Z * X - W * Y;
    const float YawY = 2.f * (W * Z + X * Y);
    const float YawX = 1.f - 2.f * (FMath::Square(Y) + FMath::Square(Z));

    // Near the poles pitch is +-90 and only yaw - roll (or yaw + roll) is defined.
    constexpr float SingularityThreshold = 0.4999995f;
    constexpr float RadToDeg = 180.f / PI;
    FRotator Result;
    if (SingularityTest < -SingularityThreshold)
    {
        Result.Pitch = -90.f;
        Result.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
        Result.Roll = FRotator::NormalizeAxis(-Result.Yaw - (2.f * FMath::Atan2(X, W) * RadToDeg));
    }
    else if (SingularityTest > SingularityThreshold)
    {
        Result.Pitch = 90.f;
        Result.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
        Result.Roll = FRotator::NormalizeAxis(Result.Yaw - (2.f * FMath::Atan2(X, W) * RadToDeg));
    }
    else
    {
        Result.Pitch = FMath::Asin(2.f * SingularityTest) * RadToDeg;
        Result.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
        Result.Roll = FMath::Atan2(-2.f * (W * X + Y * Z), (1.f - 2.f * (FMath::Square(X) + FMath::Square(Y)))) * RadToDeg;
    }
    return Result;
}

FVector FQuat::Euler() const
{
    return Rotator().Euler();
}

FQuat FQuat::Slerp(const FQuat& Quat1, const FQuat& Quat2, float Slerp)
{
    const float RawCosom = Quat1 | Quat2;
    const float Cosom = FMath::Abs(RawCosom);

    float Scale0 = 1.f - Slerp;
    float Scale1 = Slerp;
    // Below this limit the angle is large enough to divide by its sine. Nearly equal inputs keep
    // the linear weights, as the sine would approach zero.
    if (Cosom < 0.9999f)
    {
        const float Omega = FMath::Acos(Cosom);
        const float InvSin = 1.f / FMath::Sin(Omega);
        Scale0 = FMath::Sin((1.f - Slerp) * Omega) * InvSin;
        Scale1 = FMath::Sin(Slerp * Omega) * InvSin;
    }
    // Take the shorter way round.
    Scale1 = RawCosom >= 0.f ? Scale1 : -Scale1;

    FQuat Result(Scale0 * Quat1.X + Scale1 * Quat2.X, Scale0 * Quat1.Y + Scale1 * Quat2.Y, Scale0 * Quat1.Z + Scale1 * Quat2.Z,
        Scale0 * Quat1.W + Scale1 * Quat2.W);
    // Linear weights give a result slightly shorter than unit length.
    Result.Normalize();
    return Result;
}
