/*
 * Keeps one replicated actor's channel pointers by connection slot, the first eight inline and the
 * rest in a vector grown on demand, and finds its components by linear search.
 */
#include "net/NetworkObjectInfo.h"

#include "world/Actor.h"
#include "world/ActorComponent.h"

FNetworkObjectInfo::FNetworkObjectInfo(uint32 InGUID, AActor* InActor)
    : GUID(InGUID), Actor(InActor), ObjectIndex(InActor->GetUniqueID()), ObjectSerial(FUObjectArray::Get().GetSerial(InActor->GetUniqueID()))
{
    check(GUID != 0);
}

void FNetworkObjectInfo::SetChannel(int32 Slot, FActorChannel* Channel)
{
    check(Slot >= 0);
    if (Slot < NumInlineChannels)
    {
        InlineChannels[static_cast<size_t>(Slot)] = Channel;
        return;
    }
    // Slot 10 lands at index 2; entries the resize skips over stay null.
    const size_t Index = static_cast<size_t>(Slot - NumInlineChannels);
    if (Index >= MoreChannels.size())
    {
        MoreChannels.resize(Index + 1, nullptr);
    }
    MoreChannels[Index] = Channel;
}

int32 FNetworkObjectInfo::FindSubobject(const UActorComponent* Component) const
{
    for (int32 Index = 0; Index < Subobjects.Num(); ++Index)
    {
        // Closed entries stay in the array, so they are skipped here.
        if (!Subobjects[Index].bClosed && Subobjects[Index].Component.GetEvenIfPendingKill() == Component)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}
