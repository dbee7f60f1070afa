#include "Ephemeris.h"
#include "SkyManager.h"
#include "SkyManagerFunctionLibrary.h"
#include "object/ModuleManager.h"

namespace
{
/// Module "SkyPlugin"; its start-up and shut-down hooks have no work.
class FSkyPluginModule final : public IModuleInterface
{
};

const FModuleRegistration GSkyPluginModule("SkyPlugin", "/Script/SkyPlugin", [] { return std::make_unique<FSkyPluginModule>(); },
    {&ASkyManager::StaticClass, &USkyManagerFunctionLibrary::StaticClass}, {&FEphemeris::StaticStruct});
} // namespace
