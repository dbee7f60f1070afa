#pragma once

// The time module: keeps exactly one time manager in every world.

#include "object/ModuleManager.h"
#include "world/World.h"

class ATimeManager;
class UObject;

/// Module "TimePlugin". Subscribes to world initialisation between start-up and shut-down.
class FTimePluginModule : public IModuleInterface
{
public:
    /// Binds HandlePostWorldInitialization to the post-world-initialisation event.
    void StartupModule() override;
    /// Removes every binding of this module from that event.
    void ShutdownModule() override;

    /// The first time manager of the context object's world after destroying the others, or a
    /// newly spawned one (null if the spawn is refused). Null for a null context or one without a world.
    ATimeManager* GetTimeManager(UObject* WorldContextObject);

private:
    /// Destroys extra time managers of a freshly initialised world and spawns one when it has none.
    void HandlePostWorldInitialization(UWorld* World, const UWorld::InitializationValues IVS);
};
