/*
 * Hands the module system a factory for the Lorvex module together with the classes, struct and
 * enums it contributes to reflection.
 */
#include "LXBarrel.h"
#include "LXBullet.h"
#include "LXMaterialResponseMap.h"
#include "TurretPawn.h"
#include "object/ModuleManager.h"

namespace
{
/// Module "Lorvex"; its start-up and shut-down hooks have no work.
class FLorvexModule final : public IModuleInterface
{
public:
    void StartupModule() override {}
    void ShutdownModule() override {}
    bool IsGameModule() const override { return true; }
};

// These lists hold function addresses, not results, so evaluating the arguments during static
// initialization builds no class or enum.
const FModuleRegistration GLorvexModule("Lorvex", "/Script/Lorvex", [] { return std::make_unique<FLorvexModule>(); },
    {&ALXBullet::StaticClass, &ULXMaterialResponseMap::StaticClass, &ULXBarrel::StaticClass, &ATurretPawn::StaticClass},
    {&FLXMaterialResponseMapEntry::StaticStruct}, {&StaticEnum<ELXAtmosphereType>, &StaticEnum<EPenTraceType>, &StaticEnum<EFireMode>});
} // namespace
