#pragma once

// A float curve asset.

#include "object/Object.h"
#include "object/RichCurve.h"

class UCurveFloat : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "CurveFloat"

    UCurveFloat();

    FRichCurve FloatCurve; // the keys

    /// The curve's value at InTime (0 without keys, end values outside the keys).
    float GetFloatValue(float InTime) const { return FloatCurve.Eval(InTime); }
};
