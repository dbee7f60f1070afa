#pragma once

// A curve of float keys over time with linear, constant or cubic segments and constant
// extrapolation past either end.

#include "core/Array.h"
#include "object/EnumAsByte.h"

class UEnum;
class UScriptStruct;
template <typename E>
UEnum* StaticEnum();

/// How the segment that starts at a key interpolates to the next key.
enum ERichCurveInterpMode : int
{
    RCIM_Linear,   // straight line to the next key
    RCIM_Constant, // holds this key's value until the next key
    RCIM_Cubic,    // cubic through both keys with this key's leave and the next key's arrive tangent
};

template <>
UEnum* StaticEnum<ERichCurveInterpMode>();

struct FRichCurveKey
{
    static UScriptStruct* StaticStruct(); // reflected struct "RichCurveKey"

    TEnumAsByte<ERichCurveInterpMode> InterpMode = RCIM_Linear; // segment from this key to the next
    float Time = 0.f;                                           // key time, in the curve's time unit
    float Value = 0.f;                                          // value at Time
    float ArriveTangent = 0.f;                                  // slope (value per time unit) entering the key, for cubic segments
    float LeaveTangent = 0.f;                                   // slope (value per time unit) leaving the key, for cubic segments
};

struct FRichCurve
{
public:
    static UScriptStruct* StaticStruct(); // reflected struct "RichCurve"

    TArray<FRichCurveKey> Keys; // ordered by time; a later key of equal time follows the earlier

    /// Adds a key in time order (after keys of the same time); returns its index.
    int32 AddKey(float InTime, float InValue, ERichCurveInterpMode InterpMode = RCIM_Linear, float ArriveTangent = 0.f, float LeaveTangent = 0.f);
    int32 GetNumKeys() const { return Keys.Num(); } // keys
    void Reset() { Keys.Reset(); }                  // removes every key
    /// The value at InTime: 0 without keys, the end values outside the keys' span.
    float Eval(float InTime) const;
};
