/*
 * Sums the solar series into the sun's ecliptic longitude, distance and angular radius for the
 * instant last set by MoveInstant, without changing any state.
 */
#include "SkyCalculator.h"

#include "SkyMath.h"

#include <cmath>

using namespace SkyMath;

FEclipticPosition FSkyCalculator::ComputeSunEcliptic() const
{
    // The series takes time in units of 10,000 years.
    const double U = JulianCenturies * 0.01;
    double SumL = 0.0;
    double SumR = 0.0;
    for (const FSolarTerm& Term : SolarTerms)
    {
        const double A = WrapAngle(Term[2] + Term[3] * U);
        // The sums are in units of 1e-7, in radians for longitude and AU for distance.
        SumL += Term[0] * SinF(A);
        SumR += Term[1] * CosF(A);
    }
    const double Longitude = WrapAngle(WrapAngle(62833.196168 * U) + 4.9353929 + 1e-7 * SumL);

    FEclipticPosition Sun;
    Sun.Longitude = Longitude * RadToDeg - 0.00569;
    Sun.Latitude = 0.0;
    Sun.Distance = 1.0001026 + 1e-7 * SumR;
    Sun.AngularRadius = AtanF(0.004652472637378737 / Sun.Distance);
    return Sun;
}
