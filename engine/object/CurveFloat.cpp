#include "object/CurveFloat.h"

#include "object/Reflection.h"

UClass* UCurveFloat::StaticClass()
{
    static UClass* Class = DefineClass<UCurveFloat>("/Script/Engine", "CurveFloat", CLASS_None, [](TClassBuilder<UCurveFloat>& B) {
        B.Property("FloatCurve", &UCurveFloat::FloatCurve, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Function("GetFloatValue", &UCurveFloat::GetFloatValue, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InTime"});
    });
    return Class;
}

UCurveFloat::UCurveFloat() = default;
