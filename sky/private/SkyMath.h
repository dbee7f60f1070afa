#pragma once

// Constants and single-precision trigonometry shared by the sky calculations.
// Each function narrows its argument to float, evaluates in float and widens the result.

#include <cmath>

namespace SkyMath
{
/// Single-precision pi, radians.
inline constexpr double Pi = 3.1415927410125732;
/// Single-precision 2pi, radians.
inline constexpr double TwoPi = 6.2831854820251465;
/// Single-precision 4pi, radians.
inline constexpr double FourPi = 12.566370964050293;
/// Single-precision pi/2, radians.
inline constexpr double HalfPi = 1.5707963705062866;
/// 1 / (2pi) with the single-precision pi.
inline constexpr double InvTwoPi = 0.15915493866300567;
/// Degrees to radians (the single-precision factor).
inline constexpr double DegToRad = 0.017453293005625405;
/// Radians to degrees.
inline constexpr double RadToDeg = 57.29577791868205;
/// Radians to degrees as a single-precision factor.
inline constexpr float RadToDegF = 57.2957763671875f;
/// The Earth's equatorial radius, astronomical units.
inline constexpr double EarthRadiusAU = 4.263520978299403e-05;
/// Days in a second.
inline constexpr double DaysPerSecond = 1.1574074074074073e-05;
/// Centuries in a day.
inline constexpr double CenturiesPerDay = 2.7378507871321012e-05;
/// Julian date of J2000.0.
inline constexpr double J2000 = 2451545.0;

inline double SinF(double X)
{
    return std::sin(static_cast<float>(X));
}
inline double CosF(double X)
{
    return std::cos(static_cast<float>(X));
}
inline double TanF(double X)
{
    return std::tan(static_cast<float>(X));
}
inline double AtanF(double X)
{
    return std::atan(static_cast<float>(X));
}
inline double Atan2F(double Y, double X)
{
    return std::atan2(static_cast<float>(Y), static_cast<float>(X));
}

/// Clamps to [-1, 1] before an arcsine or arccosine.
inline double ClampUnit(double X)
{
    return X < -1.0 ? -1.0 : (X > 1.0 ? 1.0 : X);
}

/// Arcsine in single precision of a value clamped to [-1, 1].
inline double AsinF(double X)
{
    return std::asin(static_cast<float>(ClampUnit(X)));
}
/// Arccosine in single precision of a value clamped to [-1, 1].
inline double AcosF(double X)
{
    return std::acos(static_cast<float>(ClampUnit(X)));
}

/// The Julian date of the 0h UT that starts the day of an instant.
inline double DayStart(double JulianDate)
{
    return std::floor(JulianDate - 0.5) + 0.5;
}
} // namespace SkyMath
