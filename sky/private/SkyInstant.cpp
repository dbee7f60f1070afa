/*
 * Converts a local date, a time zone and an observer's position into the instant used by the rest
 * of the calculator. SetInstant validates the date, shifts it to Universal Time in ticks and calls
 * SetUniversalTime, which derives the Julian date and DeltaT and hands over to MoveInstant.
 * MoveInstant can then be called alone to try another instant; it reuses the stored DeltaT, so a
 * full SetInstant has to come first.
 */
#include "SkyCalculator.h"

#include "SkyMath.h"
#include "core/DateTime.h"

#include <cmath>

using namespace SkyMath;

namespace
{
/// The solar series of Bretagnon and Simon, first 26 terms: l, r, alpha, nu.
constexpr std::array<FSkyCalculator::FSolarTerm, FSkyCalculator::NumSolarTerms> BretagnonSimonTerms = {{
    {403406, 0, 4.721964, 1.621043},
    {195207, -97597, 5.937458, 62830.348067},
    {119433, -59715, 1.115589, 62830.821524},
    {112392, -56188, 5.781616, 62829.634302},
    {3891, -1556, 5.5474, 125660.5691},
    {2819, -1126, 1.512, 125660.9845},
    {1721, -861, 4.1897, 62832.4766},
    {0, 941, 1.163, 0.813},
    {660, -264, 5.415, 125659.31},
    {350, -163, 4.315, 57533.85},
    {334, 0, 4.553, -33.931},
    {314, 309, 5.198, 777137.715},
    {268, -158, 5.989, 78604.191},
    {242, 0, 2.911, 5.412},
    {234, -54, 1.423, 39302.098},
    {158, 0, 0.061, -34.861},
    {132, -93, 2.317, 115067.698},
    {129, -20, 3.193, 15774.337},
    {114, 0, 2.828, 5296.67},
    {99, -47, 0.52, 58849.27},
    {93, 0, 4.65, 5296.11},
    {86, 0, 4.35, -3980.7},
    {78, -33, 2.75, 52237.69},
    {72, -32, 4.5, 55076.47},
    {68, 0, 3.23, 261.08},
    {64, -10, 1.22, 15773.85},
}};

/// Hours spanned by the calendar (years 1 to 9999): a larger shift leaves it from any date.
constexpr double CalendarHours = 3'652'059.0 * 24.0;

/// The time zone as whole hours, truncated toward zero. NaN counts as 0; anything beyond the
/// calendar's span is clamped to it, which keeps the conversion defined and every result unchanged.
int64 TimeZoneHours(float TimeZone)
{
    if (std::isnan(TimeZone))
    {
        return 0;
    }
    const double Clamped = std::fmax(-CalendarHours, std::fmin(static_cast<double>(TimeZone), CalendarHours));
    // The fraction of an hour is dropped: 5.5 gives 5 and -3.5 gives -3.
    return static_cast<int64>(std::trunc(Clamped));
}

/// Terrestrial Time minus Universal Time in seconds for a Universal Time date; 0 outside (-600, 2200).
double DeltaTSeconds(int32 Year, int32 Month, int32 Day)
{
    if (Year <= -600 || Year >= 2200)
    {
        return 0.0;
    }
    // Decimal year with months as twelfths and days as 1/360: 15 March 2000 gives 2000 + 0.16667 +
    // 0.04167 = 2000.20833.
    const double Y = Year + (Month - 1) * 0.08333333333333333 + Day * 0.0027777777777777775;
    const double Y2 = Y * Y;
    const double Y3 = Y2 * Y;
    const double Y4 = Y2 * Y2;
    const double Y5 = Y4 * Y;
    const double Y6 = Y4 * Y2;
    const double Y7 = Y4 * Y3;
    const double Y8 = Y4 * Y4;
    // The integer year picks the polynomial, not Y. Near the year 2000 single terms run into the
    // millions and cancel to about a minute, so shortening a coefficient would ruin the result.
    if (Year < 1600)
    {
        return 10535.328003326353 - 9.995238627481024 * Y + 0.003067307630020489 * Y2 - 7.76340698361363e-06 * Y3 + 3.1331045394223196e-09 * Y4 +
               8.225530854405553e-12 * Y5 - 7.486164715632051e-15 * Y6 + 1.9362461549678834e-18 * Y7 - 8.489224937827653e-23 * Y8;
    }
    return -1027175.3477559977 + 2523.256625418965 * Y - 1.885686849058459 * Y2 + 5.869246227888417e-05 * Y3 + 3.3379295816475025e-07 * Y4 +
           1.7758961671447929e-10 * Y5 - 2.7889902806153024e-13 * Y6 + 1.0224295822336825e-16 * Y7 - 1.2528102370680435e-20 * Y8;
}
} // namespace

FSkyCalculator::FSkyCalculator() : SolarTerms(BretagnonSimonTerms) {}

bool FSkyCalculator::IsValidLocalDate(int32 Year, int32 Month, int32 Day, int32 Hours, int32 Minutes, int32 Seconds)
{
    return FDateTime::Validate(Year, Month, Day, Hours, Minutes, Seconds, 0);
}

bool FSkyCalculator::SetInstant(
    float Latitude2, float Longitude2, float TimeZone, int32 Year, int32 Month, int32 Day, int32 Hours, int32 Minutes, int32 Seconds)
{
    if (!IsValidLocalDate(Year, Month, Day, Hours, Minutes, Seconds))
    {
        return false;
    }
    const int64 LocalTicks = FDateTime(Year, Month, Day, Hours, Minutes, Seconds, 0).GetTicks();
    // Zones east of Greenwich are positive, so 12:00 in zone 2 becomes 10:00 UT. One hour is 60 x
    // 600,000,000 ticks. The clamp in TimeZoneHours keeps the product near 3.2e18 at most, so the
    // subtraction fits in int64.
    const int64 UniversalTicks = LocalTicks - TimeZoneHours(TimeZone) * 60 * 600'000'000;
    // The shift can push a valid local date out of the calendar, as with midnight on 1 January of
    // year 1 in zone 1. Both checks come before the first member is written, so a failed call
    // leaves the previous instant and observer intact.
    if (!FDateTime(UniversalTicks).IsInCalendar())
    {
        return false;
    }
    ObserverLongitude = static_cast<double>(Longitude2) * DegToRad;
    ObserverLatitude = static_cast<double>(Latitude2) * DegToRad;
    SetUniversalTime(UniversalTicks);
    return true;
}

void FSkyCalculator::SetUniversalTime(int64 UniversalTicks)
{
    check(UniversalTicks >= 0);
    const int64 WholeDays = UniversalTicks / ETimespan::TicksPerDay;
    const int64 Remainder = UniversalTicks % ETimespan::TicksPerDay;
    // 1721425.5 is the Julian date of tick 0, and the last factor is days per tick. Noon on 1
    // January 2000 gives 1721425.5 + 730119 + 0.5 = 2451545.0.
    JulianDate = 1721425.5 + static_cast<double>(WholeDays) + static_cast<double>(Remainder) * 1.1574074074074074e-12;

    int32 Year = 1, Month = 1, Day = 1;
    FDateTime(UniversalTicks).GetDate(Year, Month, Day);
    // Must be set before MoveInstant, which reads it.
    DeltaT = DeltaTSeconds(Year, Month, Day);
    MoveInstant(JulianDate);
}

void FSkyCalculator::MoveInstant(double NewJulianDate)
{
    JulianDate = NewJulianDate;
    // JulianDate stays on Universal Time; DeltaT, turned from seconds into days, moves the century
    // count alone to Terrestrial Time.
    JulianCenturies = (DeltaT * DaysPerSecond + NewJulianDate - J2000) * CenturiesPerDay;
}

double FSkyCalculator::WrapAngle(double X)
{
    if (X >= -TwoPi && X < 0.0)
    {
        return X + TwoPi;
    }
    if (X >= TwoPi && X < FourPi)
    {
        return X - TwoPi;
    }
    if (X >= 0.0 && X < TwoPi)
    {
        return X;
    }
    // The turns are counted in single precision, which can round up: 2.99999999 turns becomes 3. X
    // then falls just below zero, and the last step adds the turn back.
    const double Turns = std::floor(static_cast<float>(X * InvTwoPi));
    X -= Turns * TwoPi;
    if (X < 0.0)
    {
        X += TwoPi;
    }
    return X;
}
