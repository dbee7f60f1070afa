/*
 * Describes FWaveParameter to the reflection system as five editable floats. The description is
 * built on the first StaticStruct call and kept in a function-local static, so later calls return
 * the same pointer.
 */
#include "WaveParameter.h"

#include "object/Reflection.h"

UScriptStruct* FWaveParameter::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FWaveParameter>("/Script/OceanPlugin", "WaveParameter", [](TStructBuilder<FWaveParameter>& B) {
        B.Property("Rotation", &FWaveParameter::Rotation, Reflect::Edit);
        B.Property("Length", &FWaveParameter::Length, Reflect::Edit);
        B.Property("Amplitude", &FWaveParameter::Amplitude, Reflect::Edit);
        B.Property("Steepness", &FWaveParameter::Steepness, Reflect::Edit);
        B.Property("TimeScale", &FWaveParameter::TimeScale, Reflect::Edit);
    });
    return Struct;
}
