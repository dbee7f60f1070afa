// Status section of the sky: the time manager's local date and time, the sun's
// elevation and azimuth and the moon's elevation and lit fraction, computed by
// the first sky manager for the time manager's place and time zone.

#include "StatusLine.h"

#include "SkyManager.h"
#include "SkyManagerFunctionLibrary.h"
#include "TimeManager.h"

#include "world/ActorIterator.h"
#include "world/World.h"

#include <cstdio>

namespace
{
constexpr double RadToDeg = 57.29577791868205;

std::string SkyStatus(UWorld& World)
{
    // Look only: the time manager's getter would also destroy extras or spawn one.
    TActorIterator<ATimeManager> Clocks(&World);
    if (!Clocks)
    {
        return std::string();
    }
    const ATimeManager& Clock = **Clocks;
    const FTimeDate& Now = Clock.CurrentLocalTime;
    char Text[256];
    int Length = std::snprintf(
        Text, sizeof(Text), "sky %04d-%02d-%02d %02d:%02d:%02d", Now.Year, Now.Month, Now.Day, Now.Hour, Now.Minute, Now.Second);

    ASkyManager* Sky = USkyManagerFunctionLibrary::GetSkyManager(&World);
    if (Sky && Length > 0)
    {
        const float Zone = static_cast<float>(Clock.OffsetUTC + Clock.OffsetDST);
        const bool bDaylightSaving = Clock.OffsetDST != 0;
        const FEphemeris Sun = Sky->CalculateSunAngle(
            Clock.Latitude, Clock.Longitude, Zone, bDaylightSaving, Now.Year, Now.Month, Now.Day, Now.Hour, Now.Minute, Now.Second);
        float Ill = 0, Angle = 0, Phase = 0, Shadow = 0, Limb = 0, Parallactic = 0, Sidereal = 0;
        const FEphemeris Moon = Sky->CalculateMoonAngle(Clock.Latitude, Clock.Longitude, Zone, bDaylightSaving, Now.Year, Now.Month, Now.Day,
            Now.Hour, Now.Minute, Now.Second, Ill, Angle, Phase, Shadow, Limb, Parallactic, Sidereal);
        std::snprintf(Text + Length, sizeof(Text) - static_cast<size_t>(Length), " sun el=%.2f az=%.2f moon el=%.2f lit=%.3f",
            Sun.elevation * RadToDeg, Sun.azimuth * RadToDeg, Moon.elevation * RadToDeg, Moon.illuminationPhase / 100.0);
    }
    return Text;
}

const FStatusLine::FRegistrar GSkyStatus("sky", &SkyStatus);
} // namespace
