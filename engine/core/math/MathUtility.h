#pragma once

// Scalar maths: constants and the FMath function set, single precision.

#include "core/CoreTypes.h"

#include <cmath>

struct FVector;
struct FRotator;
struct FPlane;

/// Pi, single precision.
inline constexpr float PI = 3.1415926535897932f;
/// Pi / 2.
inline constexpr float HALF_PI = 1.57079632679f;
/// 2 Pi.
inline constexpr float TWO_PI = 6.28318530717f;
/// 1 / Pi.
inline constexpr float INV_PI = 0.31830988618f;
/// Tolerance for "practically zero" tests on squared lengths.
inline constexpr float SMALL_NUMBER = 1.e-8f;
/// Looser tolerance for comparisons of lengths and angles.
inline constexpr float KINDA_SMALL_NUMBER = 1.e-4f;
/// A very large float, used as "no limit".
inline constexpr float BIG_NUMBER = 3.4e+38f;

/// Squared lengths within this of 1 count as normalised.
inline constexpr float THRESH_VECTOR_NORMALIZED = 0.01f;
/// Quaternion size squared within this of 1 counts as normalised.
inline constexpr float THRESH_QUAT_NORMALIZED = 0.01f;

struct FMath
{
    // ---- Comparison and clamping -----------------------------------------

    /// Larger of A and B; returns B when A >= B is false (so Max(NaN, 0) is 0).
    template <class T>
    static constexpr T Max(const T A, const T B)
    {
        return (A >= B) ? A : B;
    }
    /// Smaller of A and B; returns B when A <= B is false (so Min(NaN, 0) is 0).
    template <class T>
    static constexpr T Min(const T A, const T B)
    {
        return (A <= B) ? A : B;
    }
    /// Largest of three values, with Max's argument order.
    template <class T>
    static constexpr T Max3(const T A, const T B, const T C)
    {
        return Max(Max(A, B), C);
    }
    /// Smallest of three values, with Min's argument order.
    template <class T>
    static constexpr T Min3(const T A, const T B, const T C)
    {
        return Min(Min(A, B), C);
    }
    /// X limited to [MinValue, MaxValue]; a NaN X gives MaxValue.
    template <class T>
    static constexpr T Clamp(const T X, const T MinValue, const T MaxValue)
    {
        return X < MinValue ? MinValue : X < MaxValue ? X : MaxValue;
    }
    /// Absolute value.
    template <class T>
    static constexpr T Abs(const T A)
    {
        return (A >= T(0)) ? A : -A;
    }
    /// A * A.
    template <class T>
    static constexpr T Square(const T A)
    {
        return A * A;
    }
    /// 1 for positive, -1 for negative, 0 otherwise.
    template <class T>
    static constexpr T Sign(const T A)
    {
        return (A > T(0)) ? T(1) : ((A < T(0)) ? T(-1) : T(0));
    }
    /// A + Alpha * (B - A); Alpha is not clamped.
    template <class T, class U>
    static constexpr T Lerp(const T& A, const T& B, const U& Alpha)
    {
        return static_cast<T>(A + Alpha * (B - A));
    }

    /// True when |A - B| <= ErrorTolerance.
    static bool IsNearlyEqual(float A, float B, float ErrorTolerance = SMALL_NUMBER) { return Abs(A - B) <= ErrorTolerance; }
    /// True when |Value| <= ErrorTolerance.
    static bool IsNearlyZero(float Value, float ErrorTolerance = SMALL_NUMBER) { return Abs(Value) <= ErrorTolerance; }
    /// True for a NaN.
    static bool IsNaN(float A) { return std::isnan(A); }
    /// True for a value that is neither NaN nor infinite.
    static bool IsFinite(float A) { return std::isfinite(A); }

    // ---- Rounding ------------------------------------------------------------

    /// Rounds towards zero to an int32; the value must fit.
    static int32 TruncToInt(float F) { return static_cast<int32>(F); }
    /// Rounds towards zero, kept as float.
    static float TruncToFloat(float F) { return std::trunc(F); }
    /// Rounds towards zero, kept as float.
    static float Trunc(float F) { return std::trunc(F); }
    /// Rounds down to an int32; the value must fit.
    static int32 FloorToInt(float F) { return static_cast<int32>(std::floor(F)); }
    /// Rounds down, kept as float.
    static float FloorToFloat(float F) { return std::floor(F); }
    /// Rounds down, kept as float.
    static float Floor(float F) { return std::floor(F); }
    /// Rounds up to an int32; the value must fit.
    static int32 CeilToInt(float F) { return static_cast<int32>(std::ceil(F)); }
    /// Rounds up, kept as float.
    static float CeilToFloat(float F) { return std::ceil(F); }
    /// Rounds half up (floor(F + 0.5)) to an int32.
    static int32 RoundToInt(float F) { return FloorToInt(F + 0.5f); }
    /// Rounds half up (floor(F + 0.5)), kept as float.
    static float RoundToFloat(float F) { return std::floor(F + 0.5f); }
    /// F - Trunc(F): fractional part with the sign of F.
    static float Fractional(float F) { return F - TruncToFloat(F); }
    /// F - Floor(F): fractional part in [0, 1).
    static float Frac(float F) { return F - FloorToFloat(F); }

    /// Remainder of X / Y with the sign of X; 0 when Y is 0.
    static float Fmod(float X, float Y);
    /// Location snapped to the nearest multiple of Grid (floor((L + G/2) / G) * G); Grid 0 leaves it.
    static float GridSnap(float Location, float Grid);

    // ---- Elementary functions (single precision) -----------------------------

    /// Square root.
    static float Sqrt(float Value) { return std::sqrt(Value); }
    /// 1 / sqrt(F).
    static float InvSqrt(float F) { return 1.0f / std::sqrt(F); }
    /// Sine of radians.
    static float Sin(float Value) { return std::sin(Value); }
    /// Cosine of radians.
    static float Cos(float Value) { return std::cos(Value); }
    /// Tangent of radians.
    static float Tan(float Value) { return std::tan(Value); }
    /// Arc sine in radians; the input is clamped to [-1, 1].
    static float Asin(float Value) { return std::asin(Clamp(Value, -1.f, 1.f)); }
    /// Arc cosine in radians; the input is clamped to [-1, 1].
    static float Acos(float Value) { return std::acos(Clamp(Value, -1.f, 1.f)); }
    /// Arc tangent in radians.
    static float Atan(float Value) { return std::atan(Value); }
    /// Angle of (X, Y) in radians, in [-pi, pi]; 0 for (0, 0).
    static float Atan2(float Y, float X) { return std::atan2(Y, X); }
    /// Atan2 within 3e-7 rad, in [-pi, pi], quicker and with no branch on the quadrant. Y and X
    /// are finite and not both zero (that gives NaN).
    static float Atan2Fast(float Y, float X)
    {
        const float AbsX = std::fabs(X);
        const float AbsY = std::fabs(Y);
        const bool bSteep = AbsY > AbsX;
        const float T = bSteep ? AbsX / AbsY : AbsY / AbsX; // [0, 1]
        // atan(T) = pi/4 + atan((T - 1) / (T + 1)): the series then runs within tan(pi/8) of zero.
        const bool bUpper = T > 0.41421356f;
        const float U = bUpper ? (T - 1.f) / (T + 1.f) : T;
        const float Z = U * U;
        float Angle = (((8.05374449538e-2f * Z - 1.38776856032e-1f) * Z + 1.99777106478e-1f) * Z - 3.33329491539e-1f) * Z * U + U;
        Angle += bUpper ? HALF_PI * 0.5f : 0.f;
        Angle = bSteep ? HALF_PI - Angle : Angle;
        Angle = X < 0.f ? PI - Angle : Angle;
        return std::copysign(Angle, Y);
    }
    /// e^Value.
    static float Exp(float Value) { return std::exp(Value); }
    /// Natural logarithm.
    static float Loge(float Value) { return std::log(Value); }
    /// A^B.
    static float Pow(float A, float B) { return std::pow(A, B); }
    /// Sine and cosine of radians at once.
    static void SinCos(float* ScalarSin, float* ScalarCos, float Value)
    {
        *ScalarSin = std::sin(Value);
        *ScalarCos = std::cos(Value);
    }

    // ---- Angles ----------------------------------------------------------------

    /// Degrees to radians.
    static constexpr float DegreesToRadians(float Deg) { return Deg * (PI / 180.f); }
    /// Radians to degrees.
    static constexpr float RadiansToDegrees(float Rad) { return Rad * (180.f / PI); }
    /// Angle in degrees brought to [-180, 180].
    static float UnwindDegrees(float A);
    /// Angle in radians brought to [-pi, pi].
    static float UnwindRadians(float A);
    /// Angle in degrees clamped to the arc from MinAngleDegrees to MaxAngleDegrees; result in (-180, 180].
    static float ClampAngle(float AngleDegrees, float MinAngleDegrees, float MaxAngleDegrees);

    // ---- Interpolation -----------------------------------------------------------

    /// Current moved towards Target by the fraction DeltaTime * InterpSpeed (clamped to 1) of the gap.
    static float FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed);
    /// Vector version of FInterpTo, component frame unchanged.
    static FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
    /// Rotation (degrees) eased towards Target along the shortest way of each axis; result normalised.
    static FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);

    // ---- Geometry ----------------------------------------------------------------

    /// True when the segment StartPoint-EndPoint meets Plane; OutIntersectionPoint is the crossing.
    static bool SegmentPlaneIntersection(const FVector& StartPoint, const FVector& EndPoint, const FPlane& Plane, FVector& OutIntersectionPoint);

    // ---- Process-wide random numbers (see core/math/Random.h) ---------------------

    /// Next value of the process-wide 15-bit generator, in [0, 32767].
    static int32 Rand();
    /// Reseeds the process-wide 15-bit generator.
    static void RandInit(int32 Seed);
    /// Uniform float in [0, 1) from Rand().
    static float FRand();
    /// Uniform float in [InMin, InMax) from one FRand().
    static float FRandRange(float InMin, float InMax) { return InMin + (InMax - InMin) * FRand(); }
    /// Uniform integer in [0, A - 1]; 0 when A <= 0.
    static int32 RandHelper(int32 A);
    /// Uniform integer in [Min, Max], both ends included.
    static int32 RandRange(int32 Min, int32 Max) { return Min + RandHelper(Max - Min + 1); }
    /// True or false with equal chance.
    static bool RandBool() { return (Rand() & 1) == 1; }
    /// Uniformly distributed unit vector.
    static FVector VRand();
    /// Seeds the separate generator behind SRand.
    static void SRandInit(int32 Seed);
    /// Uniform float in [0, 1) from a generator separate from Rand().
    static float SRand();
};
