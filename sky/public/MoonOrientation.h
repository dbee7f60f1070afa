#pragma once

// Position angles of the moon's disc as seen by the observer.

/// The moon's orientation angles, radians.
struct FMoonOrientation
{
    /// Position angle of the moon's axis of rotation, radians.
    double AxisAngle = 0.0;
    /// Position angle of the moon's bright limb, radians in [0, 2pi].
    double BrightLimbAngle = 0.0;
    /// Parallactic angle of the moon, radians.
    double ParallacticAngle = 0.0;
    /// Local sidereal time, radians, not reduced to one turn.
    double SiderealTime = 0.0;
};
