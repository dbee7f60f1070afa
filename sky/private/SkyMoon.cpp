/*
 * Computes the moon's position from periodic series, runs the combined sun and moon calculation
 * and derives how the lunar disc is turned. ComputeSunAndMoon handles the sun first because the
 * moon's age needs the sun's longitude. Rise, set and transit are then refined by moving the
 * shared instant to the estimated event and evaluating the body again. That overwrites the instant
 * and MoonAge, so both are put back at the end. ComputeMoonOrientation relies on those restored
 * values and on both records, so it must run afterwards.
 */
#include "SkyCalculator.h"

#include "SkyMath.h"

#include <cmath>

using namespace SkyMath;

namespace
{
/// One periodic term of the lunar series: multiples of D, M, M' and F, the coefficient
/// in degrees and the power of the eccentricity factor E.
struct FLunarTerm
{
    // The four multiples are signed: the row 2, 0, -1, 0 stands for the argument 2D - M'.
    int8 D;
    int8 M;
    int8 Mp;
    int8 F;
    double Coefficient;
    // Equals the size of M's multiple in every row of the tables, so a row with 2D - 2M carries E
    // squared. A new row must keep to this.
    int8 EPower;
};

/// Longitude terms (sine series).
constexpr FLunarTerm LongitudeTerms[] = {
    {0, 0, 1, 0, 6.28875, 0},
    {2, 0, -1, 0, 1.274018, 0},
    {2, 0, 0, 0, 0.658309, 0},
    {0, 0, 2, 0, 0.213616, 0},
    {0, 1, 0, 0, -0.185596, 1},
    {0, 0, 0, 2, -0.114336, 0},
    {2, 0, -2, 0, 0.058793, 0},
    {2, -1, -1, 0, 0.057212, 1},
    {2, 0, 1, 0, 0.05332, 0},
    {2, -1, 0, 0, 0.045874, 1},
    {0, -1, 1, 0, 0.041024, 1},
    {1, 0, 0, 0, -0.034718, 0},
    {0, 1, 1, 0, -0.030465, 1},
    {2, 0, 0, -2, 0.015326, 0},
    {0, 0, 1, 2, -0.012528, 0},
    {0, 0, -1, 2, -0.01098, 0},
    {4, 0, -1, 0, 0.010674, 0},
    {0, 0, 3, 0, 0.010034, 0},
    {4, 0, -2, 0, 0.008548, 0},
    {2, 1, -1, 0, -0.00791, 1},
    {2, 1, 0, 0, -0.006783, 1},
    {-1, 0, 1, 0, 0.005162, 0},
    {1, 1, 0, 0, 0.005, 1},
    {2, -1, 1, 0, 0.004049, 1},
    {2, 0, 2, 0, 0.003996, 0},
    {4, 0, 0, 0, 0.003862, 0},
    {2, 0, -3, 0, 0.003665, 0},
    {0, -1, 2, 0, 0.002695, 1},
    {-2, 0, 1, -2, 0.002602, 0},
    {2, -1, -2, 0, 0.002396, 1},
    {1, 0, 1, 0, -0.002349, 0},
    {2, -2, 0, 0, 0.002249, 2},
    {0, 1, 2, 0, -0.002125, 1},
    {2, -2, -1, 0, 0.002059, 2},
    {0, 2, 0, 0, -0.002079, 2},
    {2, 0, 1, -2, -0.001773, 0},
    {2, 0, 0, 2, -0.001595, 0},
    {4, -1, -1, 0, 0.00122, 1},
    {0, 0, 2, 2, -0.00111, 0},
};

/// Latitude terms (sine series).
constexpr FLunarTerm LatitudeTerms[] = {
    {0, 0, 0, 1, 5.128189, 0},
    {0, 0, 1, 1, 0.280606, 0},
    {0, 0, 1, -1, 0.277693, 0},
    {2, 0, 0, -1, 0.173238, 0},
    {2, 0, -1, 1, 0.055413, 0},
    {2, 0, -1, -1, 0.046272, 0},
    {2, 0, 0, 1, 0.032573, 0},
    {0, 0, 2, 1, 0.017198, 0},
    {2, 0, 1, -1, 0.009267, 0},
    {0, 0, 2, -1, 0.008823, 0},
    {2, -1, 0, -1, 0.008247, 1},
    {2, 0, -2, -1, 0.004323, 0},
    {2, 0, 1, 1, 0.0042, 0},
    {-2, -1, 0, 1, 0.003372, 1},
    {2, -1, -1, 1, 0.002472, 1},
    {2, -1, 0, 1, 0.002222, 1},
    {2, -1, -1, -1, 0.002072, 1},
};

/// Parallax terms (cosine series).
constexpr FLunarTerm ParallaxTerms[] = {
    {0, 0, 1, 0, 0.051818, 0},
    {2, 0, -1, 0, 0.009531, 0},
    {2, 0, 0, 0, 0.007843, 0},
    {0, 0, 2, 0, 0.002824, 0},
    {2, 0, 1, 0, 0.000857, 0},
    {2, -1, 0, 0, 0.000533, 1},
    {2, -1, -1, 0, 0.000401, 1},
    {0, -1, 1, 0, 0.00032, 1},
    {1, 0, 0, 0, -0.000271, 0},
    {0, 1, 1, 0, -0.000264, 1},
    {0, 0, -1, 2, -0.000198, 0},
    {0, 0, 3, 0, 0.000173, 0},
    {4, 0, -1, 0, 0.000167, 0},
};

/// The fundamental arguments of the lunar series, radians (L' in degrees).
struct FLunarArguments
{
    double D = 0.0;
    double M = 0.0;
    double Mp = 0.0;
    double F = 0.0;
    double E = 1.0;
    double MeanLongitude = 0.0;

    // T is in Julian centuries from J2000 on Terrestrial Time.
    explicit FLunarArguments(double T)
    {
        const double T2 = T * T;
        const double T3 = T2 * T;
        const double T4 = T3 * T;
        D = FSkyCalculator::WrapAngle(
            5.198466885687958 + 7771.377363071193 * T - 2.8448867599169407e-05 * T2 + 3.239043243855869e-08 * T3 - 2.677131792132007e-10 * T4);
        // D is wrapped to one turn, but these three grow with T: at T = 0.25, M' is about 2084.5.
        // SinF and CosF narrow the combined argument to float, so wrapping these as well would
        // shift the last digits of the results.
        Mp = 2.3555559642029644 + 8328.691658721731 * T + 0.00015702727717161177 * T2 + 2.5040951815127053e-07 * T3 - 1.18633041093158e-09 * T4;
        M = 6.240060140337547 + 628.3019728101472 * T - 2.7209683795770006e-06 * T2 - 8.377580642700194e-09 * T3;
        F = 1.6279052783326882 + 8433.466392813309 * T - 5.939181076884269e-05 * T2 - 4.949884573348101e-09 * T3 + 2.02167159023125e-11 * T4;
        // T + 1 counts centuries from one century before J2000. At T = 0 the factor is 0.99749748.
        E = 1.0 - (0.00250252 + 7.52e-06 * T) * (T + 1.0);
        // In degrees, unlike the others, because the longitude series added to it has coefficients
        // in degrees.
        MeanLongitude = 218.31664563 + 481267.8811958 * T - 0.00146639 * T2 + 1.8513889017714698e-06 * T3 - 1.5338888882548814e-08 * T4;
    }

    /// The argument of a term, in double precision.
    double Of(const FLunarTerm& Term) const { return Term.D * D + Term.M * M + Term.Mp * Mp + Term.F * F; }

    /// E raised to the term's power.
    double Eccentricity(const FLunarTerm& Term) const { return Term.EPower == 0 ? 1.0 : (Term.EPower == 1 ? E : E * E); }
};

/// Sum of Coefficient x E^k x Trig(argument) over the terms; Trig is SinF or CosF.
template <int32 N>
double SumSeries(const FLunarTerm (&Terms)[N], const FLunarArguments& Args, double (*Trig)(double))
{
    // The array length is deduced from the table, so rows can be added without updating a count.
    // Terms are summed in double; the narrowing to float happens inside Trig.
    double Sum = 0.0;
    for (const FLunarTerm& Term : Terms)
    {
        Sum += Term.Coefficient * Args.Eccentricity(Term) * Trig(Args.Of(Term));
    }
    return Sum;
}

/// Passes of the rise, set and transit re-evaluation.
constexpr int32 SunPasses = 3;
// More passes than for the sun because the moon moves about 13 degrees a day against the sun's
// one, so its events shift further between passes.
constexpr int32 MoonPasses = 5;

// The inclination of the lunar equator to the ecliptic, I = 1.54242 degrees, and the
// obliquity of the ecliptic, eps = 23.4393 degrees, as the products the libration and
// axis formulas take. Kept as literals so the single-precision results do not move.
constexpr float SinLunarInclination = 0.02691705711185932f;             // sin I
constexpr float CosLunarInclination = 0.9996376633644104f;              // cos I
constexpr float SinLunarInclinationCosObliquity = 0.02469591610133648f; // sin I cos eps
constexpr float CosLunarInclinationSinObliquity = 0.39763301610946655f; // cos I sin eps

/// Optical libration in latitude b', radians, from the moon's position and the node (radians).
float LibrationInLatitude(const FEclipticPosition& Moon, double Node)
{
    const float Beta = static_cast<float>(Moon.Latitude * DegToRad);
    // Angle from the ascending node along the ecliptic. With W at 90 degrees and a latitude of 0,
    // the result is -1.54242 degrees, the full inclination.
    const float W = static_cast<float>(Moon.Longitude * DegToRad - Node);
    return std::asin(static_cast<float>(ClampUnit(-SinLunarInclination * std::sin(W) * std::cos(Beta) - CosLunarInclination * std::sin(Beta))));
}

/// Position angle of the moon's axis, radians, in single precision.
float AxisPositionAngle(float Alpha, double Node, float Libration)
{
    const float X = SinLunarInclination * std::sin(static_cast<float>(Node));
    const float Y = SinLunarInclinationCosObliquity * std::cos(static_cast<float>(Node)) - CosLunarInclinationSinObliquity;
    // Y stays between about -0.422 and -0.373, as the cosine term is at most 0.0247, so atan2 does
    // not meet two zeros.
    const float Omega = std::atan2(X, Y);
    return std::asin(static_cast<float>(ClampUnit(std::cos(Alpha - Omega) * std::sqrt(X * X + Y * Y) / std::cos(Libration))));
}

/// Position angle of the moon's bright limb, radians in [0, 2pi], in single precision.
float BrightLimbPositionAngle(const FEphemeris& Moon, const FEphemeris& Sun)
{
    const float DeltaAlpha = Moon.rightAscension - Sun.rightAscension;
    const float Delta = Moon.declination;
    const float SunDelta = Sun.declination;
    // With the difference taken as moon minus sun, atan2 gives the direction away from the sun,
    // and adding pi turns it toward the sun. With both declinations 0 and the moon 90 degrees
    // east, 90 + 180 = 270: the lit limb faces west.
    return std::atan2(std::sin(DeltaAlpha) * std::cos(SunDelta),
               std::cos(DeltaAlpha) * std::sin(Delta) * std::cos(SunDelta) - std::sin(SunDelta) * std::cos(Delta)) +
           static_cast<float>(Pi);
}

/// Parallactic angle of the moon, radians; 0 at the observer's zenith, where it is undefined.
float ParallacticAngle(const FEphemeris& Moon, float Phi, double Theta)
{
    // Left unwrapped, since it is used only through its sine and cosine.
    const float HourAngle = static_cast<float>(Theta - Moon.rightAscension);
    const float Delta = Moon.declination;
    const float Denominator = std::tan(Phi) * std::cos(Delta) - std::cos(HourAngle) * std::sin(Delta);
    const float SinH = std::sin(HourAngle);
    // The denominator can vanish away from the zenith too. For an observer on the equator and a
    // moon at declination 0 it is 0 at every hour angle, and the sign of SinH then decides: a
    // rising moon gives -90 degrees.
    if (Denominator != 0.f)
    {
        return std::atan2(SinH, Denominator);
    }
    if (SinH == 0.f)
    {
        return 0.f;
    }
    return SinH > 0.f ? static_cast<float>(HalfPi) : -static_cast<float>(HalfPi);
}
} // namespace

// Also sets MoonAge, so SunEphemeris must already hold the sun's longitude for the date.
FEclipticPosition FSkyCalculator::ComputeMoonEcliptic()
{
    const FLunarArguments Args(JulianCenturies);
    const double ParallaxDegrees = 0.950724 + SumSeries(ParallaxTerms, Args, CosF);
    const float SinParallax = std::sin(static_cast<float>(ParallaxDegrees * DegToRad));

    FEclipticPosition Moon;
    Moon.Longitude = Args.MeanLongitude + SumSeries(LongitudeTerms, Args, SinF);
    Moon.Latitude = SumSeries(LatitudeTerms, Args, SinF);
    // The sine of the parallax is the Earth's radius over the distance. The mean parallax of
    // 0.950724 degrees gives about 0.00257 AU.
    Moon.Distance = EarthRadiusAU / SinParallax;
    // The factor is the moon's radius in Earth radii; times the sine of the parallax it becomes
    // radius over distance.
    Moon.AngularRadius = AtanF(0.27239930860057154 * SinParallax);

    // Wrapped before scaling to days, so a moon slightly behind the sun has an age of almost a
    // full month and not a negative one.
    MoonAge = WrapAngle(Moon.Longitude * DegToRad - SunEphemeris.eclipticLongitude) * SynodicMonth * InvTwoPi;
    return Moon;
}

// Repeats the step from an estimated event to a better one: go to the estimate, evaluate the body
// there and take the event found. -1 means no event, which cannot clash with a date in the
// calendar. The shared instant is left at the last estimate tried, so callers must restore it.
// Passes must be at least 1, or the input is returned unchecked.
double FSkyCalculator::ReevaluateEvent(double Instant, int32 Passes, FSeries Series, double FEphemerisEvents::*Event)
{
    double Change = 0.0;
    for (int32 Pass = 0; Pass < Passes; ++Pass)
    {
        if (Instant == -1.0)
        {
            return -1.0;
        }
        MoveInstant(Instant);
        FEphemerisEvents Next;
        MakeEphemeris((this->*Series)(), &Next);
        Change = std::fabs(Instant - Next.*Event);
        Instant = Next.*Event;
    }
    // The last pass may move the event by one second at most. If that pass found no event, the
    // change is the whole Julian date, so this also yields -1.
    return Change <= DaysPerSecond ? Instant : -1.0;
}

void FSkyCalculator::RefineEvents(FEphemeris& Record, FEphemerisEvents& Events, int32 Passes, FSeries Series)
{
    // Each event starts from its own first estimate, so the instant left behind by one does not
    // affect the next.
    Events.Rise = ReevaluateEvent(Events.Rise, Passes, Series, &FEphemerisEvents::Rise);
    Events.Set = ReevaluateEvent(Events.Set, Passes, Series, &FEphemerisEvents::Set);
    Events.Transit = ReevaluateEvent(Events.Transit, Passes, Series, &FEphemerisEvents::Transit);
    // The record takes floats, which step by 0.25 day near Julian date 2451545; Events keeps the
    // times in double.
    Record.rise = static_cast<float>(Events.Rise);
    Record.set = static_cast<float>(Events.Set);
    Record.transit = static_cast<float>(Events.Transit);
    Record.transitElevation = 0.f;
    if (Events.Transit != -1.0)
    {
        // The body has moved since the requested instant, so its height is taken at the refined
        // transit. Without a transit the 0 above stands.
        MoveInstant(Events.Transit);
        Record.transitElevation = MakeEphemeris((this->*Series)()).transitElevation;
    }
}

void FSkyCalculator::ComputeSunAndMoon()
{
    const double Instant = JulianDate;

    SunEphemeris = MakeEphemeris(ComputeSunEcliptic(), &SunEvents);
    RefineEvents(SunEphemeris, SunEvents, SunPasses, &FSkyCalculator::SunSeries);

    // Without this the moon would be computed at the last instant tried for the sun.
    MoveInstant(Instant);
    MoonEphemeris = MakeEphemeris(ComputeMoonEcliptic(), &MoonEvents);
    // Saved because refining the moon's events evaluates its series at other instants, which
    // overwrites MoonAge.
    const double Age = MoonAge;
    RefineEvents(MoonEphemeris, MoonEvents, MoonPasses, &FSkyCalculator::ComputeMoonEcliptic);

    MoveInstant(Instant);
    MoonAge = Age;

    // Illuminated part of the moon's disc from its elongation, in single precision.
    const float Dec = MoonEphemeris.declination;
    const float SunDec = SunEphemeris.declination;
    // Cosine of the angle between the two bodies. The result is a percentage: 0 degrees apart
    // gives 0, 90 gives 50 and 180 gives 100.
    const float Elongation = std::sin(Dec) * std::sin(SunDec) +
                             std::cos(Dec) * std::cos(SunDec) * std::cos(MoonEphemeris.rightAscension - SunEphemeris.rightAscension);
    MoonEphemeris.illuminationPhase = (1.f - static_cast<float>(ClampUnit(Elongation))) * 50.f;
}

FMoonOrientation FSkyCalculator::ComputeMoonOrientation()
{
    const double T = JulianCenturies;
    const FEclipticPosition Moon = ComputeMoonEcliptic();
    // Longitude of the ascending node in radians. It runs backwards, one turn in about 18.6 years,
    // and needs no wrapping because it is used only inside sines and cosines.
    const double Node = 2.182439257173041 - 33.757045547842175 * T + 3.6236526938279465e-05 * T * T + 3.7340435603913916e-08 * T * T * T -
                        9.18642718333881e-10 * T * T * T * T;
    const float Libration = LibrationInLatitude(Moon, Node);
    // Sidereal time follows the Earth's rotation, so it takes the Universal Time date, while T
    // above is on Terrestrial Time.
    const double Theta = LocalSiderealTime(JulianDate);

    FMoonOrientation Orientation;
    Orientation.AxisAngle = AxisPositionAngle(MoonEphemeris.rightAscension, Node, Libration);
    Orientation.BrightLimbAngle = BrightLimbPositionAngle(MoonEphemeris, SunEphemeris);
    Orientation.ParallacticAngle = ParallacticAngle(MoonEphemeris, static_cast<float>(ObserverLatitude), Theta);
    Orientation.SiderealTime = Theta;
    return Orientation;
}
