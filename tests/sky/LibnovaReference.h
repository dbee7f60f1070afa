#pragma once

// Reference sun and moon positions built from libnova, for the sky tests and
// benchmarks only.
//
// libnova's solar (VSOP87) and lunar (ELP 2000-82B) positions come referred to
// the mean ecliptic and equinox of J2000. The sky manager works in the frame of
// date, so these helpers precess libnova's positions to the date with libnova's
// own precession and add libnova's nutation (and, for the sun, the annual
// aberration), giving apparent coordinates of date. Horizontal coordinates use
// libnova's topocentric parallax (height 0) and apparent sidereal time and are
// geometric: no refraction. Event instants are found by solving libnova's
// hour angle or altitude for zero with a secant iteration, which is more exact
// than libnova's own three-day interpolation.

#include <libnova/libnova.h>

#include <cmath>

namespace LibnovaReference
{
/// Degrees to radians.
inline constexpr double Deg = M_PI / 180.0;

/// Apparent geocentric position of a body at an instant.
struct FBody
{
    double Longitude = 0.0;   // apparent ecliptic longitude of date, degrees in [0, 360)
    double Latitude = 0.0;    // ecliptic latitude of date, degrees
    double DistanceAU = 0.0;  // distance from the Earth's centre, astronomical units
    ln_equ_posn Equatorial{}; // apparent right ascension and declination of date, degrees
};

/// Topocentric horizontal position, without refraction.
struct FHorizontal
{
    double Altitude = 0.0; // degrees
    double Azimuth = 0.0;  // degrees from north through east
};

inline double Wrap360(double X)
{
    X = std::fmod(X, 360.0);
    return X < 0.0 ? X + 360.0 : X;
}

/// Rotates ecliptic coordinates (degrees) into equatorial ones by an obliquity (radians).
inline ln_equ_posn EquatorialFromEcliptic(double LongitudeDeg, double LatitudeDeg, double Obliquity)
{
    const double L = LongitudeDeg * Deg;
    const double B = LatitudeDeg * Deg;
    const double X = std::cos(B) * std::cos(L);
    const double Y = std::cos(B) * std::sin(L) * std::cos(Obliquity) - std::sin(B) * std::sin(Obliquity);
    const double Z = std::cos(B) * std::sin(L) * std::sin(Obliquity) + std::sin(B) * std::cos(Obliquity);
    return {Wrap360(std::atan2(Y, X) / Deg), std::asin(Z) / Deg};
}

/// A J2000 ecliptic position taken to apparent coordinates of date (JDE, Terrestrial Time).
inline FBody FromJ2000Ecliptic(double LongitudeJ2000, double LatitudeJ2000, double DistanceAU, double JDE, double AberrationDeg)
{
    ln_equ_posn Mean2000 = EquatorialFromEcliptic(LongitudeJ2000, LatitudeJ2000, 23.4392911 * Deg);
    ln_equ_posn MeanOfDate{};
    ln_get_equ_prec2(&Mean2000, JD2000, JDE, &MeanOfDate);

    ln_nutation Nutation{};
    ln_get_nutation(JDE, &Nutation);
    const double Eps = Nutation.ecliptic * Deg;
    const double A = MeanOfDate.ra * Deg;
    const double D = MeanOfDate.dec * Deg;
    const double X = std::cos(D) * std::cos(A);
    const double Y = std::cos(D) * std::sin(A);
    const double Z = std::sin(D);

    FBody Body;
    Body.Longitude = Wrap360(std::atan2(Y * std::cos(Eps) + Z * std::sin(Eps), X) / Deg + Nutation.longitude + AberrationDeg);
    Body.Latitude = std::asin(Z * std::cos(Eps) - Y * std::sin(Eps)) / Deg;
    Body.DistanceAU = DistanceAU;
    Body.Equatorial = EquatorialFromEcliptic(Body.Longitude, Body.Latitude, (Nutation.ecliptic + Nutation.obliquity) * Deg);
    return Body;
}

/// The sun at a Julian ephemeris date.
inline FBody Sun(double JDE)
{
    ln_helio_posn Geometric{};
    ln_get_solar_geom_coords(JDE, &Geometric);
    return FromJ2000Ecliptic(Geometric.L, Geometric.B, Geometric.R, JDE, -20.4898 / 3600.0 / Geometric.R);
}

/// The moon at a Julian ephemeris date.
inline FBody Moon(double JDE)
{
    ln_lnlat_posn Ecliptic{};
    ln_get_lunar_ecl_coords(JDE, &Ecliptic, 0.0);
    return FromJ2000Ecliptic(Ecliptic.lng, Ecliptic.lat, ln_get_lunar_earth_dist(JDE) / 149597870.691, JDE, 0.0);
}

/// Topocentric apparent right ascension and declination for an observer at sea level.
inline ln_equ_posn Topocentric(const FBody& Body, double LatitudeDeg, double LongitudeDeg, double JD)
{
    ln_lnlat_posn Observer{LongitudeDeg, LatitudeDeg};
    ln_equ_posn Geocentric = Body.Equatorial;
    ln_equ_posn Shift{};
    ln_get_parallax(&Geocentric, Body.DistanceAU, &Observer, 0.0, JD, &Shift);
    return {Geocentric.ra + Shift.ra, Geocentric.dec + Shift.dec};
}

/// Topocentric altitude and azimuth (from north) at a Julian date (UT).
inline FHorizontal Horizontal(const FBody& Body, double LatitudeDeg, double LongitudeDeg, double JD)
{
    ln_lnlat_posn Observer{LongitudeDeg, LatitudeDeg};
    ln_equ_posn Topo = Topocentric(Body, LatitudeDeg, LongitudeDeg, JD);
    ln_hrz_posn Hrz{};
    ln_get_hrz_from_equ_sidereal_time(&Topo, &Observer, ln_get_apparent_sidereal_time(JD), &Hrz);
    return {Hrz.alt, Wrap360(Hrz.az + 180.0)}; // libnova counts azimuth from the south
}

/// Root of F (degrees) near Guess (Julian date), by the secant method.
template <typename TFunc>
double SolveNear(TFunc F, double Guess)
{
    double T0 = Guess - 0.01;
    double T1 = Guess;
    double F0 = F(T0);
    double F1 = F(T1);
    for (int I = 0; I < 50 && std::fabs(T1 - T0) > 1e-9 && F1 != F0; ++I)
    {
        const double T2 = T1 - F1 * (T1 - T0) / (F1 - F0);
        T0 = T1;
        F0 = F1;
        T1 = T2;
        F1 = F(T1);
    }
    return T1;
}

/// The topocentric meridian transit nearest Guess (Julian date, UT); BodyAt takes a JDE.
template <typename TBodyAt>
double Transit(TBodyAt BodyAt, double LatitudeDeg, double LongitudeDeg, double DeltaTDays, double Guess)
{
    return SolveNear(
        [&](double JD) {
            const ln_equ_posn Topo = Topocentric(BodyAt(JD + DeltaTDays), LatitudeDeg, LongitudeDeg, JD);
            return std::remainder(ln_get_apparent_sidereal_time(JD) * 15.0 + LongitudeDeg - Topo.ra, 360.0);
        },
        Guess);
}

/// The instant nearest Guess (Julian date, UT) at which the topocentric geometric altitude is AltitudeDeg.
template <typename TBodyAt>
double Crossing(TBodyAt BodyAt, double LatitudeDeg, double LongitudeDeg, double DeltaTDays, double AltitudeDeg, double Guess)
{
    return SolveNear([&](double JD) { return Horizontal(BodyAt(JD + DeltaTDays), LatitudeDeg, LongitudeDeg, JD).Altitude - AltitudeDeg; }, Guess);
}
} // namespace LibnovaReference
