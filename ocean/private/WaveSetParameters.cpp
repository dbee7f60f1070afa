/*
 * Publishes the eight wave slots of a set as editable properties, built once on first use.
 */
#include "WaveSetParameters.h"

#include "object/Reflection.h"

UScriptStruct* FWaveSetParameters::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FWaveSetParameters>(
        "/Script/OceanPlugin", "WaveSetParameters", [](TStructBuilder<FWaveSetParameters>& B) {
            // Each slot is a whole FWaveParameter. The reflected name is a string apart from the
            // member pointer, so renaming a member does not rename its property.
            B.Property("Wave01", &FWaveSetParameters::Wave01, Reflect::Edit);
            B.Property("Wave02", &FWaveSetParameters::Wave02, Reflect::Edit);
            B.Property("Wave03", &FWaveSetParameters::Wave03, Reflect::Edit);
            B.Property("Wave04", &FWaveSetParameters::Wave04, Reflect::Edit);
            B.Property("Wave05", &FWaveSetParameters::Wave05, Reflect::Edit);
            B.Property("Wave06", &FWaveSetParameters::Wave06, Reflect::Edit);
            B.Property("Wave07", &FWaveSetParameters::Wave07, Reflect::Edit);
            B.Property("Wave08", &FWaveSetParameters::Wave08, Reflect::Edit);
        });
    return Struct;
}
