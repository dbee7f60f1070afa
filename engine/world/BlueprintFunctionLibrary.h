#pragma once

// Base of classes that hold only static script functions.

#include "object/Object.h"

class UBlueprintFunctionLibrary : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "BlueprintFunctionLibrary"
};
