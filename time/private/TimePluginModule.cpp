/*
 * Registers the time plugin and ties its manager to the life of each world. World initialisation
 * and the getter use the same find-or-spawn helper, so a manager destroyed later is replaced on
 * the next request.
 */
#include "TimePluginModule.h"

#include "TimeDate.h"
#include "TimeManager.h"
#include "TimeManagerFunctionLibrary.h"
#include "world/SingleActor.h"

namespace
{
const FModuleRegistration GTimePluginModule("TimePlugin", "/Script/TimePlugin", [] { return std::make_unique<FTimePluginModule>(); },
    {&ATimeManager::StaticClass, &UTimeManagerFunctionLibrary::StaticClass}, {&FTimeDate::StaticStruct});
} // namespace

void FTimePluginModule::StartupModule()
{
    FWorldDelegates::OnPostWorldInitialization.AddRaw(this, &FTimePluginModule::HandlePostWorldInitialization);
}

void FTimePluginModule::ShutdownModule()
{
    // The event holds a raw pointer to this module, so the binding must go before the module does.
    FWorldDelegates::OnPostWorldInitialization.RemoveAll(this);
}

ATimeManager* FTimePluginModule::GetTimeManager(UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? FindOrSpawnFirstActor<ATimeManager>(World) : nullptr;
}

void FTimePluginModule::HandlePostWorldInitialization(UWorld* World, const UWorld::InitializationValues /*IVS*/)
{
    FindOrSpawnFirstActor<ATimeManager>(World);
}
