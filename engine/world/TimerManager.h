#pragma once

// Timers in a world's game time: they stop while the world is paused.

#include "core/CoreTypes.h"
#include "object/WeakObjectPtr.h"

#include <functional>
#include <vector>

class FTimerHandle
{
public:
    bool IsValid() const { return Handle != 0; }
    void Invalidate() { Handle = 0; }
    bool operator==(const FTimerHandle& Other) const { return Handle == Other.Handle; }

private:
    friend class FTimerManager;
    uint64 Handle = 0;
};

class FTimerManager
{
public:
    /// Starts (or restarts) a timer that calls Callback after FirstDelay s (Rate when negative),
    /// then every Rate s when looping. A Rate of 0 or less clears the timer.
    void SetTimer(FTimerHandle& InOutHandle, std::function<void()> Callback, float Rate, bool bLoop, float FirstDelay = -1.f);
    /// Same, calling a member of an object; skipped once the object is gone.
    template <typename T>
    void SetTimer(FTimerHandle& InOutHandle, T* Object, void (T::*Method)(), float Rate, bool bLoop = false, float FirstDelay = -1.f)
    {
        TWeakObjectPtr<T> Weak(Object);
        SetTimerForObject(
            InOutHandle, Object,
            [Weak, Method] {
                if (T* Target = Weak.Get())
                {
                    (Target->*Method)();
                }
            },
            Rate, bLoop, FirstDelay);
    }
    void ClearTimer(FTimerHandle& InOutHandle);
    /// Clears every timer bound to Object.
    void ClearAllTimersForObject(const void* Object);
    bool IsTimerActive(const FTimerHandle& Handle) const;
    bool TimerExists(const FTimerHandle& Handle) const { return Find(Handle) != nullptr; }
    /// Seconds until the timer fires; -1 when there is no such timer.
    float GetTimerRemaining(const FTimerHandle& Handle) const;
    /// Seconds since the timer was set or last fired; -1 when there is no such timer.
    float GetTimerElapsed(const FTimerHandle& Handle) const;
    void PauseTimer(const FTimerHandle& Handle);
    void UnPauseTimer(const FTimerHandle& Handle);

    /// Advances timers by DeltaTime s and fires the ones that are due, in due order.
    void Tick(float DeltaTime);

private:
    struct FTimer
    {
        uint64 Handle = 0;
        const void* Object = nullptr;
        std::function<void()> Callback;
        double ExpireTime = 0.0; // s of timer time
        float Rate = 0.f;        // s
        bool bLoop = false;
        bool bPaused = false;
        double PausedRemaining = 0.0;
    };

    void SetTimerForObject(FTimerHandle& InOutHandle, const void* Object, std::function<void()> Callback, float Rate, bool bLoop, float FirstDelay);
    FTimer* Find(const FTimerHandle& Handle);
    const FTimer* Find(const FTimerHandle& Handle) const;

    std::vector<FTimer> Timers;
    double Now = 0.0;
    uint64 NextHandle = 1;
};
