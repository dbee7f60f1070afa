/*
 * Offers the sky calculation to the engine as an actor. The three public calculations pass place,
 * zone and date to Calculate, which sets the instant and computes both sun and moon whichever was
 * asked for; they then read their answer from the shared Sky member, convert units and return it.
 * Work is done on request: Tick only forwards to the base class. A rejected date gives a default
 * result, so callers that need to tell it from a real one must validate the date themselves.
 */
#include "SkyManager.h"

#include "SkyMath.h"
#include "TimeManager.h"
#include "TimePluginModule.h"
#include "object/Reflection.h"

#include <cmath>

using namespace SkyMath;

namespace
{
/// Kilometres in an astronomical unit.
constexpr double KilometresPerAU = 149597870.691;
} // namespace

UClass* ASkyManager::StaticClass()
{
    // The function-local static builds the class on the first call, and later calls return the
    // same pointer.
    static UClass* Class = DefineClass<ASkyManager>("/Script/SkyPlugin", "SkyManager", CLASS_None, [](TClassBuilder<ASkyManager>& B) {
        B.Property("moonIll_out", &ASkyManager::moonIll_out, Reflect::ReadOnly);
        B.Property("moonP_out", &ASkyManager::moonP_out, Reflect::ReadOnly);
        B.Property("moonBL_out", &ASkyManager::moonBL_out, Reflect::ReadOnly);
        B.Property("moonPar_out", &ASkyManager::moonPar_out, Reflect::ReadOnly);
        B.Property("SolarTime", &ASkyManager::SolarTime, Reflect::ReadOnly);
        B.Property("LocalClockTime", &ASkyManager::LocalClockTime, Reflect::ReadOnly);
        B.Property("TimeCorrection", &ASkyManager::TimeCorrection, Reflect::ReadOnly);
        B.Property("DayOfYear", &ASkyManager::DayOfYear, Reflect::ReadOnly);
        B.Property("EoT", &ASkyManager::EoT, Reflect::ReadOnly);
        B.Property("SolarAltAngle", &ASkyManager::SolarAltAngle, Reflect::ReadOnly);
        B.Property("SolarDeclination", &ASkyManager::SolarDeclination, Reflect::ReadOnly);
        B.Property("SolarAzimuth", &ASkyManager::SolarAzimuth, Reflect::ReadOnly);
        B.Property("SolarHRA", &ASkyManager::SolarHRA, Reflect::ReadOnly);
        B.Property("SiderealTime", &ASkyManager::SiderealTime, Reflect::ReadOnly);
        B.Property("LunarAltAngle", &ASkyManager::LunarAltAngle, Reflect::ReadOnly);
        B.Property("LunarHRA", &ASkyManager::LunarHRA, Reflect::ReadOnly);
        B.Property("LunarDeclination", &ASkyManager::LunarDeclination, Reflect::ReadOnly);
        B.Property("LunarAzimuth", &ASkyManager::LunarAzimuth, Reflect::ReadOnly);
        B.Property("LunarRightAsc", &ASkyManager::LunarRightAsc, Reflect::ReadOnly);
        B.Property("LunarElapsedDays", &ASkyManager::LunarElapsedDays, Reflect::ReadOnly);
        B.Property("JulianDateonTTscale", &ASkyManager::JulianDateonTTscale, Reflect::ReadOnly);
        B.Property("EcLongitude", &ASkyManager::EcLongitude, Reflect::ReadOnly);
        B.Property("EcLatitude", &ASkyManager::EcLatitude, Reflect::ReadOnly);
        B.Property("EcDistance", &ASkyManager::EcDistance, Reflect::ReadOnly);
        B.Property("EcDistanceRadii", &ASkyManager::EcDistanceRadii, Reflect::ReadOnly);
        B.Property("PartL", &ASkyManager::PartL, Reflect::ReadOnly);
        B.Property("PartM", &ASkyManager::PartM, Reflect::ReadOnly);
        B.Property("PartF", &ASkyManager::PartF, Reflect::ReadOnly);
        B.Property("LunarPhase_Fraction", &ASkyManager::LunarPhase_Fraction, Reflect::ReadOnly);
        B.Property("LunarPhase_Phase", &ASkyManager::LunarPhase_Phase, Reflect::ReadOnly);
        B.Property("LunarPhase_Angle", &ASkyManager::LunarPhase_Angle, Reflect::ReadOnly);
        B.Property("LunarParallax", &ASkyManager::LunarParallax, Reflect::ReadOnly);
        B.Property("LunarAngularRadius", &ASkyManager::LunarAngularRadius, Reflect::ReadOnly);
        B.Property("LunarAdjustedAngularRadious", &ASkyManager::LunarAdjustedAngularRadious, Reflect::ReadOnly);

        // The names follow the parameter order of the C++ signature, with the seven by-reference
        // outputs after Seconds. A parameter that is added or moved needs the same change here.
        B.Function("CalculateMoonAngle", &ASkyManager::CalculateMoonAngle, Reflect::Callable,
            {"Latitude2", "Longitude2", "TimeZone", "bIsDaylightSavingTime", "Year", "Month", "Day", "Hours", "Minutes", "Seconds", "moonIll2",
                "moonAngle", "moonPhaseAngle", "moonPhaseShadowAngle", "moonBL2", "moonPar2", "SiderealTime2"});
        B.Function("CalculateSunAngle", &ASkyManager::CalculateSunAngle, Reflect::Callable,
            {"Latitude2", "Longitude2", "TimeZone", "bIsDaylightSavingTime", "Year", "Month", "Day", "Hours", "Minutes", "Seconds"});
        B.Function("CalculateSunMoonAngle", &ASkyManager::CalculateSunMoonAngle, Reflect::Callable,
            {"Latitude2", "Longitude2", "TimeZone", "bIsDaylightSavingTime", "Year", "Month", "Day", "Hours", "Minutes", "Seconds"});
    });
    return Class;
}

ASkyManager::ASkyManager()
{
    PrimaryActorTick.bCanEverTick = true;
}

ASkyManager::~ASkyManager() = default;

void ASkyManager::BeginPlay()
{
    Super::BeginPlay();
    // The pointer is set here and not in the constructor. The calculations below take their date
    // as arguments and do not read it.
    TimeManager = FModuleManager::Get().LoadModuleChecked<FTimePluginModule>("TimePlugin").GetTimeManager(this);
}

void ASkyManager::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
}

// Common first half of the three calculations. When it returns false, Sky still holds the results
// of the last accepted date, so a caller must test the result before reading Sky. The instant has
// to be set first because ComputeSunAndMoon starts from the stored Julian date.
bool ASkyManager::Calculate(
    float Latitude2, float Longitude2, float TimeZone, int32 Year, int32 Month, int32 Day, int32 Hours, int32 Minutes, int32 Seconds)
{
    if (!Sky.SetInstant(Latitude2, Longitude2, TimeZone, Year, Month, Day, Hours, Minutes, Seconds))
    {
        return false;
    }
    Sky.ComputeSunAndMoon();
    return true;
}

// The daylight saving flag has no effect, so summer time must already be part of TimeZone: 14:00
// on a clock one hour ahead of zone 1 needs zone 2 to mean 12:00 UT.
FEphemeris ASkyManager::CalculateSunAngle(float Latitude2, float Longitude2, float TimeZone, bool /*bIsDaylightSavingTime*/, int32 Year, int32 Month,
    int32 Day, int32 Hours, int32 Minutes, int32 Seconds)
{
    if (!Calculate(Latitude2, Longitude2, TimeZone, Year, Month, Day, Hours, Minutes, Seconds))
    {
        return FEphemeris();
    }
    // Returned by value, so the caller's copy survives the next calculation, which overwrites Sky.
    return Sky.SunEphemeris;
}

// On a rejected date the seven outputs are left as the caller passed them; on success all of them
// are written, with angles in degrees.
FEphemeris ASkyManager::CalculateMoonAngle(float Latitude2, float Longitude2, float TimeZone, bool /*bIsDaylightSavingTime*/, int32 Year, int32 Month,
    int32 Day, int32 Hours, int32 Minutes, int32 Seconds, float& moonIll2, float& moonAngle, float& moonPhaseAngle, float& moonPhaseShadowAngle,
    float& moonBL2, float& moonPar2, float& SiderealTime2)
{
    if (!Calculate(Latitude2, Longitude2, TimeZone, Year, Month, Day, Hours, Minutes, Seconds))
    {
        return FEphemeris();
    }
    // Has to follow Calculate, since it reads the sun and moon records and the restored instant.
    // It evaluates the lunar series again and so rewrites MoonAge, with the same value because the
    // instant is the same.
    const FMoonOrientation Orientation = Sky.ComputeMoonOrientation();
    // The age in days over the length of the month is the elongation as a fraction of a turn: a
    // quarter of the month gives pi/2.
    const double PhaseAngle = Sky.MoonAge / Sky.SynodicMonth * TwoPi;
    const float CosPhase = std::cos(static_cast<float>(PhaseAngle));
    const float Parallactic = static_cast<float>(Orientation.ParallacticAngle);
    const float BrightLimb = static_cast<float>(Orientation.BrightLimbAngle);

    // Lit fraction from 0 to 1: elongation 0 gives 0, a quarter turn 0.5 and half a turn 1.
    moonIll2 = static_cast<float>((1.0 - CosPhase) * 0.5);
    // Equals 180 degrees minus the elongation during the first half of the month and rises again
    // in the second. A quarter and three quarters of the month both give 90, so this value cannot
    // tell waxing from waning.
    moonPhaseAngle = std::acos(static_cast<float>(ClampUnit(-CosPhase))) * RadToDegF;
    // Subtracting from the parallactic angle changes the reference from celestial north to the
    // observer's vertical; the shadow angle below does the same for the bright limb. Neither is
    // wrapped: a parallactic angle of -30 and a limb angle of 270 give -300.
    moonAngle = static_cast<float>((Orientation.ParallacticAngle - Orientation.AxisAngle) * RadToDeg);
    moonPhaseShadowAngle = (Parallactic - BrightLimb) * RadToDegF;
    moonBL2 = static_cast<float>(Orientation.BrightLimbAngle * RadToDeg);
    moonPar2 = static_cast<float>(Orientation.ParallacticAngle * RadToDeg);
    SiderealTime2 = static_cast<float>(Orientation.SiderealTime * RadToDeg);
    return Sky.MoonEphemeris;
}

FRotator ASkyManager::CalculateSunMoonAngle(float Latitude2, float Longitude2, float TimeZone, bool /*bIsDaylightSavingTime*/, int32 Year,
    int32 Month, int32 Day, int32 Hours, int32 Minutes, int32 Seconds)
{
    if (!Calculate(Latitude2, Longitude2, TimeZone, Year, Month, Day, Hours, Minutes, Seconds))
    {
        // The lunar fields of the actor keep their values from the last successful call.
        return FRotator(0, 0, 0);
    }
    // The record is in radians and astronomical units; the actor's fields take degrees and
    // kilometres.
    const FEphemeris& Moon = Sky.MoonEphemeris;
    LunarAltAngle = static_cast<float>(Moon.elevation * RadToDeg);
    LunarHRA = 0.f;
    LunarDeclination = static_cast<float>(Moon.declination * RadToDeg);
    LunarAzimuth = static_cast<float>(Moon.azimuth * RadToDeg);
    LunarRightAsc = static_cast<float>(Moon.rightAscension * RadToDeg);
    EcLongitude = 0.f;
    EcLatitude = 0.f;
    // A distance of 0.00257 AU becomes about 384,467 km.
    EcDistance = static_cast<float>(Moon.distance * KilometresPerAU);
    LunarAngularRadius = 0.f;
    return FRotator(static_cast<float>(Moon.azimuth * RadToDeg), static_cast<float>(Moon.elevation * RadToDeg), 0.f);
}
