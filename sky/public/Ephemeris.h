#pragma once

// The position record of the sun or the moon for one instant and observer.

#include "core/CoreTypes.h"

class UScriptStruct;

/// Where a body stands for an observer at one instant, with its rise, set and transit.
/// Angles are radians, times are Julian dates (Universal Time) held in floats.
struct FEphemeris
{
    /// Reflected struct "Ephemeris".
    static UScriptStruct* StaticStruct();

    /// Horizontal direction, radians from north through east, in [0, 2pi].
    float azimuth = 0.f;
    /// Apparent altitude above the horizon, radians (refraction added above -3 degrees).
    float elevation = 0.f;
    /// Instant of rising, Julian date (UT), or -1 when the body does not rise.
    float rise = 0.f;
    /// Instant of setting, Julian date (UT), or -1 when the body does not set.
    float set = 0.f;
    /// Instant of the meridian transit, Julian date (UT), or -1.
    float transit = 0.f;
    /// Apparent altitude at transit, radians.
    float transitElevation = 0.f;
    /// Distance from the observer, astronomical units.
    float distance = 0.f;
    /// Topocentric right ascension, radians in [0, 2pi).
    float rightAscension = 0.f;
    /// Topocentric declination, radians.
    float declination = 0.f;
    /// Illuminated part of the disc, percent (always 100 for the sun).
    float illuminationPhase = 100.f;
    /// Apparent ecliptic longitude with nutation, radians (the moon's is not reduced to one turn).
    float eclipticLongitude = 0.f;
    /// Ecliptic latitude with the nutation term added, radians.
    float eclipticLatitude = 0.f;
    /// Apparent angular radius of the disc, radians.
    float angularRadius = 0.f;
};
