#pragma once

// A calendar instant counted in ticks of 100 ns since 0001-01-01 00:00:00
// (proleptic Gregorian calendar, no time zone of its own).

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/Timespan.h"

#include <compare>

/// Day of the week as returned by FDateTime::GetDayOfWeek (0001-01-01 was a Monday).
enum class EDayOfWeek : uint8
{
    Monday = 0,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Sunday
};

/// An instant in ticks of 100 ns since midnight, 1 January of year 1.
///
/// Calendar range: MinValue() = 0001-01-01 00:00:00.0000000 (tick 0) to
/// MaxValue() = 9999-12-31 23:59:59.9999999 (tick 3652059 * TicksPerDay - 1).
///
/// Ticks outside that range (negative, beyond the maximum, up to INT64_MIN or
/// INT64_MAX) are allowed in the value and never fault. IsInCalendar() reports
/// them. Every calendar getter (GetYear ... GetMillisecond, GetDate,
/// GetTimeOfDay, GetDayOfWeek, GetDayOfYear, ToIso8601, ToString) first clamps
/// the ticks to [MinValue, MaxValue]: a negative count reads as
/// 0001-01-01 00:00:00.000, a count past the maximum as 9999-12-31 23:59:59.999.
/// GetTicks, GetJulianDay, GetModifiedJulianDay and ToUnixTimestamp use the raw
/// ticks. Arithmetic saturates at the int64 limits instead of wrapping.
class FDateTime
{
public:
    /// The instant 0001-01-01 00:00:00 (tick 0).
    constexpr FDateTime() = default;

    /// The instant at the given ticks (100 ns since 0001-01-01); any value is accepted.
    constexpr explicit FDateTime(int64 InTicks) : Ticks(InTicks) {}

    /// The instant of a calendar date and time; the fields must pass Validate (checked).
    FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour = 0, int32 Minute = 0, int32 Second = 0, int32 Millisecond = 0);

    /// True if the fields name a real date and time: year 1..9999, month 1..12, day 1..DaysInMonth,
    /// hour 0..23, minute 0..59, second 0..59, millisecond 0..999.
    static bool Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond);

    /// True if the ticks lie in [MinValue, MaxValue], i.e. the calendar getters need no clamping.
    bool IsInCalendar() const;

    /// Raw ticks of 100 ns since 0001-01-01 00:00:00.
    constexpr int64 GetTicks() const { return Ticks; }

    /// Midnight at the start of this instant's day (clamped instant).
    FDateTime GetDate() const;

    /// Year, month (1..12) and day of month (1..31) of the clamped instant, in one pass.
    void GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const;

    /// Year 1..9999 of the clamped instant.
    int32 GetYear() const;

    /// Month 1..12 of the clamped instant.
    int32 GetMonth() const;

    /// Day of month 1..31 of the clamped instant.
    int32 GetDay() const;

    /// Day of year 1..366 of the clamped instant (1 January is 1).
    int32 GetDayOfYear() const;

    /// Day of the week of the clamped instant.
    EDayOfWeek GetDayOfWeek() const;

    /// Hour 0..23 of the clamped instant.
    int32 GetHour() const;

    /// Hour on a 12-hour clock, 1..12 (midnight and noon read 12), of the clamped instant.
    int32 GetHour12() const;

    /// Minute 0..59 of the clamped instant.
    int32 GetMinute() const;

    /// Second 0..59 of the clamped instant.
    int32 GetSecond() const;

    /// Millisecond 0..999 of the clamped instant.
    int32 GetMillisecond() const;

    /// Time elapsed since midnight, in [0, 1 day), of the clamped instant.
    FTimespan GetTimeOfDay() const;

    /// Julian date, days: 1721425.5 + Ticks / TicksPerDay (fraction of the day kept), raw ticks.
    double GetJulianDay() const;

    /// Modified Julian date, days: GetJulianDay() - 2400000.5.
    double GetModifiedJulianDay() const;

    /// Whole seconds since 1970-01-01 00:00:00, rounded toward negative infinity, raw ticks.
    int64 ToUnixTimestamp() const;

    /// ISO 8601 text of the clamped instant, "YYYY-MM-DDTHH:MM:SS.mmmZ".
    FString ToIso8601() const;

    /// Text of the clamped instant, "YYYY.MM.DD-HH.MM.SS".
    FString ToString() const;

    /// The instant a number of seconds after 1970-01-01 00:00:00 (saturating).
    static FDateTime FromUnixTimestamp(int64 UnixTime);

    /// Days in a month (28..31) of a proleptic Gregorian year; 0 for a month outside 1..12.
    static int32 DaysInMonth(int32 Year, int32 Month);

    /// Days in a proleptic Gregorian year, 365 or 366.
    static int32 DaysInYear(int32 Year);

    /// True for a proleptic Gregorian leap year (divisible by 4, centuries only if divisible by 400).
    static bool IsLeapYear(int32 Year);

    /// The local wall-clock time, through FPlatformTime (injectable in tests).
    static FDateTime Now();

    /// The current UTC time, through FPlatformTime (injectable in tests).
    static FDateTime UtcNow();

    /// Local midnight starting today.
    static FDateTime Today();

    /// Earliest calendar instant, 0001-01-01 00:00:00.0000000.
    static constexpr FDateTime MinValue() { return FDateTime(0); }

    /// Latest calendar instant, 9999-12-31 23:59:59.9999999.
    static constexpr FDateTime MaxValue() { return FDateTime(MaxCalendarTicks); }

    /// Instant moved later by a span, saturating at the int64 tick limits.
    FDateTime operator+(const FTimespan& Span) const { return FDateTime(TimeTicks::SaturatingAdd(Ticks, Span.GetTicks())); }

    /// Instant moved earlier by a span, saturating at the int64 tick limits.
    FDateTime operator-(const FTimespan& Span) const { return FDateTime(TimeTicks::SaturatingSub(Ticks, Span.GetTicks())); }

    /// Span from Other to this instant, saturating at the int64 tick limits.
    FTimespan operator-(const FDateTime& Other) const { return FTimespan(TimeTicks::SaturatingSub(Ticks, Other.Ticks)); }

    /// Moves later in place, saturating.
    FDateTime& operator+=(const FTimespan& Span) { return *this = *this + Span; }

    /// Moves earlier in place, saturating.
    FDateTime& operator-=(const FTimespan& Span) { return *this = *this - Span; }

    /// Ordering by raw ticks.
    constexpr auto operator<=>(const FDateTime&) const = default;

private:
    /// Days from 0001-01-01 to 10000-01-01.
    static constexpr int64 CalendarDays = 3'652'059;
    /// Ticks of the last representable instant.
    static constexpr int64 MaxCalendarTicks = CalendarDays * ETimespan::TicksPerDay - 1;

    /// Ticks clamped to [0, MaxCalendarTicks], the basis of every calendar getter.
    int64 GetCalendarTicks() const;

    int64 Ticks = 0;
};
