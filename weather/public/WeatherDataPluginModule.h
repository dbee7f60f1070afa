#pragma once

// The weather module: keeps exactly one weather data manager in every world.

#include "object/ModuleManager.h"
#include "world/World.h"

class AWeatherDataManager;
class UObject;

/// Module "WeatherDataPlugin". Subscribes to world initialisation between start-up and shut-down.
class FWeatherDataPluginModule : public IModuleInterface
{
public:
    /// Binds HandlePostWorldInitialization to the post-world-initialisation event.
    void StartupModule() override;
    /// Removes every binding of this module from that event.
    void ShutdownModule() override;

    /// The first weather data manager of the context object's world after destroying the others, or
    /// a newly spawned one (null if the spawn is refused). Null for a null context or one without a world.
    AWeatherDataManager* GetWeatherDataManager(UObject* WorldContextObject);

private:
    /// Destroys extra managers of a freshly initialised world and spawns one when it has none.
    void HandlePostWorldInitialization(UWorld* World, const UWorld::InitializationValues IVS);
};
