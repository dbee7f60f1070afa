/*
 * Finds the sky manager for script callers by taking the world of the given object and returning
 * the first such actor the iterator meets, or null when there is no world or no such actor.
 */
#include "SkyManagerFunctionLibrary.h"

#include "SkyManager.h"
#include "object/ModuleManager.h"
#include "object/Reflection.h"
#include "world/ActorIterator.h"

UClass* USkyManagerFunctionLibrary::StaticClass()
{
    static UClass* Class = DefineClass<USkyManagerFunctionLibrary>(
        "/Script/SkyPlugin", "SkyManagerFunctionLibrary", CLASS_None, [](TClassBuilder<USkyManagerFunctionLibrary>& B) {
            B.Function("GetSkyManager", &USkyManagerFunctionLibrary::GetSkyManager, Reflect::Pure, {"WorldContextObject"});
        });
    return Class;
}

ASkyManager* USkyManagerFunctionLibrary::GetSkyManager(UObject* WorldContextObject)
{
    FModuleManager::Get().LoadModuleChecked("SkyPlugin");
    // Tested before the call, so a null context gives a null result.
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    TActorIterator<ASkyManager> It(World);
    return It ? *It : nullptr;
}
