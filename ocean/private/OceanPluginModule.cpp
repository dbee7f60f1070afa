/*
 * Registers the module "OceanPlugin" while the program's static objects are constructed. The
 * reflected classes, structs and enum are handed over as pointers to their getter functions, which
 * are not called here, so this initialiser itself needs no reflection data.
 */
#include "FollowMethod.h"
#include "InfiniteSystemComponent.h"
#include "OceanManager.h"
#include "WaveParameter.h"
#include "WaveSetParameters.h"
#include "object/ModuleManager.h"

namespace
{
/// Module "OceanPlugin"; its start-up and shut-down hooks have no work.
class FOceanPluginModule final : public IModuleInterface
{
public:
    void StartupModule() override {}
    void ShutdownModule() override {}
    bool IsGameModule() const override { return true; }
};

const FModuleRegistration GOceanPluginModule("OceanPlugin", "/Script/OceanPlugin", [] { return std::make_unique<FOceanPluginModule>(); },
    {&AOceanManager::StaticClass, &UInfiniteSystemComponent::StaticClass}, {&FWaveParameter::StaticStruct, &FWaveSetParameters::StaticStruct},
    {&StaticEnum<EFollowMethod>});
} // namespace
