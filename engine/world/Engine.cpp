/*
 * Holds the on-screen message list and drives the engine's start and end. Messages enter through
 * AddOnScreenDebugMessage, age as one chosen world ticks, and leave once their display time is
 * reached. FEngineLoop uses GEngine as its started flag, so a repeated Init or Exit returns at
 * once.
 */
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
    FOnScreenDebugMessage Message{Key, TimeToDisplay, DisplayColor, DebugMessage, TextScale, 0.f, 0};
    if (Key >= 0)
    {
        // A match is replaced where it stands, so it keeps its row and bNewerOnTop has no effect
        // on it. Negative keys skip the search.
        for (FOnScreenDebugMessage& Existing : OnScreenMessages)
        {
            if (Existing.Key == Key)
            {
                // The same text again only restarts its display time; it is not a new message.
                Message.Serial = Existing.Text.Equals(DebugMessage) ? Existing.Serial : NextMessageSerial++;
                Existing = Message;
                return;
            }
        }
    }
    Message.Serial = NextMessageSerial++;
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

void UEngine::TickOnScreenDebugMessages(const UWorld* World, float DeltaSeconds)
{
    // The weak pointer stops being valid when its world is destroyed, and the next world to tick
    // then takes over the clock.
    if (!MessageClockWorld.IsValid())
    {
        MessageClockWorld = World;
    }
    if (MessageClockWorld.Get() != World)
    {
        return;
    }
    for (FOnScreenDebugMessage& Message : OnScreenMessages)
    {
        Message.TimeDisplayed += DeltaSeconds;
    }
    // Ageing comes first, so a display time of 0 lasts until the next counted tick. With 0.05 s to
    // display and ticks of 0.02 s, a message goes on the third tick, at 0.06 s.
    OnScreenMessages.RemoveAll([](const FOnScreenDebugMessage& Message) { return Message.TimeDisplayed >= Message.TimeToDisplay; });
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
    // Modules start while GEngine is still null, so their startup code cannot use it.
    FModuleManager::Get().StartupAllModules();
    GEngine = NewObject<UEngine>(nullptr, UEngine::StaticClass(), FName("GameEngine"));
}

void FEngineLoop::Exit()
{
    if (!GEngine)
    {
        return;
    }
    // Modules shut down while GEngine, the worlds and their objects still exist.
    FModuleManager::Get().ShutdownAllModules();
    // The list is read afresh on each pass because destroying a world changes it.
    while (UWorld::GetAllWorlds().Num() > 0)
    {
        UWorld::DestroyWorld(UWorld::GetAllWorlds().Last());
    }
    // Cleared before the objects are destroyed, so code running during their destruction finds
    // null rather than a dying engine.
    GEngine = nullptr;
    // The engine owns every object: what is left (class defaults, assets) goes with it.
    FUObjectArray::Get().DestroyAllObjects();
    // Last: what the objects handed to the rendering thread is released there first.
    StopRenderingThread();
}
