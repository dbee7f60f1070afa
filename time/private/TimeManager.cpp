/*
 * Runs a calendar clock. CurrentDateTime is the clock proper, and CurrentLocalTime is the
 * field-by-field copy that content sees. InitializeTime is the one place that starts the clock and
 * sets bTimeInitialized; BeginPlay and SetCurrentLocalTime both go through it. After that, Tick
 * feeds frame time to IncrementTime, which moves the ticks and then rewrites the fields, so a
 * direct edit of CurrentLocalTime is lost at the next step. The elapsed-time and phase getters
 * read CurrentDateTime, while the plain calendar questions need no running clock.
 */
#include "TimeManager.h"

#include "core/PlatformTime.h"
#include "core/Timespan.h"
#include "object/Reflection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/// First day of the daylight-saving window in a common year (20 March); one later in a leap year.
constexpr int32 DaylightSavingsFirstDay = 79;
/// Day after the window in a common year (22 September); one later in a leap year.
constexpr int32 DaylightSavingsEndDay = 265;

/// floor(Value) as a TInt, saturating at the TInt limits; NaN gives 0.
template <typename TInt>
TInt FloorToIntSaturated(float Value)
{
    // NaN must be caught first: it fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(Value))
    {
        return 0;
    }
    const double Floored = std::floor(static_cast<double>(Value));
    // -2^(N-1) and 2^(N-1) are exact doubles; a whole number at or beyond them saturates.
    constexpr double Limit = -static_cast<double>(std::numeric_limits<TInt>::min());
    // The upper test includes Limit because it is one past the maximum: for int32, 2147483648.0
    // becomes 2147483647. The lower test is strict because -Limit is itself the minimum and can be
    // cast.
    if (Floored >= Limit)
    {
        return std::numeric_limits<TInt>::max();
    }
    if (Floored < -Limit)
    {
        return std::numeric_limits<TInt>::min();
    }
    return static_cast<TInt>(Floored);
}
} // namespace

UClass* ATimeManager::StaticClass()
{
    static UClass* Class = DefineClass<ATimeManager>("/Script/TimePlugin", "TimeManager", CLASS_None, [](TClassBuilder<ATimeManager>& B) {
        B.Property("bUseSystemTime", &ATimeManager::bUseSystemTime, Reflect::Edit);
        B.Property("bAutoTick", &ATimeManager::bAutoTick, Reflect::Edit);
        B.Property("bFreezeTime", &ATimeManager::bFreezeTime, Reflect::Edit);
        B.Property("CurrentLocalTime", &ATimeManager::CurrentLocalTime, Reflect::Edit);
        B.Property("Latitude", &ATimeManager::Latitude, Reflect::Edit);
        B.Property("Longitude", &ATimeManager::Longitude, Reflect::Edit);
        B.Property("OffsetUTC", &ATimeManager::OffsetUTC, Reflect::Edit);
        B.Property("bAllowDaylightSavings", &ATimeManager::bAllowDaylightSavings, Reflect::Edit);
        B.Property("TimeScaleMultiplier", &ATimeManager::TimeScaleMultiplier, Reflect::Edit);
        // From here on the properties are results that the clock computes itself, hence read-only;
        // the ones above are inputs.
        B.Property("OffsetDST", &ATimeManager::OffsetDST, Reflect::ReadOnly);
        B.Property("DayOfYear", &ATimeManager::DayOfYear, Reflect::ReadOnly);
        B.Property("bDaylightSavingsActive", &ATimeManager::bDaylightSavingsActive, Reflect::ReadOnly);
        B.Property("LSTM", &ATimeManager::LSTM, Reflect::ReadOnly);

        B.Function("GetDayOfYear", &ATimeManager::GetDayOfYear, Reflect::Callable, {"time"});
        B.Function("GetDayPhase", &ATimeManager::GetDayPhase, Reflect::Pure);
        B.Function("GetDaysInMonth", &ATimeManager::GetDaysInMonth, Reflect::Callable, {"year", "month"});
        B.Function("GetDaysInYear", &ATimeManager::GetDaysInYear, Reflect::Callable, {"year"});
        B.Function("GetElapsedDayInMinutes", &ATimeManager::GetElapsedDayInMinutes, Reflect::Callable);
        B.Function("GetYearPhase", &ATimeManager::GetYearPhase, Reflect::Pure);
        B.Function("IncrementTime", &ATimeManager::IncrementTime, Reflect::Callable, {"in_deltaSeconds"});
        B.Function("InitializeTime", &ATimeManager::InitializeTime, Reflect::Callable, {"in_Time"});
        B.Function("IsLeapYear", &ATimeManager::IsLeapYear, Reflect::Callable, {"year"});
        B.Function("SetCurrentLocalTime", &ATimeManager::SetCurrentLocalTime, Reflect::Callable, {"in_Time"});
    });
    return Class;
}

ATimeManager::ATimeManager()
{
    // The automatic advance in Tick depends on this flag.
    PrimaryActorTick.bCanEverTick = true;
}

void ATimeManager::BeginPlay()
{
    Super::BeginPlay();
    FTimeDate Start = CurrentLocalTime;
    if (bUseSystemTime)
    {
        int32 DayOfWeek = 0;
        // Overwrites every field of Start, so CurrentLocalTime has no say in this case. DayOfWeek
        // only receives an output that the clock does not use.
        FPlatformTime::SystemTime(Start.Year, Start.Month, DayOfWeek, Start.Day, Start.Hour, Start.Minute, Start.Second, Start.Millisecond);
    }
    InitializeTime(Start);
}

void ATimeManager::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Gates only the automatic step; IncrementTime can still be called by hand to drive the clock.
    if (bAutoTick)
    {
        IncrementTime(DeltaSeconds);
    }
}

void ATimeManager::InitializeTime(FTimeDate in_Time)
{
    FTimeDate Time = in_Time;
    Time.Year = std::clamp(Time.Year, 1, 9999);
    Time.Month = std::clamp(Time.Month, 1, 12);
    // Year and month are clamped first because the length of the month depends on both: 31
    // February 2021 becomes 28 February.
    Time.Day = std::clamp(Time.Day, 1, FDateTime::DaysInMonth(Time.Year, Time.Month));
    Time.Hour = std::clamp(Time.Hour, 0, 23);
    Time.Minute = std::clamp(Time.Minute, 0, 59);
    Time.Second = std::clamp(Time.Second, 0, 59);
    Time.Millisecond = std::clamp(Time.Millisecond, 0, 999);

    CurrentDateTime = FDateTime(Time.Year, Time.Month, Time.Day, Time.Hour, Time.Minute, Time.Second, Time.Millisecond);
    OffsetUTC = std::clamp(OffsetUTC, -12, 12);
    // UpdateDaylightSavings reads DayOfYear, and OffsetDST reads the flag which that call sets, so
    // these three steps must keep their order.
    DayOfYear = CurrentDateTime.GetDayOfYear();
    UpdateDaylightSavings(Time.Year);
    OffsetDST = (bAllowDaylightSavings && bDaylightSavingsActive) ? 1 : 0;
    // Uses the zone after clamping, which keeps the meridian within -180 to 180; a zone of -5
    // gives -75.
    LSTM = OffsetUTC * 15;
    Latitude = std::clamp(Latitude, -90.f, 90.f);
    Longitude = std::clamp(Longitude, -180.f, 180.f);

    // Stores the clamped copy, so the visible fields agree with CurrentDateTime from the start.
    CurrentLocalTime = Time;
    bTimeInitialized = true;
}

void ATimeManager::IncrementTime(float in_deltaSeconds)
{
    if (!bTimeInitialized)
    {
        return;
    }
    // The scaled step to the nearest tick, worked in single precision.
    const float ScaledTicks = in_deltaSeconds * TimeScaleMultiplier * 10000000.f + 0.5f;
    // The added 0.5 turns the floor into rounding to nearest: a step of 1/60 s at scale 1 is about
    // 166666.67 ticks and advances the clock by 166667. Saturation keeps an extreme step or scale
    // from overflowing the conversion.
    CurrentDateTime += FTimespan(FloorToIntSaturated<int64>(ScaledTicks));

    // CurrentLocalTime still holds the previous reading here. The comparison has to run before the
    // fields are rewritten below, or both sides would always match.
    if (CurrentDateTime.GetDay() != CurrentLocalTime.Day)
    {
        DayOfYear = CurrentDateTime.GetDayOfYear();
        UpdateDaylightSavings(CurrentDateTime.GetYear());
    }

    CurrentDateTime.GetDate(CurrentLocalTime.Year, CurrentLocalTime.Month, CurrentLocalTime.Day);
    CurrentLocalTime.Hour = CurrentDateTime.GetHour();
    CurrentLocalTime.Minute = CurrentDateTime.GetMinute();
    CurrentLocalTime.Second = CurrentDateTime.GetSecond();
    CurrentLocalTime.Millisecond = CurrentDateTime.GetMillisecond();
}

// Peels off hours, minutes, seconds and milliseconds by passing each fraction on to the next
// smaller unit: 630 gives about 10.5 hours, hence hour 10 and minute 30. InitializeTime clamps the
// result, so 1440 becomes 23:00 of the same day and does not roll over.
void ATimeManager::SetCurrentLocalTime(float in_Time)
{
    const float Hours = in_Time * (1.f / 60.f);
    const float Minutes = (Hours - std::floor(Hours)) * 60.f;
    const float Seconds = (Minutes - std::floor(Minutes)) * 60.f;

    FTimeDate Time;
    // The date comes from the clock itself and not from CurrentLocalTime, so edits made to those
    // fields do not carry over.
    CurrentDateTime.GetDate(Time.Year, Time.Month, Time.Day);
    Time.Hour = FloorToIntSaturated<int32>(Hours);
    Time.Minute = FloorToIntSaturated<int32>(Minutes);
    Time.Second = FloorToIntSaturated<int32>(Seconds);
    Time.Millisecond = FloorToIntSaturated<int32>((Seconds - std::floor(Seconds)) * 1000.f);
    InitializeTime(Time);
}

float ATimeManager::GetElapsedDayInMinutes()
{
    if (!bTimeInitialized)
    {
        return 0.f;
    }
    // The time of day of the calendar instant, as the clock's fields show it; a clock run past
    // either end of the calendar reads as that end, never as a negative time.
    const int64 TicksToday = CurrentDateTime.GetTimeOfDay().GetTicks();
    // Divides in double and narrows only the result, since a day's tick count is too large for a
    // float to hold exactly. At 10:30 the 378000000000 ticks give 630.
    return static_cast<float>(static_cast<double>(TicksToday) / static_cast<double>(ETimespan::TicksPerMinute));
}

float ATimeManager::GetDayPhase()
{
    if (!bTimeInitialized)
    {
        return 0.f;
    }
    // A day has 1440 minutes, so noon, at 720, gives 0.5.
    return GetElapsedDayInMinutes() * (1.f / 1440.f);
}

float ATimeManager::GetYearPhase()
{
    if (!bTimeInitialized)
    {
        return 0.f;
    }
    const float DaysInYear = static_cast<float>(FDateTime::DaysInYear(CurrentDateTime.GetYear()));
    const float ElapsedDays = static_cast<float>(CurrentDateTime.GetDayOfYear()) + GetElapsedDayInMinutes() * (1.f / 1440.f);
    return DaysInYear / ElapsedDays;
}

int32 ATimeManager::GetDayOfYear(FTimeDate time)
{
    // Checks the fields before an FDateTime is built from them. The clock's state is not involved:
    // 1 March 2021 gives 60, the same date in 2020 gives 61.
    if (!FDateTime::Validate(time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second, time.Millisecond))
    {
        return 0;
    }
    return FDateTime(time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second, time.Millisecond).GetDayOfYear();
}

int32 ATimeManager::GetDaysInMonth(int32 year, int32 month)
{
    return FDateTime::DaysInMonth(year, month);
}

int32 ATimeManager::GetDaysInYear(int32 year)
{
    return FDateTime::DaysInYear(year);
}

bool ATimeManager::IsLeapYear(int32 year)
{
    return FDateTime::IsLeapYear(year);
}

// DayOfYear must already belong to Year when this runs. The leap-day shift keeps the window on the
// same calendar dates: day 79 is 20 March in 2021 and inside, but 19 March in 2020 and outside.
void ATimeManager::UpdateDaylightSavings(int32 Year)
{
    const int32 Leap = IsLeapYear(Year) ? 1 : 0;
    bDaylightSavingsActive = DayOfYear >= DaylightSavingsFirstDay + Leap && DayOfYear < DaylightSavingsEndDay + Leap;
}
