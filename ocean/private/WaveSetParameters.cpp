#include "WaveSetParameters.h"

#include "object/Reflection.h"

UScriptStruct* FWaveSetParameters::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FWaveSetParameters>("/Script/OceanPlugin", "WaveSetParameters", [](TStructBuilder<FWaveSetParameters>& B) {
        B.Property("Wave01", &FWaveSetParameters::Wave01, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Wave02", &FWaveSetParameters::Wave02, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Wave03", &FWaveSetParameters::Wave03, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Wave04", &FWaveSetParameters::Wave04, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Wave05", &FWaveSetParameters::Wave05, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Wave06", &FWaveSetParameters::Wave06, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Wave07", &FWaveSetParameters::Wave07, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Wave08", &FWaveSetParameters::Wave08, CPF_EditAnywhere | CPF_BlueprintReadWrite);
    });
    return Struct;
}
