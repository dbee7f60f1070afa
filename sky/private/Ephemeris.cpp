#include "Ephemeris.h"

#include "object/Reflection.h"

UScriptStruct* FEphemeris::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FEphemeris>("/Script/SkyPlugin", "Ephemeris", [](TStructBuilder<FEphemeris>& B) {
        constexpr EPropertyFlags Flags = CPF_EditAnywhere | CPF_BlueprintReadWrite;
        B.Property("azimuth", &FEphemeris::azimuth, Flags);
        B.Property("elevation", &FEphemeris::elevation, Flags);
        B.Property("rise", &FEphemeris::rise, Flags);
        B.Property("set", &FEphemeris::set, Flags);
        B.Property("transit", &FEphemeris::transit, Flags);
        B.Property("transitElevation", &FEphemeris::transitElevation, Flags);
        B.Property("distance", &FEphemeris::distance, Flags);
        B.Property("rightAscension", &FEphemeris::rightAscension, Flags);
        B.Property("declination", &FEphemeris::declination, Flags);
        B.Property("illuminationPhase", &FEphemeris::illuminationPhase, Flags);
        B.Property("eclipticLongitude", &FEphemeris::eclipticLongitude, Flags);
        B.Property("eclipticLatitude", &FEphemeris::eclipticLatitude, Flags);
        B.Property("angularRadius", &FEphemeris::angularRadius, Flags);
    });
    return Struct;
}
