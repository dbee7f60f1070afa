/*
 * Wraps and clamps angles, snaps to a grid, eases values towards a target and intersects a segment
 * with a plane. No state is kept between calls, so a caller that eases over several frames passes
 * the last result back in as Current. Clamping and easing of angles rely on FRotator for the
 * wrapping.
 */
#include "core/math/MathUtility.h"

#include "core/math/Plane.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"

float FMath::Fmod(float X, float Y)
{
    if (Y == 0.f)
    {
        return 0.f;
    }
    // std::fmod is exact and keeps the sign of X.
    return std::fmod(X, Y);
}

float FMath::GridSnap(float Location, float Grid)
{
    if (Grid == 0.f)
    {
        return Location;
    }
    // Adding half a cell before Floor sends halves upwards: with Grid 5, 7 gives 5, 7.5 gives 10
    // and -7.5 gives -5.
    return Floor((Location + 0.5f * Grid) / Grid) * Grid;
}

float FMath::UnwindDegrees(float A)
{
    // The remainder first, so that huge angles cannot make a subtraction loop stall.
    A = std::fmod(A, 360.f);
    // The remainder lies within (-360, 360), so one correction is enough: 270 becomes -90.
    if (A > 180.f)
    {
        A -= 360.f;
    }
    else if (A < -180.f)
    {
        A += 360.f;
    }
    return A;
}

float FMath::UnwindRadians(float A)
{
    A = std::fmod(A, TWO_PI);
    if (A > PI)
    {
        A -= TWO_PI;
    }
    else if (A < -PI)
    {
        A += TWO_PI;
    }
    return A;
}

// Measuring from the centre of the arc lets it cross the wrap: 170 to -170 has centre 180 and
// half-width 10, so 150 is off by -30 and becomes 170.
float FMath::ClampAngle(float AngleDegrees, float MinAngleDegrees, float MaxAngleDegrees)
{
    const float MaxDelta = FRotator::ClampAxis(MaxAngleDegrees - MinAngleDegrees) * 0.5f;
    const float RangeCenter = FRotator::ClampAxis(MinAngleDegrees + MaxDelta);
    const float DeltaFromCenter = FRotator::NormalizeAxis(AngleDegrees - RangeCenter);

    if (DeltaFromCenter > MaxDelta)
    {
        return FRotator::NormalizeAxis(RangeCenter + MaxDelta);
    }
    if (DeltaFromCenter < -MaxDelta)
    {
        return FRotator::NormalizeAxis(RangeCenter - MaxDelta);
    }
    return FRotator::NormalizeAxis(AngleDegrees);
}

float FMath::FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed)
{
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    const float Dist = Target - Current;
    if (Square(Dist) < SMALL_NUMBER)
    {
        return Target;
    }
    // The cap at 1 stops a long frame from overshooting Target.
    return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
}

FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    const FVector Dist = Target - Current;
    if (Dist.SizeSquared() < KINDA_SMALL_NUMBER)
    {
        return Target;
    }
    return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
}

FRotator FMath::RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
    // Tested before InterpSpeed, so unlike FInterpTo and VInterpTo a zero DeltaTime returns
    // Current even at speed 0.
    if (DeltaTime == 0.f || Current == Target)
    {
        return Current;
    }
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    // Normalising the difference picks the short way: 170 to -170 is a step of 20, not -340.
    const FRotator Delta = (Target - Current).GetNormalized();
    if (Delta.IsNearlyZero())
    {
        return Target;
    }
    const FRotator DeltaMove = Delta * Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
    return (Current + DeltaMove).GetNormalized();
}

bool FMath::SegmentPlaneIntersection(const FVector& StartPoint, const FVector& EndPoint, const FPlane& Plane, FVector& OutIntersectionPoint)
{
    const float StartSide = Plane.PlaneDot(StartPoint);
    const float EndSide = Plane.PlaneDot(EndPoint);
    if ((StartSide > 0.f && EndSide > 0.f) || (StartSide < 0.f && EndSide < 0.f))
    {
        return false;
    }
    const float Denominator = StartSide - EndSide;
    if (Denominator == 0.f)
    {
        // The segment lies in the plane (or the plane is degenerate): no single crossing.
        return false;
    }
    const float T = StartSide / Denominator;
    // Written as a negation so that a NaN T is rejected too. Sides 2 and -6 give T = 2 / 8 = 0.25.
    if (!(T >= 0.f && T <= 1.f))
    {
        return false;
    }
    OutIntersectionPoint = StartPoint + (EndPoint - StartPoint) * T;
    return true;
}
