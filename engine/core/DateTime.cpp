/*
 * Converts between a tick count that starts at 0001-01-01 00:00 and Gregorian dates, clock fields,
 * Julian days, Unix seconds and text. The field constructor validates, then counts days with
 * DaysFromCivil; the date getters go the other way through CivilFromDays. Calendar and clock
 * getters first clamp the ticks to the calendar range, while the Julian and Unix conversions use
 * the raw count.
 */
#include "core/DateTime.h"

#include "core/PlatformTime.h"

#include <algorithm>

namespace
{
/// Days before the first of each month in a common year; index 12 is the year length.
constexpr int32 DaysToMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

/// Days in each month of a common year.
constexpr int32 DaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

/// Days in the Gregorian cycles used to split a day count into years.
constexpr int64 DaysPer400Years = 146'097;
// 100 × 365 + 24 leap days, as the century year is usually common; four of these plus one day make
// the 400-year cycle.
constexpr int64 DaysPer100Years = 36'524;
constexpr int64 DaysPer4Years = 1'461;
constexpr int64 DaysPerYear = 365;

/// Ticks of 1970-01-01 00:00:00.
constexpr int64 UnixEpochTicks = 719'162 * ETimespan::TicksPerDay;

/// Year, month, day and day of year of a day count in [0, 3652059).
struct FCivilDate
{
    int32 Year = 1;
    int32 Month = 1;
    int32 Day = 1;
    int32 DayOfYear = 1;
};

FCivilDate CivilFromDays(int64 Days)
{
    // The limit is the number of days in years 1 to 9999: 9999 × 365 + 2499 - 99 + 24 = 3652059.
    check(Days >= 0 && Days < 3'652'059);
    const int64 Cycles400 = Days / DaysPer400Years;
    Days -= Cycles400 * DaysPer400Years;
    // The last day of a 400-year cycle is day 365 of its fourth century's leap year.
    const int64 Centuries = std::min<int64>(Days / DaysPer100Years, 3);
    Days -= Centuries * DaysPer100Years;
    // Needs no cap: at most 36524 days remain, and 36524 / 1461 gives 24.
    const int64 Cycles4 = Days / DaysPer4Years;
    Days -= Cycles4 * DaysPer4Years;
    // The cap keeps the last day of a leap year in its year: day 1460 of a four-year cycle would
    // give 4, but 3 leaves 365, which is day of year 366.
    const int64 Years = std::min<int64>(Days / DaysPerYear, 3);
    Days -= Years * DaysPerYear;

    FCivilDate Date;
    Date.Year = static_cast<int32>(Cycles400 * 400 + Centuries * 100 + Cycles4 * 4 + Years + 1);
    Date.DayOfYear = static_cast<int32>(Days) + 1;
    const bool bLeap = FDateTime::IsLeapYear(Date.Year);
    int32 Month = 1;
    // Days is zero-based, and DaysToMonth[Month] is the start of the following month, so the leap
    // day counts from Month 2 here but only after February in the Day formula below. In a leap
    // year, Days = 59 passes 31, stops at 59 + 1, and gives 59 - 31 + 1 = 29 February.
    while (Month < 12 && Days >= DaysToMonth[Month] + ((bLeap && Month >= 2) ? 1 : 0))
    {
        ++Month;
    }
    Date.Month = Month;
    Date.Day = static_cast<int32>(Days) - DaysToMonth[Month - 1] - ((bLeap && Month > 2) ? 1 : 0) + 1;
    return Date;
}

/// Days from 0001-01-01 to the first of a month; Year 1..9999 and Month 1..12.
int64 DaysFromCivil(int32 Year, int32 Month, int32 Day)
{
    const int64 PriorYears = Year - 1;
    // Leap days of the finished years only. For 1970: 718685 + 492 - 19 + 4 = 719162, the day
    // count behind UnixEpochTicks.
    int64 Days = PriorYears * 365 + PriorYears / 4 - PriorYears / 100 + PriorYears / 400;
    Days += DaysToMonth[Month - 1];
    if (Month > 2 && FDateTime::IsLeapYear(Year))
    {
        ++Days;
    }
    return Days + Day - 1;
}

/// Floor division for a positive divisor.
int64 FloorDiv(int64 Value, int64 Divisor)
{
    // C++ division truncates toward zero, so a negative remainder means one step further down: -15
    // / 10 gives -1 with remainder -5, hence -2.
    const int64 Quotient = Value / Divisor;
    return (Value % Divisor < 0) ? Quotient - 1 : Quotient;
}
} // namespace

FDateTime::FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    // Must precede the conversion, because DaysFromCivil indexes its month table with Month - 1
    // unchecked.
    checkf(Validate(Year, Month, Day, Hour, Minute, Second, Millisecond), "FDateTime: invalid date or time field");
    Ticks = DaysFromCivil(Year, Month, Day) * ETimespan::TicksPerDay + Hour * ETimespan::TicksPerHour + Minute * ETimespan::TicksPerMinute +
            Second * ETimespan::TicksPerSecond + Millisecond * ETimespan::TicksPerMillisecond;
}

bool FDateTime::Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month) && Hour >= 0 && Hour <= 23 &&
           Minute >= 0 && Minute <= 59 && Second >= 0 && Second <= 59 && Millisecond >= 0 && Millisecond <= 999;
}

bool FDateTime::IsInCalendar() const
{
    return Ticks >= 0 && Ticks <= MaxCalendarTicks;
}

int64 FDateTime::GetCalendarTicks() const
{
    // Ticks below 0 read as the first calendar instant and ticks above the maximum as the last,
    // which keeps the getters from failing on out-of-range values.
    return std::clamp<int64>(Ticks, 0, MaxCalendarTicks);
}

FDateTime FDateTime::GetDate() const
{
    const int64 Clamped = GetCalendarTicks();
    return FDateTime(Clamped - Clamped % ETimespan::TicksPerDay);
}

void FDateTime::GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const
{
    const FCivilDate Date = CivilFromDays(GetCalendarTicks() / ETimespan::TicksPerDay);
    OutYear = Date.Year;
    OutMonth = Date.Month;
    OutDay = Date.Day;
}

int32 FDateTime::GetYear() const
{
    // Each single-field getter decodes the whole date again; the three-output GetDate decodes it
    // once.
    return CivilFromDays(GetCalendarTicks() / ETimespan::TicksPerDay).Year;
}

int32 FDateTime::GetMonth() const
{
    return CivilFromDays(GetCalendarTicks() / ETimespan::TicksPerDay).Month;
}

int32 FDateTime::GetDay() const
{
    return CivilFromDays(GetCalendarTicks() / ETimespan::TicksPerDay).Day;
}

int32 FDateTime::GetDayOfYear() const
{
    return CivilFromDays(GetCalendarTicks() / ETimespan::TicksPerDay).DayOfYear;
}

EDayOfWeek FDateTime::GetDayOfWeek() const
{
    // Day 0 falls on a Monday in the Gregorian calendar extended backwards, so the cast needs
    // EDayOfWeek to count from Monday = 0. Day 719162 (1970-01-01) leaves 3, a Thursday.
    return static_cast<EDayOfWeek>((GetCalendarTicks() / ETimespan::TicksPerDay) % 7);
}

int32 FDateTime::GetHour() const
{
    return static_cast<int32>((GetCalendarTicks() / ETimespan::TicksPerHour) % 24);
}

int32 FDateTime::GetHour12() const
{
    const int32 Hour = GetHour() % 12;
    // Hours 0 and 12 both show as 12; 13 shows as 1.
    return Hour == 0 ? 12 : Hour;
}

int32 FDateTime::GetMinute() const
{
    return static_cast<int32>((GetCalendarTicks() / ETimespan::TicksPerMinute) % 60);
}

int32 FDateTime::GetSecond() const
{
    return static_cast<int32>((GetCalendarTicks() / ETimespan::TicksPerSecond) % 60);
}

int32 FDateTime::GetMillisecond() const
{
    return static_cast<int32>((GetCalendarTicks() / ETimespan::TicksPerMillisecond) % 1000);
}

FTimespan FDateTime::GetTimeOfDay() const
{
    return FTimespan(GetCalendarTicks() % ETimespan::TicksPerDay);
}

double FDateTime::GetJulianDay() const
{
    // Whole days and the remainder apart, so large tick counts keep the fraction of the day.
    const int64 WholeDays = Ticks / ETimespan::TicksPerDay;
    const int64 Remainder = Ticks % ETimespan::TicksPerDay;
    // 1721425.5 is the Julian day of tick 0; the half is there because Julian days begin at noon.
    return 1721425.5 + static_cast<double>(WholeDays) + static_cast<double>(Remainder) / static_cast<double>(ETimespan::TicksPerDay);
}

double FDateTime::GetModifiedJulianDay() const
{
    return GetJulianDay() - 2400000.5;
}

int64 FDateTime::ToUnixTimestamp() const
{
    // Split before subtracting the epoch so that no tick count can overflow.
    return FloorDiv(Ticks, ETimespan::TicksPerSecond) - UnixEpochTicks / ETimespan::TicksPerSecond;
}

FString FDateTime::ToIso8601() const
{
    int32 Year = 0;
    int32 Month = 0;
    int32 Day = 0;
    GetDate(Year, Month, Day);
    // The Z suffix is written without any time zone conversion, so the value must already be in
    // UTC.
    return FString::Printf("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", Year, Month, Day, GetHour(), GetMinute(), GetSecond(), GetMillisecond());
}

FString FDateTime::ToString() const
{
    int32 Year = 0;
    int32 Month = 0;
    int32 Day = 0;
    GetDate(Year, Month, Day);
    return FString::Printf("%04d.%02d.%02d-%02d.%02d.%02d", Year, Month, Day, GetHour(), GetMinute(), GetSecond());
}

FDateTime FDateTime::FromUnixTimestamp(int64 UnixTime)
{
    // Negative seconds lie before 1970: -1 gives 1969-12-31 23:59:59.
    return FDateTime(UnixEpochTicks) + FTimespan(TimeTicks::SaturatingMul(UnixTime, ETimespan::TicksPerSecond));
}

int32 FDateTime::DaysInMonth(int32 Year, int32 Month)
{
    if (Month < 1 || Month > 12)
    {
        // Zero makes Validate reject any day of an invalid month.
        return 0;
    }
    return (Month == 2 && IsLeapYear(Year)) ? 29 : DaysPerMonth[Month - 1];
}

int32 FDateTime::DaysInYear(int32 Year)
{
    return IsLeapYear(Year) ? 366 : 365;
}

bool FDateTime::IsLeapYear(int32 Year)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

FDateTime FDateTime::Now()
{
    return FPlatformTime::LocalNow();
}

FDateTime FDateTime::UtcNow()
{
    return FPlatformTime::UtcNow();
}

FDateTime FDateTime::Today()
{
    // Midnight of the local day, not the UTC one, since Now() reads local time.
    return Now().GetDate();
}
