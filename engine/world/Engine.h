#pragma once

// The engine object: on-screen debug messages and world lookup, and the start
// and end of the engine's life.

#include "core/Array.h"
#include "core/String.h"
#include "core/math/Color.h"
#include "core/math/Vector2D.h"
#include "object/Object.h"
#include "object/WeakObjectPtr.h"

class UWorld;

enum class EGetWorldErrorMode : uint8
{
    ReturnNull,
    LogAndReturnNull,
    Assert,
};

/// One on-screen debug message, as recorded.
struct FOnScreenDebugMessage
{
    int32 Key = -1;            // messages with the same non-negative key replace each other
    float TimeToDisplay = 0.f; // s
    FColor DisplayColor;       // colour of the text
    FString Text;              // message text
    FVector2D TextScale;       // scale of the text
    float TimeDisplayed = 0.f; // s shown so far; the message goes once it reaches TimeToDisplay
    uint64 Serial = 0;         // from 1, increasing with every new text; a replacement with the same text keeps it
};

class UEngine : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "Engine"

    UEngine();

    /// Records a message. A later message with the same non-negative key replaces the earlier one;
    /// negative keys always add. Newer messages go on top unless bNewerOnTop is false.
    void AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop = true,
        const FVector2D& TextScale = FVector2D(1.f, 1.f));
    /// Recorded messages, top first.
    const TArray<FOnScreenDebugMessage>& GetOnScreenDebugMessages() const { return OnScreenMessages; }
    void ClearOnScreenDebugMessages() { OnScreenMessages.Empty(); }
    /// Ages the messages by DeltaSeconds (s) and drops those shown for their display time.
    /// Worlds call it as they tick; only the first world to call it, while it lives, ages
    /// the messages, so several worlds ticking in one frame age them once.
    void TickOnScreenDebugMessages(const UWorld* World, float DeltaSeconds);

    /// The world of a context object (itself a world, or an object inside one).
    UWorld* GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const;

private:
    TArray<FOnScreenDebugMessage> OnScreenMessages;
    TWeakObjectPtr<UWorld> MessageClockWorld; // the world whose ticks age the messages
    uint64 NextMessageSerial = 1;
};

/// The engine; null before FEngineLoop::Init and after FEngineLoop::Exit.
extern UEngine* GEngine;

/// Start and end of the engine: modules start before the first world.
struct FEngineLoop
{
    /// Starts the rendering thread, creates GEngine and starts every registered module. Idempotent.
    static void Init();
    /// Shuts the modules down, destroys the remaining worlds and then every object, and
    /// stops the rendering thread once it has run what they left queued.
    static void Exit();
};
