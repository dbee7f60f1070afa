/*
 * Schedules and runs the ticks of a frame. Functions register with their world's manager;
 * StartFrame picks those that are due, orders them after their prerequisites and sorts them by
 * group into FrameList, which RunTickGroup walks one group at a time until EndFrame empties it.
 * RegisteredSlot and FrameSlot record where a function sits, so removing it, even in mid-frame,
 * only nulls its entries. Frame numbers stamped into EligibleFrame and VisitFrame mark a function
 * as due or visited, with no reset between frames.
 */
#include "world/TickFunction.h"

#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>

namespace
{
// How many functions ahead of the one running the frame asks for memory: first the function
// object, then its target, then what the target points to. A frame of many actors then waits
// for their cache misses together instead of one after another.
constexpr size_t PrefetchFunctionAhead = 16;
constexpr size_t PrefetchTargetAhead = 8;
constexpr size_t PrefetchPartsAhead = 4;
constexpr size_t FunctionPrefetchBytes = 192; // the start of a function object: its vtable pointer and fields
// Limits one target to 2048 / 64 = 32 cache lines, or 33 when it does not start on a line
// boundary.
constexpr size_t MaxTargetPrefetchBytes = 2048;
constexpr size_t CacheLineBytes = 64;

/// Asks for every cache line that [Memory, Memory + Bytes) touches.
void PrefetchBytes(const void* Memory, size_t Bytes)
{
    const uintptr_t Start = reinterpret_cast<uintptr_t>(Memory);
    const uintptr_t End = Start + Bytes;
    // The start is rounded down to a line boundary, which needs a power-of-two line size: 100
    // bytes from 0x1030 touch the lines at 0x1000, 0x1040 and 0x1080.
    for (uintptr_t Line = Start & ~(uintptr_t{CacheLineBytes} - 1); Line < End; Line += CacheLineBytes)
    {
        __builtin_prefetch(reinterpret_cast<const void*>(Line));
    }
}
} // namespace

FTickFunction::~FTickFunction()
{
    // The manager and the linked functions hold raw pointers to this object, so it must leave all
    // of their lists before its memory goes.
    UnRegisterTickFunction();
    for (FTickFunction* Prerequisite : Prerequisites)
    {
        std::erase(Prerequisite->Dependents, this);
    }
    for (FTickFunction* Dependent : Dependents)
    {
        std::erase(Dependent->Prerequisites, this);
    }
}

void FTickFunction::RegisterTickFunction(UWorld* World)
{
    // A registered function ignores a further call, even one with another world; it has to
    // unregister first.
    if (!bCanEverTick || !World || RegisteredWorld)
    {
        return;
    }
    RegisteredWorld = World;
    bEnabled = bStartWithTickEnabled;
    // StartFrame passes over a function until its frame number exceeds this one: registered at
    // frame 10, it can tick from frame 11 on.
    EnabledFrame = World->GetFrameNumber();
    AccumulatedTime = 0.f;
    TimeUntilTick = TickInterval;
    World->GetTickTaskManager().Add(*this);
}

void FTickFunction::UnRegisterTickFunction()
{
    if (RegisteredWorld)
    {
        RegisteredWorld->GetTickTaskManager().Remove(*this);
        RegisteredWorld = nullptr;
    }
}

void FTickFunction::SetTickFunctionEnable(bool bInEnabled)
{
    // Only a change from off to on starts the wait for a later frame; enabling a function that is
    // already on must not cost it a tick.
    if (bInEnabled && !bEnabled && RegisteredWorld)
    {
        EnabledFrame = RegisteredWorld->GetFrameNumber();
    }
    bEnabled = bInEnabled;
    // An unregistered function keeps the wish for when it registers.
    if (!RegisteredWorld)
    {
        bStartWithTickEnabled = bInEnabled;
    }
}

void FTickFunction::AddPrerequisite(UObject* TargetObject, FTickFunction& Target)
{
    if (!TargetObject || &Target == this || std::find(Prerequisites.begin(), Prerequisites.end(), &Target) != Prerequisites.end())
    {
        return;
    }
    // Stored on both sides, so that whichever function is destroyed first can remove the link from
    // the other.
    Prerequisites.push_back(&Target);
    Target.Dependents.push_back(this);
}

void FTickFunction::RemovePrerequisite(UObject* /*TargetObject*/, FTickFunction& Target)
{
    std::erase(Prerequisites, &Target);
    std::erase(Target.Dependents, this);
}

void FActorTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
    // Enabled is the only gate: a pooled actor reactivated without BeginPlay still ticks.
    if (IsValid(Target))
    {
        Target->TickActor(DeltaTime, TickType, *this);
    }
}

void FActorTickFunction::PrefetchTarget() const
{
    if (Target)
    {
        PrefetchBytes(Target, std::min(static_cast<size_t>(TargetBytes), MaxTargetPrefetchBytes));
    }
}

void FActorTickFunction::PrefetchTargetParts() const
{
    // Reading the root means reading the target itself, so this runs 4 functions ahead, after
    // PrefetchTarget has asked for the target at 8 ahead.
    if (const USceneComponent* Root = Target ? Target->GetRootComponent() : nullptr)
    {
        PrefetchBytes(Root, sizeof(USceneComponent));
    }
}

void FActorComponentTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
    // Checked at the moment of running, because an earlier tick in the same frame can change the
    // component's state after StartFrame chose it.
    if (IsValid(Target) && Target->HasBegunPlay() && Target->IsRegistered())
    {
        Target->TickComponent(DeltaTime, TickType, this);
    }
}

void FTickTaskManager::Add(FTickFunction& Function)
{
    Function.RegistrationOrder = NextRegistrationOrder++;
    Function.RegisteredSlot = Registered.size();
    Registered.push_back(&Function);
}

void FTickTaskManager::Remove(FTickFunction& Function)
{
    // Both lists keep their order: the slot is cleared, not erased.
    if (Function.RegisteredSlot < Registered.size() && Registered[Function.RegisteredSlot] == &Function)
    {
        Registered[Function.RegisteredSlot] = nullptr;
        ++Removed;
    }
    // FrameSlot is not reset when a frame ends, so it counts only while that entry still holds
    // this function. RunTickGroup skips the null left here.
    if (Function.FrameSlot < FrameList.size() && FrameList[Function.FrameSlot] == &Function)
    {
        FrameList[Function.FrameSlot] = nullptr;
    }
}

// Goes depth first: due prerequisites enter Visited before the function, which also moves to the
// latest group among them. If A in group 0 needs B in group 2, B comes first and both run in group
// 2.
void FTickTaskManager::Visit(FTickFunction* Function, uint64 FrameNumber)
{
    if (Function->VisitFrame == FrameNumber)
    {
        return;
    }
    // Marked before the recursion so that a cycle ends: when A and B need each other, visiting A
    // visits B, whose visit back to A returns at once, and B is listed first.
    Function->VisitFrame = FrameNumber;
    checkf(Function->TickGroup < TG_MAX, "a tick function's group is past the last group");
    Function->ActualGroup = Function->TickGroup;
    for (FTickFunction* Prerequisite : Function->Prerequisites)
    {
        // A prerequisite that is disabled or not due this frame is not waited for, and its own
        // prerequisites are not reached through it.
        if (Prerequisite->EligibleFrame == FrameNumber)
        {
            Visit(Prerequisite, FrameNumber);
            Function->ActualGroup = std::max(Function->ActualGroup, Prerequisite->ActualGroup);
        }
    }
    Visited.push_back({Function, Function->ActualGroup});
}

void FTickTaskManager::StartFrame(uint64 FrameNumber, float DeltaSeconds)
{
    FrameList.clear();
    FrameDelta.clear();
    // Removed functions leave nulls until they are an eighth of the list; compacting renumbers
    // only the functions after the first null.
    if (Removed > 0 && Removed * 8 >= Registered.size())
    {
        const auto FirstRemoved = std::find(Registered.begin(), Registered.end(), nullptr);
        const size_t First = static_cast<size_t>(FirstRemoved - Registered.begin());
        Registered.erase(std::remove(FirstRemoved, Registered.end(), nullptr), Registered.end());
        for (size_t Slot = First; Slot < Registered.size(); ++Slot)
        {
            // Slots must match the new positions, or Remove would not find the function and its
            // pointer would stay in the list.
            Registered[Slot]->RegisteredSlot = Slot;
        }
        Removed = 0;
    }
    // Registration order is the tie-break everywhere, so the order is the same every run.
    Candidates.clear();
    const size_t NumSlots = Registered.size();
    for (size_t Slot = 0; Slot < NumSlots; ++Slot)
    {
        if (Slot + PrefetchFunctionAhead < NumSlots)
        {
            PrefetchScheduling(Registered[Slot + PrefetchFunctionAhead]);
        }
        FTickFunction* Function = Registered[Slot];
        if (!Function || !Function->bEnabled || Function->EnabledFrame >= FrameNumber)
        {
            continue;
        }
        // Added on skipped frames too, so an interval function's tick receives all the enabled
        // time since its last one.
        Function->AccumulatedTime += DeltaSeconds;
        if (Function->TickInterval > 0.f)
        {
            Function->TimeUntilTick -= DeltaSeconds;
            if (Function->TimeUntilTick > 0.f)
            {
                continue;
            }
            // Adding the interval keeps the overshoot: with interval 0.1 and steps of 0.04 the
            // countdown goes 0.06, 0.02, -0.02, then restarts at 0.08.
            Function->TimeUntilTick += Function->TickInterval;
            // Missed ticks are not made up: after a step of 0.25, 0.1 - 0.25 + 0.1 is still -0.05,
            // so a full interval starts over.
            if (Function->TimeUntilTick <= 0.f)
            {
                Function->TimeUntilTick = Function->TickInterval;
            }
        }
        Function->EligibleFrame = FrameNumber;
        Candidates.push_back(Function);
    }
    // Visiting waits until every candidate has its EligibleFrame, since a prerequisite may have
    // registered after the function that needs it.
    Visited.clear();
    for (size_t Index = 0; Index < Candidates.size(); ++Index)
    {
        if (Index + PrefetchFunctionAhead < Candidates.size())
        {
            PrefetchScheduling(Candidates[Index + PrefetchFunctionAhead]);
        }
        Visit(Candidates[Index], FrameNumber);
    }
    PlaceByGroup(DeltaSeconds);
}

void FTickTaskManager::PlaceByGroup(float DeltaSeconds)
{
    // A counting sort: stable, so the visiting order stays the order within a group.
    GroupBegin.fill(0);
    // Counting one place up makes the running sum yield each group's first slot, with the next
    // entry as its end: counts 2, 0, 3 become 0, 2, 2, 5.
    for (const FVisitedTick& Entry : Visited)
    {
        ++GroupBegin[Entry.Group + 1];
    }
    for (size_t Group = 1; Group < GroupBegin.size(); ++Group)
    {
        GroupBegin[Group] += GroupBegin[Group - 1];
    }
    // A copy advances as slots are filled, because RunTickGroup still needs GroupBegin unchanged.
    std::array<size_t, TG_MAX + 1> Next = GroupBegin;
    FrameList.resize(Visited.size());
    FrameDelta.resize(Visited.size());
    for (size_t Index = 0; Index < Visited.size(); ++Index)
    {
        if (Index + PrefetchFunctionAhead < Visited.size())
        {
            PrefetchScheduling(Visited[Index + PrefetchFunctionAhead].Function);
        }
        FTickFunction* Function = Visited[Index].Function;
        const size_t Slot = Next[Visited[Index].Group]++;
        FrameList[Slot] = Function;
        Function->FrameSlot = Slot;
        // An interval function gets its gathered time, 0.12 for three steps of 0.04. The sum is
        // cleared on scheduling, so it is gone even if the function is disabled before its turn.
        FrameDelta[Slot] = Function->TickInterval > 0.f ? Function->AccumulatedTime : DeltaSeconds;
        Function->AccumulatedTime = 0.f;
    }
}

void FTickTaskManager::PrefetchScheduling(const FTickFunction* Function)
{
    if (Function)
    {
        const auto* Start = reinterpret_cast<const char*>(Function);
        // The range ends just past Prerequisites, so it grows with fields declared before that
        // one.
        const auto* End = reinterpret_cast<const char*>(&Function->Prerequisites + 1);
        PrefetchBytes(Function, static_cast<size_t>(End - Start));
    }
}

void FTickTaskManager::Prefetch(size_t Index, size_t End) const
{
    if (Index + PrefetchFunctionAhead < End && FrameList[Index + PrefetchFunctionAhead])
    {
        PrefetchBytes(FrameList[Index + PrefetchFunctionAhead], FunctionPrefetchBytes);
    }
    if (Index + PrefetchTargetAhead < End && FrameList[Index + PrefetchTargetAhead])
    {
        FrameList[Index + PrefetchTargetAhead]->PrefetchTarget();
    }
    if (Index + PrefetchPartsAhead < End && FrameList[Index + PrefetchPartsAhead])
    {
        FrameList[Index + PrefetchPartsAhead]->PrefetchTargetParts();
    }
}

void FTickTaskManager::RunTickGroup(ETickingGroup Group, ELevelTick TickType)
{
    // Only the group's own range is walked and prefetched: a frame runs every group in turn.
    const size_t End = GroupBegin[Group + 1];
    for (size_t Index = GroupBegin[Group]; Index < End; ++Index)
    {
        Prefetch(Index, End);
        // Read only when its turn comes, since an earlier tick may have removed or disabled this
        // function.
        FTickFunction* Function = FrameList[Index];
        if (Function && Function->bEnabled)
        {
            Function->ExecuteTick(FrameDelta[Index], TickType);
        }
    }
}

void FTickTaskManager::EndFrame()
{
    FrameList.clear();
    FrameDelta.clear();
    // With zeroed ranges, a RunTickGroup call between frames does nothing instead of indexing the
    // emptied lists.
    GroupBegin.fill(0);
}
