#pragma once

// A calendar date and clock time, field by field.

#include "core/CoreTypes.h"

class UScriptStruct;

/// A proleptic Gregorian date and time of day; the time manager's current local time.
struct FTimeDate
{
    /// Reflected struct "TimeDate".
    static UScriptStruct* StaticStruct();

    /// Year, 1..9999 when valid.
    int32 Year = 2020;
    /// Month, 1..12.
    int32 Month = 1;
    /// Day of the month, 1..days of that month.
    int32 Day = 1;
    /// Hour of the day, 0..23.
    int32 Hour = 10;
    /// Minute, 0..59.
    int32 Minute = 0;
    /// Second, 0..59.
    int32 Second = 0;
    /// Millisecond, 0..999.
    int32 Millisecond = 0;
};
