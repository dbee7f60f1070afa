/*
 * Keeps timers in an unsorted list and fires them against a clock, Now, that moves only in Tick.
 * Setting a timer stores an absolute expiry time and gives the caller a number; the other methods
 * look that number up, so a handle whose one-shot timer has fired finds nothing. Pausing saves the
 * time left, and resuming turns it back into an expiry time.
 */
#include "world/TimerManager.h"

#include <algorithm>

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, std::function<void()> Callback, float Rate, bool bLoop, float FirstDelay)
{
    SetTimerForObject(InOutHandle, nullptr, std::move(Callback), Rate, bLoop, FirstDelay);
}

void FTimerManager::SetTimerForObject(
    FTimerHandle& InOutHandle, const void* Object, std::function<void()> Callback, float Rate, bool bLoop, float FirstDelay)
{
    // Clearing first makes a second set on the same handle a restart, and leaves the handle
    // invalid when Rate is rejected below.
    ClearTimer(InOutHandle);
    if (Rate <= 0.f)
    {
        return;
    }
    FTimer Timer;
    Timer.Handle = NextHandle++;
    Timer.Object = Object;
    Timer.Callback = std::move(Callback);
    Timer.Rate = Rate;
    Timer.bLoop = bLoop;
    // A FirstDelay of 0 is due at once: set from a callback, it can fire within the same Tick.
    Timer.ExpireTime = Now + static_cast<double>(FirstDelay >= 0.f ? FirstDelay : Rate);
    Timers.push_back(std::move(Timer));
    InOutHandle.Handle = Timers.back().Handle;
}

void FTimerManager::ClearTimer(FTimerHandle& InOutHandle)
{
    if (InOutHandle.IsValid())
    {
        std::erase_if(Timers, [&](const FTimer& Timer) { return Timer.Handle == InOutHandle.Handle; });
    }
    InOutHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForObject(const void* Object)
{
    // Timers set with a plain callback carry a null Object, so a null argument must not match
    // them.
    if (Object)
    {
        std::erase_if(Timers, [&](const FTimer& Timer) { return Timer.Object == Object; });
    }
}

FTimerManager::FTimer* FTimerManager::Find(const FTimerHandle& Handle)
{
    for (FTimer& Timer : Timers)
    {
        if (Handle.IsValid() && Timer.Handle == Handle.Handle)
        {
            return &Timer;
        }
    }
    return nullptr;
}

const FTimerManager::FTimer* FTimerManager::Find(const FTimerHandle& Handle) const
{
    return const_cast<FTimerManager*>(this)->Find(Handle);
}

bool FTimerManager::IsTimerActive(const FTimerHandle& Handle) const
{
    const FTimer* Timer = Find(Handle);
    return Timer && !Timer->bPaused;
}

float FTimerManager::GetTimerRemaining(const FTimerHandle& Handle) const
{
    const FTimer* Timer = Find(Handle);
    if (!Timer)
    {
        return -1.f;
    }
    return static_cast<float>(Timer->bPaused ? Timer->PausedRemaining : Timer->ExpireTime - Now);
}

float FTimerManager::GetTimerElapsed(const FTimerHandle& Handle) const
{
    const FTimer* Timer = Find(Handle);
    return Timer ? Timer->Rate - GetTimerRemaining(Handle) : -1.f;
}

void FTimerManager::PauseTimer(const FTimerHandle& Handle)
{
    if (FTimer* Timer = Find(Handle); Timer && !Timer->bPaused)
    {
        Timer->bPaused = true;
        Timer->PausedRemaining = Timer->ExpireTime - Now;
    }
}

void FTimerManager::UnPauseTimer(const FTimerHandle& Handle)
{
    if (FTimer* Timer = Find(Handle); Timer && Timer->bPaused)
    {
        Timer->bPaused = false;
        Timer->ExpireTime = Now + Timer->PausedRemaining;
    }
}

void FTimerManager::Tick(float DeltaTime)
{
    Now += static_cast<double>(DeltaTime);
    // A looping timer that fell far behind fires at most this many times in one tick.
    constexpr int32 MaxCallsPerTick = 64;
    for (int32 Guard = 0; Guard < 100000; ++Guard)
    {
        // Searched afresh for each call, since a callback may add, clear or pause timers. Among
        // equal times the one earlier in the list wins.
        auto Due = Timers.end();
        for (auto It = Timers.begin(); It != Timers.end(); ++It)
        {
            if (!It->bPaused && It->ExpireTime <= Now && (Due == Timers.end() || It->ExpireTime < Due->ExpireTime))
            {
                Due = It;
            }
        }
        if (Due == Timers.end())
        {
            return;
        }
        // Copied, and the timer rescheduled or erased first, because the callback may change
        // Timers and leave Due dangling.
        std::function<void()> Callback = Due->Callback;
        if (Due->bLoop)
        {
            Due->ExpireTime += static_cast<double>(Due->Rate);
            // At Rate 1 and Now 100, a timer due at 1 moves to 2, which is below 100 - 64 = 36, so
            // the missed runs are dropped and it is next due at 101.
            if (Due->ExpireTime < Now - static_cast<double>(Due->Rate) * MaxCallsPerTick)
            {
                Due->ExpireTime = Now + static_cast<double>(Due->Rate);
            }
        }
        else
        {
            Timers.erase(Due);
        }
        Callback();
    }
}
