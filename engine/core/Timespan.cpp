/*
 * Builds tick counts from whole fields or fractional units, and scales them. The field
 * constructors share FieldsToTicks, which sums in integers and detects overflow; the From
 * functions share UnitsToTicks, which computes in double and rounds. Both require a result that
 * fits in int64, whereas multiplication saturates at the limits.
 */
#include "core/Timespan.h"

#include <cmath>

namespace
{
/// Days, hours, minutes, seconds and nanoseconds to ticks; the total must fit in int64.
int64 FieldsToTicks(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano)
{
    const int64 Fields[] = {Days, Hours, Minutes, Seconds};
    const int64 TicksPerField[] = {ETimespan::TicksPerDay, ETimespan::TicksPerHour, ETimespan::TicksPerMinute, ETimespan::TicksPerSecond};
    // Division drops what is below one tick, toward zero: 250 ns gives 2 ticks and -250 ns gives
    // -2.
    int64 Total = static_cast<int64>(FractionNano) / ETimespan::NanosecondsPerTick;
    bool bOverflow = false;
    for (int32 Index = 0; Index < 4; ++Index)
    {
        int64 Term = 0;
        // The flag gathers overflow from each product and partial sum, so it stays set even if a
        // later field would bring the total back into range. Days alone can cause it: 20,000,000
        // days are 1.728e19 ticks, beyond the int64 maximum of about 9.22e18.
        bOverflow |= __builtin_mul_overflow(Fields[Index], TicksPerField[Index], &Term);
        bOverflow |= __builtin_add_overflow(Total, Term, &Total);
    }
    checkf(!bOverflow, "FTimespan: fields exceed the int64 tick range");
    return Total;
}

/// A value in some unit times the ticks per unit, rounded to the nearest tick.
int64 UnitsToTicks(double Value, int64 TicksPerUnit)
{
    // Adding 0.5 before floor rounds halves upward: 2.5 ticks become 3 and -2.5 become -2.
    const double Ticks = std::floor(Value * static_cast<double>(TicksPerUnit) + 0.5);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double Limit = 9223372036854775808.0;
    // Converting a double outside the int64 range is undefined, so the test precedes the cast. The
    // lower bound is inclusive because -2^63 is itself an int64, while 2^63 is one past the
    // maximum.
    checkf(std::isfinite(Ticks) && Ticks >= -Limit && Ticks < Limit, "FTimespan: value outside the int64 tick range");
    return static_cast<int64>(Ticks);
}
} // namespace

FTimespan::FTimespan(int32 Hours, int32 Minutes, int32 Seconds) : Ticks(FieldsToTicks(0, Hours, Minutes, Seconds, 0)) {}

FTimespan::FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds) : Ticks(FieldsToTicks(Days, Hours, Minutes, Seconds, 0)) {}

FTimespan::FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano)
    : Ticks(FieldsToTicks(Days, Hours, Minutes, Seconds, FractionNano))
{
}

FTimespan FTimespan::FromDays(double Days)
{
    return FTimespan(UnitsToTicks(Days, ETimespan::TicksPerDay));
}

FTimespan FTimespan::FromHours(double Hours)
{
    return FTimespan(UnitsToTicks(Hours, ETimespan::TicksPerHour));
}

FTimespan FTimespan::FromMinutes(double Minutes)
{
    return FTimespan(UnitsToTicks(Minutes, ETimespan::TicksPerMinute));
}

FTimespan FTimespan::FromSeconds(double Seconds)
{
    return FTimespan(UnitsToTicks(Seconds, ETimespan::TicksPerSecond));
}

FTimespan FTimespan::FromMilliseconds(double Milliseconds)
{
    return FTimespan(UnitsToTicks(Milliseconds, ETimespan::TicksPerMillisecond));
}

// The product is computed in double, so tick counts beyond 2^53 can lose their lowest digits even
// with a scale of 1.
FTimespan FTimespan::operator*(double Scalar) const
{
    checkf(!std::isnan(Scalar), "FTimespan: scale factor is NaN");
    const double Scaled = std::floor(static_cast<double>(Ticks) * Scalar + 0.5);
    constexpr double Limit = 9223372036854775808.0;
    // An infinite product saturates through these two tests; a NaN fails both and reaches the one
    // below, before the cast.
    if (Scaled >= Limit)
    {
        return MaxValue();
    }
    if (Scaled < -Limit)
    {
        return MinValue();
    }
    if (std::isnan(Scaled))
    {
        // Zero times infinity.
        return Zero();
    }
    return FTimespan(static_cast<int64>(Scaled));
}
