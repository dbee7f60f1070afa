#include "object/RichCurve.h"

#include "object/Reflection.h"

#include <algorithm>

template <>
UEnum* StaticEnum<ERichCurveInterpMode>()
{
    static UEnum* Enum = DefineEnum<ERichCurveInterpMode>(
        "/Script/Engine", "ERichCurveInterpMode", {{"RCIM_Linear", RCIM_Linear}, {"RCIM_Constant", RCIM_Constant}, {"RCIM_Cubic", RCIM_Cubic}});
    return Enum;
}

UScriptStruct* FRichCurveKey::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FRichCurveKey>("/Script/Engine", "RichCurveKey", [](TStructBuilder<FRichCurveKey>& B) {
        B.Property("InterpMode", &FRichCurveKey::InterpMode, Reflect::Edit);
        B.Property("Time", &FRichCurveKey::Time, Reflect::Edit);
        B.Property("Value", &FRichCurveKey::Value, Reflect::Edit);
        B.Property("ArriveTangent", &FRichCurveKey::ArriveTangent, Reflect::Edit);
        B.Property("LeaveTangent", &FRichCurveKey::LeaveTangent, Reflect::Edit);
    });
    return Struct;
}

UScriptStruct* FRichCurve::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FRichCurve>(
        "/Script/Engine", "RichCurve", [](TStructBuilder<FRichCurve>& B) { B.Property("Keys", &FRichCurve::Keys, Reflect::Edit); });
    return Struct;
}

int32 FRichCurve::AddKey(float InTime, float InValue, ERichCurveInterpMode InterpMode, float ArriveTangent, float LeaveTangent)
{
    int32 Index = Keys.Num();
    while (Index > 0 && Keys[Index - 1].Time > InTime)
    {
        --Index;
    }
    FRichCurveKey Key;
    Key.InterpMode = InterpMode;
    Key.Time = InTime;
    Key.Value = InValue;
    Key.ArriveTangent = ArriveTangent;
    Key.LeaveTangent = LeaveTangent;
    Keys.Insert(Key, Index);
    return Index;
}

float FRichCurve::Eval(float InTime) const
{
    if (Keys.IsEmpty())
    {
        return 0.f;
    }
    if (!(InTime > Keys[0].Time)) // also a NaN time
    {
        return Keys[0].Value;
    }
    if (InTime >= Keys.Last().Time)
    {
        return Keys.Last().Value;
    }
    // First key after InTime; the segment starts at the key before it, so its span is positive.
    const FRichCurveKey* Begin = Keys.GetData();
    const FRichCurveKey* Next = std::upper_bound(
        Begin, Begin + Keys.Num(), InTime, [](float Time, const FRichCurveKey& Key) { return Time < Key.Time; });
    // Keys written straight into the array (through reflection) may be out of order or NaN;
    // the segment found must still lie inside it.
    if (Next == Begin)
    {
        return Keys[0].Value;
    }
    if (Next == Begin + Keys.Num())
    {
        return Keys.Last().Value;
    }
    const FRichCurveKey& A = *(Next - 1);
    const FRichCurveKey& B = *Next;
    const float Span = B.Time - A.Time;
    const float Alpha = (InTime - A.Time) / Span;
    if (!(Alpha >= 0.f && Alpha <= 1.f)) // only keys out of order or not finite get here
    {
        return A.Value;
    }
    switch (A.InterpMode.GetValue())
    {
    case RCIM_Constant:
        return A.Value;
    case RCIM_Cubic:
    {
        // Bezier form of the Hermite segment: control points a third of the span along the tangents.
        const float P0 = A.Value;
        const float P1 = A.Value + A.LeaveTangent * Span / 3.f;
        const float P2 = B.Value - B.ArriveTangent * Span / 3.f;
        const float P3 = B.Value;
        const float U = 1.f - Alpha;
        return U * U * U * P0 + 3.f * U * U * Alpha * P1 + 3.f * U * Alpha * Alpha * P2 + Alpha * Alpha * Alpha * P3;
    }
    default:
        return A.Value + (B.Value - A.Value) * Alpha;
    }
}
