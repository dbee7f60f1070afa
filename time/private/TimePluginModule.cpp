#include "TimePluginModule.h"

#include "TimeDate.h"
#include "TimeManager.h"
#include "TimeManagerFunctionLibrary.h"
#include "world/ActorIterator.h"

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
    FWorldDelegates::OnPostWorldInitialization.RemoveAll(this);
}

ATimeManager* FTimePluginModule::GetTimeManager(UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    DestroyExtraTimeManagers(World);
    if (TActorIterator<ATimeManager> It(World); It)
    {
        return *It;
    }
    return SpawnTimeManager(World);
}

void FTimePluginModule::HandlePostWorldInitialization(UWorld* World, const UWorld::InitializationValues /*IVS*/)
{
    DestroyExtraTimeManagers(World);
    if (!TActorIterator<ATimeManager>(World))
    {
        SpawnTimeManager(World);
    }
}

void FTimePluginModule::DestroyExtraTimeManagers(UWorld* World)
{
    bool bFirst = true;
    for (TActorIterator<ATimeManager> It(World); It; ++It)
    {
        if (!bFirst)
        {
            It->Destroy(false, true);
        }
        bFirst = false;
    }
}

ATimeManager* FTimePluginModule::SpawnTimeManager(UWorld* World)
{
    return World->SpawnActor<ATimeManager>(ATimeManager::StaticClass(), FVector(0, 0, 0), FRotator(0, 0, 0), FActorSpawnParameters());
}
