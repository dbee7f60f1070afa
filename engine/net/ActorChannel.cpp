/*
 * Keeps the bytes last sent for each object and handle, and maps subobject indices to components
 * and back. GetShadow creates an entry on demand; Equals then tests new bytes against it and
 * Assign records them. Index 0 stands for the actor, so subobjects start at 1.
 */
#include "net/ActorChannel.h"

#include "world/Actor.h"
#include "world/ActorComponent.h"

#include <cstring>

FActorChannel::FActorChannel(uint32 InGUID, AActor* InActor) : GUID(InGUID), Actor(InActor)
{
    check(GUID != 0);
}

AActor* FActorChannel::GetActor() const
{
    return Actor.Get();
}

bool FShadowValue::Equals(const uint8* Data, int32 InNum) const
{
    // A fresh entry has Num -1, so it differs from every real value, even an empty one.
    if (InNum != Num)
    {
        return false;
    }
    const uint8* Stored = Num <= InlineBytes ? Inline : Heap.data();
    return std::memcmp(Stored, Data, static_cast<size_t>(Num)) == 0;
}

void FShadowValue::Assign(const uint8* Data, int32 InNum)
{
    check(InNum >= 0);
    Num = InNum;
    if (Num <= InlineBytes)
    {
        std::memcpy(Inline, Data, static_cast<size_t>(Num));
        Heap.clear();
    }
    else
    {
        Heap.assign(Data, Data + Num);
    }
}

FShadowValue& FActorChannel::GetShadow(int32 SubIndex, int32 Handle)
{
    check(SubIndex >= 0 && Handle >= 0);
    std::vector<FShadowValue>* Values = &ActorShadow;
    if (SubIndex > 0)
    {
        // SubIndex 3 needs three lists and uses element 2, as the actor's values are held apart.
        if (SubIndex > static_cast<int32>(SubobjectShadow.size()))
        {
            SubobjectShadow.resize(static_cast<size_t>(SubIndex));
        }
        Values = &SubobjectShadow[static_cast<size_t>(SubIndex) - 1];
    }
    if (Handle >= static_cast<int32>(Values->size()))
    {
        Values->resize(static_cast<size_t>(Handle) + 1);
    }
    // A later call may grow these vectors and move the entry, so don't keep the reference across
    // calls.
    return (*Values)[static_cast<size_t>(Handle)];
}

UActorComponent* FActorChannel::FindSubobject(int32 SubIndex) const
{
    return SubIndex > 0 && SubIndex < Subobjects.Num() && Subobjects[SubIndex].bSet ? Subobjects[SubIndex].Component.Get() : nullptr;
}

int32 FActorChannel::FindSubIndex(const UActorComponent* Component) const
{
    for (int32 Index = 1; Index < Subobjects.Num(); ++Index)
    {
        if (Subobjects[Index].bSet && Subobjects[Index].Component.Get() == Component)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}
