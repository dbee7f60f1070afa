/*
 * Turns a body's ecliptic position into what an observer on the ground sees, plus the times it
 * rises, sets and crosses the meridian. MakeEphemeris drives the chain: nutation, rotation to
 * equatorial axes, shift from the Earth's centre to the observer, then spherical and horizontal
 * angles. The calculator's date and observer members feed these steps, so they must be set first,
 * with JulianCenturies matching JulianDate.
 */
#include "SkyCalculator.h"

#include "SkyMath.h"

#include <cmath>

using namespace SkyMath;

namespace
{
/// Days per radian of hour angle: a sidereal day over 2pi.
constexpr double DaysPerHourAngle = 0.158720392082986;

/// Mean obliquity of the ecliptic (Laskar), radians, at T Julian centuries.
double MeanObliquity(double T)
{
    const double U = T * 0.01;
    // U counts units of 10,000 years and the bracket is in arcseconds, which the small factor
    // turns into radians. One century (U = 0.01) lowers the obliquity by about 46.8 arcseconds.
    return 0.40909281560637306 +
           4.848136946007057e-06 * U *
               (-4680.93 +
                   U * (-1.55 + U * (1999.25 + U * (-51.38 + U * (-249.67 + U * (-39.05 + U * (7.12 + U * (27.87 + U * (5.79 + 2.45 * U)))))))));
}

/// Equatorial rectangular coordinates, astronomical units.
struct FRectangular
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

/// Apparent ecliptic longitude and latitude, radians.
struct FApparentEcliptic
{
    double Lambda = 0.0;
    double Beta = 0.0;
};

/// Right ascension and declination (radians) and distance (astronomical units).
struct FEquatorial
{
    double Alpha = 0.0;
    double Delta = 0.0;
    float Distance = 0.f;
};

/// Altitude before refraction and azimuth from north through east, radians.
struct FHorizontal
{
    double Altitude = 0.0;
    float Azimuth = 0.f;
};

/// Adds the nutation: the longitude term to the longitude, the obliquity term to the latitude.
FApparentEcliptic ApplyNutation(const FEclipticPosition& Position, double T)
{
    const double Omega = 2.179916296402613 - 33.75700741414229 * T + 3.6006143470605215e-05 * T * T;
    const double L2 = 3.5100317563613253 + 1256.663934333684 * T + 9.94837701320648e-06 * T * T;
    FApparentEcliptic Apparent;
    // Position and corrections are in degrees, so they are summed before the conversion, while
    // Omega and L2 are already radians.
    Apparent.Lambda = (Position.Longitude + (-0.0047785 * SinF(Omega) - 0.0003667 * SinF(L2))) * DegToRad;
    Apparent.Beta = (Position.Latitude + (0.002558 * CosF(Omega) - 0.00015339 * CosF(L2))) * DegToRad;
    return Apparent;
}

/// Ecliptic to equatorial rectangular coordinates about the mean obliquity.
FRectangular ToEquatorial(const FApparentEcliptic& Ecliptic, double Distance, double T)
{
    const double Epsilon = MeanObliquity(T);
    const double CosBeta = CosF(Ecliptic.Beta);
    const double Y0 = Distance * CosBeta * SinF(Ecliptic.Lambda);
    const double Z0 = Distance * SinF(Ecliptic.Beta);
    FRectangular P;
    P.X = Distance * CosBeta * CosF(Ecliptic.Lambda);
    // Rotation about the X axis, which both systems share, so X needs no obliquity term.
    P.Y = CosF(Epsilon) * Y0 - SinF(Epsilon) * Z0;
    P.Z = SinF(Epsilon) * Y0 + CosF(Epsilon) * Z0;
    return P;
}

/// Moves the origin to an observer on a spherical Earth at latitude Phi and sidereal time Theta.
void MoveToObserver(FRectangular& P, double Phi, double Theta)
{
    const double CosPhi = CosF(Phi);
    // Theta must be local sidereal time, longitude included, or the observer lands on the wrong
    // meridian. The shift matters most for near bodies such as the Moon.
    P.X -= EarthRadiusAU * CosPhi * CosF(Theta);
    P.Y -= EarthRadiusAU * CosPhi * SinF(Theta);
    P.Z -= EarthRadiusAU * SinF(Phi);
}

FEquatorial ToSpherical(const FRectangular& P)
{
    FEquatorial Equatorial;
    // Straight above a pole Planar would be 0, so Delta is preset to a right angle and Alpha stays
    // 0.
    Equatorial.Delta = P.Z >= 0.0 ? HalfPi : -HalfPi;
    if (P.X != 0.0 || P.Y != 0.0)
    {
        Equatorial.Alpha = Atan2F(P.Y, P.X);
        const float Planar = std::sqrt(static_cast<float>(P.X * P.X + P.Y * P.Y));
        Equatorial.Delta = Atan2F(P.Z / Planar, 1.0);
    }
    Equatorial.Distance = std::sqrt(static_cast<float>(P.X * P.X + P.Y * P.Y + P.Z * P.Z));
    return Equatorial;
}

FHorizontal ToHorizontal(const FEquatorial& Equatorial, double Phi, double Theta)
{
    const float HourAngle = static_cast<float>(Theta - Equatorial.Alpha);
    const double SinDelta = SinF(Equatorial.Delta);
    const double CosDelta = CosF(Equatorial.Delta);
    const double SinPhi = SinF(Phi);
    const double CosPhi = CosF(Phi);
    const double CosH = CosF(HourAngle);
    FHorizontal Horizontal;
    Horizontal.Altitude = AsinF(CosDelta * CosPhi * CosH + SinDelta * SinPhi);
    // The arctangent measures from south through west; adding pi makes it north through east. With
    // declination 0 and hour angle -pi/2 it gives -pi/2, hence pi/2: due east.
    Horizontal.Azimuth = static_cast<float>(Atan2F(SinF(HourAngle), CosH * SinPhi - SinDelta * CosPhi / CosDelta)) + static_cast<float>(Pi);
    return Horizontal;
}

/// Altitude of a body of declination Delta on the meridian, before refraction.
double TransitAltitude(double Delta, double Phi)
{
    // Equals the sine of a right angle minus the gap between latitude and declination: latitude 50
    // and declination 20 degrees give 60.
    return AsinF(SinF(Phi) * SinF(Delta) + CosF(Phi) * CosF(Delta));
}
} // namespace

double FSkyCalculator::ApplyRefraction(double Altitude)
{
    // Below -3 degrees refraction is skipped, which keeps the divisor Degrees + 4.4 above 1.4. The
    // negated test also returns NaN unchanged.
    if (!(Altitude > -0.052359879016876214))
    {
        return Altitude;
    }
    const double Degrees = Altitude * RadToDeg;
    // The tangent of the complement is a cotangent, here in arcminutes. At altitude 0 it is about
    // 34.5, which lifts the body by about 0.57 degrees.
    const double Bent = TanF(HalfPi - (0.1275835718711217 / (Degrees + 4.4) + Degrees * DegToRad));
    return std::fmin(Altitude + 0.00029068845570177297 * std::fabs(Bent), HalfPi);
}

double FSkyCalculator::LocalSiderealTime(double AtJulianDate) const
{
    const double Day0 = DayStart(AtJulianDate);
    const double T0 = (Day0 - J2000) * CenturiesPerDay;
    // Sidereal angle at the day's start, plus the elapsed part of the day at about 6.3004 radians
    // per day, plus longitude, positive to the east. The sum is not wrapped; FindEvents wraps its
    // differences.
    return 1.7533686080251905 + T0 * (628.3319881737709 + T0 * (6.770714133315615e-06 - 4.508767359786563e-10 * T0)) +
           (AtJulianDate - Day0) * (6.300388274309165 + T0 * (3.707441003868921e-10 - 3.7032996794961505e-14 * T0)) + ObserverLongitude;
}

double FSkyCalculator::HorizonAltitude(double AngularRadius) const
{
    switch (HorizonMode)
    {
    case 0:
        // Cases 0, 1 and 2 put the centre 18, 12 and 6 degrees below the horizon, the twilight
        // limits.
        return -0.31415927410125727;
    case 1:
        return -0.20943951606750486;
    case 2:
        return -0.10471975803375243;
    default:
        // 34 arcminutes of refraction plus the body's radius, so the event is the upper limb
        // touching the horizon. The altitude is therefore one before refraction.
        return -0.009890199369854396 - AngularRadius;
    }
}

double FSkyCalculator::EventOffset(double Z) const
{
    const double Forward = Z * DaysPerHourAngle;
    const double Back = (Z - TwoPi) * DaysPerHourAngle;
    // Z is the angle still to turn until the event. The previous occurrence wins only when it is
    // nearer and on the same day: Z = 5.5 gives 0.873 day ahead or 0.124 day back. Otherwise the
    // next one is used, even if it falls on the following day.
    if (DayStart(JulianDate + Back) == DayStart(JulianDate) && std::fabs(Back) < std::fabs(Forward))
    {
        return Back;
    }
    return Forward;
}

FEphemerisEvents FSkyCalculator::FindEvents(double Alpha, double Delta, double Theta, double AngularRadius) const
{
    const float SinPhi = std::sin(static_cast<float>(ObserverLatitude));
    const float CosPhi = std::cos(static_cast<float>(ObserverLatitude));
    const float SinH0 = std::sin(static_cast<float>(HorizonAltitude(AngularRadius)));
    // Cosine of the hour angle at which the body stands at the horizon altitude. Above 1 it stays
    // below that altitude, under -1 it stays above; in both cases Rise and Set keep their initial
    // values.
    const float CosHorizonH = (SinH0 - SinPhi * std::sin(static_cast<float>(Delta))) / (CosPhi * std::cos(static_cast<float>(Delta)));

    FEphemerisEvents Events;
    Events.Transit = JulianDate + EventOffset(WrapAngle(Alpha - Theta));
    if (std::fabs(CosHorizonH) <= 1.f) // also false for NaN: no crossing
    {
        const double H0 = std::fabs(AcosF(CosHorizonH));
        // Rising is H0 before the meridian and setting H0 after it. Alpha and Delta are held at
        // their values for JulianDate, so the body's own motion until the event is not followed.
        Events.Rise = JulianDate + EventOffset(WrapAngle(Alpha - H0 - Theta));
        Events.Set = JulianDate + EventOffset(WrapAngle(Alpha + H0 - Theta));
    }
    return Events;
}

FEphemeris FSkyCalculator::MakeEphemeris(const FEclipticPosition& Position, FEphemerisEvents* OutEvents) const
{
    const FApparentEcliptic Ecliptic = ApplyNutation(Position, JulianCenturies);
    FRectangular P = ToEquatorial(Ecliptic, Position.Distance, JulianCenturies);
    const double Theta = LocalSiderealTime(JulianDate);
    // Must come before ToSpherical, so that the angles and distance below are the observer's and
    // not those from the Earth's centre.
    MoveToObserver(P, ObserverLatitude, Theta);
    const FEquatorial Equatorial = ToSpherical(P);
    const FHorizontal Horizontal = ToHorizontal(Equatorial, ObserverLatitude, Theta);
    const FEphemerisEvents Events = FindEvents(Equatorial.Alpha, Equatorial.Delta, Theta, Position.AngularRadius);
    if (OutEvents)
    {
        *OutEvents = Events;
    }

    FEphemeris Record;
    Record.azimuth = Horizontal.Azimuth;
    // Refraction is added only to the reported elevations; FindEvents already allows for it in its
    // horizon altitude.
    Record.elevation = static_cast<float>(ApplyRefraction(Horizontal.Altitude));
    Record.rise = static_cast<float>(Events.Rise);
    Record.set = static_cast<float>(Events.Set);
    Record.transit = static_cast<float>(Events.Transit);
    Record.transitElevation = static_cast<float>(ApplyRefraction(TransitAltitude(Equatorial.Delta, ObserverLatitude)));
    Record.distance = Equatorial.Distance;
    // ToSpherical leaves the arctangent's raw angle, so it is wrapped here for the record.
    Record.rightAscension = static_cast<float>(WrapAngle(Equatorial.Alpha));
    Record.declination = static_cast<float>(Equatorial.Delta);
    Record.illuminationPhase = 100.f;
    Record.eclipticLongitude = static_cast<float>(Ecliptic.Lambda);
    Record.eclipticLatitude = static_cast<float>(Ecliptic.Beta);
    Record.angularRadius = static_cast<float>(Position.AngularRadius);
    return Record;
}
