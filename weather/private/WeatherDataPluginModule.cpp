#include "WeatherDataPluginModule.h"

#include "WeatherCondition.h"
#include "WeatherDataManager.h"
#include "WeatherDataManagerFunctionLibrary.h"
#include "WeatherDataStruct.h"
#include "world/ActorIterator.h"

namespace
{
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
    FWorldDelegates::OnPostWorldInitialization.RemoveAll(this);
}

AWeatherDataManager* FWeatherDataPluginModule::GetWeatherDataManager(UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    DestroyExtraWeatherDataManagers(World);
    if (TActorIterator<AWeatherDataManager> It(World); It)
    {
        return *It;
    }
    return SpawnWeatherDataManager(World);
}

void FWeatherDataPluginModule::HandlePostWorldInitialization(UWorld* World, const UWorld::InitializationValues /*IVS*/)
{
    DestroyExtraWeatherDataManagers(World);
    if (!TActorIterator<AWeatherDataManager>(World))
    {
        SpawnWeatherDataManager(World);
    }
}

void FWeatherDataPluginModule::DestroyExtraWeatherDataManagers(UWorld* World)
{
    bool bFirst = true;
    for (TActorIterator<AWeatherDataManager> It(World); It; ++It)
    {
        if (!bFirst)
        {
            It->Destroy(false, true);
        }
        bFirst = false;
    }
}

AWeatherDataManager* FWeatherDataPluginModule::SpawnWeatherDataManager(UWorld* World)
{
    return World->SpawnActor<AWeatherDataManager>(AWeatherDataManager::StaticClass(), FVector(0, 0, 0), FRotator(0, 0, 0), FActorSpawnParameters());
}
