#pragma once

// A signed time interval counted in ticks of 100 nanoseconds.

#include "core/CoreTypes.h"

#include <compare>
#include <limits>

/// Tick constants shared by FTimespan and FDateTime. One tick is 100 ns.
namespace ETimespan
{
/// Nanoseconds in one tick.
inline constexpr int64 NanosecondsPerTick = 100;
/// Ticks in one microsecond.
inline constexpr int64 TicksPerMicrosecond = 10;
/// Ticks in one millisecond.
inline constexpr int64 TicksPerMillisecond = 10'000;
/// Ticks in one second.
inline constexpr int64 TicksPerSecond = 10'000'000;
/// Ticks in one minute.
inline constexpr int64 TicksPerMinute = 600'000'000;
/// Ticks in one hour.
inline constexpr int64 TicksPerHour = 36'000'000'000;
/// Ticks in one day of 24 hours.
inline constexpr int64 TicksPerDay = 864'000'000'000;
/// Ticks in one week of 7 days.
inline constexpr int64 TicksPerWeek = 6'048'000'000'000;
/// Largest tick count a timespan holds.
inline constexpr int64 MaxTicks = std::numeric_limits<int64>::max();
/// Smallest tick count a timespan holds.
inline constexpr int64 MinTicks = std::numeric_limits<int64>::min();
} // namespace ETimespan

/// Saturating tick arithmetic used by FTimespan and FDateTime (internal).
namespace TimeTicks
{
/// A + B, clamped to [MinTicks, MaxTicks] instead of overflowing.
inline int64 SaturatingAdd(int64 A, int64 B)
{
    int64 Sum = 0;
    if (__builtin_add_overflow(A, B, &Sum))
    {
        return B > 0 ? ETimespan::MaxTicks : ETimespan::MinTicks;
    }
    return Sum;
}

/// A - B, clamped to [MinTicks, MaxTicks] instead of overflowing.
inline int64 SaturatingSub(int64 A, int64 B)
{
    int64 Difference = 0;
    if (__builtin_sub_overflow(A, B, &Difference))
    {
        return B < 0 ? ETimespan::MaxTicks : ETimespan::MinTicks;
    }
    return Difference;
}

/// A * B, clamped to [MinTicks, MaxTicks] instead of overflowing.
inline int64 SaturatingMul(int64 A, int64 B)
{
    int64 Product = 0;
    if (__builtin_mul_overflow(A, B, &Product))
    {
        return ((A < 0) == (B < 0)) ? ETimespan::MaxTicks : ETimespan::MinTicks;
    }
    return Product;
}
} // namespace TimeTicks

/// A signed duration of 100 ns ticks. Arithmetic saturates at the int64 limits
/// (MinValue/MaxValue) instead of wrapping.
class FTimespan
{
public:
    /// A zero-length span.
    constexpr FTimespan() = default;

    /// A span of the given ticks (100 ns each).
    constexpr explicit FTimespan(int64 InTicks) : Ticks(InTicks) {}

    /// A span of hours, minutes and seconds; each may be negative. The total must fit in int64 ticks (checked).
    FTimespan(int32 Hours, int32 Minutes, int32 Seconds);

    /// A span of days, hours, minutes and seconds; the total must fit in int64 ticks (checked).
    FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds);

    /// As above plus a fraction in nanoseconds (truncated to whole ticks); the total must fit (checked).
    FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano);

    /// Length in ticks of 100 ns.
    constexpr int64 GetTicks() const { return Ticks; }

    /// Whole days, truncated toward zero.
    constexpr int32 GetDays() const { return static_cast<int32>(Ticks / ETimespan::TicksPerDay); }

    /// Hours component in (-24, 24), sign of the span.
    constexpr int32 GetHours() const { return static_cast<int32>((Ticks / ETimespan::TicksPerHour) % 24); }

    /// Minutes component in (-60, 60), sign of the span.
    constexpr int32 GetMinutes() const { return static_cast<int32>((Ticks / ETimespan::TicksPerMinute) % 60); }

    /// Seconds component in (-60, 60), sign of the span.
    constexpr int32 GetSeconds() const { return static_cast<int32>((Ticks / ETimespan::TicksPerSecond) % 60); }

    /// Total length in days, fractional.
    double GetTotalDays() const { return static_cast<double>(Ticks) / ETimespan::TicksPerDay; }

    /// Total length in hours, fractional.
    double GetTotalHours() const { return static_cast<double>(Ticks) / ETimespan::TicksPerHour; }

    /// Total length in minutes, fractional.
    double GetTotalMinutes() const { return static_cast<double>(Ticks) / ETimespan::TicksPerMinute; }

    /// Total length in seconds, fractional.
    double GetTotalSeconds() const { return static_cast<double>(Ticks) / ETimespan::TicksPerSecond; }

    /// Total length in milliseconds, fractional.
    double GetTotalMilliseconds() const { return static_cast<double>(Ticks) / ETimespan::TicksPerMillisecond; }

    /// A span of fractional days, rounded to the nearest tick; must be finite and fit in int64 ticks (checked).
    static FTimespan FromDays(double Days);

    /// A span of fractional hours, rounded to the nearest tick (checked as FromDays).
    static FTimespan FromHours(double Hours);

    /// A span of fractional minutes, rounded to the nearest tick (checked as FromDays).
    static FTimespan FromMinutes(double Minutes);

    /// A span of fractional seconds, rounded to the nearest tick (checked as FromDays).
    static FTimespan FromSeconds(double Seconds);

    /// A span of fractional milliseconds, rounded to the nearest tick (checked as FromDays).
    static FTimespan FromMilliseconds(double Milliseconds);

    /// The zero-length span.
    static constexpr FTimespan Zero() { return FTimespan(0); }

    /// The longest positive span.
    static constexpr FTimespan MaxValue() { return FTimespan(ETimespan::MaxTicks); }

    /// The longest negative span.
    static constexpr FTimespan MinValue() { return FTimespan(ETimespan::MinTicks); }

    /// Sum, saturating at MinValue/MaxValue.
    FTimespan operator+(const FTimespan& Other) const { return FTimespan(TimeTicks::SaturatingAdd(Ticks, Other.Ticks)); }

    /// Difference, saturating at MinValue/MaxValue.
    FTimespan operator-(const FTimespan& Other) const { return FTimespan(TimeTicks::SaturatingSub(Ticks, Other.Ticks)); }

    /// Negation; the negation of MinValue saturates to MaxValue.
    FTimespan operator-() const { return FTimespan(TimeTicks::SaturatingSub(0, Ticks)); }

    /// Span scaled by a finite factor, rounded to the nearest tick and saturating (NaN is checked).
    FTimespan operator*(double Scalar) const;

    /// Adds in place, saturating.
    FTimespan& operator+=(const FTimespan& Other) { return *this = *this + Other; }

    /// Subtracts in place, saturating.
    FTimespan& operator-=(const FTimespan& Other) { return *this = *this - Other; }

    /// Ordering by tick count.
    constexpr auto operator<=>(const FTimespan&) const = default;

private:
    int64 Ticks = 0;
};
