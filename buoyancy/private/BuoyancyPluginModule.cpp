/*
 * Registers the "BuoyancyPlugin" module with a factory for its module object and the accessors of
 * the classes and structs that belong to it.
 */
#include "AdvancedBuoyancyComponent.h"
#include "BuoyancyComponent.h"
#include "BuoyancyForceComponent.h"
#include "BuoyantDestructible.h"
#include "BuoyantDestructibleComponent.h"
#include "BuoyantMeshComponent.h"
#include "WaterHeightmapComponent.h"
#include "object/ModuleManager.h"

namespace
{
/// Module "BuoyancyPlugin"; its start-up and shut-down hooks have no work.
class FBuoyancyPluginModule final : public IModuleInterface
{
public:
    void StartupModule() override {}
    void ShutdownModule() override {}
    bool IsGameModule() const override { return true; }
};

// The accessors are passed as function addresses, so building these lists calls none of them.
// Classes go in the first list and structs in the second.
const FModuleRegistration GBuoyancyPluginModule("BuoyancyPlugin", "/Script/BuoyancyPlugin", [] { return std::make_unique<FBuoyancyPluginModule>(); },
    {&UBuoyancyComponent::StaticClass, &UWaterHeightmapComponent::StaticClass, &UBuoyantMeshComponent::StaticClass,
        &UBuoyancyForceComponent::StaticClass, &UAdvancedBuoyancyComponent::StaticClass, &UBuoyantDestructibleComponent::StaticClass,
        &ABuoyantDestructible::StaticClass},
    {&FStructBoneOverride::StaticStruct, &FBuoyancyVertex::StaticStruct, &FForceTriangle::StaticStruct});
} // namespace
