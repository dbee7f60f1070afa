#include "WaveSetParameters.h"

#include "object/Reflection.h"

UScriptStruct* FWaveSetParameters::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FWaveSetParameters>(
        "/Script/OceanPlugin", "WaveSetParameters", [](TStructBuilder<FWaveSetParameters>& B) {
            constexpr EPropertyFlags Flags = CPF_EditAnywhere | CPF_BlueprintReadWrite;
            B.Property("Wave01", &FWaveSetParameters::Wave01, Flags);
            B.Property("Wave02", &FWaveSetParameters::Wave02, Flags);
            B.Property("Wave03", &FWaveSetParameters::Wave03, Flags);
            B.Property("Wave04", &FWaveSetParameters::Wave04, Flags);
            B.Property("Wave05", &FWaveSetParameters::Wave05, Flags);
            B.Property("Wave06", &FWaveSetParameters::Wave06, Flags);
            B.Property("Wave07", &FWaveSetParameters::Wave07, Flags);
            B.Property("Wave08", &FWaveSetParameters::Wave08, Flags);
        });
    return Struct;
}
