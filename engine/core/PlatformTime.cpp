/*
 * Supplies wall-clock instants as FDateTime ticks, plus a separate monotonic seconds counter.
 * LocalNow and UtcNow first ask GetOverride for an installed clock and read the machine clock when
 * there is none; SystemTime splits the result of LocalNow into fields. The overrides are shared by
 * all threads, and their mutex is held while a clock is copied or replaced.
 */
#include "core/PlatformTime.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <utility>

namespace
{
/// Ticks of 1970-01-01 00:00:00.
constexpr int64 UnixEpochTicks = 719'162 * ETimespan::TicksPerDay;

struct FClockOverrides
{
    std::mutex Mutex;
    FPlatformTime::FClock Local;
    FPlatformTime::FClock Utc;
};

FClockOverrides& GetOverrides()
{
    static FClockOverrides Overrides;
    return Overrides;
}

/// The installed clock for local (or UTC) time, empty when the machine clock is used.
FPlatformTime::FClock GetOverride(bool bUtc)
{
    FClockOverrides& Overrides = GetOverrides();
    std::lock_guard Lock(Overrides.Mutex);
    // UTC without a clock of its own falls through to the local one; if that is empty too, the
    // caller uses the machine clock.
    if (bUtc && Overrides.Utc)
    {
        return Overrides.Utc;
    }
    return Overrides.Local;
}

timespec ReadRealtime()
{
    timespec Now{};
    clock_gettime(CLOCK_REALTIME, &Now);
    return Now;
}

FDateTime MachineUtcNow()
{
    const timespec Now = ReadRealtime();
    // The division drops the part below one 100 ns tick: 1234 ns adds 12 ticks.
    return FDateTime(UnixEpochTicks + static_cast<int64>(Now.tv_sec) * ETimespan::TicksPerSecond + Now.tv_nsec / ETimespan::NanosecondsPerTick);
}

FDateTime MachineLocalNow()
{
    const timespec Now = ReadRealtime();
    std::tm Local{};
    if (localtime_r(&Now.tv_sec, &Local) == nullptr)
    {
        return MachineUtcNow();
    }
    // A leap second (tm_sec 60) reads as the last second of its minute.
    const int32 Second = std::min(Local.tm_sec, 59);
    const int32 Year = Local.tm_year + 1900;
    // The FDateTime constructor checks its fields, so a date it would refuse, such as one past
    // year 9999, takes the UTC path instead.
    if (!FDateTime::Validate(Year, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Second, 0))
    {
        return MachineUtcNow();
    }
    const FDateTime Whole(Year, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Second);
    // localtime_r yields whole seconds, so the fraction comes from the same reading; a second
    // reading could already belong to the next second.
    return Whole + FTimespan(Now.tv_nsec / ETimespan::NanosecondsPerTick);
}
} // namespace

FDateTime FPlatformTime::LocalNow()
{
    // Clock is a copy and runs after the mutex is released, so an installed clock can itself
    // change the override without deadlock.
    const FClock Clock = GetOverride(false);
    return Clock ? Clock() : MachineLocalNow();
}

FDateTime FPlatformTime::UtcNow()
{
    const FClock Clock = GetOverride(true);
    return Clock ? Clock() : MachineUtcNow();
}

void FPlatformTime::SystemTime(int32& Year, int32& Month, int32& DayOfWeek, int32& Day, int32& Hour, int32& Min, int32& Sec, int32& MSec)
{
    // One reading feeds all the fields, so date and time cannot come from different sides of
    // midnight.
    const FDateTime Now = LocalNow();
    Now.GetDate(Year, Month, Day);
    // EDayOfWeek starts on Monday; this field starts on Sunday.
    DayOfWeek = (static_cast<int32>(Now.GetDayOfWeek()) + 1) % 7;
    Hour = Now.GetHour();
    Min = Now.GetMinute();
    Sec = Now.GetSecond();
    MSec = Now.GetMillisecond();
}

void FPlatformTime::SetClockOverride(FClock LocalClock, FClock UtcClock)
{
    FClockOverrides& Overrides = GetOverrides();
    std::lock_guard Lock(Overrides.Mutex);
    Overrides.Local = std::move(LocalClock);
    // Tests the stored clock because LocalClock has just been moved from. A UTC clock given
    // without a local one is dropped, so both return to the machine clock.
    Overrides.Utc = Overrides.Local ? std::move(UtcClock) : FClock();
}

void FPlatformTime::ClearClockOverride()
{
    SetClockOverride({}, {});
}

double FPlatformTime::Seconds()
{
    const auto Since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(Since).count();
}
