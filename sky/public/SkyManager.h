#pragma once

// The sky manager: sun and moon positions, rise, set, transit and phase for a
// local date, time and place, computed on request.

#include "Ephemeris.h"
#include "SkyCalculator.h"
#include "core/math/Rotator.h"
#include "world/Actor.h"

class ATimeManager;

/// Placed by content to ask for the sun and the moon; does no per-frame work.
class ASkyManager : public AActor
{
public:
    using Super = AActor;
    /// Reflected class "SkyManager".
    static UClass* StaticClass();

    ASkyManager();
    ~ASkyManager() override;

    // ---- Reflected properties (read-only for content) -----------------------------------
    // Only CalculateSunMoonAngle writes any of them: the Lunar* and Ec* values it names.

    float moonIll_out = 0.f;                 // unused, 0
    float moonP_out = 0.f;                   // unused, 0
    float moonBL_out = 0.f;                  // unused, 0
    float moonPar_out = 0.f;                 // unused, 0
    float SolarTime = 0.f;                   // unused, 0
    float LocalClockTime = 0.f;              // unused, 0
    float TimeCorrection = 0.f;              // unused, 0
    int32 DayOfYear = 0;                     // unused, 0
    float EoT = 0.f;                         // unused, 0
    float SolarAltAngle = 0.f;               // unused, 0
    float SolarDeclination = 0.f;            // unused, 0
    float SolarAzimuth = 0.f;                // unused, 0
    float SolarHRA = 0.f;                    // unused, 0
    float SiderealTime = 0.f;                // unused, 0
    float LunarAltAngle = 0.f;               // moon's apparent altitude, degrees
    float LunarHRA = 0.f;                    // always set to 0
    float LunarDeclination = 0.f;            // moon's topocentric declination, degrees
    float LunarAzimuth = 0.f;                // moon's azimuth from north through east, degrees
    float LunarRightAsc = 0.f;               // moon's topocentric right ascension, degrees
    float LunarElapsedDays = 0.f;            // unused, 0
    float JulianDateonTTscale = 0.f;         // unused, 0
    float EcLongitude = 0.f;                 // always set to 0
    float EcLatitude = 0.f;                  // always set to 0
    float EcDistance = 0.f;                  // moon's distance from the observer, km
    float EcDistanceRadii = 0.f;             // unused, 0
    float PartL = 0.f;                       // unused, 0
    float PartM = 0.f;                       // unused, 0
    float PartF = 0.f;                       // unused, 0
    float LunarPhase_Fraction = 0.f;         // unused, 0
    float LunarPhase_Phase = 0.f;            // unused, 0
    float LunarPhase_Angle = 0.f;            // unused, 0
    float LunarParallax = 0.f;               // unused, 0
    float LunarAngularRadius = 0.f;          // always set to 0
    float LunarAdjustedAngularRadious = 0.f; // unused, 0

    // ---- Reflected functions ---------------------------------------------------------------
    // Inputs: latitude and longitude in degrees (north and east positive), the time zone in hours
    // east of UT (truncated to whole hours), a daylight-saving flag that nothing reads, and a local
    // civil date and time. An invalid date, or one that the time zone moves outside years
    // 1..9999, gives the neutral result and changes nothing.

    /// The moon's record (re-evaluated rise, set, transit; illumination) and seven outputs in
    /// degrees or fractions: illuminated fraction from the age, axis angle from the parallactic
    /// angle, phase angle, shadow angle, bright-limb angle, parallactic angle, sidereal time.
    FEphemeris CalculateMoonAngle(float Latitude2, float Longitude2, float TimeZone, bool bIsDaylightSavingTime, int32 Year, int32 Month, int32 Day,
        int32 Hours, int32 Minutes, int32 Seconds, float& moonIll2, float& moonAngle, float& moonPhaseAngle, float& moonPhaseShadowAngle,
        float& moonBL2, float& moonPar2, float& SiderealTime2);
    /// The sun's record with re-evaluated rise, set and transit.
    FEphemeris CalculateSunAngle(float Latitude2, float Longitude2, float TimeZone, bool bIsDaylightSavingTime, int32 Year, int32 Month, int32 Day,
        int32 Hours, int32 Minutes, int32 Seconds);
    /// Writes the moon's Lunar* and Ec* properties; returns Pitch = moon azimuth, Yaw = moon
    /// elevation (degrees), Roll = 0.
    FRotator CalculateSunMoonAngle(float Latitude2, float Longitude2, float TimeZone, bool bIsDaylightSavingTime, int32 Year, int32 Month, int32 Day,
        int32 Hours, int32 Minutes, int32 Seconds);

    // ---- Engine overrides -------------------------------------------------------------------

    /// Makes sure the world has its time manager.
    void BeginPlay() override;
    /// Forwards to the actor's Tick; DeltaSeconds in s.
    void Tick(float DeltaSeconds) override;

    // ---- Plain members (not reflected) -------------------------------------------------------

    /// The world's time manager found at BeginPlay; read by nothing, does not keep it alive.
    ATimeManager* TimeManager = nullptr;
    /// The instant, the observer and the sun's and moon's records of the latest calculation.
    FSkyCalculator Sky;

private:
    /// Sets the instant and computes both records; false (nothing changed) for an invalid instant.
    bool Calculate(float Latitude2, float Longitude2, float TimeZone, int32 Year, int32 Month, int32 Day, int32 Hours, int32 Minutes, int32 Seconds);
};
