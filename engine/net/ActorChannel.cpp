#include "net/ActorChannel.h"

#include "world/Actor.h"
#include "world/ActorComponent.h"

FActorChannel::FActorChannel(uint32 InGUID, AActor* InActor) : GUID(InGUID), Actor(InActor)
{
    check(GUID != 0);
}

std::vector<uint8>& FActorChannel::GetShadow(int32 SubIndex, int32 Handle)
{
    check(SubIndex >= 0 && Handle >= 0);
    if (SubIndex >= static_cast<int32>(Shadow.size()))
    {
        Shadow.resize(static_cast<size_t>(SubIndex) + 1);
    }
    auto& Handles = Shadow[static_cast<size_t>(SubIndex)];
    if (Handle >= static_cast<int32>(Handles.size()))
    {
        Handles.resize(static_cast<size_t>(Handle) + 1);
    }
    return Handles[static_cast<size_t>(Handle)];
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
