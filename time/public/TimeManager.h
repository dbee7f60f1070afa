#pragma once

// The world's calendar clock: local date and time with time zone, daylight
// saving and time scale, advanced every frame.

#include "TimeDate.h"
#include "core/DateTime.h"
#include "world/Actor.h"

/// One per world: holds the local date and time and answers date questions.
class ATimeManager : public AActor
{
public:
    using Super = AActor;
    /// Reflected class "TimeManager".
    static UClass* StaticClass();

    ATimeManager();

    // ---- Reflected properties ----------------------------------------------------------

    /// BeginPlay starts the clock from the machine's local wall-clock time instead of CurrentLocalTime.
    bool bUseSystemTime = false;
    /// Tick advances the clock by the frame's time step.
    bool bAutoTick = true;
    /// For content only; nothing here reads it.
    bool bFreezeTime = false;
    /// Start time for BeginPlay; after initialisation the clock's current local date and time.
    FTimeDate CurrentLocalTime;
    /// Geographic latitude, degrees, clamped to [-90, 90] by InitializeTime; for content.
    float Latitude = 30.f;
    /// Geographic longitude, degrees, clamped to [-180, 180] by InitializeTime; for content.
    float Longitude = 101.f;
    /// Time zone, hours from UTC, clamped to [-12, 12] by InitializeTime.
    int32 OffsetUTC = 0;
    /// Whether daylight saving may apply (enters OffsetDST).
    bool bAllowDaylightSavings = false;
    /// Clock seconds per second of the step given to IncrementTime.
    float TimeScaleMultiplier = 1.f;
    /// Daylight-saving offset, hours: 1 when allowed and active at the last InitializeTime, else 0.
    int32 OffsetDST = 0;
    /// Day of the year of the clock, 1-based; refreshed by InitializeTime and on a day change.
    int32 DayOfYear = 0;
    /// True while the clock's day lies from 20 March to 21 September.
    bool bDaylightSavingsActive = false;
    /// Local standard time meridian, degrees: OffsetUTC * 15.
    int32 LSTM = 0;

    // ---- Reflected functions -----------------------------------------------------------

    /// Day of the year (1 for 1 January) of a date; 0 when the fields do not form a valid date.
    int32 GetDayOfYear(FTimeDate time);
    /// Elapsed fraction of the clock's day, [0, 1); 0 before initialisation.
    float GetDayPhase();
    /// Days in a month (28..31); 0 for a month outside 1..12.
    int32 GetDaysInMonth(int32 year, int32 month);
    /// Days in a year, 365 or 366.
    int32 GetDaysInYear(int32 year);
    /// Minutes since the clock's midnight, with their fraction; 0 before initialisation.
    float GetElapsedDayInMinutes();
    /// Days of the clock's year over the elapsed day count (365 or 366 at its first midnight,
    /// about 1 at its end); 0 before initialisation.
    float GetYearPhase();
    /// Advances the clock by a step in seconds times TimeScaleMultiplier; nothing before initialisation.
    void IncrementTime(float in_deltaSeconds);
    /// Restarts the clock from a date and time, each field clamped to its range; clamps the zone and place.
    void InitializeTime(FTimeDate in_Time);
    /// Gregorian leap year rule on the truncated remainder (also for negative years).
    bool IsLeapYear(int32 year);
    /// Restarts the clock at a time of the current day given in minutes since midnight.
    void SetCurrentLocalTime(float in_Time);

    // ---- Engine overrides -------------------------------------------------------------

    /// Initialises the clock from the wall clock or CurrentLocalTime.
    void BeginPlay() override;
    /// Advances the clock by DeltaSeconds (s) when bAutoTick is set.
    void Tick(float DeltaSeconds) override;

    // ---- Clock state (not reflected) ------------------------------------------------

    /// The clock itself, local time in 100 ns ticks; zero ticks until the first initialisation.
    FDateTime CurrentDateTime;
    /// Set by the first InitializeTime and never cleared.
    bool bTimeInitialized = false;

private:
    /// Sets bDaylightSavingsActive from DayOfYear: inside days 79 + L to 264 + L (L = 1 in a leap year).
    void UpdateDaylightSavings(int32 Year);
};
