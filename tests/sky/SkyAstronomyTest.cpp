// The ephemeris steps against worked figures: astronomical time, angle reduction,
// the solar and lunar series, the coordinate step, rise, set and transit, and the
// moon's age and illumination.

#include "SkyCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double DegToRad = 0.017453293005625405;
constexpr double RadToDeg = 57.29577791868205;
constexpr double OneSecond = 1.0 / 86400.0;

/// Julian date (UT) of a UT calendar instant, from the days since J2000.0 at noon 2000-01-01.
double JulianDateUT(int Year, int Month, int Day, int Hour, int Minute, int Second)
{
    // Days from 2000-01-01 to the date by the civil-from-days count (valid for 1901..2099 here).
    auto DaysFromCivil = [](int Y, int M, int D) {
        Y -= M <= 2;
        const int Era = Y / 400;
        const int Yoe = Y - Era * 400;
        const int Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
        const int Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
        return Era * 146097 + Doe - 719468; // days since 1970-01-01
    };
    const double Days = DaysFromCivil(Year, Month, Day) - DaysFromCivil(2000, 1, 1);
    return 2451544.5 + Days + (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

FSkyCalculator At(float Latitude, float Longitude, float TimeZone, int Year, int Month, int Day, int Hour, int Minute, int Second)
{
    FSkyCalculator Sky;
    EXPECT_TRUE(Sky.SetInstant(Latitude, Longitude, TimeZone, Year, Month, Day, Hour, Minute, Second));
    return Sky;
}
} // namespace

TEST(SkyAngles, WrapAngleReducesToOneTurnWithTheSinglePrecisionTwoPi)
{
    struct FCase
    {
        double In;
        double Out;
    };
    const FCase Cases[] = {
        {-0.5, 5.7831854820251465},
        {7.0, 0.7168145179748535},
        {20.0, 1.1504435539245605},
        {-10.0, 2.566370964050293},
        {0.0, 0.0},
        {6.2831854820251465, 0.0},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(FSkyCalculator::WrapAngle(Case.In), Case.Out, 1e-15) << Case.In;
    }
}

TEST(SkyInstant, TimeZoneIsTruncatedToWholeHours)
{
    const double Base = At(0, 0, 0, 2020, 6, 1, 12, 0, 0).JulianDate;
    struct FCase
    {
        float Zone;
        int Hours;
    };
    for (const FCase& Case : {FCase{5.5f, 5}, FCase{-3.5f, -3}, FCase{0.9f, 0}, FCase{-0.9f, 0}})
    {
        EXPECT_NEAR(At(0, 0, Case.Zone, 2020, 6, 1, 12, 0, 0).JulianDate, Base - Case.Hours / 24.0, 1e-9) << Case.Zone;
    }
}

TEST(SkyInstant, LocalDateShiftsIntoThePreviousUniversalYear)
{
    // 2021-01-01 02:00 at UT+8 is 2020-12-31 18:00 UT.
    const FSkyCalculator Sky = At(0, 0, 8, 2021, 1, 1, 2, 0, 0);
    EXPECT_DOUBLE_EQ(Sky.JulianDate, 2459215.25);
    // The polynomial from 1600 at y = 2020 + 11/12 + 31/360, evaluated exactly.
    EXPECT_NEAR(Sky.DeltaT, 71.78810416986887, 1e-8);
    EXPECT_NEAR(Sky.JulianCenturies, (Sky.DeltaT / 86400.0 + 2459215.25 - 2451545.0) / 36525.0, 1e-15);
}

TEST(SkyInstant, J2000)
{
    const FSkyCalculator Sky = At(0, 0, 0, 2000, 1, 1, 12, 0, 0);
    EXPECT_DOUBLE_EQ(Sky.JulianDate, 2451545.0);
    EXPECT_NEAR(Sky.DeltaT, 51.9226, 5e-5);
    EXPECT_NEAR(Sky.JulianCenturies, 51.9226 / 86400.0 / 36525.0, 1e-12);
}

TEST(SkyInstant, DeltaTAtThePolynomialBoundaries)
{
    struct FCase
    {
        int Year;
        int Month;
        int Day;
        double DeltaT;
        double Tolerance;
    };
    const FCase Cases[] = {
        {2199, 12, 31, 440.15, 0.005}, // last year of the polynomial
        {2200, 1, 1, 0.0, 0.0},        // no correction from 2200
        {1599, 6, 1, 113.45, 0.005},   // first polynomial, below 1600
        {1600, 1, 1, 125.25, 0.005},   // second polynomial, from 1600
    };
    for (const FCase& Case : Cases)
    {
        const FSkyCalculator Sky = At(0, 0, 0, Case.Year, Case.Month, Case.Day, 0, 0, 0);
        EXPECT_NEAR(Sky.DeltaT, Case.DeltaT, Case.Tolerance) << Case.Year;
    }
}

TEST(SkyInstant, InvalidOrOutOfCalendarInstantsChangeNothing)
{
    FSkyCalculator Sky = At(10, 20, 0, 2020, 6, 1, 12, 0, 0);
    const double JulianDate = Sky.JulianDate;
    const double Longitude = Sky.ObserverLongitude;
    struct FCase
    {
        float Zone;
        int Y, Mo, D, H, Mi, S;
    };
    const float Inf = std::numeric_limits<float>::infinity();
    const FCase Cases[] = {
        {0, 2021, 2, 29, 0, 0, 0},
        {0, 2020, 13, 1, 0, 0, 0},
        {0, 0, 1, 1, 0, 0, 0},
        {0, 10000, 1, 1, 0, 0, 0},
        {0, 2020, 4, 31, 0, 0, 0},
        {0, 2020, 1, 0, 0, 0, 0},
        {0, 2020, 1, 1, 24, 0, 0},
        {0, 2020, 1, 1, -1, 0, 0},
        {0, 2020, 1, 1, 0, 60, 0},
        {0, 2020, 1, 1, 0, 0, 60},
        {0, 2020, 1, 1, 0, 0, -1},
        {1, 1, 1, 1, 0, 30, 0},       // UT falls in year 0
        {-2, 9999, 12, 31, 23, 0, 0}, // UT falls in year 10000
        {Inf, 2020, 1, 1, 0, 0, 0},
        {-Inf, 2020, 1, 1, 0, 0, 0},
        {3e38f, 2020, 1, 1, 0, 0, 0},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_FALSE(Sky.SetInstant(45, 45, C.Zone, C.Y, C.Mo, C.D, C.H, C.Mi, C.S)) << C.Y << "-" << C.Mo << "-" << C.D;
        EXPECT_EQ(Sky.JulianDate, JulianDate);
        EXPECT_EQ(Sky.ObserverLongitude, Longitude);
    }
}

TEST(SkyInstant, TimeZoneClampKeepsLargeButCalendarShiftsAndTreatsNaNAsZero)
{
    const double Base = At(0, 0, 0, 2020, 6, 1, 12, 0, 0).JulianDate;
    // 100 years of hours east: the UT instant is 36500 days earlier, still in the calendar.
    EXPECT_NEAR(At(0, 0, 876000.f, 2020, 6, 1, 12, 0, 0).JulianDate, Base - 36500.0, 1e-6);
    EXPECT_DOUBLE_EQ(At(0, 0, std::numeric_limits<float>::quiet_NaN(), 2020, 6, 1, 12, 0, 0).JulianDate, Base);
    // Earliest and latest instants of the calendar.
    EXPECT_DOUBLE_EQ(At(0, 0, 0, 1, 1, 1, 0, 0, 0).JulianDate, 1721425.5);
    EXPECT_NEAR(At(0, 0, 0, 9999, 12, 31, 23, 59, 59).JulianDate, 1721425.5 + 3652059.0 - OneSecond, 1e-6);
}

TEST(SkySun, SolarSeriesAtJ2000)
{
    FSkyCalculator Sky;
    Sky.JulianCenturies = 0.0;
    const FEclipticPosition Sun = Sky.ComputeSunEcliptic();
    EXPECT_NEAR(Sun.Longitude, 280.3720, 5e-5);
    EXPECT_EQ(Sun.Latitude, 0.0);
    EXPECT_NEAR(Sun.Distance, 0.983322, 5e-7);
    EXPECT_NEAR(Sun.AngularRadius, 0.0047313, 5e-8);
}

TEST(SkySun, ShanghaiAtTheSolsticeBeforeReevaluation)
{
    // Local 2020-06-21 12:00 at 31.23 N, 121.47 E, UT+8.
    FSkyCalculator Sky = At(31.23f, 121.47f, 8, 2020, 6, 21, 12, 0, 0);
    FEphemerisEvents Events;
    const FEphemeris Sun = Sky.MakeEphemeris(Sky.ComputeSunEcliptic(), &Events);
    EXPECT_NEAR(Sun.elevation * RadToDeg, 82.16, 0.005);
    EXPECT_NEAR(Sun.azimuth * RadToDeg, 186.85, 0.005);
    // Local times minus 8 hours; the transit is the earlier one of the same UT day, the rise
    // the next one (the previous lies on the previous UT day).
    EXPECT_NEAR(Events.Transit, JulianDateUT(2020, 6, 21, 3, 55, 56), OneSecond);
    EXPECT_NEAR(Events.Rise, JulianDateUT(2020, 6, 21, 20, 47, 49), OneSecond);
    EXPECT_NEAR(Events.Set, JulianDateUT(2020, 6, 21, 11, 0, 7), OneSecond);
    EXPECT_EQ(Sun.illuminationPhase, 100.f);
}

TEST(SkySun, EclipticLatitudeCarriesTheNutationTerm)
{
    FSkyCalculator Sky = At(0, 0, 0, 2020, 6, 21, 12, 0, 0);
    const FEphemeris Sun = Sky.MakeEphemeris(Sky.ComputeSunEcliptic());
    EXPECT_NE(Sun.eclipticLatitude, 0.f);
    EXPECT_LT(std::fabs(Sun.eclipticLatitude), (0.002558 + 0.00015339) * DegToRad + 1e-9);
}

TEST(SkySun, RefractionStopsAtMinusThreeDegreesAndAtTheZenith)
{
    const double MinusThree = -0.052359879016876214;
    EXPECT_EQ(FSkyCalculator::ApplyRefraction(MinusThree), MinusThree);
    EXPECT_EQ(FSkyCalculator::ApplyRefraction(-0.1), -0.1);
    EXPECT_GT(FSkyCalculator::ApplyRefraction(0.0), 0.5 * DegToRad); // about 34 arcminutes at the horizon
    EXPECT_EQ(FSkyCalculator::ApplyRefraction(1.5707963705062866 - 1e-7), 1.5707963705062866);
}

TEST(SkySun, PolarDayAndNightHaveNoRiseOrSet)
{
    struct FCase
    {
        int Month;
        int Day;
    };
    for (const FCase& Case : {FCase{6, 21}, FCase{12, 21}})
    {
        FSkyCalculator Sky = At(80, 0, 0, 2020, Case.Month, Case.Day, 12, 0, 0);
        FEphemerisEvents First;
        Sky.MakeEphemeris(Sky.ComputeSunEcliptic(), &First);
        EXPECT_EQ(First.Rise, -1.0);
        EXPECT_EQ(First.Set, -1.0);
        Sky.ComputeSunAndMoon();
        EXPECT_EQ(Sky.SunEphemeris.rise, -1.f);
        EXPECT_EQ(Sky.SunEphemeris.set, -1.f);
        EXPECT_NE(Sky.SunEphemeris.transit, -1.f);
        EXPECT_NE(Sky.SunEphemeris.transitElevation, 0.f);
    }
}

TEST(SkyMoon, LunarSeriesAtJ2000)
{
    FSkyCalculator Sky;
    Sky.JulianCenturies = 0.0;
    const FEclipticPosition Moon = Sky.ComputeMoonEcliptic();
    EXPECT_NEAR(Moon.Longitude, 223.31496, 5e-6);
    EXPECT_NEAR(Moon.Latitude, 5.17076, 5e-6);
    // Parallax 0.908347 degrees gives the distance and the angular radius.
    EXPECT_NEAR(Moon.Distance, 4.263520978299403e-05 / std::sin(0.908347 * DegToRad), 2e-9);
    EXPECT_NEAR(Moon.Distance, 0.00268941, 5e-9);
    EXPECT_NEAR(Moon.Distance * 149597870.691, 402330.0, 5.0);
    EXPECT_NEAR(Moon.AngularRadius, 0.0043183, 5e-8);
}

TEST(SkyMoon, AgeAndIlluminationAtFullAndNewMoon)
{
    FSkyCalculator Full = At(0, 0, 0, 2020, 10, 31, 14, 49, 0);
    Full.ComputeSunAndMoon();
    EXPECT_NEAR(Full.MoonAge, 14.7656, 5e-5);
    EXPECT_GT(Full.MoonEphemeris.illuminationPhase, 99.8f);

    FSkyCalculator New = At(0, 0, 0, 2020, 11, 15, 5, 7, 0);
    New.ComputeSunAndMoon();
    EXPECT_NEAR(New.MoonAge, New.SynodicMonth, 1e-3);
    EXPECT_LT(New.MoonEphemeris.illuminationPhase, 0.1f);
    EXPECT_EQ(New.SunEphemeris.illuminationPhase, 100.f);
}

TEST(SkyMoon, SunAndMoonRestoreTheInstantAndStoreTheNearestFloats)
{
    FSkyCalculator Sky = At(48.85f, 2.35f, 1, 2021, 3, 14, 21, 30, 0);
    const double JulianDate = Sky.JulianDate;
    const double Centuries = Sky.JulianCenturies;
    Sky.ComputeSunAndMoon();
    EXPECT_EQ(Sky.JulianDate, JulianDate);
    EXPECT_EQ(Sky.JulianCenturies, Centuries);
    const double Age = Sky.MoonAge;
    Sky.ComputeMoonEcliptic();
    EXPECT_EQ(Sky.MoonAge, Age);

    for (const auto& [Record, Events] : {std::pair{Sky.SunEphemeris, Sky.SunEvents}, std::pair{Sky.MoonEphemeris, Sky.MoonEvents}})
    {
        EXPECT_NE(Events.Transit, -1.0);
        EXPECT_EQ(Record.rise, static_cast<float>(Events.Rise));
        EXPECT_EQ(Record.set, static_cast<float>(Events.Set));
        EXPECT_EQ(Record.transit, static_cast<float>(Events.Transit));
        EXPECT_LE(std::fabs(Record.transit - Events.Transit), 0.125); // 0.25 day resolution near JD 2.46e6
    }
}

TEST(SkyMoon, ReevaluatedEventsSitOnTheHorizonAndMeridian)
{
    // At the re-evaluated instants the body stands at h0 or on the meridian.
    FSkyCalculator Sky = At(-33.87f, 151.21f, 10, 2019, 9, 5, 18, 0, 0);
    Sky.ComputeSunAndMoon();
    const FEphemerisEvents MoonEvents = Sky.MoonEvents;
    ASSERT_NE(MoonEvents.Rise, -1.0);
    Sky.MoveInstant(MoonEvents.Rise);
    FEphemerisEvents Again;
    Sky.MakeEphemeris(Sky.ComputeMoonEcliptic(), &Again);
    EXPECT_NEAR(Again.Rise, MoonEvents.Rise, OneSecond);
    Sky.MoveInstant(MoonEvents.Transit);
    Sky.MakeEphemeris(Sky.ComputeMoonEcliptic(), &Again);
    EXPECT_NEAR(Again.Transit, MoonEvents.Transit, OneSecond);
}

TEST(SkyMoon, SiderealTimeGrowsBySiderealDegreesPerDayUnreduced)
{
    // Within one UT day the local sidereal time grows at 360.9856 degrees per day; it is
    // counted from the day's 0h and so is not reduced to one turn.
    FSkyCalculator Sky = At(0, 30, 0, 2020, 5, 1, 1, 0, 0);
    const double First = Sky.LocalSiderealTime(Sky.JulianDate);
    const double Later = Sky.LocalSiderealTime(Sky.JulianDate + 0.75);
    EXPECT_NEAR((Later - First) * RadToDeg / 0.75, 360.9856, 5e-5);
    EXPECT_GT(First, 6.2831854820251465);
    // Across 0h UT it stays continuous modulo one turn.
    const double BeforeMidnight = Sky.LocalSiderealTime(2458971.5 - 1e-9);
    const double AfterMidnight = Sky.LocalSiderealTime(2458971.5);
    EXPECT_NEAR(std::remainder(AfterMidnight - BeforeMidnight, 6.2831854820251465), 0.0, 1e-7);
}
