#pragma once

// The object maps a net driver reads and writes references through, one per connection and use.

#include "net/NetDriver.h"
#include "object/NetArchive.h"

class FNetDriver::FObjectMap final : public INetObjectMap
{
public:
    enum class EMode : uint8
    {
        ServerOpened,   // server, opens and deltas: actors whose channel is already open on the connection
        ServerRelevant, // server, remote calls: actors relevant to the connection (they open before the calls)
        ServerRead,     // server, received calls: actors open on the connection
        ClientWrite,    // client, server calls: the copies
        ClientRead,     // client, received messages: the copies
    };

    FObjectMap(FNetDriver& InDriver, FNetConnection& InConnection, EMode InMode) : Driver(InDriver), Connection(InConnection), Mode(InMode) {}

    bool GetNetReference(const UObject* Object, uint32& OutGUID, FName& OutSubobject) const override;
    UObject* ResolveNetReference(uint32 GUID, const FString& Subobject) override;

    /// Set when a reference to an actor that will open on the connection was sent as null.
    mutable bool bDeferred = false;

private:
    uint32 FindGUID(const AActor* Actor) const;

    FNetDriver& Driver;
    FNetConnection& Connection;
    EMode Mode;
};
