// FDateTime, FTimespan and the injectable wall clock. Expected values were
// worked with python3's datetime module (ticks = 100 ns since 0001-01-01).

#include "core/DateTime.h"
#include "core/PlatformTime.h"
#include "core/Timespan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace
{
// The calendar spans 3,652,059 days of 864,000,000,000 ticks, and counting starts at 0, so the
// last tick is one less than that product. MaxTicks + 1 is therefore the first value past the
// calendar.
constexpr int64 MaxTicks = 3'155'378'975'999'999'999; // 9999-12-31 23:59:59.9999999

// The seven integers stand in the argument order of FDateTime::Validate, followed by the answer it
// must give.
struct FValidateCase
{
    int32 Year, Month, Day, Hour, Minute, Second, Millisecond;
    bool bValid;
};

// One instant written in two independent ways, as calendar fields and as ticks, so that both
// directions of the conversion can be checked against it. DayOfYear counts from 1. A Julian day
// begins at noon, which is why the midnight rows end in .5.
struct FInstantCase
{
    int32 Year, Month, Day, Hour, Minute, Second, Millisecond;
    int64 Ticks;
    int32 DayOfYear;
    EDayOfWeek DayOfWeek;
    double JulianDay;
};

// Uses EXPECT rather than ASSERT, so one wrong field does not hide the others. A failure is
// reported at a line in this helper; callers set SCOPED_TRACE first to show which instant was
// being checked.
void ExpectFields(const FDateTime& Time, int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    EXPECT_EQ(Time.GetYear(), Year);
    EXPECT_EQ(Time.GetMonth(), Month);
    EXPECT_EQ(Time.GetDay(), Day);
    EXPECT_EQ(Time.GetHour(), Hour);
    EXPECT_EQ(Time.GetMinute(), Minute);
    EXPECT_EQ(Time.GetSecond(), Second);
    EXPECT_EQ(Time.GetMillisecond(), Millisecond);
}
} // namespace

TEST(DateTime, ValidateTable)
{
    // Each rejected row has a single field out of range, so a failure points at one rule. The
    // February rows cover the century rule: 2000 divides by 400 and has a 29th, 1900 does not.
    const FValidateCase Cases[] = {
        {2024, 2, 29, 0, 0, 0, 0, true},
        {2000, 2, 29, 0, 0, 0, 0, true},
        {1900, 2, 29, 0, 0, 0, 0, false},
        {2023, 2, 29, 0, 0, 0, 0, false},
        {2023, 4, 31, 0, 0, 0, 0, false},
        {2023, 12, 31, 23, 59, 59, 999, true},
        {1, 1, 1, 0, 0, 0, 0, true},
        {9999, 12, 31, 0, 0, 0, 0, true},
        {0, 1, 1, 0, 0, 0, 0, false},
        {10000, 1, 1, 0, 0, 0, 0, false},
        {2023, 13, 1, 0, 0, 0, 0, false},
        {2023, 0, 1, 0, 0, 0, 0, false},
        {2023, 1, 0, 0, 0, 0, 0, false},
        {2023, 1, 32, 0, 0, 0, 0, false},
        {2023, 1, 1, 24, 0, 0, 0, false},
        {2023, 1, 1, -1, 0, 0, 0, false},
        {2023, 1, 1, 0, 60, 0, 0, false},
        {2023, 1, 1, 0, 0, 60, 0, false},
        {2023, 1, 1, 0, 0, 0, 1000, false},
        {2023, 1, 1, 0, 0, 0, -1, false},
    };
    for (const FValidateCase& C : Cases)
    {
        EXPECT_EQ(FDateTime::Validate(C.Year, C.Month, C.Day, C.Hour, C.Minute, C.Second, C.Millisecond), C.bValid)
            << C.Year << "-" << C.Month << "-" << C.Day << " " << C.Hour << ":" << C.Minute << ":" << C.Second << "." << C.Millisecond;
    }
}

TEST(DateTime, ConstructorChecksItsFields)
{
    // The constructor throws for bad fields where Validate returns false. EXPECT_THROW also
    // accepts a type derived from std::logic_error.
    EXPECT_THROW(FDateTime(2023, 13, 1), std::logic_error);
    EXPECT_THROW(FDateTime(1900, 2, 29), std::logic_error);
    EXPECT_THROW(FDateTime(2023, 1, 1, 24), std::logic_error);
    EXPECT_THROW(FDateTime(2023, 1, 1, 0, 0, 0, 1000), std::logic_error);
    // A leap day with the largest time fields must still be accepted, which guards against limits
    // that are one too strict.
    EXPECT_NO_THROW(FDateTime(2024, 2, 29, 23, 59, 59, 999));
}

TEST(DateTime, CalendarTables)
{
    EXPECT_EQ(FDateTime::DaysInMonth(2020, 2), 29);
    EXPECT_EQ(FDateTime::DaysInMonth(2021, 2), 28);
    EXPECT_EQ(FDateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(FDateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(FDateTime::DaysInMonth(2021, 4), 30);
    EXPECT_EQ(FDateTime::DaysInMonth(2021, 12), 31);
    // A month outside 1..12 answers 0 instead of reading outside the table.
    for (const int32 Month : {0, 13, -1, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()})
    {
        EXPECT_EQ(FDateTime::DaysInMonth(2021, Month), 0) << Month;
    }
    // 2100 divides by 100 but not by 400, so it is a common year.
    EXPECT_EQ(FDateTime::DaysInYear(2100), 365);
    EXPECT_EQ(FDateTime::DaysInYear(2000), 366);
    EXPECT_EQ(FDateTime::DaysInYear(2024), 366);
    EXPECT_FALSE(FDateTime::IsLeapYear(1900));
    EXPECT_TRUE(FDateTime::IsLeapYear(1600));
}

TEST(DateTime, DecomposesKnownInstants)
{
    // Two rows share day 60 for different reasons: 1 March 1900 is 31 + 28 + 1, and 29 February
    // 2000 is 31 + 29. The first and last rows of the era pin tick 0 and the last whole
    // millisecond.
    const FInstantCase Cases[] = {
        {2020, 6, 21, 12, 34, 56, 789, 637'283'396'967'890'000, 173, EDayOfWeek::Sunday, 2459022.0242683},
        {2000, 1, 1, 12, 0, 0, 0, 630'823'248'000'000'000, 1, EDayOfWeek::Saturday, 2451545.0},
        {2024, 12, 31, 23, 59, 59, 999, 638'712'863'999'990'000, 366, EDayOfWeek::Tuesday, 2460676.4999999884},
        {1970, 1, 1, 0, 0, 0, 0, 621'355'968'000'000'000, 1, EDayOfWeek::Thursday, 2440587.5},
        {1900, 3, 1, 0, 0, 0, 0, 599'317'056'000'000'000, 60, EDayOfWeek::Thursday, 2415079.5},
        {2000, 2, 29, 6, 0, 0, 0, 630'874'008'000'000'000, 60, EDayOfWeek::Tuesday, 2451603.75},
        {1, 1, 1, 0, 0, 0, 0, 0, 1, EDayOfWeek::Monday, 1721425.5},
        {9999, 12, 31, 23, 59, 59, 999, 3'155'378'975'999'990'000, 365, EDayOfWeek::Friday, 5373484.4999999884},
    };
    for (const FInstantCase& C : Cases)
    {
        SCOPED_TRACE(C.Ticks);
        // Built from the fields, this checks the way from calendar to ticks.
        const FDateTime Time(C.Year, C.Month, C.Day, C.Hour, C.Minute, C.Second, C.Millisecond);
        EXPECT_EQ(Time.GetTicks(), C.Ticks);
        // Decodes the tabled ticks instead of Time, so an error made in both directions cannot
        // cancel itself out.
        ExpectFields(FDateTime(C.Ticks), C.Year, C.Month, C.Day, C.Hour, C.Minute, C.Second, C.Millisecond);
        EXPECT_EQ(Time.GetDayOfYear(), C.DayOfYear);
        EXPECT_EQ(Time.GetDayOfWeek(), C.DayOfWeek);
        // The tolerance is in days, about 0.09 s. It has to absorb the rounding of the table:
        // 12:34:56.789 is 0.02426839 days past noon, written there as .0242683.
        EXPECT_NEAR(Time.GetJulianDay(), C.JulianDay, 1e-6);
        // The modified Julian day moves the origin by 2400000.5 days, so 1970-01-01 reads
        // 2440587.5 - 2400000.5 = 40587.
        EXPECT_NEAR(Time.GetModifiedJulianDay(), C.JulianDay - 2400000.5, 1e-6);
        EXPECT_TRUE(Time.IsInCalendar());
    }
}

TEST(DateTime, EveryDayOfAYearRoundTrips)
{
    // Walks 1900 (common century) and 2000 (leap century) day by day.
    for (const int32 Year : {1900, 2000})
    {
        // Counted independently of the class, across month ends, as the reference for
        // GetDayOfYear.
        int32 DayOfYear = 1;
        for (int32 Month = 1; Month <= 12; ++Month)
        {
            for (int32 Day = 1; Day <= FDateTime::DaysInMonth(Year, Month); ++Day, ++DayOfYear)
            {
                // Goes through ticks so that the getters have to decode the date. The last
                // millisecond of the day is used because any rounding up would land on the next
                // date.
                const FDateTime Time(FDateTime(Year, Month, Day, 23, 59, 59, 999).GetTicks());
                // ASSERT ends the test at the first wrong day; one slip in the calendar would
                // otherwise repeat for hundreds of days.
                ASSERT_EQ(Time.GetYear(), Year);
                ASSERT_EQ(Time.GetMonth(), Month);
                ASSERT_EQ(Time.GetDay(), Day);
                ASSERT_EQ(Time.GetDayOfYear(), DayOfYear);
            }
        }
        // The counter has already moved past 31 December, so 1900 ends at 366 and gives 365 after
        // the subtraction.
        EXPECT_EQ(DayOfYear - 1, FDateTime::DaysInYear(Year));
    }
}

TEST(DateTime, TimeOfDayAndTwelveHourClock)
{
    const FDateTime Time(2020, 6, 21, 12, 34, 56, 789);
    EXPECT_EQ(Time.GetDate(), FDateTime(2020, 6, 21));
    // The fifth FTimespan argument is in nanoseconds: 789 ms is 789,000,000.
    EXPECT_EQ(Time.GetTimeOfDay(), FTimespan(0, 12, 34, 56, 789'000'000));
    // On a twelve-hour clock both noon and midnight read 12, so hours 12 and 0 need the same
    // answer, while 23 becomes 11.
    EXPECT_EQ(Time.GetHour12(), 12);
    EXPECT_EQ(FDateTime(2020, 6, 21, 0, 30).GetHour12(), 12);
    EXPECT_EQ(FDateTime(2020, 6, 21, 1).GetHour12(), 1);
    EXPECT_EQ(FDateTime(2020, 6, 21, 23).GetHour12(), 11);
}

TEST(DateTime, TicksOutsideTheCalendarClamp)
{
    EXPECT_EQ(FDateTime::MaxValue().GetTicks(), MaxTicks);
    EXPECT_EQ(FDateTime::MinValue().GetTicks(), 0);

    // One tick below the range, a distance of more than a year, and the int64 limit. The middle
    // value would show up in the year field if the clamp were left out.
    const int64 Below[] = {-1, -ETimespan::TicksPerDay * 400, std::numeric_limits<int64>::min()};
    for (const int64 Ticks : Below)
    {
        SCOPED_TRACE(Ticks);
        const FDateTime Time(Ticks);
        // IsInCalendar judges the raw ticks, whereas the field getters below read the clamped
        // instant. That is the way to tell a clamped date from a real 0001-01-01.
        EXPECT_FALSE(Time.IsInCalendar());
        ExpectFields(Time, 1, 1, 1, 0, 0, 0, 0);
        EXPECT_EQ(Time.GetDayOfYear(), 1);
        EXPECT_EQ(Time.GetDayOfWeek(), EDayOfWeek::Monday);
        EXPECT_EQ(Time.GetDate(), FDateTime::MinValue());
        EXPECT_EQ(Time.GetTimeOfDay(), FTimespan::Zero());
        EXPECT_STREQ(*Time.ToIso8601(), "0001-01-01T00:00:00.000Z");
    }

    // The 400-day offset adds about 3.5e17 to 3.2e18, which stays well inside int64.
    const int64 Above[] = {MaxTicks + 1, MaxTicks + ETimespan::TicksPerDay * 400, std::numeric_limits<int64>::max()};
    for (const int64 Ticks : Above)
    {
        SCOPED_TRACE(Ticks);
        const FDateTime Time(Ticks);
        EXPECT_FALSE(Time.IsInCalendar());
        // Clamping goes to the very last tick, so the time reads 23:59:59.999 and not midnight of
        // the last day.
        ExpectFields(Time, 9999, 12, 31, 23, 59, 59, 999);
        EXPECT_EQ(Time.GetDayOfYear(), 365);
        EXPECT_EQ(Time.GetDayOfWeek(), EDayOfWeek::Friday);
        EXPECT_EQ(Time.GetDate(), FDateTime(9999, 12, 31));
        EXPECT_STREQ(*Time.ToString(), "9999.12.31-23.59.59");
    }
    EXPECT_TRUE(FDateTime(MaxTicks).IsInCalendar());

    // The raw-tick readings stay finite and ordered at the int64 extremes.
    EXPECT_LT(FDateTime(std::numeric_limits<int64>::min()).GetJulianDay(), 0.0);
    // The largest int64 is about 10,675,199 days of ticks; adding 1721425.5 gives roughly 12.4
    // million, more than any clamped date could reach.
    EXPECT_GT(FDateTime(std::numeric_limits<int64>::max()).GetJulianDay(), 1.0e7);
    // Unclamped, the result is near -9.84e11 seconds. A clamp to year 1 would give -62,135,596,800
    // and fail here.
    EXPECT_LT(FDateTime(std::numeric_limits<int64>::min()).ToUnixTimestamp(), -9.0e11);
}

TEST(DateTime, ArithmeticWithTimespans)
{
    const FDateTime Start(2020, 6, 21, 12, 34, 56, 789);
    // 12:34:56 plus 13:30 passes midnight, so together with the full day the date moves on by two,
    // to 02:04:56 on the 23rd.
    EXPECT_EQ(Start + FTimespan(1, 13, 30, 0), FDateTime(2020, 6, 23, 2, 4, 56, 789));
    EXPECT_EQ(FDateTime(2024, 2, 28, 23) + FTimespan::FromHours(2.0), FDateTime(2024, 2, 29, 1));
    // 28 February 2020 to the same date in 2021 is 366 days because it includes the leap day; one
    // more reaches 1 March.
    EXPECT_EQ(FDateTime(2021, 3, 1) - FDateTime(2020, 2, 28), FTimespan(367, 0, 0, 0));
    EXPECT_EQ(FDateTime(2021, 3, 1) - FTimespan(1, 0, 0, 0), FDateTime(2021, 2, 28));

    FDateTime Moving = Start;
    // 56.789 + 0.5 - 0.289 lands exactly on second 57, so the comparison can be exact.
    Moving += FTimespan::FromSeconds(0.5);
    Moving -= FTimespan::FromMilliseconds(289.0);
    EXPECT_EQ(Moving, FDateTime(2020, 6, 21, 12, 34, 57));
    EXPECT_LT(Start, Moving);

    // Saturates at the int64 limits instead of overflowing.
    EXPECT_EQ((FDateTime::MaxValue() + FTimespan::MaxValue()).GetTicks(), std::numeric_limits<int64>::max());
    // The first subtraction from tick 0 still fits into int64; it takes the second to pass the
    // lower limit and saturate.
    EXPECT_EQ((FDateTime::MinValue() - FTimespan::MaxValue() - FTimespan::MaxValue()).GetTicks(), std::numeric_limits<int64>::min());
    // The true difference is 2^64 - 1 ticks, twice what int64 can hold.
    EXPECT_EQ(FDateTime(std::numeric_limits<int64>::max()) - FDateTime(std::numeric_limits<int64>::min()), FTimespan::MaxValue());
}

TEST(DateTime, UnixTimestamps)
{
    EXPECT_EQ(FDateTime(1970, 1, 1).ToUnixTimestamp(), 0);
    EXPECT_EQ(FDateTime::FromUnixTimestamp(1'000'000'000), FDateTime(2001, 9, 9, 1, 46, 40));
    // The 999 ms are dropped rather than rounded up to the next second.
    EXPECT_EQ(FDateTime(2001, 9, 9, 1, 46, 40, 999).ToUnixTimestamp(), 1'000'000'000);
    // 1969-12-31 23:59:58.500 lies 1.5 s before the epoch: the whole second at or before it is -2.
    EXPECT_EQ(FDateTime(1969, 12, 31, 23, 59, 58, 500).ToUnixTimestamp(), -2);
    // Turning seconds into ticks multiplies by ten million, so this input has to saturate before
    // the product can wrap.
    EXPECT_EQ(FDateTime::FromUnixTimestamp(std::numeric_limits<int64>::max()).GetTicks(), std::numeric_limits<int64>::max());
}

TEST(DateTime, TextForms)
{
    const FDateTime Time(2020, 6, 21, 2, 4, 5, 7);
    // The ISO form keeps milliseconds and pads each field with zeros; ToString leaves the
    // milliseconds out.
    EXPECT_STREQ(*Time.ToIso8601(), "2020-06-21T02:04:05.007Z");
    EXPECT_STREQ(*Time.ToString(), "2020.06.21-02.04.05");
    EXPECT_STREQ(*FDateTime(12, 1, 2).ToIso8601(), "0012-01-02T00:00:00.000Z");
}

TEST(Timespan, FieldsAndTotals)
{
    const FTimespan Span(1, 2, 3, 4, 500'000'000);
    // 1 day 02:03:04.5 is 86,400 + 7,200 + 180 + 4.5 = 93,784.5 s, at ten million ticks per
    // second. The totals below all derive from that number.
    EXPECT_EQ(Span.GetTicks(), 937'845'000'000);
    EXPECT_EQ(Span.GetDays(), 1);
    EXPECT_EQ(Span.GetHours(), 2);
    EXPECT_EQ(Span.GetMinutes(), 3);
    EXPECT_EQ(Span.GetSeconds(), 4);
    EXPECT_DOUBLE_EQ(Span.GetTotalSeconds(), 93'784.5);
    EXPECT_DOUBLE_EQ(Span.GetTotalMilliseconds(), 93'784'500.0);
    EXPECT_DOUBLE_EQ(Span.GetTotalMinutes(), 93'784.5 / 60.0);
    EXPECT_DOUBLE_EQ(Span.GetTotalHours(), 93'784.5 / 3600.0);
    EXPECT_DOUBLE_EQ(Span.GetTotalDays(), 93'784.5 / 86400.0);

    // Negative spans carry the sign in every component.
    const FTimespan Negative = -FTimespan(1, 30, 15);
    EXPECT_EQ(Negative.GetHours(), -1);
    EXPECT_EQ(Negative.GetMinutes(), -30);
    EXPECT_EQ(Negative.GetSeconds(), -15);
    // Constructor arguments may exceed their usual range. They are summed into ticks, so -90
    // minutes reads back as -1 hour and -30 minutes.
    EXPECT_EQ(FTimespan(0, -90, 0), FTimespan(-1, -30, 0));

    EXPECT_EQ(ETimespan::TicksPerDay, 24 * ETimespan::TicksPerHour);
    EXPECT_EQ(ETimespan::TicksPerHour, 60 * ETimespan::TicksPerMinute);
    EXPECT_EQ(ETimespan::TicksPerMinute, 60 * ETimespan::TicksPerSecond);
    EXPECT_EQ(ETimespan::TicksPerSecond, 1000 * ETimespan::TicksPerMillisecond);
    EXPECT_EQ(ETimespan::TicksPerMillisecond, 1000 * ETimespan::TicksPerMicrosecond);
}

TEST(Timespan, FromUnitsRoundsAndChecksRange)
{
    EXPECT_EQ(FTimespan::FromDays(1.5), FTimespan(1, 12, 0, 0));
    EXPECT_EQ(FTimespan::FromMinutes(-2.5), FTimespan(0, -2, -30));
    // 12,345,678.9 ticks go to the nearest whole tick, not down. The next two lines probe the same
    // rule at 0.4 and 0.6 of a tick.
    EXPECT_EQ(FTimespan::FromSeconds(1.23456789).GetTicks(), 12'345'679);
    EXPECT_EQ(FTimespan::FromMilliseconds(0.00004).GetTicks(), 0);
    EXPECT_EQ(FTimespan::FromMilliseconds(0.00006).GetTicks(), 1);

    // 1e8 days need 8.64e19 ticks, above the int64 limit of about 9.22e18. Conversions from units
    // throw in that case, unlike the operators, which saturate.
    EXPECT_THROW(FTimespan::FromDays(1.0e8), std::logic_error);
    EXPECT_THROW(FTimespan::FromSeconds(std::numeric_limits<double>::quiet_NaN()), std::logic_error);
    EXPECT_THROW(FTimespan::FromHours(-std::numeric_limits<double>::infinity()), std::logic_error);
    // 2^31 days of ticks exceed int64.
    EXPECT_THROW(FTimespan(std::numeric_limits<int32>::max(), 0, 0, 0), std::logic_error);
    // Ten million days take 8.64e18 ticks and still fit, so the range check must not be stricter
    // than int64.
    EXPECT_NO_THROW(FTimespan(10'000'000, 0, 0, 0));
}

TEST(Timespan, ArithmeticSaturates)
{
    EXPECT_EQ(FTimespan(1, 0, 0) + FTimespan(0, 30, 0), FTimespan(1, 30, 0));
    EXPECT_EQ(FTimespan(1, 0, 0) - FTimespan(0, 90, 0), FTimespan(0, -30, 0));
    EXPECT_EQ(FTimespan(1, 0, 0) * 2.5, FTimespan(2, 30, 0));
    EXPECT_EQ(FTimespan::MaxValue() + FTimespan(1), FTimespan::MaxValue());
    EXPECT_EQ(FTimespan::MinValue() - FTimespan(1), FTimespan::MinValue());
    // In two's complement the lowest int64 has no positive counterpart, so negating it has to
    // saturate as well.
    EXPECT_EQ(-FTimespan::MinValue(), FTimespan::MaxValue());
    EXPECT_EQ(FTimespan::MaxValue() * 2.0, FTimespan::MaxValue());
    EXPECT_EQ(FTimespan::MaxValue() * -2.0, FTimespan::MinValue());
    // NaN has no nearest limit to saturate to, so scaling by it throws.
    EXPECT_THROW(FTimespan(1) * std::numeric_limits<double>::quiet_NaN(), std::logic_error);
    EXPECT_LT(FTimespan(-1), FTimespan::Zero());
}

class PlatformClock : public ::testing::Test
{
protected:
    // The override is set through static calls and outlives a test body. Clearing it here also
    // covers a test that stopped at a failure, so later tests see the machine clock.
    void TearDown() override { FPlatformTime::ClearClockOverride(); }
};

TEST_F(PlatformClock, InjectedClockDrivesNowAndSystemTime)
{
    // The two clocks lie eight hours apart, on different days and in different years, so a call
    // that reads the wrong one cannot pass by chance.
    const FDateTime Local(2021, 1, 1, 2, 0, 0, 250);
    const FDateTime Utc(2020, 12, 31, 18, 0, 0, 250);
    // The lambdas capture by value, so the installed clocks do not refer to this test's locals.
    FPlatformTime::SetClockOverride([Local] { return Local; }, [Utc] { return Utc; });

    EXPECT_EQ(FDateTime::Now(), Local);
    EXPECT_EQ(FDateTime::UtcNow(), Utc);
    // Today follows the local clock cut back to midnight; the UTC clock would give 31 December
    // 2020.
    EXPECT_EQ(FDateTime::Today(), FDateTime(2021, 1, 1));

    int32 Year = 0, Month = 0, DayOfWeek = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
    // The day of the week comes third, before the day of the month. All outputs are plain int32,
    // so swapping two of them would compile.
    FPlatformTime::SystemTime(Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec);
    EXPECT_EQ(Year, 2021);
    EXPECT_EQ(Month, 1);
    EXPECT_EQ(DayOfWeek, 5); // Friday, counting from Sunday = 0
    EXPECT_EQ(Day, 1);
    EXPECT_EQ(Hour, 2);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Sec, 0);
    EXPECT_EQ(MSec, 250);

    // Without a UTC clock the local one answers both.
    FPlatformTime::SetClockOverride([Local] { return Local; });
    EXPECT_EQ(FDateTime::UtcNow(), Local);
}

TEST_F(PlatformClock, MachineClockAfterClearing)
{
    // Year 1 is chosen so that an override left in place would fail the 2020 bound below.
    FPlatformTime::SetClockOverride([] { return FDateTime(1, 1, 1); });
    FPlatformTime::ClearClockOverride();

    const FDateTime Utc = FDateTime::UtcNow();
    const FDateTime Local = FDateTime::Now();
    EXPECT_GT(Utc, FDateTime(2020, 1, 1));
    EXPECT_LT(Utc, FDateTime(2200, 1, 1));
    // Local and UTC differ by a whole time-zone offset of at most 14 hours.
    EXPECT_LE((Local - Utc).GetTotalHours(), 14.01);
    // The extra 0.01 hour, 36 seconds, allows for the time passing between the two clock reads.
    EXPECT_GE((Local - Utc).GetTotalHours(), -14.01);

    const double First = FPlatformTime::Seconds();
    const double Second = FPlatformTime::Seconds();
    // Two reads in a row may return the same value, so equality has to pass.
    EXPECT_GE(Second, First);
}
