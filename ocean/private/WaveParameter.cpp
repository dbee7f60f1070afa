#include "WaveParameter.h"

#include "object/Reflection.h"

UScriptStruct* FWaveParameter::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FWaveParameter>("/Script/OceanPlugin", "WaveParameter", [](TStructBuilder<FWaveParameter>& B) {
        constexpr EPropertyFlags Flags = CPF_EditAnywhere | CPF_BlueprintReadWrite;
        B.Property("Rotation", &FWaveParameter::Rotation, Flags);
        B.Property("Length", &FWaveParameter::Length, Flags);
        B.Property("Amplitude", &FWaveParameter::Amplitude, Flags);
        B.Property("Steepness", &FWaveParameter::Steepness, Flags);
        B.Property("TimeScale", &FWaveParameter::TimeScale, Flags);
    });
    return Struct;
}
