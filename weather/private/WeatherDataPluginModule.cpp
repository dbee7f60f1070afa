/*
 * Registers the weather plugin's reflected types and keeps a manager available in each world. The
 * initialisation event creates it early, and the getter repeats the same find-or-spawn step on
 * demand.
 */
#include "WeatherDataPluginModule.h"

#include "WeatherCondition.h"
#include "WeatherDataManager.h"
#include "WeatherDataManagerFunctionLibrary.h"
#include "WeatherDataStruct.h"
#include "world/SingleActor.h"

namespace
{
// Passes the addresses of the type functions, not their results. The last list carries the
// enumeration.
const FModuleRegistration GWeatherDataPluginModule("WeatherDataPlugin", "/Script/WeatherDataPlugin",
    [] { return std::make_unique<FWeatherDataPluginModule>(); },
    {&AWeatherDataManager::StaticClass, &UWeatherDataManagerFunctionLibrary::StaticClass}, {&FWeatherDataStruct::StaticStruct},
    {&StaticEnum<EWeatherCondition>});
} // namespace

void FWeatherDataPluginModule::StartupModule()
{
    FWorldDelegates::OnPostWorldInitialization.AddRaw(this, &FWeatherDataPluginModule::HandlePostWorldInitialization);
}

void FWeatherDataPluginModule::ShutdownModule()
{
    // Undoes the raw binding from start-up; otherwise the event would keep pointing at a module
    // that has gone.
    FWorldDelegates::OnPostWorldInitialization.RemoveAll(this);
}

AWeatherDataManager* FWeatherDataPluginModule::GetWeatherDataManager(UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? FindOrSpawnFirstActor<AWeatherDataManager>(World) : nullptr;
}

void FWeatherDataPluginModule::HandlePostWorldInitialization(UWorld* World, const UWorld::InitializationValues /*IVS*/)
{
    FindOrSpawnFirstActor<AWeatherDataManager>(World);
}
