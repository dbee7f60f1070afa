#pragma once

// The machine's clocks: wall-clock date and time (local and UTC) and a
// monotonic seconds counter. The wall clock can be replaced for tests.

#include "core/CoreTypes.h"
#include "core/DateTime.h"

#include <functional>

/// Access to the platform clocks. All members are static and thread-safe.
struct FPlatformTime
{
    /// A replacement wall clock returning an instant.
    using FClock = std::function<FDateTime()>;

    /// Local wall-clock time of the machine (time zone and daylight saving applied), 100 ns resolution.
    static FDateTime LocalNow();

    /// Current UTC time of the machine, 100 ns resolution.
    static FDateTime UtcNow();

    /// Local wall-clock time split into fields: Year, Month 1..12, DayOfWeek 0..6 with 0 = Sunday,
    /// Day 1..31, Hour 0..23, Min 0..59, Sec 0..59, MSec 0..999. Reads LocalNow().
    static void SystemTime(int32& Year, int32& Month, int32& DayOfWeek, int32& Day, int32& Hour, int32& Min, int32& Sec, int32& MSec);

    /// Replaces the wall clock: LocalNow returns LocalClock(); UtcNow returns UtcClock(), or
    /// LocalClock() when UtcClock is empty. An empty LocalClock restores the machine clock.
    static void SetClockOverride(FClock LocalClock, FClock UtcClock = {});

    /// Restores the machine's wall clock.
    static void ClearClockOverride();

    /// Monotonic time in seconds since an arbitrary start; unaffected by the clock override.
    static double Seconds();
};
