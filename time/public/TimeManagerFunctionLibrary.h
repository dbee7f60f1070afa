#pragma once

// Script access to the world's time manager.

#include "world/BlueprintFunctionLibrary.h"

class ATimeManager;

/// Finds (and if needed creates) the time manager of a world.
class UTimeManagerFunctionLibrary : public UBlueprintFunctionLibrary
{
public:
    using Super = UBlueprintFunctionLibrary;
    /// Reflected class "TimeManagerFunctionLibrary".
    static UClass* StaticClass();

    /// The single time manager of the context object's world, spawned at the origin when there is
    /// none; extra managers are destroyed. Null for a null context or one without a world.
    static ATimeManager* GetTimeManager(UObject* WorldContextObject);
};
