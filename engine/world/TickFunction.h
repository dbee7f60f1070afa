#pragma once

// Tick functions: each runs once a frame in its tick group, after its prerequisites.

#include "core/CoreTypes.h"
#include "world/EngineTypes.h"

#include <array>
#include <cstddef>
#include <vector>

class UObject;
class UWorld;
class AActor;
class UActorComponent;

class FTickFunction
{
public:
    FTickFunction() = default;
    virtual ~FTickFunction();
    FTickFunction(const FTickFunction&) = delete;
    FTickFunction& operator=(const FTickFunction&) = delete;

    ETickingGroup TickGroup = TG_PrePhysics; // group the function runs in
    bool bCanEverTick = false;               // false: never registered
    bool bStartWithTickEnabled = true;       // enabled when registered
    float TickInterval = 0.f;                // s between runs; 0 ticks every frame

    /// Runs the tick; DeltaTime in s.
    virtual void ExecuteTick(float DeltaTime, ELevelTick TickType) = 0;
    /// Asks for the memory of what the tick runs on, some functions before it runs. Reads only
    /// this function's own fields, which were asked for earlier still.
    virtual void PrefetchTarget() const {}
    /// Asks for the memory of what the target points to; runs after PrefetchTarget, so it may
    /// read the target.
    virtual void PrefetchTargetParts() const {}

    /// Adds the function to World's ticking; it first runs in the next frame.
    void RegisterTickFunction(UWorld* World);
    void UnRegisterTickFunction();
    bool IsTickFunctionRegistered() const { return RegisteredWorld != nullptr; }
    /// The only gate of a registered function; enabling during a frame takes effect next frame.
    void SetTickFunctionEnable(bool bInEnabled);
    bool IsTickFunctionEnabled() const { return bEnabled; }
    /// Makes this function run after Target within a frame. TargetObject owns Target.
    void AddPrerequisite(UObject* TargetObject, FTickFunction& Target);
    void RemovePrerequisite(UObject* TargetObject, FTickFunction& Target);
    const std::vector<FTickFunction*>& GetPrerequisites() const { return Prerequisites; }

private:
    friend class FTickTaskManager;

    // What a frame's start and run read comes first, so that it shares as few cache lines as it can.
    bool bEnabled = false;
    ETickingGroup ActualGroup = TG_PrePhysics; // scratch for ordering a frame: the group after prerequisites
    float TimeUntilTick = 0.f;                 // s, for TickInterval
    float AccumulatedTime = 0.f;               // s since the last run, for TickInterval
    uint64 EnabledFrame = 0;                   // world frame during which it was last enabled or registered
    uint64 EligibleFrame = 0;                  // scratch for ordering a frame
    uint64 VisitFrame = 0;                     // scratch for ordering a frame
    size_t FrameSlot = 0;                      // index in the manager's frame list, where it is in it
    std::vector<FTickFunction*> Prerequisites;
    UWorld* RegisteredWorld = nullptr;
    uint64 RegistrationOrder = 0;
    size_t RegisteredSlot = 0; // index in the manager's registered list
    std::vector<FTickFunction*> Dependents;
};

struct FActorTickFunction final : public FTickFunction
{
    AActor* Target = nullptr; // actor that ticks
    int32 TargetBytes = 0;    // size of Target's object, set when the tick is registered
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
    void PrefetchTarget() const override;      // the actor
    void PrefetchTargetParts() const override; // its root component
};

struct FActorComponentTickFunction final : public FTickFunction
{
    UActorComponent* Target = nullptr; // component that ticks
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
};

/// Runs the registered tick functions of one world, group by group, in a fixed order.
class FTickTaskManager
{
public:
    void Add(FTickFunction& Function);
    void Remove(FTickFunction& Function);
    /// Collects the functions that run this frame (registered and enabled before it began).
    void StartFrame(uint64 FrameNumber, float DeltaSeconds);
    /// Runs the collected functions of one group.
    void RunTickGroup(ETickingGroup Group, ELevelTick TickType);
    /// Clears the frame's list.
    void EndFrame();
    int32 NumRegistered() const { return static_cast<int32>(Registered.size() - Removed); }

private:
    void Visit(FTickFunction* Function, uint64 FrameNumber);
    /// Fills FrameList and FrameDelta from Visited sorted by group, and GroupBegin with where each group starts.
    void PlaceByGroup(float DeltaSeconds);
    /// Asks for the fields of Function (null: none) that a frame's start reads; they come first in it.
    static void PrefetchScheduling(const FTickFunction* Function);
    /// Asks for the memory of the functions some places after Index, up to End, in the frame's list.
    void Prefetch(size_t Index, size_t End) const;

    std::vector<FTickFunction*> Registered; // in registration order; a removed function leaves a null until a compaction
    size_t Removed = 0;                     // nulls in Registered
    std::vector<FTickFunction*> FrameList;
    std::vector<float> FrameDelta;
    std::vector<FTickFunction*> Candidates; // scratch for StartFrame: the functions due this frame
    struct FVisitedTick
    {
        FTickFunction* Function = nullptr;
        ETickingGroup Group = TG_PrePhysics; // its group this frame, after its prerequisites
    };
    std::vector<FVisitedTick> Visited;           // scratch for StartFrame: Candidates after their prerequisites
    std::array<size_t, TG_MAX + 1> GroupBegin{}; // where each group's functions start in FrameList, which is sorted by group
    uint64 NextRegistrationOrder = 1;
};
