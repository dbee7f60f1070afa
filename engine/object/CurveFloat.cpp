/*
 * Registers the reflected class on the first StaticClass call, with the curve as an editable
 * property and its evaluation as a pure function.
 */
#include "object/CurveFloat.h"

#include "object/Reflection.h"

UClass* UCurveFloat::StaticClass()
{
    static UClass* Class = DefineClass<UCurveFloat>("/Script/Engine", "CurveFloat", CLASS_None, [](TClassBuilder<UCurveFloat>& B) {
        B.Property("FloatCurve", &UCurveFloat::FloatCurve, Reflect::Edit);
        B.Function("GetFloatValue", &UCurveFloat::GetFloatValue, Reflect::Pure, {"InTime"});
    });
    return Class;
}

UCurveFloat::UCurveFloat() = default;
