// The sun and moon of the sky calculations against libnova, over 1950 to 2050, both
// hemispheres, the tropics and 60 degrees north and south.
//
// What is compared (see LibnovaReference.h for how libnova's figures are formed):
// - apparent ecliptic longitude of date: the records' eclipticLongitude (nutation included,
//   the moon's reduced to one turn here) against libnova's VSOP87 and ELP positions
//   precessed to the date with nutation (and aberration for the sun) added;
// - the moon's ecliptic latitude: the lunar series' latitude against libnova's. The record's
//   eclipticLatitude also carries the nutation-in-obliquity term by design, which is not
//   part of a true ecliptic latitude, so the series value is the comparable one;
// - topocentric altitude: the record's elevation against libnova's geometric altitude with the
//   same refraction formula applied (libnova's own refraction is a different model);
// - azimuth: the difference times cos(altitude), i.e. the arc on the sky, because the azimuth
//   itself is undefined at the zenith;
// - rise, set and transit: the re-evaluated instants in double precision (the records' floats
//   resolve to a quarter day) against the instants at which libnova's topocentric hour angle is
//   0 or its topocentric geometric altitude is -34 arcminutes minus the disc's radius.
// Both sides work at the same Terrestrial Time: libnova is given our Delta T.

#include "LibnovaReference.h"
#include "SkyCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
namespace Ref = LibnovaReference;

constexpr double RadToDeg = 57.29577791868205;

struct FPlace
{
    const char* Where;
    float Latitude;
    float Longitude;
    float TimeZone;
    int Year, Month, Day, Hour, Minute, Second;
};

const FPlace Places[] = {
    {"Shanghai", 31.23f, 121.47f, 8, 2020, 6, 21, 12, 0, 0},
    {"Greenwich", 51.48f, 0.0f, 0, 1950, 1, 15, 9, 30, 0},
    {"60N Norway", 60.0f, 10.75f, 1, 1987, 3, 21, 6, 0, 0},
    {"Helsinki", 60.17f, 24.94f, 2, 2050, 12, 21, 13, 0, 0},
    {"Sydney", -33.87f, 151.21f, 10, 1969, 7, 20, 20, 17, 40},
    {"Sao Paulo", -23.44f, -46.63f, -3, 2001, 12, 22, 16, 45, 0},
    {"Gulf of Guinea", 0.0f, 0.0f, 0, 2000, 1, 1, 12, 0, 0},
    {"Singapore", 1.35f, 103.82f, 8, 2035, 9, 23, 7, 15, 0},
    {"Mexico City", 19.43f, -99.13f, -6, 1975, 5, 10, 22, 5, 0},
    {"Ushuaia", -54.8f, -68.3f, -3, 2044, 2, 29, 3, 0, 0},
    {"Reykjavik", 64.15f, -21.94f, 0, 2012, 8, 1, 0, 30, 0},
    {"Nairobi", -1.29f, 36.82f, 3, 1958, 10, 4, 18, 0, 0},
    {"New York", 40.71f, -74.0f, -5, 2024, 4, 8, 15, 20, 0},
    {"Tokyo", 35.68f, 139.69f, 9, 1995, 11, 3, 5, 45, 0},
    {"Wellington", -41.29f, 174.78f, 12, 2010, 3, 15, 23, 59, 59},
    {"Tropic of Cancer", 23.44f, -15.9f, 0, 1960, 6, 21, 12, 0, 0},
    {"60N Alaska", 60.0f, -150.0f, -10, 2049, 1, 1, 0, 0, 0},
    {"60S Atlantic", -60.0f, -30.0f, -2, 1952, 9, 9, 9, 9, 9},
    {"Quito", -0.18f, -78.47f, -5, 1983, 12, 4, 4, 40, 0},
    {"Cape Town", -33.92f, 18.42f, 2, 2029, 6, 25, 19, 0, 0},
};

/// Largest differences seen, for the summary line.
struct FMaxima
{
    double SunLongitude = 0, MoonLongitude = 0, MoonLatitude = 0;
    double SunAltitude = 0, SunAzimuth = 0, MoonAltitude = 0, MoonAzimuth = 0;
    double SunEvents = 0, MoonEvents = 0;
};

double AngleDifference(double A, double B)
{
    return std::fabs(std::remainder(A - B, 360.0));
}

/// Compares one body's horizontal position; returns the altitude and arc differences.
std::pair<double, double> HorizontalDifference(const FEphemeris& Record, const Ref::FHorizontal& Reference)
{
    const double ReferenceElevation = FSkyCalculator::ApplyRefraction(Reference.Altitude / RadToDeg) * RadToDeg;
    const double Altitude = std::fabs(Record.elevation * RadToDeg - ReferenceElevation);
    const double Arc = AngleDifference(Record.azimuth * RadToDeg, Reference.Azimuth) * std::cos(Reference.Altitude * Ref::Deg);
    return {Altitude, Arc};
}
} // namespace

TEST(SkyAgainstLibnova, SunAndMoonOverACenturyOfDatesAndPlaces)
{
    FMaxima Max;
    for (const FPlace& P : Places)
    {
        SCOPED_TRACE(P.Where);
        FSkyCalculator Sky;
        ASSERT_TRUE(Sky.SetInstant(P.Latitude, P.Longitude, P.TimeZone, P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second));
        Sky.ComputeSunAndMoon();
        const double JD = Sky.JulianDate;
        const double DeltaTDays = Sky.DeltaT / 86400.0;
        const Ref::FBody Sun = Ref::Sun(JD + DeltaTDays);
        const Ref::FBody Moon = Ref::Moon(JD + DeltaTDays);

        const double SunLongitude = AngleDifference(Sky.SunEphemeris.eclipticLongitude * RadToDeg, Sun.Longitude);
        const double MoonLongitude = AngleDifference(Sky.MoonEphemeris.eclipticLongitude * RadToDeg, Moon.Longitude);
        const double MoonLatitude = std::fabs(Sky.ComputeMoonEcliptic().Latitude - Moon.Latitude);
        EXPECT_LE(SunLongitude, 0.003);
        EXPECT_LE(MoonLongitude, 0.03);
        EXPECT_LE(MoonLatitude, 0.02);

        const auto [SunAltitude, SunArc] = HorizontalDifference(Sky.SunEphemeris, Ref::Horizontal(Sun, P.Latitude, P.Longitude, JD));
        const auto [MoonAltitude, MoonArc] = HorizontalDifference(Sky.MoonEphemeris, Ref::Horizontal(Moon, P.Latitude, P.Longitude, JD));
        EXPECT_LE(SunAltitude, 0.02);
        EXPECT_LE(SunArc, 0.02);
        EXPECT_LE(MoonAltitude, 0.06);
        EXPECT_LE(MoonArc, 0.06);

        auto SunAt = [](double JDE) { return Ref::Sun(JDE); };
        auto MoonAt = [](double JDE) { return Ref::Moon(JDE); };
        const double SunH0 = -0.5667 - Sky.SunEphemeris.angularRadius * RadToDeg;
        const double MoonH0 = -0.5667 - Sky.MoonEphemeris.angularRadius * RadToDeg;
        double SunEvents = std::fabs(Sky.SunEvents.Transit - Ref::Transit(SunAt, P.Latitude, P.Longitude, DeltaTDays, Sky.SunEvents.Transit));
        double MoonEvents = std::fabs(Sky.MoonEvents.Transit - Ref::Transit(MoonAt, P.Latitude, P.Longitude, DeltaTDays, Sky.MoonEvents.Transit));
        for (double Event : {Sky.SunEvents.Rise, Sky.SunEvents.Set})
        {
            if (Event != -1.0)
            {
                SunEvents = std::max(SunEvents, std::fabs(Event - Ref::Crossing(SunAt, P.Latitude, P.Longitude, DeltaTDays, SunH0, Event)));
            }
        }
        for (double Event : {Sky.MoonEvents.Rise, Sky.MoonEvents.Set})
        {
            if (Event != -1.0)
            {
                MoonEvents = std::max(MoonEvents, std::fabs(Event - Ref::Crossing(MoonAt, P.Latitude, P.Longitude, DeltaTDays, MoonH0, Event)));
            }
        }
        SunEvents *= 86400.0;
        MoonEvents *= 86400.0;
        EXPECT_LE(SunEvents, 10.0);
        EXPECT_LE(MoonEvents, 60.0);

        Max.SunLongitude = std::max(Max.SunLongitude, SunLongitude);
        Max.MoonLongitude = std::max(Max.MoonLongitude, MoonLongitude);
        Max.MoonLatitude = std::max(Max.MoonLatitude, MoonLatitude);
        Max.SunAltitude = std::max(Max.SunAltitude, SunAltitude);
        Max.SunAzimuth = std::max(Max.SunAzimuth, SunArc);
        Max.MoonAltitude = std::max(Max.MoonAltitude, MoonAltitude);
        Max.MoonAzimuth = std::max(Max.MoonAzimuth, MoonArc);
        Max.SunEvents = std::max(Max.SunEvents, SunEvents);
        Max.MoonEvents = std::max(Max.MoonEvents, MoonEvents);
    }
    std::printf("max |ours - libnova|: sun longitude %.5f deg, moon longitude %.5f deg, moon latitude %.5f deg,\n"
                "  sun altitude %.5f deg, azimuth arc %.5f deg, moon altitude %.5f deg, azimuth arc %.5f deg,\n"
                "  sun rise/set/transit %.2f s, moon rise/set/transit %.2f s\n",
        Max.SunLongitude, Max.MoonLongitude, Max.MoonLatitude, Max.SunAltitude, Max.SunAzimuth, Max.MoonAltitude, Max.MoonAzimuth, Max.SunEvents,
        Max.MoonEvents);
}
