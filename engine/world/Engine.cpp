#include "world/Engine.h"

#include "object/ModuleManager.h"
#include "object/Reflection.h"
#include "render/RenderingThread.h"
#include "world/World.h"

UEngine* GEngine = nullptr;

UClass* UEngine::StaticClass()
{
    static UClass* Class = DefineClass<UEngine>("/Script/Engine", "Engine", CLASS_None, [](TClassBuilder<UEngine>&) {});
    return Class;
}

UEngine::UEngine() = default;

void UEngine::AddOnScreenDebugMessage(
    int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop, const FVector2D& TextScale)
{
#if UE_BUILD_SHIPPING
    (void)Key, (void)TimeToDisplay, (void)DisplayColor, (void)DebugMessage, (void)bNewerOnTop, (void)TextScale;
#else
    const FOnScreenDebugMessage Message{Key, TimeToDisplay, DisplayColor, DebugMessage, TextScale};
    if (Key >= 0)
    {
        for (FOnScreenDebugMessage& Existing : OnScreenMessages)
        {
            if (Existing.Key == Key)
            {
                Existing = Message;
                return;
            }
        }
    }
    if (bNewerOnTop)
    {
        OnScreenMessages.Insert(Message, 0);
    }
    else
    {
        OnScreenMessages.Add(Message);
    }
#endif
}

UWorld* UEngine::GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const
{
    UWorld* World = Object ? Object->GetWorld() : nullptr;
    checkf(World || ErrorMode != EGetWorldErrorMode::Assert, "no world for the context object");
    return World;
}

void FEngineLoop::Init()
{
    if (GEngine)
    {
        return;
    }
    StartRenderingThread();
    FModuleManager::Get().StartupAllModules();
    GEngine = NewObject<UEngine>(nullptr, UEngine::StaticClass(), FName("GameEngine"));
}

void FEngineLoop::Exit()
{
    if (!GEngine)
    {
        return;
    }
    FModuleManager::Get().ShutdownAllModules();
    while (UWorld::GetAllWorlds().Num() > 0)
    {
        UWorld::DestroyWorld(UWorld::GetAllWorlds().Last());
    }
    GEngine = nullptr;
    // The engine owns every object: what is left (class defaults, assets) goes with it.
    FUObjectArray::Get().DestroyAllObjects();
    // Last: what the objects handed to the rendering thread is released there first.
    StopRenderingThread();
}
