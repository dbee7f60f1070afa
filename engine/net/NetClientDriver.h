#pragma once

// The client side of a net driver (see net/NetDriver.h): the connection to the server, the
// copies of the server's actors, and the server calls this client sends. Made by
// FNetDriver::CreateClient; only net/ includes this header.

#include "net/NetDriver.h"

class FNetClientDriver final : public FNetDriver
{
public:
    FNetClientDriver(UWorld* InWorld, std::unique_ptr<INetTransport> InTransport);
    ~FNetClientDriver() override;

    FNetConnection* GetServerConnection() const override;
    uint32 GetNetGUID(const AActor* Actor) const override;
    AActor* FindActor(uint32 GUID) const override;
    bool IsOwnedByThisClient(const AActor* Actor) const override;

private:
    void HandleEvent(FNetTransportEvent& Event) override;
    void Flush() override;
    void QueueRemoteCall(UObject* Target, AActor* Actor, const UFunction* Function, const void* Params) override;
    void DisconnectAll() override;
    void DropPeer(FNetConnection& Connection) override;

    void ClientCloseConnection();
    void ClientReceive(const TArray<uint8>& Data);
    void ClientReceiveOpen(const uint8* Payload, int32 Length);
    void ClientReceiveSubobjectOpen(const uint8* Payload, int32 Length);
    void ClientReceiveCall(const uint8* Payload, int32 Length);
    void ClientReceiveDelta(const uint8* Payload, int32 Length);
    void ClientReceiveSubobjectClose(const uint8* Payload, int32 Length);
    void ClientReceiveClose(const uint8* Payload, int32 Length);
    bool ClientReadBlock(FNetReader& Reader, UObject* Object, const FRepLayout& Layout, uint32 GUID, bool bApply);
    bool ClientReadHandle(FNetReader& Reader, UObject* Object, const FRepLayout& Layout, uint32 GUID, int32 Handle, bool bApply);
    /// The replicated owner of the copy of net GUID: checked against owner loops, then applied
    /// through SetOwner.
    bool ClientReadOwner(FNetReader& Reader, AActor* Copy, uint32 GUID, bool bApply);
    /// Whether the copy of net GUID, owned by the copy of OwnerGUID, would close an owner loop
    /// or an overlong chain; the copy may be opening and not exist yet.
    bool OwnerWouldLoop(uint64 OwnerGUID, uint32 GUID) const;
    bool ClientReadSubobjectHeader(FNetReader& Reader, int32& OutSubIndex, UClass*& OutClass, FString& OutName);
    UActorComponent* ClientBindSubobject(FActorChannel& Channel, AActor* Copy, int32 SubIndex, UClass* Class, const FString& Name);

    /// The object a message names: the copy of net GUID, or its component SubIndex, and the
    /// class the server replicates it as; a null object when this client has neither.
    struct FClientTarget
    {
        UObject* Object = nullptr;
        const UClass* NetClass = nullptr;
    };
    FClientTarget ClientFindTarget(uint32 GUID, uint32 SubIndex) const;
    /// The server's class of the copy of net GUID or of its subobject SubIndex, known even once
    /// the object is gone; null when the channel or the index is not open.
    const UClass* ClientFindNetClass(uint32 GUID, uint32 SubIndex) const;
    /// Reads a PropertyDelta entry's key: InOutGUID steps from the previous entry's GUID.
    bool ClientReadDeltaKey(FNetReader& Reader, uint32& InOutGUID, uint32& OutSubIndex);

    std::unique_ptr<FNetConnection> ServerConnection;
};
