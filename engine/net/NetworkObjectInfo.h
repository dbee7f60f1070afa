#pragma once

// The server's record of one replicated actor: its net GUID, the snapshots that find what
// changed this frame, its replicated components, and its channel on each connection.

#include "core/Array.h"
#include "core/Name.h"
#include "net/RepSnapshot.h"
#include "object/WeakObjectPtr.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AActor;
class FActorChannel;
class FRepLayout;
class UActorComponent;
class UClass;

/// A replicated component of a replicated actor.
struct FReplicatedSubobject
{
    TWeakObjectPtr<UActorComponent> Component; // the component; stale once it is gone
    int32 SubIndex = 0;                        // 1 and up, never reused for the actor
    FName Name;                                // the component's name, by which clients match it
    const UClass* Class = nullptr;             // the component's class
    const FRepLayout* Layout = nullptr;        // layout of that class
    std::unique_ptr<FRepSnapshot> Snapshot;    // values at the last look
    TArray<int32> Changed;                     // handles changed at this flush's look
    bool bClosed = false;                      // no longer replicated
};

class FNetworkObjectInfo
{
public:
    FNetworkObjectInfo(uint32 InGUID, AActor* InActor);

    int32 Index = INDEX_NONE; // of this record in the driver's list
    bool bDirty = false;      // something changed at this flush
    bool bClosing = false;    // the actor left replication; channels close at this flush
    TArray<int32> Changed;    // actor handles changed at this flush's look
    TArray<FReplicatedSubobject> Subobjects;
    std::optional<FRepSnapshot> Snapshot;             // values at the last look
    TArray<int32> NewSubobjects;                      // indices into Subobjects found at this flush
    TArray<int32> ClosedSubobjects;                   // indices into Subobjects closed at this flush
    uint32 GUID = 0;                                  // net GUID
    TWeakObjectPtr<AActor> Actor;                     // the actor; stale once it is gone
    int32 ObjectIndex = INDEX_NONE;                   // the actor's object slot, to unmap it after it is gone
    int32 ObjectSerial = 0;                           // and that slot's serial
    const FRepLayout* Layout = nullptr;               // layout of the actor's class
    uint64 OpenVisit = 0;                             // stamp of the dependency walk of opens
    TArray<std::pair<int32, int32>> OversizedHandles; // (SubIndex, handle) refused as too large, logged once
    TArray<int32> NonFiniteObjects;                   // SubIndex of objects whose NaN or infinity was refused, logged once

    /// The channel on the connection in Slot, or null.
    FActorChannel* GetChannel(int32 Slot) const
    {
        if (Slot >= 0 && Slot < NumInlineChannels)
        {
            return InlineChannels[static_cast<size_t>(Slot)];
        }
        const size_t Index = static_cast<size_t>(Slot - NumInlineChannels);
        return Slot >= NumInlineChannels && Index < MoreChannels.size() ? MoreChannels[Index] : nullptr;
    }
    void SetChannel(int32 Slot, FActorChannel* Channel);
    /// Index into Subobjects of a component, or INDEX_NONE.
    int32 FindSubobject(const UActorComponent* Component) const;

private:
    static constexpr int32 NumInlineChannels = 8;
    // Channels by connection slot; owned by the connections.
    std::array<FActorChannel*, NumInlineChannels> InlineChannels{};
    std::vector<FActorChannel*> MoreChannels;
};
