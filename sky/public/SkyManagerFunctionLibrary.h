#pragma once

// Script access to a world's sky manager.

#include "world/BlueprintFunctionLibrary.h"

class ASkyManager;

/// Finds the sky manager of a world; never creates one.
class USkyManagerFunctionLibrary : public UBlueprintFunctionLibrary
{
public:
    using Super = UBlueprintFunctionLibrary;
    /// Reflected class "SkyManagerFunctionLibrary".
    static UClass* StaticClass();

    /// The first sky manager of the context object's world, or null (also for a null context or
    /// one without a world).
    static ASkyManager* GetSkyManager(UObject* WorldContextObject);
};
