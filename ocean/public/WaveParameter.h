#pragma once

// One Gerstner wave, one wave cluster, or one offset of a cluster's wave slot.

#include "core/CoreTypes.h"

class UScriptStruct;

struct FWaveParameter
{
public:
    /// Reflected struct "WaveParameter".
    static UScriptStruct* StaticStruct();

    /// Direction about world Z, in turns (1 = 360 degrees), relative to the global wave direction;
    /// for an offset, added to the cluster's value.
    float Rotation = 0.45f;
    /// Wave length, cm; for an offset, a factor.
    float Length = 1200.f;
    /// Vertical amplitude, cm; for an offset, a factor.
    float Amplitude = 100.f;
    /// Horizontal displacement relative to the amplitude (unitless); for an offset, a factor.
    float Steepness = 0.8f;
    /// Angular frequency, radians of phase per second of wave time; for an offset, a factor.
    float TimeScale = 1.f;

    /// The defaults above.
    constexpr FWaveParameter() = default;
    /// Rotation in turns, length in cm, amplitude in cm, steepness, time scale in rad/s.
    constexpr FWaveParameter(float InRotation, float InLength, float InAmplitude, float InSteepness, float InTimeScale)
        : Rotation(InRotation), Length(InLength), Amplitude(InAmplitude), Steepness(InSteepness), TimeScale(InTimeScale)
    {
    }
};
