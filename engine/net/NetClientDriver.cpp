// The client half of the net driver: applying the server's messages to the copies, and sending
// the server calls. Every received message is read twice: once to check it, writing nowhere,
// then to apply it, so a malformed message changes nothing.

#include "net/NetClientDriver.h"

#include "net/NetDriverObjectMap.h"
#include "net/NetLog.h"
#include "net/NetPacket.h"
#include "net/RemoteCall.h"
#include "net/RepLayout.h"
#include "object/Class.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/Pawn.h"
#include "world/PlayerController.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <new>

namespace
{
// Upper bounds for one packet on each lane; HandleEvent lowers them to the transport's maximum
// where that is smaller.
constexpr int32 ReliablePacketLimit = 16 * 1024;
constexpr int32 UnreliablePacketLimit = 1200;
// Highest subobject index a client accepts.
constexpr uint32 MaxSubIndex = 4096;

// Reads ten floats in wire order: location, rotation, scale. They are read in separate statements
// because the evaluation order of constructor arguments is not fixed.
FTransform ReadTransform(FNetReader& Reader)
{
    FVector Location;
    Location.X = Reader.ReadFloat();
    Location.Y = Reader.ReadFloat();
    Location.Z = Reader.ReadFloat();
    FQuat Rotation;
    Rotation.X = Reader.ReadFloat();
    Rotation.Y = Reader.ReadFloat();
    Rotation.Z = Reader.ReadFloat();
    Rotation.W = Reader.ReadFloat();
    FVector Scale;
    Scale.X = Reader.ReadFloat();
    Scale.Y = Reader.ReadFloat();
    Scale.Z = Reader.ReadFloat();
    return FTransform(Rotation, Location, Scale);
}

// A transform sent on the zero origin, moved onto World's origin.
FTransform ToLocal(FTransform Transform, const UWorld* World)
{
    // With the world's origin at X 900, a sent X of 1000 becomes a local X of 100.
    Transform.SetLocation(Transform.GetLocation() - World->OriginLocation.ToVector());
    return Transform;
}

// The lookup is done once and kept. ClientReadHandle compares against this pointer to send Owner
// through its loop check instead of a plain property write.
const FProperty* OwnerProperty()
{
    static const FProperty* Property = AActor::StaticClass()->FindPropertyByName(FName("Owner"));
    return Property;
}

// A copy may hold one of the two proxy roles; a message naming any other role, authority included,
// is refused.
bool IsProxyRole(uint8 Role)
{
    return Role == ROLE_SimulatedProxy || Role == ROLE_AutonomousProxy;
}

// Reads a property value into a scratch value that is thrown away.
bool CheckPropertyValue(FNetReader& Reader, const FProperty& Property)
{
    // Values of up to 128 bytes with an alignment of at most 16 use the stack; larger ones get an
    // aligned heap block, which must be released with the same alignment. The value is initialised
    // before the read and destroyed after it, also when the read fails.
    alignas(16) uint8 Small[128];
    const bool bSmall = Property.GetSize() <= static_cast<int32>(sizeof(Small)) && Property.GetAlignment() <= 16;
    void* Value = bSmall ? static_cast<void*>(Small)
                         : ::operator new(static_cast<size_t>(Property.GetSize()), std::align_val_t(static_cast<size_t>(Property.GetAlignment())));
    Property.InitializeValue(Value);
    const bool bOk = Property.NetDeserialize(Reader, Value);
    Property.DestroyValue(Value);
    if (!bSmall)
    {
        ::operator delete(Value, std::align_val_t(static_cast<size_t>(Property.GetAlignment())));
    }
    return bOk;
}

void ApplyAttachment(AActor* Copy, USceneComponent* Parent, const FName& Socket, const FTransform& Relative)
{
    USceneComponent* Root = Copy->GetRootComponent();
    if (!Root)
    {
        return;
    }
    if (Parent)
    {
        // Attaches again only when the parent or socket differs, so a repeated update just moves
        // the root.
        if (Root->GetAttachParent() != Parent || Root->GetAttachSocketName() != Socket)
        {
            Root->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform, Socket);
        }
        // The attach may not have taken effect. The relative transform is meant for Parent, so it
        // is applied only if the root really hangs there.
        if (Root->GetAttachParent() == Parent)
        {
            Root->SetRelativeTransform(Relative);
        }
    }
    else if (Root->GetAttachParent())
    {
        Root->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    }
}
} // namespace

FNetClientDriver::FNetClientDriver(UWorld* InWorld, std::unique_ptr<INetTransport> InTransport) : FNetDriver(InWorld, std::move(InTransport), false)
{
}

FNetClientDriver::~FNetClientDriver()
{
    // Runs while this class's members and overrides still exist; in the base destructor they would
    // be gone.
    Shutdown();
}

uint32 FNetClientDriver::GetNetGUID(const AActor* Actor) const
{
    const uint32* GUID = ServerConnection ? ServerConnection->GUIDsByActor.Find(Actor) : nullptr;
    // 0 means the actor has no net GUID. ClientReceiveOpen refuses GUID 0, so the value cannot
    // belong to a copy.
    return GUID ? *GUID : 0;
}

AActor* FNetClientDriver::FindActor(uint32 GUID) const
{
    const FActorChannel* Channel = ServerConnection ? ServerConnection->FindChannel(GUID) : nullptr;
    return Channel ? Channel->GetActor() : nullptr;
}

FNetConnection* FNetClientDriver::GetServerConnection() const
{
    // Once bClosed is set this returns null, although the object may still exist; sending and
    // receiving both use it as their test for a live link.
    return ServerConnection && !ServerConnection->bClosed ? ServerConnection.get() : nullptr;
}

// ---- Connection ----

void FNetClientDriver::DisconnectAll()
{
    if (ServerConnection)
    {
        // Leaves the copies in the world: with bClosed set, a later ClientCloseConnection returns
        // before it would destroy them. DropPeer does destroy them.
        ServerConnection->bClosed = true;
        Transport->Disconnect(ServerConnection->GetPeer());
    }
}

void FNetClientDriver::DropPeer(FNetConnection& Connection)
{
    Transport->Disconnect(Connection.GetPeer());
    // Called directly because the transport sends no Disconnected event for a disconnect requested
    // on this side.
    ClientCloseConnection();
}

void FNetClientDriver::HandleEvent(FNetTransportEvent& Event)
{
    switch (Event.Type)
    {
    case FNetTransportEvent::EType::Connected:
        // While a connection object exists, another Connected event is ignored.
        // ClientCloseConnection moves the old object away, so a later connect can start afresh.
        if (!ServerConnection)
        {
            const int32 MaxPacket = Transport->GetMaxPacketSize();
            ServerConnection = std::make_unique<FNetConnection>(
                Event.Peer, 0, std::min(ReliablePacketLimit, MaxPacket), std::min(UnreliablePacketLimit, MaxPacket));
            NetLogf(ENetLogLevel::Log, "connected to server %u", Event.Peer);
        }
        break;
    case FNetTransportEvent::EType::Disconnected:
        if (ServerConnection && Event.Peer == ServerConnection->GetPeer())
        {
            ClientCloseConnection();
        }
        break;
    case FNetTransportEvent::EType::Received:
        if (ServerConnection && !ServerConnection->bClosed && Event.Peer == ServerConnection->GetPeer())
        {
            ClientReceive(Event.Data);
        }
        break;
    }
}

void FNetClientDriver::ClientCloseConnection()
{
    if (!ServerConnection || ServerConnection->bClosed)
    {
        return;
    }
    // Set before the copies are destroyed, so code that runs during their destruction finds no
    // server connection and a nested call to this method returns at once.
    ServerConnection->bClosed = true;
    ++Stats.ClosedConnections;
    NetLogf(ENetLogLevel::Log, "connection to server %u closed", ServerConnection->GetPeer());
    // The copies can no longer follow their server.
    for (auto& [GUID, Channel] : ServerConnection->GetChannels())
    {
        if (AActor* Copy = Channel->GetActor())
        {
            Copy->Destroy(true);
        }
    }
    ServerConnection->GetChannels().clear();
    // The object is kept rather than freed here, since callers further up, such as DropPeer, may
    // still hold a reference to it.
    ClosedConnections.push_back(std::move(ServerConnection));
}

// ---- Receiving ----

void FNetClientDriver::ClientReceive(const TArray<uint8>& Data)
{
    TArray<FNetMessageView> Messages;
    // The packet is checked as a whole first; the message views it yields are offsets and lengths
    // into Data.
    if (!CheckPacket(*ServerConnection, Data, Messages))
    {
        return;
    }
    for (const FNetMessageView& Message : Messages)
    {
        // Tested before each message, because applying the previous one can run game code that
        // closes the connection or shuts the driver down.
        if (!GetServerConnection() || bShutDown)
        {
            return;
        }
        const uint8* Payload = Data.GetData() + Message.Offset;
        switch (Message.Type)
        {
        case ENetMessage::ChannelOpen:
            ClientReceiveOpen(Payload, Message.Length);
            break;
        case ENetMessage::SubobjectOpen:
            ClientReceiveSubobjectOpen(Payload, Message.Length);
            break;
        case ENetMessage::RemoteCall:
            ClientReceiveCall(Payload, Message.Length);
            break;
        case ENetMessage::PropertyDelta:
            ClientReceiveDelta(Payload, Message.Length);
            break;
        case ENetMessage::SubobjectClose:
            ClientReceiveSubobjectClose(Payload, Message.Length);
            break;
        case ENetMessage::ChannelClose:
            ClientReceiveClose(Payload, Message.Length);
            break;
        default:
            ++Stats.DroppedMessages;
            LogDrop("dropped a message of unknown type %llu", static_cast<unsigned long long>(Message.Type));
            break;
        }
    }
}

// Reads a count, then that many pairs of handle and value. With bApply false the values are
// checked and discarded and Object may be null; the bytes consumed are the same in both modes,
// which lets the apply pass and skipped objects stay in step with the message.
bool FNetClientDriver::ClientReadBlock(FNetReader& Reader, UObject* Object, const FRepLayout& Layout, uint32 GUID, bool bApply)
{
    const uint32 Count = Reader.ReadUInt32();
    for (uint32 Index = 0; Index < Count && !Reader.IsError(); ++Index)
    {
        const uint32 Handle = Reader.ReadUInt32();
        // Values carry no length of their own, so nothing after an unknown handle could be
        // located; the whole block fails.
        if (!Reader.IsError() && Handle >= static_cast<uint32>(Layout.GetNumHandles()))
        {
            Reader.SetError(ENetReadError::BadValue);
        }
        if (Reader.IsError() || !ClientReadHandle(Reader, Object, Layout, GUID, static_cast<int32>(Handle), bApply))
        {
            return false;
        }
    }
    // Done after the loop, when the values of the block are in place, whatever their order.
    if (bApply && !Reader.IsError())
    {
        // A pawn's copy tells its controller's copy, as possession does on the server.
        if (APawn* Pawn = Cast<APawn>(Object))
        {
            Pawn->OnRep_Controller();
        }
    }
    return !Reader.IsError();
}

// A handle names either a reflected property of the layout or one of the special actor values in
// the switch. A special case reads its bytes in both modes and touches the copy only when
// applying.
bool FNetClientDriver::ClientReadHandle(FNetReader& Reader, UObject* Object, const FRepLayout& Layout, uint32 GUID, int32 Handle, bool bApply)
{
    check(!bApply || Object != nullptr);
    if (const FRepProperty* Rep = Layout.FindProperty(Handle))
    {
        if (Rep->Property == OwnerProperty())
        {
            return ClientReadOwner(Reader, static_cast<AActor*>(Object), GUID, bApply);
        }
        // Applying deserialises straight into the object's memory; checking uses a scratch value
        // instead.
        return bApply ? Rep->Property->NetDeserialize(Reader, Rep->Property->ContainerPtrToValuePtr(Object))
                      : CheckPropertyValue(Reader, *Rep->Property);
    }
    AActor* Copy = static_cast<AActor*>(Object);
    switch (Handle)
    {
    case RepHandle_Role:
    {
        const uint8 Role = Reader.ReadByte();
        if (!Reader.IsError() && !IsProxyRole(Role))
        {
            Reader.SetError(ENetReadError::BadValue);
        }
        if (bApply && !Reader.IsError())
        {
            Copy->SetRole(static_cast<ENetRole>(Role));
            // The player controller this client drives is recognised by its autonomous role.
            // IsOwnedByThisClient depends on this pointer.
            if (Role == ROLE_AutonomousProxy && Cast<APlayerController>(Copy))
            {
                ServerConnection->PlayerController = static_cast<APlayerController*>(Copy);
            }
        }
        break;
    }
    case RepHandle_Attachment:
    {
        const uint8 bAttached = Reader.ReadByte();
        if (bAttached > 1)
        {
            Reader.SetError(ENetReadError::BadValue);
        }
        // Stays null when the server sends no attachment; ApplyAttachment then detaches the root.
        USceneComponent* Parent = nullptr;
        FName Socket;
        FTransform Relative;
        if (bAttached == 1)
        {
            Parent = Cast<USceneComponent>(Reader.ReadObject(USceneComponent::StaticClass()));
            Socket = Reader.ReadName();
            Relative = ReadTransform(Reader);
        }
        if (bApply && !Reader.IsError())
        {
            ApplyAttachment(Copy, Parent, Socket, Relative);
        }
        break;
    }
    case RepHandle_Movement:
    {
        const FTransform Transform = ReadTransform(Reader);
        const USceneComponent* Root = Copy ? Copy->GetRootComponent() : nullptr;
        // An attached copy gets its place from its parent, so the transform is read but not
        // applied to it.
        if (bApply && !Reader.IsError() && Root && !Root->GetAttachParent())
        {
            Copy->SetActorTransform(ToLocal(Transform, World), false, nullptr, ETeleportType::TeleportPhysics);
        }
        break;
    }
    default:
        Reader.SetError(ENetReadError::BadValue);
        break;
    }
    return !Reader.IsError();
}

bool FNetClientDriver::ClientReadOwner(FNetReader& Reader, AActor* Copy, uint32 GUID, bool bApply)
{
    if (!bApply)
    {
        // Peek is a copy, so the real reader stays in front of the value for CheckPropertyValue.
        // The low bit of the tag marks a component and the rest is the GUID: 14 gives owner 7, 15
        // gives 0.
        FNetReader Peek = Reader;
        const uint64 Tag = Peek.ReadUInt();
        const uint64 OwnerGUID = Peek.IsError() || (Tag & 1) ? 0 : Tag >> 1; // a component is no owner
        if (!CheckPropertyValue(Reader, *OwnerProperty()))
        {
            return false;
        }
        if (OwnerWouldLoop(OwnerGUID, GUID))
        {
            ++Stats.OwnerLoops;
            Reader.SetError(ENetReadError::BadValue);
            return false;
        }
        return true;
    }
    // Read into a local, so the old owner stays in place until CanBeOwnedBy accepts the new one.
    AActor* NewOwner = nullptr;
    if (!OwnerProperty()->NetDeserialize(Reader, &NewOwner))
    {
        return false;
    }
    // The check pass compared against the owners held before the message. If one delta makes A own
    // B and B own A, both entries pass that check and the second is refused here. The value has
    // been consumed, so returning true lets the rest of the message apply.
    if (!Copy->CanBeOwnedBy(NewOwner))
    {
        // An earlier entry of the same message closed the loop.
        ++Stats.OwnerLoops;
        LogDrop("refused owner %s of %s: it would close an owner loop", *NewOwner->GetName(), *Copy->GetName());
        return true;
    }
    Copy->SetOwner(NewOwner);
    return true;
}

// Walks up the owner chain from the proposed owner and reports a loop if it meets the copy. If 5
// is owned by 3, making 5 the owner of 3 visits 5, then 3, and returns true.
bool FNetClientDriver::OwnerWouldLoop(uint64 OwnerGUID, uint32 GUID) const
{
    if (OwnerGUID == 0)
    {
        return false;
    }
    if (OwnerGUID == GUID)
    {
        return true; // the copy opening, or the copy itself
    }
    const AActor* Copy = FindActor(GUID); // null while it opens
    int32 Links = 0;
    // A value above 32 bits cannot name a copy, so it is not cut down to one that might. The chain
    // limit ends the walk when the chain is too long, and it is the test that counts while Copy is
    // still null.
    for (const AActor* Link = OwnerGUID <= 0xffffffffull ? FindActor(static_cast<uint32>(OwnerGUID)) : nullptr; Link; Link = Link->GetOwner())
    {
        if (Link == Copy || ++Links >= AActor::MaxOwnerChain)
        {
            return true;
        }
    }
    return false;
}

// Shared by the check and apply passes. The outputs are written even when the read fails, so a
// checking caller must look at the result first; the name stays text until ClientBindSubobject
// needs it.
bool FNetClientDriver::ClientReadSubobjectHeader(FNetReader& Reader, int32& OutSubIndex, UClass*& OutClass, FString& OutName)
{
    const uint32 SubIndex = Reader.ReadUInt32();
    OutClass = Reader.ReadClass(UActorComponent::StaticClass());
    OutName = Reader.ReadNameText();
    // Index 0 stands for the actor itself in deltas and calls, so a subobject may not use it.
    if (!Reader.IsError() && (SubIndex == 0 || SubIndex > MaxSubIndex || OutName.IsEmpty()))
    {
        Reader.SetError(ENetReadError::BadValue);
    }
    if (!Reader.IsError() && (!OutClass || OutClass->HasAnyClassFlags(CLASS_Abstract)))
    {
        Reader.SetError(ENetReadError::BadClass);
    }
    OutSubIndex = static_cast<int32>(SubIndex);
    return !Reader.IsError();
}

UActorComponent* FNetClientDriver::ClientBindSubobject(FActorChannel& Channel, AActor* Copy, int32 SubIndex, UClass* Class, const FString& Name)
{
    // Indices can arrive with gaps, so the array grows to reach the new one. Entry is taken
    // afterwards, since growing could move the elements.
    if (Channel.Subobjects.Num() <= SubIndex)
    {
        Channel.Subobjects.SetNum(SubIndex + 1);
    }
    FActorChannel::FClientSubobject& Entry = Channel.Subobjects[SubIndex];
    UActorComponent* Component = nullptr;
    // A component that the copy already has under this name is bound, not created again; the
    // comparison ignores case.
    for (UActorComponent* Existing : Copy->GetComponents())
    {
        if (!Existing->IsPendingKill() && Existing->GetName().Equals(Name, ESearchCase::IgnoreCase))
        {
            Component = Existing;
            break;
        }
    }
    // The entry keeps the server's class although there is no component, because later deltas for
    // this index can be stepped over only with that class's layout.
    if (Component && !Component->IsA(Class))
    {
        NetLogf(ENetLogLevel::Warning, "component %s of %s is not a %s: its replication is ignored", *Name, *Copy->GetName(), *Class->GetName());
        Entry = FActorChannel::FClientSubobject{nullptr, Class, false, true}; // its values are read and skipped
        return nullptr;
    }
    bool bCreated = false;
    FName ComponentName;
    if (!Component && NetInternName(Name, ComponentName))
    {
        Component = NewObject<UActorComponent>(Copy, Class, ComponentName);
        // Remembers that the component exists because of the network; ClientReceiveSubobjectClose
        // destroys only such components.
        bCreated = Component != nullptr;
        USceneComponent* Scene = Cast<USceneComponent>(Component);
        // A scene component created here would otherwise have no parent; the root itself is left
        // alone.
        if (Scene && Copy->GetRootComponent() && Copy->GetRootComponent() != Scene)
        {
            Scene->SetupAttachment(Copy->GetRootComponent());
        }
    }
    Entry = FActorChannel::FClientSubobject{Component, Class, bCreated, true}; // without a component, its values are skipped
    return Component;
}

// Creates the copy of a server actor from a message holding GUID, class, role, transform, a
// property block, a count, and a header and block per subobject. The first pass runs without an
// object map or a target, so a bad byte near the end is found before anything is spawned.
void FNetClientDriver::ClientReceiveOpen(const uint8* Payload, int32 Length)
{
    // Check: the header, the actor's values and each subobject's, against their classes' layouts.
    FNetReader Check(Payload, Length);
    const uint32 GUID = Check.ReadUInt32();
    UClass* Class = Check.ReadClass(AActor::StaticClass());
    const uint8 Role = Check.ReadByte();
    ReadTransform(Check);
    if (!Check.IsError() && (!Class || Class->HasAnyClassFlags(CLASS_Abstract)))
    {
        Check.SetError(ENetReadError::BadClass);
    }
    if (!Check.IsError() && (GUID == 0 || !IsProxyRole(Role)))
    {
        Check.SetError(ENetReadError::BadValue);
    }
    // A repeated open must not replace the channel, or the copy it already has would lose its link
    // to the GUID.
    if (!Check.IsError() && ServerConnection->FindChannel(GUID))
    {
        ++Stats.DroppedMessages;
        LogDrop("dropped an open of net GUID %llu: it is open already", static_cast<unsigned long long>(GUID));
        return;
    }
    if (!Check.IsError())
    {
        ClientReadBlock(Check, nullptr, FRepLayout::Get(Class), GUID, false);
    }
    const uint32 NumSubobjects = Check.ReadUInt32();
    TArray<int32> SeenIndices;
    for (uint32 Index = 0; Index < NumSubobjects && !Check.IsError(); ++Index)
    {
        int32 SubIndex = 0;
        UClass* SubClass = nullptr;
        FString Name;
        if (ClientReadSubobjectHeader(Check, SubIndex, SubClass, Name))
        {
            // Two headers with the same index would bind one slot twice and lose the first
            // component.
            if (SeenIndices.Contains(SubIndex))
            {
                Check.SetError(ENetReadError::BadValue);
                break;
            }
            SeenIndices.Add(SubIndex);
            ClientReadBlock(Check, nullptr, FRepLayout::Get(SubClass), GUID, false);
        }
    }
    // Leftover bytes reject the message as well, since they show that sender and reader disagree
    // about its layout.
    if (Check.IsError() || !Check.AtEnd())
    {
        CountReadError(Check.GetError());
        return;
    }

    // Apply: spawn the copy deferred, set everything, then finish the spawn.
    FObjectMap Map(*this, *ServerConnection, FObjectMap::EMode::ClientRead);
    // The second reader starts again at the front, this time with a map for resolving object
    // references, so the header fields are read once more just to move past them.
    FNetReader Reader(Payload, Length, &Map);
    Reader.ReadUInt32();
    Reader.ReadClass(AActor::StaticClass());
    Reader.ReadByte();
    const FTransform SpawnTransform = ToLocal(ReadTransform(Reader), World);
    FActorSpawnParameters Params;
    // Construction waits until FinishSpawning below, so it runs with the replicated values and
    // subobjects already set.
    Params.bDeferConstruction = true;
    Params.bNoFail = true;
    // The server has already decided that the actor exists, so a local overlap must not stop the
    // copy from spawning.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AActor* Copy = World->SpawnActor(Class, &SpawnTransform, Params);
    if (!Copy)
    {
        ++Stats.DroppedMessages;
        NetLogf(ENetLogLevel::Warning, "could not spawn a copy of %s for net GUID %u", *Class->GetName(), GUID);
        return;
    }
    Copy->SetReplicates(true);
    Copy->SetRole(static_cast<ENetRole>(Role));
    Copy->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
    // Registered before the values are applied, so that the GUID already leads to this copy while
    // its block is read.
    FActorChannel& Channel = ServerConnection->AddChannel(GUID, Copy);
    Channel.NetClass = Class;
    ServerConnection->GUIDsByActor.Add(Copy, GUID);
    if (Role == ROLE_AutonomousProxy && Cast<APlayerController>(Copy))
    {
        ServerConnection->PlayerController = static_cast<APlayerController*>(Copy);
    }
    ClientReadBlock(Reader, Copy, FRepLayout::Get(Class), GUID, true);
    const uint32 Count = Reader.ReadUInt32();
    // No error test is needed for the count or the headers here: the same bytes passed the check
    // above.
    for (uint32 Index = 0; Index < Count; ++Index)
    {
        int32 SubIndex = 0;
        UClass* SubClass = nullptr;
        FString Name;
        ClientReadSubobjectHeader(Reader, SubIndex, SubClass, Name);
        UActorComponent* Component = ClientBindSubobject(Channel, Copy, SubIndex, SubClass, Name);
        // Uses the layout of the class the server sent, not of the component found here, because
        // the handles were numbered for that class. A null component has its block read and
        // dropped.
        ClientReadBlock(Reader, Component, FRepLayout::Get(SubClass), GUID, Component != nullptr);
    }
    const USceneComponent* Root = Copy->GetRootComponent();
    Copy->FinishSpawning(SpawnTransform, Root && Root->GetAttachParent());
}

// Adds a component to a copy that is already open, in the same two passes as ClientReceiveOpen.
void FNetClientDriver::ClientReceiveSubobjectOpen(const uint8* Payload, int32 Length)
{
    FNetReader Check(Payload, Length);
    const uint32 GUID = Check.ReadUInt32();
    int32 SubIndex = 0;
    UClass* Class = nullptr;
    FString Name;
    if (ClientReadSubobjectHeader(Check, SubIndex, Class, Name))
    {
        ClientReadBlock(Check, nullptr, FRepLayout::Get(Class), GUID, false);
    }
    if (Check.IsError() || !Check.AtEnd())
    {
        CountReadError(Check.GetError());
        return;
    }
    FActorChannel* Channel = ServerConnection->FindChannel(GUID);
    AActor* Copy = Channel ? Channel->GetActor() : nullptr;
    // A slot in use has to be closed before it can be opened again; the message is also dropped
    // when the copy itself is gone.
    if (!Copy || (SubIndex < Channel->Subobjects.Num() && Channel->Subobjects[SubIndex].bSet))
    {
        ++Stats.UnknownGUIDs;
        ++Stats.DroppedMessages;
        LogDrop("dropped a subobject open for net GUID %llu, subobject %llu", static_cast<unsigned long long>(GUID),
            static_cast<unsigned long long>(SubIndex));
        return;
    }
    FObjectMap Map(*this, *ServerConnection, FObjectMap::EMode::ClientRead);
    FNetReader Reader(Payload, Length, &Map);
    Reader.ReadUInt32();
    ClientReadSubobjectHeader(Reader, SubIndex, Class, Name);
    UActorComponent* Component = ClientBindSubobject(*Channel, Copy, SubIndex, Class, Name);
    ClientReadBlock(Reader, Component, FRepLayout::Get(Class), GUID, Component != nullptr);
    // The actor has finished spawning by now, so the component is registered here, after its
    // values have been applied.
    if (Component && !Component->IsRegistered())
    {
        Component->RegisterComponent();
    }
}

// Returns the live object together with the class whose layout its messages use. Both stay null
// when the copy or component no longer exists; ClientFindNetClass can still answer in that case.
FNetClientDriver::FClientTarget FNetClientDriver::ClientFindTarget(uint32 GUID, uint32 SubIndex) const
{
    FClientTarget Target;
    FActorChannel* Channel = ServerConnection->FindChannel(GUID);
    AActor* Copy = Channel ? Channel->GetActor() : nullptr;
    if (SubIndex == 0)
    {
        Target.Object = Copy;
        Target.NetClass = Copy ? Copy->GetClass() : nullptr;
    }
    else if (Channel && (Target.Object = Channel->FindSubobject(static_cast<int32>(SubIndex))) != nullptr)
    {
        Target.NetClass = Channel->Subobjects[static_cast<int32>(SubIndex)].NetClass;
    }
    return Target;
}

// Answers from what was recorded at opening, without needing the object. That lets a delta be read
// past a copy that was destroyed locally.
const UClass* FNetClientDriver::ClientFindNetClass(uint32 GUID, uint32 SubIndex) const
{
    const FActorChannel* Channel = ServerConnection->FindChannel(GUID);
    if (!Channel || SubIndex == 0)
    {
        return Channel ? Channel->NetClass : nullptr;
    }
    const bool bSet = SubIndex < static_cast<uint32>(Channel->Subobjects.Num()) && Channel->Subobjects[static_cast<int32>(SubIndex)].bSet;
    return bSet ? Channel->Subobjects[static_cast<int32>(SubIndex)].NetClass : nullptr;
}

// Bit 0 of the key says that a subobject index follows; the rest is the zigzag-coded step from the
// previous GUID. Starting at 0, key 20 gives zigzag 10, step 5, GUID 5. Key 3 then gives zigzag 1,
// step -1, GUID 4, with an index to read.
bool FNetClientDriver::ClientReadDeltaKey(FNetReader& Reader, uint32& InOutGUID, uint32& OutSubIndex)
{
    const uint64 Key = Reader.ReadUInt();
    const uint64 ZigzagStep = Key >> 1;
    const int64 Step = (ZigzagStep & 1) ? -static_cast<int64>(ZigzagStep >> 1) - 1 : static_cast<int64>(ZigzagStep >> 1);
    // The step is at most 2^62 in size, so the 64-bit sum cannot overflow, and the range test
    // below catches results outside 32 bits. An explicit index of 0 is refused, as the actor is
    // written without one.
    const int64 GUID = static_cast<int64>(InOutGUID) + Step;
    OutSubIndex = (Key & 1) ? Reader.ReadUInt32() : 0;
    if (!Reader.IsError() && (GUID <= 0 || GUID > 0xffffffffll || ((Key & 1) && OutSubIndex == 0)))
    {
        Reader.SetError(ENetReadError::BadValue);
    }
    InOutGUID = static_cast<uint32>(GUID);
    return !Reader.IsError();
}

void FNetClientDriver::ClientReceiveDelta(const uint8* Payload, int32 Length)
{
    // Check: every entry must name an object whose class this client knows, with a block that
    // reads against that class's layout.
    FNetReader Check(Payload, Length);
    // A delta without entries is refused; the loop below would otherwise accept it as valid.
    if (Check.AtEnd())
    {
        Check.SetError(ENetReadError::Truncated);
    }
    uint32 GUID = 0;
    while (!Check.IsError() && !Check.AtEnd())
    {
        uint32 SubIndex = 0;
        if (!ClientReadDeltaKey(Check, GUID, SubIndex))
        {
            break;
        }
        const UClass* NetClass = ClientFindNetClass(GUID, SubIndex);
        // Without a class there is no layout to find the end of this block, so the whole message
        // is dropped, with nothing applied yet.
        if (!NetClass)
        {
            ++Stats.UnknownGUIDs;
            ++Stats.DroppedMessages;
            LogDrop("dropped a property delta for net GUID %llu, subobject %llu", static_cast<unsigned long long>(GUID),
                static_cast<unsigned long long>(SubIndex));
            return;
        }
        ClientReadBlock(Check, nullptr, FRepLayout::Get(NetClass), GUID, false);
    }
    if (Check.IsError())
    {
        CountReadError(Check.GetError());
        return;
    }
    // Apply, entry by entry; an object gone here, or made gone by an earlier entry, is skipped.
    FObjectMap Map(*this, *ServerConnection, FObjectMap::EMode::ClientRead);
    FNetReader Reader(Payload, Length, &Map);
    // Keys are differences, so the second pass must start from 0 as the first one did.
    GUID = 0;
    // Applying values can run code that closes the connection, which ends the loop between
    // entries.
    while (!Reader.AtEnd() && GetServerConnection())
    {
        uint32 SubIndex = 0;
        ClientReadDeltaKey(Reader, GUID, SubIndex);
        const FClientTarget Target = ClientFindTarget(GUID, SubIndex);
        const UClass* NetClass = ClientFindNetClass(GUID, SubIndex);
        if (!Target.Object)
        {
            ++Stats.UnknownGUIDs;
            LogDrop("skipped a property delta for net GUID %llu, subobject %llu: the copy is gone", static_cast<unsigned long long>(GUID),
                static_cast<unsigned long long>(SubIndex));
        }
        // A missing target still has its block read, which brings the reader to the next key.
        if (!ClientReadBlock(Reader, Target.Object, FRepLayout::Get(NetClass), GUID, Target.Object != nullptr))
        {
            break;
        }
    }
}

void FNetClientDriver::ClientReceiveSubobjectClose(const uint8* Payload, int32 Length)
{
    FNetReader Reader(Payload, Length);
    const uint32 GUID = Reader.ReadUInt32();
    const uint32 SubIndex = Reader.ReadUInt32();
    if (Reader.IsError() || !Reader.AtEnd())
    {
        CountReadError(Reader.GetError());
        return;
    }
    FActorChannel* Channel = ServerConnection->FindChannel(GUID);
    // An entry that was set without a component passes this test, so it can be closed like the
    // others.
    if (!Channel || SubIndex == 0 || SubIndex >= static_cast<uint32>(Channel->Subobjects.Num()) ||
        !Channel->Subobjects[static_cast<int32>(SubIndex)].bSet)
    {
        ++Stats.UnknownGUIDs;
        ++Stats.DroppedMessages;
        LogDrop("dropped a subobject close for net GUID %llu, subobject %llu", static_cast<unsigned long long>(GUID),
            static_cast<unsigned long long>(SubIndex));
        return;
    }
    FActorChannel::FClientSubobject& Entry = Channel->Subobjects[static_cast<int32>(SubIndex)];
    // A component that the copy had before binding is left in place; its slot is merely released.
    if (UActorComponent* Component = Entry.Component.Get(); Component && Entry.bCreatedByNet)
    {
        Component->DestroyComponent();
    }
    // Resetting clears bSet, so the index can be opened again and late deltas for it count as
    // unknown.
    Entry = FActorChannel::FClientSubobject();
}

void FNetClientDriver::ClientReceiveClose(const uint8* Payload, int32 Length)
{
    FNetReader Reader(Payload, Length);
    const uint32 GUID = Reader.ReadUInt32();
    if (Reader.IsError() || !Reader.AtEnd())
    {
        CountReadError(Reader.GetError());
        return;
    }
    FActorChannel* Channel = ServerConnection->FindChannel(GUID);
    if (!Channel)
    {
        ++Stats.UnknownGUIDs;
        ++Stats.DroppedMessages;
        LogDrop("dropped a close of unknown net GUID %llu", static_cast<unsigned long long>(GUID));
        return;
    }
    // Fetched before RemoveChannel, because the channel must not be used after that call.
    AActor* Copy = Channel->GetActor();
    ServerConnection->RemoveChannel(GUID);
    if (Copy)
    {
        // The entry is removed by id and serial number while Copy is still there to ask, ahead of
        // Destroy.
        ServerConnection->GUIDsByActor.Remove(Copy->GetUniqueID(), FUObjectArray::Get().GetSerial(Copy->GetUniqueID()));
        Copy->Destroy(true);
    }
}

// One pass is enough here: the parameters are read into a separate block, so the target is not
// touched until everything has been read and Invoke runs.
void FNetClientDriver::ClientReceiveCall(const uint8* Payload, int32 Length)
{
    FObjectMap Map(*this, *ServerConnection, FObjectMap::EMode::ClientRead);
    FNetReader Reader(Payload, Length, &Map);
    const uint32 GUID = Reader.ReadUInt32();
    const uint32 SubIndex = Reader.ReadUInt32();
    const uint32 FunctionId = Reader.ReadUInt32();
    if (Reader.IsError())
    {
        CountReadError(Reader.GetError());
        return;
    }
    const FClientTarget Found = ClientFindTarget(GUID, SubIndex);
    if (!Found.Object)
    {
        ++Stats.UnknownGUIDs;
        ++Stats.DroppedMessages;
        LogDrop("dropped a remote call for unknown net GUID %llu, subobject %llu", static_cast<unsigned long long>(GUID),
            static_cast<unsigned long long>(SubIndex));
        return;
    }
    UObject* Target = Found.Object;
    // Function ids are looked up in the layout of the object's net class, the same kind of lookup
    // QueueRemoteCall uses when sending.
    const UFunction* Function = FRepLayout::Get(Found.NetClass).FindFunction(FunctionId);
    if (!Function)
    {
        ++Stats.UnknownFunctions;
        ++Stats.DroppedMessages;
        LogDrop("dropped a remote call with unknown function id %llu", static_cast<unsigned long long>(FunctionId));
        return;
    }
    // The id may name some other remote function of the class; one without the multicast or client
    // flag must not run at the server's request.
    if (!Function->HasAnyFunctionFlags(FUNC_NetMulticast | FUNC_NetClient))
    {
        ++Stats.DroppedMessages;
        LogDrop("dropped a call of %s from the server: not a multicast or client call", *Function->GetName());
        return;
    }
    FFunctionParams Params(*Function);
    if (!ReadRemoteCallParameters(Reader, Params))
    {
        return;
    }
    FScopedRemoteDelivery Delivery(Target, Function);
    Function->Invoke(Target, Params.GetData());
}

// ---- Sending ----

bool FNetClientDriver::IsOwnedByThisClient(const AActor* Actor) const
{
    const FNetConnection* Connection = GetServerConnection();
    const APlayerController* Controller = Connection ? Connection->GetPlayerController() : nullptr;
    // False until the server has sent this client its player controller, and false again once the
    // connection is closed.
    return Controller && FindOwningPlayer(Actor) == Controller;
}

// Turns a call into message bytes and queues them for Flush. The parameters are written now, so
// the caller's Params need not outlive this method. A call that cannot be sent goes to
// DropRemoteCall with the reason, and nothing is queued.
void FNetClientDriver::QueueRemoteCall(UObject* Target, AActor* Actor, const UFunction* Function, const void* Params)
{
    FNetConnection* Connection = GetServerConnection();
    const uint32* GUID = Connection ? Connection->GUIDsByActor.Find(Actor) : nullptr;
    FActorChannel* Channel = GUID ? Connection->FindChannel(*GUID) : nullptr;
    if (!Channel)
    {
        DropRemoteCall(Target, Function, "the actor is not a copy of this client's server");
        return;
    }
    int32 SubIndex = 0;
    const UClass* Class = Actor->GetClass();
    if (const UActorComponent* Component = Cast<UActorComponent>(Target))
    {
        SubIndex = Channel->FindSubIndex(Component);
        if (SubIndex == INDEX_NONE)
        {
            DropRemoteCall(Target, Function, "the component does not replicate");
            return;
        }
        // The class the server named at opening, not the component's local one, so that the
        // function id means the same on both sides.
        Class = Channel->Subobjects[SubIndex].NetClass;
    }
    const int32 FunctionId = FRepLayout::Get(Class).GetFunctionId(Function);
    if (FunctionId == INDEX_NONE)
    {
        DropRemoteCall(Target, Function, "the server's class has no such remote function");
        return;
    }
    FObjectMap Map(*this, *Connection, FObjectMap::EMode::ClientWrite);
    FNetWriter Writer(&Map);
    if (const ECallRefusal Refusal = WriteRemoteCall(Writer, *GUID, SubIndex, FunctionId, Function, Params); Refusal != ECallRefusal::None)
    {
        DropRemoteCall(Target, Function, Refusal);
        return;
    }
    // The lane follows from the function's declaration, so the caller has no say in it.
    const ENetLane Lane = Function->HasAnyFunctionFlags(FUNC_NetReliable) ? ENetLane::Reliable : ENetLane::Unreliable;
    Connection->QueuedCalls.Add(FNetConnection::FQueuedCall{*GUID, Lane, std::move(Writer.GetMutableBytes())});
}

void FNetClientDriver::Flush()
{
    FNetConnection* Connection = GetServerConnection();
    if (!Connection)
    {
        return;
    }
    for (const FNetConnection::FQueuedCall& Call : Connection->QueuedCalls)
    {
        // Calls keep their queued order within a lane, but the two lanes are packed separately, so
        // a reliable and an unreliable call may arrive in either order.
        FNetPacketBuilder& Packets = Call.Lane == ENetLane::Reliable ? Connection->ReliablePackets : Connection->UnreliablePackets;
        Packets.BeginMessage(ENetMessage::RemoteCall).WriteBytes(Call.Payload.data(), static_cast<int32>(Call.Payload.size()));
        Packets.EndMessage();
    }
    Connection->QueuedCalls.Reset();
    SendPackets(*Connection);
}
