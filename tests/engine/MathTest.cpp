// Scalar helpers, vectors, rotations and transforms. Expected values are worked by hand or with an
// independent double-precision calculation.

#include "core/math/MathUtility.h"
#include "core/math/Plane.h"
#include "core/math/Quat.h"
#include "core/math/RotationMatrix.h"
#include "core/math/Rotator.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Checks each component on its own, so a failure shows which axes are off. A tolerance of 0 asks
// for equal values.
void ExpectVectorNear(const FVector& Actual, const FVector& Expected, float Tolerance)
{
    EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
    EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
    EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
}
} // namespace

// ---- Scalars --------------------------------------------------------------------

TEST(MathScalar, MaxMinKeepTheEngineArgumentOrderWithNaN)
{
    // Max(A, B) = A >= B ? A : B, so a NaN first argument loses and a NaN second one wins.
    EXPECT_EQ(FMath::Max(NaN, 0.f), 0.f);
    // The comparison 0 >= NaN is false, so B, the NaN, is returned. Swapping the arguments in a
    // caller therefore changes what it does with NaN.
    EXPECT_TRUE(std::isnan(FMath::Max(0.f, NaN)));
    EXPECT_EQ(FMath::Min(NaN, 0.f), 0.f);
    EXPECT_TRUE(std::isnan(FMath::Min(0.f, NaN)));
    EXPECT_EQ(FMath::Max(2, 3), 3);
    EXPECT_EQ(FMath::Min(-2.f, 3.f), -2.f);
    // A NaN comes out as the upper limit, neither NaN nor the lower limit. Callers that clamp a
    // bad value get a finite 1 here.
    EXPECT_EQ(FMath::Clamp(NaN, 0.f, 1.f), 1.f);
    EXPECT_EQ(FMath::Clamp(-4, 0, 10), 0);
}

TEST(MathScalar, FmodKeepsTheSignOfTheDividend)
{
    struct FCase
    {
        float X, Y, Expected;
    };
    // The quotient is cut towards zero: -5.5 / 2 gives -2, and -5.5 + 4 leaves -1.5. The sign of
    // the divisor has no effect, and a divisor of 0 gives 0 where std::fmod would give NaN.
    const FCase Cases[] = {
        {5.5f, 2.f, 1.5f},
        {-5.5f, 2.f, -1.5f},
        {5.5f, -2.f, 1.5f},
        {-5.5f, -2.f, -1.5f},
        {0.75f, 0.25f, 0.f},
        {3.f, 0.f, 0.f},
        {370.f, 360.f, 10.f},
        {-10.f, 360.f, -10.f},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FMath::Fmod(Case.X, Case.Y), Case.Expected) << Case.X << " mod " << Case.Y;
    }
}

TEST(MathScalar, GridSnapRoundsToTheNearestMultiple)
{
    struct FCase
    {
        float Location, Grid, Expected;
    };
    // Halves go up, not away from zero: (250 + 250) / 500 floors to 1 and gives 500, (-250 + 250)
    // / 500 is 0, and -251 falls just below that and gives -500. A grid of 0 leaves the location
    // as it is.
    const FCase Cases[] = {
        {1500.f, 500.f, 1500.f},
        {220.f, 500.f, 0.f},
        {249.f, 500.f, 0.f},
        {250.f, 500.f, 500.f},
        {-250.f, 500.f, 0.f},
        {-251.f, 500.f, -500.f},
        {123.4f, 0.f, 123.4f},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FMath::GridSnap(Case.Location, Case.Grid), Case.Expected) << Case.Location << " on " << Case.Grid;
    }
}

TEST(MathScalar, RoundingAndAngleHelpers)
{
    // Halves round towards positive infinity, so 2.5 becomes 3 but -2.5 becomes -2.
    EXPECT_EQ(FMath::RoundToInt(2.5f), 3);
    EXPECT_EQ(FMath::RoundToInt(-2.5f), -2);
    EXPECT_EQ(FMath::TruncToInt(-2.7f), -2);
    EXPECT_EQ(FMath::FloorToInt(-2.2f), -3);
    EXPECT_EQ(FMath::UnwindDegrees(190.f), -170.f);
    // One turn added to -540 gives -180, which is kept. FRotator::NormalizeAxis differs here and
    // turns -180 into 180.
    EXPECT_EQ(FMath::UnwindDegrees(-540.f), -180.f);
    // Floats near 1e9 are 64 apart, so taking off 360 at a time could not reach this answer; the
    // remainder 280 has to be found in one step and then brought to -80.
    EXPECT_EQ(FMath::UnwindDegrees(1.0e9f), -80.f); // 1e9 = 2777777 * 360 + 280
    // 200 is the same heading as -160, which is 130 away from -30 and 170 away from 30, so the
    // nearer limit wins.
    EXPECT_EQ(FMath::ClampAngle(200.f, -30.f, 30.f), -30.f);
    EXPECT_EQ(FMath::ClampAngle(40.f, -30.f, 30.f), 30.f);
    // 350 is the same heading as -10 and already lies inside the limits, so it comes back unwound
    // and not clamped.
    EXPECT_EQ(FMath::ClampAngle(350.f, -30.f, 30.f), -10.f);
    // An input above 1 counts as 1, giving 0 and not NaN.
    EXPECT_EQ(FMath::Acos(1.5f), 0.f);
}

TEST(MathScalar, Atan2FastStaysWithinItsBoundAllAroundTheCircle)
{
    // Against the double-precision angle, at every thousandth of a turn and at lengths from tiny to huge.
    float Worst = 0.f;
    for (int32 Step = 0; Step < 1000; ++Step)
    {
        // The 0.37 shifts the samples off the axes and diagonals, which the table below checks by
        // themselves.
        const double Angle = -3.14159265358979 + 6.28318530717959 * (Step + 0.37) / 1000.0;
        // Squaring 1e-30 or 1e30 underflows or overflows a float, so these lengths fail any method
        // that goes through the squared length.
        for (const double Length : {1.e-30, 0.7, 1.e30})
        {
            const float X = static_cast<float>(std::cos(Angle) * Length);
            const float Y = static_cast<float>(std::sin(Angle) * Length);
            // The reference angle is taken from X and Y after they were rounded to float, so the
            // rounding of the inputs is not charged to Atan2Fast.
            const double Exact = std::atan2(static_cast<double>(Y), static_cast<double>(X));
            Worst = std::max(Worst, static_cast<float>(std::fabs(FMath::Atan2Fast(Y, X) - Exact)));
        }
    }
    EXPECT_LE(Worst, 3.e-7f);

    // The axes, the diagonals and signed zeros land where atan2 puts them.
    struct FCase
    {
        float Y;
        float X;
        double Expected;
    };
    // The signs of zero matter: with X at -1, a Y of 0 gives pi and a Y of -0 gives -pi.
    // 0.41421356 is the tangent of pi / 8.
    const FCase Cases[] = {
        {0.f, 1.f, 0.0}, {1.f, 0.f, 1.5707963267949}, {1.f, -0.f, 1.5707963267949}, {-1.f, 0.f, -1.5707963267949}, {0.f, -1.f, 3.14159265358979},
        {-0.f, -1.f, -3.14159265358979}, {1.f, 1.f, 0.785398163397448}, {-2.f, -2.f, -2.35619449019234},
        {0.41421356f, 1.f, 0.392699081698724}, // where the series changes its argument
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(FMath::Atan2Fast(Case.Y, Case.X), Case.Expected, 3.e-7) << Case.Y << ", " << Case.X;
    }
    // Comparing with a tolerance cannot tell -0 from 0, so the sign bit is read directly.
    EXPECT_TRUE(std::signbit(FMath::Atan2Fast(-0.f, 1.f)));
    EXPECT_FALSE(std::signbit(FMath::Atan2Fast(0.f, 1.f)));
}

TEST(MathScalar, InterpToMovesAFractionOfTheGap)
{
    // The fraction moved is time step times speed: 0.1 * 2 = 0.2 of a gap of 10 is 2.
    EXPECT_FLOAT_EQ(FMath::FInterpTo(0.f, 10.f, 0.1f, 2.f), 2.f);
    // 1 * 5 would be five times the gap; the fraction stops at 1, so the value lands on the target
    // and does not overshoot.
    EXPECT_EQ(FMath::FInterpTo(0.f, 10.f, 1.f, 5.f), 10.f);
    // A speed of 0 means no easing at all: the result jumps to the target.
    EXPECT_EQ(FMath::FInterpTo(0.f, 10.f, 0.1f, 0.f), 10.f);
    ExpectVectorNear(FMath::VInterpTo(FVector(0, 0, 0), FVector(10, 20, 0), 0.25f, 2.f), FVector(5, 10, 0), 1e-5f);

    // Yaw 170 towards -170 goes the short way through 180.
    const FRotator Eased = FMath::RInterpTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.1f, 5.f);
    // The gap is 20 degrees and the fraction 0.1 * 5 = 0.5, so the yaw is 180. That may be written
    // as 180 or -180, hence the difference is normalized before it is compared.
    EXPECT_NEAR(FRotator::NormalizeAxis(Eased.Yaw - 180.f), 0.f, 1e-4f);
    // A zero time step keeps the current rotation, while a zero speed in the next check jumps to
    // the target.
    EXPECT_EQ(FMath::RInterpTo(FRotator(1, 2, 3), FRotator(4, 5, 6), 0.f, 5.f), FRotator(1, 2, 3));
    EXPECT_EQ(FMath::RInterpTo(FRotator(1, 2, 3), FRotator(4, 5, 6), 0.1f, 0.f), FRotator(4, 5, 6));
}

TEST(MathScalar, SegmentPlaneIntersection)
{
    const FPlane Horizontal(FVector(0, 0, 100), FVector(0, 0, 1));
    // The same plane with a normal of length 2, which must not move the intersection.
    const FPlane ScaledNormal(FVector(0, 0, 100), FVector(0, 0, 2));
    FVector Hit(-1, -1, -1);

    // Z runs from 0 to 200 and meets 100 halfway, where X is 5. The next check runs the segment
    // the other way, so the crossing may not depend on which side it starts from.
    EXPECT_TRUE(FMath::SegmentPlaneIntersection(FVector(0, 0, 0), FVector(10, 0, 200), Horizontal, Hit));
    ExpectVectorNear(Hit, FVector(5, 0, 100), 1e-4f);
    EXPECT_TRUE(FMath::SegmentPlaneIntersection(FVector(10, 0, 200), FVector(0, 0, 0), ScaledNormal, Hit));
    ExpectVectorNear(Hit, FVector(5, 0, 100), 1e-4f);
    // A segment that starts on the plane counts as crossing it, at its start point exactly.
    EXPECT_TRUE(FMath::SegmentPlaneIntersection(FVector(1, 2, 100), FVector(1, 2, 300), Horizontal, Hit));
    ExpectVectorNear(Hit, FVector(1, 2, 100), 0.f);

    // The three refusals are a segment that ends short of the plane, one that lies within it and
    // so has no single crossing point, and one of zero length.
    EXPECT_FALSE(FMath::SegmentPlaneIntersection(FVector(0, 0, 0), FVector(0, 0, 50), Horizontal, Hit));
    EXPECT_FALSE(FMath::SegmentPlaneIntersection(FVector(0, 0, 100), FVector(50, 0, 100), Horizontal, Hit));
    EXPECT_FALSE(FMath::SegmentPlaneIntersection(FVector(0, 0, 0), FVector(0, 0, 0), Horizontal, Hit));
}

// ---- FVector ----------------------------------------------------------------------

TEST(MathVector, GetSafeNormalRules)
{
    // Squared length exactly 1: returned bit for bit.
    const FVector Unit(0.6f, 0.8f, 0.f);
    // The bit-for-bit check below applies only if 0.6 and 0.8 really square and add up to exactly
    // 1 in float, so the test stops here if they do not.
    ASSERT_EQ(Unit.SizeSquared(), 1.f);
    EXPECT_EQ(Unit.GetSafeNormal(), Unit);
    EXPECT_EQ(FVector(0.f, 0.f, -1.f).GetSafeNormal(), FVector(0.f, 0.f, -1.f));

    // Squared length below 1e-8: the zero vector.
    EXPECT_EQ(FVector(9e-5f, 0.f, 0.f).GetSafeNormal(), FVector::ZeroVector);
    EXPECT_EQ(FVector::ZeroVector.GetSafeNormal(), FVector::ZeroVector);
    // 2e-4 squared is 4e-8, above the limit, so this short vector is still normalized; 9e-5
    // squared is 8.1e-9 and falls below it.
    ExpectVectorNear(FVector(2e-4f, 0.f, 0.f).GetSafeNormal(), FVector(1, 0, 0), 1e-6f);
    ExpectVectorNear(FVector(3, 0, 4).GetSafeNormal(), FVector(0.6f, 0, 0.8f), 1e-6f);
    // Z is dropped before the length is taken: 3 and 4 are divided by 5, and the 9 plays no part.
    ExpectVectorNear(FVector(3, 4, 9).GetSafeNormal2D(), FVector(0.6f, 0.8f, 0), 1e-6f);

    // When it refuses, Normalize leaves the vector untouched, while GetSafeNormal returns zero for
    // the same input. Callers have to look at the result.
    FVector Tiny(1e-5f, 0.f, 0.f);
    EXPECT_FALSE(Tiny.Normalize());
    EXPECT_EQ(Tiny, FVector(1e-5f, 0.f, 0.f));
    FVector Long(0, 0, -7);
    EXPECT_TRUE(Long.Normalize());
    EXPECT_EQ(Long, FVector(0, 0, -1));
}

TEST(MathVector, RotateAngleAxisUsesTheAxisAsGiven)
{
    // Rodrigues with k = (0, 0, 2): R v = C v + S (k x v) + (1 - C) k (k . v).
    ExpectVectorNear(FVector(1, 0, 0).RotateAngleAxis(90.f, FVector(0, 0, 2)), FVector(0, 2, 0), 1e-5f);
    // Here v lies along k, so just the last term remains: (1 - 0) * (0, 0, 2) * 2 = (0, 0, 4). An
    // axis of length 2 thus scales the result and does not merely turn it.
    ExpectVectorNear(FVector(0, 0, 1).RotateAngleAxis(90.f, FVector(0, 0, 2)), FVector(0, 0, 4), 1e-5f);
    // At 180 degrees the sine is 0 and k . v is 0, so the length of the axis drops out.
    ExpectVectorNear(FVector(1, 0, 0).RotateAngleAxis(180.f, FVector(0, 0, 2)), FVector(-1, 0, 0), 1e-5f);
    ExpectVectorNear(FVector(1, 0, 0).RotateAngleAxis(90.f, FVector(0, 0, 1)), FVector(0, 1, 0), 1e-6f);

    // Surface tangent: N turned by -90 degrees about D x N is D - N (N . D), of length sin(incidence).
    const FVector N(0, 0, 1);
    const FVector D(0.6f, 0, -0.8f);
    // D x N is (0, -0.6, 0) and is passed without being normalized. Its length 0.6 is what gives
    // the tangent the length sin(incidence); a unit axis would give length 1.
    ExpectVectorNear(N.RotateAngleAxis(-90.f, D ^ N), FVector(0.6f, 0, 0), 1e-6f);
}

TEST(MathVector, ArithmeticAndHelpers)
{
    const FVector A(1, 2, 3);
    const FVector B(-4, 5, 0.5f);
    // Between vectors ^ is the cross product and | the dot product. Both bind more loosely than +
    // and ==, so mixed expressions need parentheses outside these macros.
    EXPECT_EQ(A ^ B, FVector(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4));
    EXPECT_EQ(A | B, -4 + 10 + 1.5f);
    EXPECT_EQ(2.f * A, FVector(2, 4, 6));
    EXPECT_EQ(A / 2.f, FVector(0.5f, 1, 1.5f));
    EXPECT_EQ(FVector::DistSquared(A, B), 25.f + 9.f + 6.25f);
    EXPECT_EQ(FVector(3, 4, 12).Size(), 13.f);
    EXPECT_EQ(FVector(3, 4, 12).Size2D(), 5.f);
    ExpectVectorNear(FVector(30, 40, 0).GetClampedToMaxSize(5.f), FVector(3, 4, 0), 1e-5f);
    // A vector already short enough comes back unchanged, so exact equality holds.
    EXPECT_EQ(FVector(1, 1, 0).GetClampedToMaxSize(5.f), FVector(1, 1, 0));
    // The length 0.5 is below the minimum of 1, so the vector is stretched to it.
    ExpectVectorNear(FVector(0.3f, 0.4f, 0).GetClampedToSize(1.f, 2.f), FVector(0.6f, 0.8f, 0), 1e-6f);
    // Mirroring is v - 2 (v . n) n: v . n is -1, so (0, 2, 0) is added.
    EXPECT_EQ(FVector(1, -1, 0).MirrorByVector(FVector(0, 1, 0)), FVector(1, 1, 0));
    // The target's length cancels out: (2, 3, 4) . (0, 0, 2) is 8, divided by the squared length 4
    // gives 2, and 2 * (0, 0, 2) is (0, 0, 4).
    EXPECT_EQ(FVector(2, 3, 4).ProjectOnTo(FVector(0, 0, 2)), FVector(0, 0, 4));
    EXPECT_EQ(FVector::VectorPlaneProject(FVector(2, 3, 4), FVector(0, 0, 1)), FVector(2, 3, 0));
    EXPECT_EQ(FVector(5, -7, 1).BoundToCube(2.f), FVector(2, -2, 1));
    EXPECT_TRUE(FVector(1, NaN, 0).ContainsNaN());
    EXPECT_FALSE(A.ContainsNaN());
    // Equals has a default tolerance wider than 5e-5, while == in the next check compares exactly.
    EXPECT_TRUE(FVector(1, 2, 3).Equals(FVector(1.00005f, 2, 3)));
    EXPECT_FALSE(FVector(1, 2, 3) == FVector(1.00005f, 2, 3));
    EXPECT_THROW((void)A[3], std::logic_error);
}

// ---- Rotations ----------------------------------------------------------------------

TEST(MathRotation, MakeFromXRotatorGivesPitchAndYawWithZeroRoll)
{
    struct FCase
    {
        FVector X;
        float Pitch, Yaw;
    };
    // Yaw comes from X and Y, pitch from Z against their length: (3, 4, 12) gives atan2(4, 3) =
    // 53.13 and atan2(12, 5) = 67.38. A vertical vector has no heading, so its yaw is 0, yet 1e-3
    // of X must still count as one. The zero vector gives no rotation.
    const FCase Cases[] = {
        {FVector(1, 0, 0), 0.f, 0.f},
        {FVector(0, 3, 0), 0.f, 90.f},
        {FVector(-1, -1, 0), 0.f, -135.f},
        {FVector(1, 0, 1), 45.f, 0.f},
        {FVector(3, 4, 12), 67.380135f, 53.130102f},
        {FVector(1e-3f, 0, 1), 89.942704f, 0.f},
        {FVector(0, 0, 5), 90.f, 0.f},
        {FVector(0, 0, -1), -90.f, 0.f},
        {FVector(0, 0, 0), 0.f, 0.f},
    };
    for (const FCase& Case : Cases)
    {
        const FRotator R = FRotationMatrix::MakeFromX(Case.X).Rotator();
        EXPECT_NEAR(R.Pitch, Case.Pitch, 1e-4f) << Case.X.ToString().ToStdString();
        EXPECT_NEAR(R.Yaw, Case.Yaw, 1e-4f) << Case.X.ToString().ToStdString();
        EXPECT_NEAR(R.Roll, 0.f, 1e-4f) << Case.X.ToString().ToStdString();
        // FVector::Rotation has to agree with the way through the matrix for each of these inputs,
        // the vertical and zero ones included.
        EXPECT_TRUE(Case.X.Rotation().Equals(FRotator(Case.Pitch, Case.Yaw, 0.f), 1e-4f)) << Case.X.ToString().ToStdString();
    }
    EXPECT_EQ(FRotationMatrix::MakeFromX(FVector::ZeroVector).Rotator(), FRotator(0, 0, 0));
}

TEST(MathRotation, RotatorAxesFollowTheEngineConvention)
{
    // Yaw turns X towards Y, pitch noses X up, roll lowers the right (Y) axis.
    ExpectVectorNear(FRotator(0, 90, 0).RotateVector(FVector(1, 0, 0)), FVector(0, 1, 0), 1e-6f);
    ExpectVectorNear(FRotator(90, 0, 0).RotateVector(FVector(1, 0, 0)), FVector(0, 0, 1), 1e-6f);
    ExpectVectorNear(FRotator(0, 0, 90).RotateVector(FVector(0, 1, 0)), FVector(0, 0, -1), 1e-6f);
    // With pitch 30 and yaw 60 the components are cos 30 cos 60, cos 30 sin 60 and sin 30.
    ExpectVectorNear(FRotator(30, 60, 0).Vector(), FVector(0.4330127f, 0.75f, 0.5f), 1e-6f);
}

TEST(MathRotation, RotatorQuaternionAndMatrixAgree)
{
    // The last entry has yaw 359 and roll 181, outside the normalized range, so the round trips
    // below also need Equals to accept an angle that comes back a whole turn away.
    const FRotator Rotators[] = {
        FRotator(0, 0, 0),
        FRotator(10, 20, 30),
        FRotator(-45, 170, -120),
        FRotator(80, -90, 5),
        FRotator(-89, 359, 181),
    };
    // Three different nonzero components with mixed signs, so a swapped axis or a wrong sign
    // changes the result.
    const FVector Probe(3, -2, 7);
    for (const FRotator& R : Rotators)
    {
        const FQuat Q = R.Quaternion();
        EXPECT_NEAR(Q.Size(), 1.f, 1e-6f);
        // The quaternion and the matrix are separate ways from the same rotator and must move a
        // point alike.
        ExpectVectorNear(Q.RotateVector(Probe), FRotationMatrix(R).TransformVector(Probe), 1e-4f);
        ExpectVectorNear(Q.GetForwardVector(), R.Vector(), 1e-5f);
        ExpectVectorNear(Q.UnrotateVector(Q.RotateVector(Probe)), Probe, 1e-4f);
        ExpectVectorNear(R.UnrotateVector(R.RotateVector(Probe)), Probe, 1e-4f);
        // Round trip through the quaternion and through the matrix.
        EXPECT_TRUE(Q.Rotator().Equals(R, 1e-3f)) << R.ToString().ToStdString() << " vs " << Q.Rotator().ToString().ToStdString();
        EXPECT_TRUE(FRotationMatrix(R).Rotator().Equals(R, 1e-3f)) << R.ToString().ToStdString();
        EXPECT_TRUE(FRotationMatrix(R).ToQuat().Equals(Q, 1e-5f)) << R.ToString().ToStdString();
    }
}

TEST(MathRotation, QuatToRotatorAtThePoles)
{
    // At pitch +-90 only one of yaw and roll survives; the rotation itself must be preserved.
    const FRotator Poles[] = {FRotator(90, 30, 10), FRotator(-90, -50, 20)};
    const FVector Probe(1, 2, 3);
    for (const FRotator& R : Poles)
    {
        const FRotator Back = R.Quaternion().Rotator();
        // The pitch must be exactly 90 or -90, not merely close to it.
        EXPECT_EQ(FMath::Abs(Back.Pitch), 90.f);
        // Yaw and roll may come back as a different pair, so the rotations are compared by what
        // they do to a point and not by their angles.
        ExpectVectorNear(Back.RotateVector(Probe), R.RotateVector(Probe), 1e-3f);
    }
}

TEST(MathRotation, GetInverseUndoesTheRotation)
{
    // With a single nonzero angle the inverse is just the negated angle. With several, the turns
    // must also be undone in reverse order, which negating the angles does not do.
    EXPECT_TRUE(FRotator(0, 90, 0).GetInverse().Equals(FRotator(0, -90, 0), 1e-4f));
    EXPECT_TRUE(FRotator(30, 0, 0).GetInverse().Equals(FRotator(-30, 0, 0), 1e-4f));
    const FRotator R(10, 20, 30);
    const FRotator Inverse = R.GetInverse();
    // Not the negated angles in general.
    EXPECT_FALSE(Inverse.Equals(-R, 0.1f));
    const FVector Probe(3, -2, 7);
    ExpectVectorNear(Inverse.RotateVector(R.RotateVector(Probe)), Probe, 1e-4f);
}

TEST(MathRotation, NormalizeAxisRange)
{
    // The range is open at -180 and closed at 180, so both spellings of a half turn come out as
    // 180.
    EXPECT_EQ(FRotator::NormalizeAxis(180.f), 180.f);
    EXPECT_EQ(FRotator::NormalizeAxis(-180.f), 180.f);
    EXPECT_EQ(FRotator::NormalizeAxis(190.f), -170.f);
    EXPECT_EQ(FRotator::ClampAxis(-90.f), 270.f);
    // -1e-9 + 360 rounds to 360 in float, which lies outside [0, 360); the expected answer is
    // therefore 0.
    EXPECT_EQ(FRotator::ClampAxis(-1e-9f), 0.f);
    // Each angle is brought into range by whole turns: 370 - 360 = 10, -190 + 360 = 170, 720 - 720
    // = 0.
    EXPECT_EQ(FRotator(370, -190, 720).GetNormalized(), FRotator(10, 170, 0));
    EXPECT_TRUE(FRotator(360, -720, 0).IsNearlyZero());
}

TEST(MathRotation, FindBetweenVectorsShortestArc)
{
    // Either input zero: identity.
    EXPECT_EQ(FQuat::FindBetweenVectors(FVector(0, 0, 0), FVector(1, 0, 0)), FQuat::Identity);
    EXPECT_EQ(FQuat::FindBetweenVectors(FVector(0, 2, 0), FVector(0, 0, 0)), FQuat::Identity);

    // 90 degrees about Z: (0, 0, sin 45, cos 45).
    EXPECT_TRUE(FQuat::FindBetweenVectors(FVector(1, 0, 0), FVector(0, 5, 0)).Equals(FQuat(0, 0, 0.70710678f, 0.70710678f), 1e-6f));

    // Antiparallel: half a turn about an axis perpendicular to the input.
    const FVector Antiparallel[][2] = {
        {FVector(1, 0, 0), FVector(-2, 0, 0)},
        {FVector(0, 0, 3), FVector(0, 0, -1)},
        {FVector(1, 2, 3), FVector(-2, -4, -6)},
    };
    // For opposite vectors the cross product is zero and gives no axis, so another one has to be
    // picked. W is the cosine of half the angle, hence 0 for a half turn, and the axis must have
    // no part along the input.
    for (const auto& Pair : Antiparallel)
    {
        const FQuat Q = FQuat::FindBetweenVectors(Pair[0], Pair[1]);
        EXPECT_NEAR(Q.W, 0.f, 1e-6f);
        EXPECT_NEAR(FVector(Q.X, Q.Y, Q.Z) | Pair[0], 0.f, 1e-5f);
        ExpectVectorNear(Q.RotateVector(Pair[0].GetSafeNormal()), Pair[1].GetSafeNormal(), 1e-5f);
    }

    // General pairs: carries A's direction onto B's by exactly the angle between them.
    const FVector General[][2] = {
        {FVector(1, 2, 3), FVector(-3, 1, 0.5f)},
        {FVector(0, 0, 1), FVector(0.01f, 0, 1)},
        {FVector(5, -1, 0), FVector(-5, 1.1f, 0)},
    };
    // The pairs are an ordinary one, one about 0.01 radians apart and one close to opposite, where
    // a formula for the general case loses precision first.
    for (const auto& Pair : General)
    {
        const FQuat Q = FQuat::FindBetweenVectors(Pair[0], Pair[1]);
        const FVector A = Pair[0].GetSafeNormal();
        const FVector B = Pair[1].GetSafeNormal();
        ExpectVectorNear(Q.RotateVector(A), B, 1e-5f);
        // Many rotations carry A onto B; comparing the angle with the one between the vectors
        // leaves just the shortest.
        EXPECT_NEAR(Q.AngularDistance(FQuat::Identity), std::acos(double(A | B)), 1e-3);
    }
}

TEST(MathRotation, QuatAxisAngleAndSlerp)
{
    const FQuat Q(FVector(0, 0, 1), HALF_PI);
    FVector Axis;
    float Angle = 0.f;
    Q.ToAxisAndAngle(Axis, Angle);
    ExpectVectorNear(Axis, FVector(0, 0, 1), 1e-6f);
    EXPECT_NEAR(Angle, HALF_PI, 1e-6f);
    // A quarter turn about Z takes the X axis onto Y.
    ExpectVectorNear(Q.GetAxisX(), FVector(0, 1, 0), 1e-6f);

    // Half of a quarter turn is 45 degrees about the same axis.
    const FQuat Half = FQuat::Slerp(FQuat::Identity, Q, 0.5f);
    EXPECT_TRUE(Half.Equals(FQuat(FVector(0, 0, 1), HALF_PI / 2.f), 1e-6f));
    // The shorter way even when the second quaternion has the opposite sign.
    EXPECT_TRUE(FQuat::Slerp(FQuat::Identity, Q * -1.f, 0.5f).Equals(Half, 1e-6f));

    // A zero quaternion has no direction to keep, so normalizing gives the identity and does not
    // divide by zero.
    FQuat Zero(0, 0, 0, 0);
    Zero.Normalize();
    EXPECT_EQ(Zero, FQuat::Identity);
}

// ---- FTransform -----------------------------------------------------------------------

TEST(MathTransform, CompositionAppliesLeftFirst)
{
    // The origin tells the orders apart. Move first takes it to (1, 0, 0), and Turn swings that to
    // (0, 1, 0). Turn first leaves it in place, and Move then puts it at (1, 0, 0).
    const FTransform Move(FVector(1, 0, 0));
    const FTransform Turn(FRotator(0, 90, 0));
    ExpectVectorNear((Move * Turn).TransformPosition(FVector::ZeroVector), FVector(0, 1, 0), 1e-6f);
    ExpectVectorNear((Turn * Move).TransformPosition(FVector::ZeroVector), FVector(1, 0, 0), 1e-6f);

    // Both scales are uniform. With uneven scales and rotations the combined effect can include
    // shear, which a rotation, a translation and a scale cannot express, and the equalities below
    // would not hold in general.
    const FTransform A(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(2, 2, 2));
    const FTransform B(FRotator(-40, 5, 60), FVector(-7, 4, 0.5f), FVector(0.5f, 0.5f, 0.5f));
    const FVector P(4, 5, 6);
    ExpectVectorNear((A * B).TransformPosition(P), B.TransformPosition(A.TransformPosition(P)), 1e-4f);
    // The relative transform is what must be applied before B to arrive at A, so it stands on the
    // left.
    EXPECT_TRUE((A.GetRelativeTransform(B) * B).Equals(A, 1e-4f));
    EXPECT_TRUE((A * A.Inverse()).Equals(FTransform::Identity, 1e-4f));
}

TEST(MathTransform, RoundTripAndZeroScale)
{
    // An uneven scale is fine for a round trip through a single transform, since each axis is
    // divided by its own factor before the rotation is composed with another.
    const FTransform T(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(2, 3, 0.5f));
    const FVector P(4, 5, 6);
    ExpectVectorNear(T.InverseTransformPosition(T.TransformPosition(P)), P, 1e-4f);
    ExpectVectorNear(T.InverseTransformVector(T.TransformVector(P)), P, 1e-4f);
    ExpectVectorNear(T.InverseTransformPositionNoScale(T.TransformPositionNoScale(P)), P, 1e-4f);

    // A zero scale component inverts to 0 rather than inf or NaN.
    const FTransform Flat(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(2, 0, 0.5f));
    const FVector Back = Flat.InverseTransformPosition(Flat.TransformPosition(P));
    EXPECT_FALSE(Back.ContainsNaN());
    // The Y of 5 was multiplied by 0 and cannot be recovered, so it returns as 0, while X and Z
    // come back in full.
    ExpectVectorNear(Back, FVector(4, 0, 6), 1e-4f);
    EXPECT_FALSE(Flat.Inverse().ContainsNaN());
    // The inverse scale is taken per axis: 1 / 2 = 0.5, 0 stays 0, and 1 / 0.5 = 2.
    EXPECT_EQ(Flat.Inverse().GetScale3D(), FVector(0.5f, 0.f, 2.f));

    // The axis has length 1 although the scale is 3: the rotation alone decides it.
    ExpectVectorNear(FTransform(FRotator(0, 90, 0), FVector(0, 0, 0), FVector(3, 3, 3)).GetUnitAxis(EAxis::X), FVector(0, 1, 0), 1e-6f);
    EXPECT_TRUE(T.Rotator().Equals(FRotator(10, 20, 30), 1e-3f));
}
