/*
 * Gives scripts a static way to reach the time manager; the search and any spawning are left to
 * the plugin module.
 */
#include "TimeManagerFunctionLibrary.h"

#include "TimeManager.h"
#include "TimePluginModule.h"
#include "object/Reflection.h"

UClass* UTimeManagerFunctionLibrary::StaticClass()
{
    static UClass* Class = DefineClass<UTimeManagerFunctionLibrary>(
        "/Script/TimePlugin", "TimeManagerFunctionLibrary", CLASS_None, [](TClassBuilder<UTimeManagerFunctionLibrary>& B) {
            B.Function("GetTimeManager", &UTimeManagerFunctionLibrary::GetTimeManager, Reflect::Pure, {"WorldContextObject"});
        });
    return Class;
}

ATimeManager* UTimeManagerFunctionLibrary::GetTimeManager(UObject* WorldContextObject)
{
    // Asks the module manager for the module on each call, so no pointer to it is kept here.
    return FModuleManager::Get().LoadModuleChecked<FTimePluginModule>("TimePlugin").GetTimeManager(WorldContextObject);
}
