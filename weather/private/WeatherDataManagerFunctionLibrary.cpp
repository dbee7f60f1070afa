/*
 * Gives scripts a static way to reach the weather manager, handing the context object on to the
 * plugin module.
 */
#include "WeatherDataManagerFunctionLibrary.h"

#include "WeatherDataManager.h"
#include "WeatherDataPluginModule.h"
#include "object/Reflection.h"

UClass* UWeatherDataManagerFunctionLibrary::StaticClass()
{
    static UClass* Class = DefineClass<UWeatherDataManagerFunctionLibrary>(
        "/Script/WeatherDataPlugin", "WeatherDataManagerFunctionLibrary", CLASS_None, [](TClassBuilder<UWeatherDataManagerFunctionLibrary>& B) {
            B.Function("GetWeatherDataManager", &UWeatherDataManagerFunctionLibrary::GetWeatherDataManager, Reflect::Pure, {"WorldContextObject"});
        });
    return Class;
}

AWeatherDataManager* UWeatherDataManagerFunctionLibrary::GetWeatherDataManager(UObject* WorldContextObject)
{
    // The null checks on the context happen in the module's getter, so a null pointer may be
    // passed straight through here.
    return FModuleManager::Get().LoadModuleChecked<FWeatherDataPluginModule>("WeatherDataPlugin").GetWeatherDataManager(WorldContextObject);
}
