#pragma once

// One replicated actor on one connection. On the server it holds the shadow of what the
// connection was last sent; on a client it holds the copy and its replicated components.

#include "core/Array.h"
#include "core/CoreTypes.h"
#include "object/WeakObjectPtr.h"

#include <utility>
#include <vector>

class AActor;
class UActorComponent;
class UClass;

/// A value as last sent to the peer: its bytes, kept inline when short.
class FShadowValue
{
public:
    /// Whether the value was sent with exactly these bytes.
    bool Equals(const uint8* Data, int32 Num) const;
    void Assign(const uint8* Data, int32 Num);

private:
    static constexpr int32 InlineBytes = 16;
    int32 Num = -1; // -1: never sent
    uint8 Inline[InlineBytes] = {};
    std::vector<uint8> Heap;
};

class FActorChannel
{
public:
    FActorChannel(uint32 InGUID, AActor* InActor);

    /// Net GUID of the actor, the same on both ends.
    uint32 GetGUID() const { return GUID; }
    /// The actor (server) or its copy (client); null once it is gone.
    AActor* GetActor() const;

    // ---- Internal: used by the net driver ----

    /// Server: each handle's value as last sent, per object (0 the actor, then the subobjects
    /// by index).
    FShadowValue& GetShadow(int32 SubIndex, int32 Handle);
    /// Server: handles whose last value held a reference the peer could not resolve yet; they
    /// are compared again at every flush until it resolves.
    TArray<std::pair<int32, int32>> DeferredHandles;
    /// Server: the channel was opened by the flush in progress.
    bool bOpenedThisFlush = false;

    /// Client: the server's class of the actor, whose layout its values follow.
    const UClass* NetClass = nullptr;
    /// Client: a replicated component of the copy.
    struct FClientSubobject
    {
        TWeakObjectPtr<UActorComponent> Component; // the copy's component
        const UClass* NetClass = nullptr;          // the server's class of it, whose layout its values follow
        bool bCreatedByNet = false;                // created because the copy had none of that name
        bool bSet = false;                         // the index is in use
    };
    /// Client: the copy's replicated components by index (0 unused).
    TArray<FClientSubobject> Subobjects;
    /// Client: the component of a subobject index, or null.
    UActorComponent* FindSubobject(int32 SubIndex) const;
    /// Client: the subobject index of one of the copy's components, or INDEX_NONE.
    int32 FindSubIndex(const UActorComponent* Component) const;

private:
    uint32 GUID = 0;
    TWeakObjectPtr<AActor> Actor;
    std::vector<FShadowValue> ActorShadow;
    std::vector<std::vector<FShadowValue>> SubobjectShadow;
};
