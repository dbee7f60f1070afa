#pragma once

// Rise, set and transit instants in full precision.

/// The event instants of a body, Julian dates (UT) in double precision; -1 where an event does not occur.
struct FEphemerisEvents
{
    /// Instant of rising, Julian date (UT), or -1.
    double Rise = -1.0;
    /// Instant of setting, Julian date (UT), or -1.
    double Set = -1.0;
    /// Instant of the meridian transit, Julian date (UT), or -1.
    double Transit = -1.0;
};
