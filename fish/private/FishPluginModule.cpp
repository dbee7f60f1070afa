#include "FishManager.h"
#include "FlockFish.h"
#include "object/ModuleManager.h"

namespace
{
/// Module "FishPlugin"; its start-up and shut-down hooks have no work.
class FFishPluginModule final : public IModuleInterface
{
public:
    void StartupModule() override {}
    void ShutdownModule() override {}
    bool IsGameModule() const override { return true; }
};

const FModuleRegistration GFishPluginModule(
    "FishPlugin", "/Script/FishPlugin", [] { return std::make_unique<FFishPluginModule>(); }, {&AFishManager::StaticClass, &AFlockFish::StaticClass});
} // namespace
