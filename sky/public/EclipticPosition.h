#pragma once

// A body's geocentric ecliptic position, the input of the coordinate step.

/// Ecliptic position of the sun or the moon before nutation.
struct FEclipticPosition
{
    /// Ecliptic longitude, degrees (the moon's is not reduced to one turn).
    double Longitude = 0.0;
    /// Ecliptic latitude, degrees.
    double Latitude = 0.0;
    /// Distance from the Earth's centre, astronomical units.
    double Distance = 0.0;
    /// Angular radius of the disc, radians.
    double AngularRadius = 0.0;
};
