#pragma once

// The sun and moon ephemeris behind the sky manager: the astronomical instant,
// the solar and lunar series, the coordinate step, rise, set and transit, and the
// moon's illumination and orientation. Plain C++, no engine objects.

#include "EclipticPosition.h"
#include "Ephemeris.h"
#include "EphemerisEvents.h"
#include "MoonOrientation.h"
#include "core/CoreTypes.h"

#include <array>

/// One observer's sky at one instant. Angles are radians unless a member says degrees.
class FSkyCalculator
{
public:
    /// Rows of the solar series: l, r (units of 1e-7), alpha (radians), nu (radians per 10,000 Julian years).
    using FSolarTerm = std::array<double, 4>;

    /// Number of rows of the solar series.
    static constexpr int32 NumSolarTerms = 26;

    /// Fills the solar series; the horizon is the disc's upper edge at -34 arcminutes.
    FSkyCalculator();

    // ---- Entry points -------------------------------------------------------------------

    /// True when the local civil date and time is a real one: year 1..9999, month 1..12,
    /// day 1..days of the month, hour 0..23, minute 0..59, second 0..59.
    static bool IsValidLocalDate(int32 Year, int32 Month, int32 Day, int32 Hours, int32 Minutes, int32 Seconds);

    /// Sets the instant and the observer from a local date and time, a time zone (hours east of UT,
    /// truncated to whole hours) and a position (degrees, north and east positive). Returns false,
    /// changing nothing, when the date is invalid or the shifted instant leaves years 1..9999.
    bool SetInstant(float Latitude2, float Longitude2, float TimeZone, int32 Year, int32 Month, int32 Day, int32 Hours, int32 Minutes, int32 Seconds);

    /// Fills SunEphemeris, MoonEphemeris (with re-evaluated rise, set and transit and the moon's
    /// illumination) and MoonAge for the instant; leaves the instant as it found it.
    void ComputeSunAndMoon();

    /// The moon's axis, bright-limb and parallactic angles and the sidereal time at the instant.
    /// Reads SunEphemeris and MoonEphemeris; sets MoonAge to the value it already holds.
    FMoonOrientation ComputeMoonOrientation();

    // ---- Calculation steps (internal; public so that tests can check each one) ---------

    /// An angle in radians reduced to one turn, [0, 2pi) with the single-precision 2pi.
    static double WrapAngle(double X);

    /// Adds the atmospheric refraction to an altitude above -3 degrees; radians, at most pi/2.
    static double ApplyRefraction(double Altitude);

    /// Moves the instant to a Julian date (UT), keeping DeltaT and the observer.
    void MoveInstant(double NewJulianDate);

    /// Local mean sidereal time at a Julian date (UT), radians, observer's longitude included, not reduced.
    double LocalSiderealTime(double AtJulianDate) const;

    /// The sun's apparent ecliptic position before nutation at the instant.
    FEclipticPosition ComputeSunEcliptic() const;

    /// The moon's ecliptic position before nutation at the instant; sets MoonAge from SunEphemeris.
    FEclipticPosition ComputeMoonEcliptic();

    /// The record of a body at the instant for the observer; OutEvents (when given) receives the
    /// first estimates of rise, set and transit in double precision.
    FEphemeris MakeEphemeris(const FEclipticPosition& Position, FEphemerisEvents* OutEvents = nullptr) const;

    // ---- State ----------------------------------------------------------------------------

    /// Julian date (UT) of the instant, days.
    double JulianDate = 0.0;
    /// Julian centuries of Terrestrial Time since J2000.0.
    double JulianCenturies = 0.0;
    /// Observer's longitude, radians, east positive.
    double ObserverLongitude = 0.0;
    /// Observer's latitude, radians, north positive.
    double ObserverLatitude = 0.0;
    /// Terrestrial Time minus Universal Time, seconds.
    double DeltaT = 0.0;
    /// Rise and set altitude: 0 = -18 deg, 1 = -12 deg, 2 = -6 deg, 3 = -34 arcmin minus the disc's radius.
    int32 HorizonMode = 3;
    /// The sun's record of the latest calculation.
    FEphemeris SunEphemeris;
    /// The moon's record of the latest calculation.
    FEphemeris MoonEphemeris;
    /// The sun's re-evaluated rise, set and transit before narrowing to float, Julian dates (UT).
    FEphemerisEvents SunEvents;
    /// The moon's re-evaluated rise, set and transit before narrowing to float, Julian dates (UT).
    FEphemerisEvents MoonEvents;
    /// Days since new moon at the instant.
    double MoonAge = 0.0;
    /// Length of the synodic month, days.
    double SynodicMonth = 29.530588853;
    /// The solar series, first 26 terms.
    std::array<FSolarTerm, NumSolarTerms> SolarTerms{};

private:
    /// A body's series at the instant (the sun's or the moon's).
    using FSeries = FEclipticPosition (FSkyCalculator::*)();

    /// The sun's series in the shape of FSeries.
    FEclipticPosition SunSeries() { return ComputeSunEcliptic(); }

    /// Refines one event instant with Passes evaluations at the event; -1 if it does not settle to a second.
    double ReevaluateEvent(double Instant, int32 Passes, FSeries Series, double FEphemerisEvents::*Event);

    /// Re-evaluates rise, set and transit of a record and sets its transit elevation.
    void RefineEvents(FEphemeris& Record, FEphemerisEvents& Events, int32 Passes, FSeries Series);

    /// The altitude h0 at which a body of this angular radius rises or sets, radians.
    double HorizonAltitude(double AngularRadius) const;

    /// First estimates of rise, set and transit from the body's right ascension and declination
    /// (radians), the local sidereal time (radians) and the disc's angular radius (radians).
    FEphemerisEvents FindEvents(double Alpha, double Delta, double Theta, double AngularRadius) const;

    /// Offset in days from the instant to the event an hour-angle difference Z (radians) away.
    double EventOffset(double Z) const;

    /// Sets the instant fields from a Universal Time date given in ticks; fills DeltaT.
    void SetUniversalTime(int64 UniversalTicks);
};
