#include "WaveParameter.h"

#include "object/Reflection.h"

UScriptStruct* FWaveParameter::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FWaveParameter>("/Script/OceanPlugin", "WaveParameter", [](TStructBuilder<FWaveParameter>& B) {
        B.Property("Rotation", &FWaveParameter::Rotation, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Length", &FWaveParameter::Length, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Amplitude", &FWaveParameter::Amplitude, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Steepness", &FWaveParameter::Steepness, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("TimeScale", &FWaveParameter::TimeScale, CPF_EditAnywhere | CPF_BlueprintReadWrite);
    });
    return Struct;
}
