#pragma once

// The offsets that expand one wave cluster into eight waves.

#include "WaveParameter.h"

struct FWaveSetParameters
{
public:
    /// Reflected struct "WaveSetParameters".
    static UScriptStruct* StaticStruct();

    /// Number of wave slots in a set.
    static constexpr int32 NumWaves = 8;

    // Offsets of the eight slots. Rotation in turns is added to the cluster's; length, amplitude,
    // steepness and time scale are factors of the cluster's. A default set is the built-in table.

    /// Offsets of slot 1.
    FWaveParameter Wave01{0.f, 1.05f, 1.4f, 1.2f, 1.f};
    /// Offsets of slot 2.
    FWaveParameter Wave02{-0.05f, 0.65f, 1.1f, 0.6f, 1.f};
    /// Offsets of slot 3.
    FWaveParameter Wave03{0.045f, 1.85f, 2.1f, 1.35f, 1.f};
    /// Offsets of slot 4.
    FWaveParameter Wave04{0.02f, 0.65f, 0.9f, 0.9f, 1.f};
    /// Offsets of slot 5.
    FWaveParameter Wave05{-0.015f, 1.28f, 1.854f, 1.2f, 1.f};
    /// Offsets of slot 6.
    FWaveParameter Wave06{0.065f, 0.75f, 1.15f, 0.5f, 1.f};
    /// Offsets of slot 7.
    FWaveParameter Wave07{0.01f, 1.15f, 1.55f, 1.15f, 1.f};
    /// Offsets of slot 8.
    FWaveParameter Wave08{-0.04f, 1.45f, 1.75f, 0.45f, 1.f};

    /// The offsets of slot Index, 0..NumWaves-1 (Wave01 is 0).
    const FWaveParameter& GetWave(int32 Index) const
    {
        static constexpr FWaveParameter FWaveSetParameters::*Slots[NumWaves] = {&FWaveSetParameters::Wave01, &FWaveSetParameters::Wave02,
            &FWaveSetParameters::Wave03, &FWaveSetParameters::Wave04, &FWaveSetParameters::Wave05, &FWaveSetParameters::Wave06,
            &FWaveSetParameters::Wave07, &FWaveSetParameters::Wave08};
        check(Index >= 0 && Index < NumWaves);
        return this->*Slots[Index];
    }
};
