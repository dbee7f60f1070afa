#pragma once

// Script access to the world's weather data manager.

#include "world/BlueprintFunctionLibrary.h"

class AWeatherDataManager;

/// Finds (and if needed creates) the weather data manager of a world.
class UWeatherDataManagerFunctionLibrary : public UBlueprintFunctionLibrary
{
public:
    using Super = UBlueprintFunctionLibrary;
    /// Reflected class "WeatherDataManagerFunctionLibrary".
    static UClass* StaticClass();

    /// The single weather data manager of the context object's world, spawned at the origin when
    /// there is none; extra managers are destroyed. Null for a null context or one without a world.
    static AWeatherDataManager* GetWeatherDataManager(UObject* WorldContextObject);
};
