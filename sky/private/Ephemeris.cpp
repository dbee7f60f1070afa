/*
 * Exposes the fields of a body's sky position record as editable properties, built on the first
 * call and shared by later ones.
 */
#include "Ephemeris.h"

#include "object/Reflection.h"

UScriptStruct* FEphemeris::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FEphemeris>("/Script/SkyPlugin", "Ephemeris", [](TStructBuilder<FEphemeris>& B) {
        B.Property("azimuth", &FEphemeris::azimuth, Reflect::Edit);
        B.Property("elevation", &FEphemeris::elevation, Reflect::Edit);
        B.Property("rise", &FEphemeris::rise, Reflect::Edit);
        // MakeEphemeris fills rise, set and transit with Julian dates narrowed to float. Near
        // 2,460,000 a float moves in steps of 0.25 day, so these are coarse; its OutEvents
        // parameter hands out the values before narrowing.
        B.Property("set", &FEphemeris::set, Reflect::Edit);
        B.Property("transit", &FEphemeris::transit, Reflect::Edit);
        B.Property("transitElevation", &FEphemeris::transitElevation, Reflect::Edit);
        B.Property("distance", &FEphemeris::distance, Reflect::Edit);
        B.Property("rightAscension", &FEphemeris::rightAscension, Reflect::Edit);
        B.Property("declination", &FEphemeris::declination, Reflect::Edit);
        B.Property("illuminationPhase", &FEphemeris::illuminationPhase, Reflect::Edit);
        B.Property("eclipticLongitude", &FEphemeris::eclipticLongitude, Reflect::Edit);
        B.Property("eclipticLatitude", &FEphemeris::eclipticLatitude, Reflect::Edit);
        B.Property("angularRadius", &FEphemeris::angularRadius, Reflect::Edit);
    });
    return Struct;
}
