// The server side of the net driver: connections and their player controllers, finding what
// changed, and writing opens, calls, deltas and closes per connection.

#include "net/NetServerDriver.h"

#include "net/NetDriverObjectMap.h"
#include "net/NetLog.h"
#include "net/NetPacket.h"
#include "net/RemoteCall.h"
#include "net/RepLayout.h"
#include "object/Class.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/Level.h"
#include "world/Pawn.h"
#include "world/PlayerController.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <algorithm>

namespace
{
// Packet size ceilings for the two lanes. ServerAddConnection takes the smaller of each and the
// transport's own maximum, so a transport limited to 1000 brings both down to 1000.
constexpr int32 ReliablePacketLimit = 16 * 1024;
constexpr int32 UnreliablePacketLimit = 1200;
// Room a value must leave in its message for what may follow it there (counts, subobject
// headers of an open).
constexpr int32 MessageReserve = 64 * 1024;
// A PropertyDelta message is ended once it holds this many bytes.
constexpr int32 DeltaBatchBytes = 8 * 1024;

// Writes ten floats in a fixed order: location, rotation as X, Y, Z, W, then scale. Origin is
// added to the location alone, so a local X of 100 in a world whose origin sits at 5000 goes out
// as 5100. OpenChannel relies on this being the same encoding that WriteHandle uses for movement.
void WriteTransform(FNetWriter& Writer, const FTransform& Transform, const FVector& Origin)
{
    const FVector Location = Transform.GetLocation() + Origin;
    const FQuat Rotation = Transform.GetRotation();
    const FVector Scale = Transform.GetScale3D();
    Writer.WriteFloat(Location.X);
    Writer.WriteFloat(Location.Y);
    Writer.WriteFloat(Location.Z);
    Writer.WriteFloat(Rotation.X);
    Writer.WriteFloat(Rotation.Y);
    Writer.WriteFloat(Rotation.Z);
    Writer.WriteFloat(Rotation.W);
    Writer.WriteFloat(Scale.X);
    Writer.WriteFloat(Scale.Y);
    Writer.WriteFloat(Scale.Z);
}

// An actor without a world yields a zero origin, so its location is written unshifted.
FVector WorldOrigin(const AActor* Actor)
{
    const UWorld* World = Actor->GetWorld();
    return World ? World->OriginLocation.ToVector() : FVector::ZeroVector;
}

// One byte tells whether a parent follows. An actor with no root component, or with an unattached
// root, produces just the 0, so a detach is a change of value like any other and needs no message
// of its own.
void WriteAttachment(FNetWriter& Writer, const AActor* Actor)
{
    const USceneComponent* Root = Actor->GetRootComponent();
    const USceneComponent* Parent = Root ? Root->GetAttachParent() : nullptr;
    Writer.WriteByte(Parent ? 1 : 0);
    if (Parent)
    {
        Writer.WriteObject(Parent);
        Writer.WriteName(Root->GetAttachSocketName());
        // A relative transform does not depend on where the world's origin is, hence the zero
        // origin here.
        WriteTransform(Writer, Root->GetRelativeTransform(), FVector::ZeroVector);
    }
}

// Keeps a handle from being listed twice. A handle number repeats between an actor and its
// components, so the pair with SubIndex is what identifies a value; SubIndex 0 is the actor
// itself.
void AddUnique(TArray<std::pair<int32, int32>>& Handles, int32 SubIndex, int32 Handle)
{
    for (const auto& Entry : Handles)
    {
        if (Entry.first == SubIndex && Entry.second == Handle)
        {
            return;
        }
    }
    Handles.Add({SubIndex, Handle});
}

void RemoveHandle(TArray<std::pair<int32, int32>>& Handles, int32 SubIndex, int32 Handle)
{
    Handles.RemoveAll([SubIndex, Handle](const std::pair<int32, int32>& Entry) { return Entry.first == SubIndex && Entry.second == Handle; });
}
} // namespace

FNetServerDriver::FNetServerDriver(UWorld* InWorld, std::unique_ptr<INetTransport> InTransport, const FNetServerSettings& Settings)
    : FNetDriver(InWorld, std::move(InTransport), true), ServerSettings(Settings)
{
}

FNetServerDriver::~FNetServerDriver()
{
    // Runs here because this class's members and overrides are gone once the base destructor
    // starts.
    Shutdown();
}

uint32 FNetServerDriver::GetNetGUID(const AActor* Actor) const
{
    // 0 is the answer for an actor that has no record, which includes one still waiting for its
    // begin play.
    const FNetworkObjectInfo* Info = FindInfo(Actor);
    return Info ? Info->GUID : 0;
}

AActor* FNetServerDriver::FindActor(uint32 GUID) const
{
    const FNetworkObjectInfo* Info = FindInfo(GUID);
    // The record holds the actor weakly, so a known GUID can still give null between the actor's
    // destruction and the flush that removes its record.
    return Info ? Info->Actor.Get() : nullptr;
}

// ---- Connections ----

void FNetServerDriver::DisconnectAll()
{
    // Marks and disconnects without taking connections out of their slots or destroying
    // controllers. Because bClosed is already set, a later ServerRemoveConnection for the same
    // connection returns at once.
    for (std::unique_ptr<FNetConnection>& Connection : Connections)
    {
        if (Connection && !Connection->bClosed)
        {
            Connection->bClosed = true;
            Transport->Disconnect(Connection->GetPeer());
        }
    }
}

void FNetServerDriver::DropPeer(FNetConnection& Connection)
{
    ServerRemoveConnection(Connection, true);
}

// Routes one transport event by peer. A Connected event for a peer that already has a connection
// changes nothing, and data or a disconnect for an unknown peer is ignored.
void FNetServerDriver::HandleEvent(FNetTransportEvent& Event)
{
    const auto Found = ConnectionsByPeer.find(Event.Peer);
    FNetConnection* Connection = Found == ConnectionsByPeer.end() ? nullptr : Found->second;
    switch (Event.Type)
    {
    case FNetTransportEvent::EType::Connected:
        if (!Connection)
        {
            ServerAddConnection(Event.Peer);
        }
        break;
    case FNetTransportEvent::EType::Disconnected:
        if (Connection)
        {
            // The transport reported this disconnect itself, so it is not told to disconnect the
            // peer again.
            ServerRemoveConnection(*Connection, false);
        }
        break;
    case FNetTransportEvent::EType::Received:
        if (Connection)
        {
            ServerReceive(*Connection, Event.Data);
        }
        break;
    }
}

// Builds a connection in the lowest free slot, gives it a player controller and lists every actor
// already registered for opening. Nothing is sent from here; the opens go out with the next Flush.
void FNetServerDriver::ServerAddConnection(FNetPeerId Peer)
{
    int32 Slot = 0;
    // A removed connection leaves a null entry behind. With slots 0 and 2 in use, the newcomer
    // gets 1; with no gap, Slot ends equal to the array size and the entry is appended below. The
    // slot indexes each record's channel pointers and DeltaBatches, so it must not change while
    // the connection lives.
    while (Slot < static_cast<int32>(Connections.size()) && Connections[static_cast<size_t>(Slot)])
    {
        ++Slot;
    }
    const int32 MaxPacket = Transport->GetMaxPacketSize();
    auto Connection = std::make_unique<FNetConnection>(
        Peer, Slot, std::min(ReliablePacketLimit, MaxPacket), std::min(UnreliablePacketLimit, MaxPacket));
    UClass* ControllerClass = ServerSettings.PlayerControllerClass ? ServerSettings.PlayerControllerClass : APlayerController::StaticClass();
    FActorSpawnParameters Params;
    Params.bNoFail = true;
    // The typed null picks the transform-pointer overload of SpawnActor.
    APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(ControllerClass, static_cast<const FTransform*>(nullptr), Params));
    if (!Controller)
    {
        NetLogf(ENetLogLevel::Warning, "could not spawn a player controller for peer %u: refusing it", Peer);
        Transport->Disconnect(Peer);
        return;
    }
    Controller->SetReplicates(true);
    Controller->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
    // Must be set before the loop below, since IsRelevantTo compares controllers against it and
    // would otherwise reject this client's own controller.
    Connection->PlayerController = Controller;
    // Covers the actors registered so far. Those registered later are added by RegisterActor,
    // which walks Connections, so between the two no relevant actor is missed.
    for (const std::unique_ptr<FNetworkObjectInfo>& Info : Infos)
    {
        AActor* Actor = Info->Actor.Get();
        if (!Info->bClosing && Actor && IsRelevantTo(Actor, *Connection))
        {
            Connection->PendingOpens.Add(Info->GUID);
        }
    }
    // The reference is taken before the unique_ptr is moved. The object itself stays where it is
    // on the heap, so the raw pointer stored in ConnectionsByPeer survives growth of the
    // Connections array.
    FNetConnection& Added = *Connection;
    if (Slot == static_cast<int32>(Connections.size()))
    {
        Connections.push_back(std::move(Connection));
    }
    else
    {
        Connections[static_cast<size_t>(Slot)] = std::move(Connection);
    }
    ConnectionsByPeer[Peer] = &Added;
    NetLogf(ENetLogLevel::Log, "client %u connected", Peer);
    // Broadcast last, when the connection can already be found by peer, by slot and through its
    // controller.
    OnClientConnected.Broadcast(Added);
}

void FNetServerDriver::CloseConnection(FNetConnection& Connection)
{
    ServerRemoveConnection(Connection, true);
}

// The single path by which a connection leaves its slot. It destroys the player's actors, unhooks
// the channels from the actor records and parks the connection object in ClosedConnections.
// bNotifyTransport is false when the transport was the one to report the loss.
void FNetServerDriver::ServerRemoveConnection(FNetConnection& Connection, bool bNotifyTransport)
{
    if (Connection.bClosed)
    {
        return;
    }
    // Set before anything else runs, because the broadcast and the Destroy calls below can lead
    // back here for the same connection; the second entry then stops at the check above.
    Connection.bClosed = true;
    ++Stats.ClosedConnections;
    NetLogf(ENetLogLevel::Log, "client %u disconnected", Connection.GetPeer());
    if (bNotifyTransport)
    {
        Transport->Disconnect(Connection.GetPeer());
    }
    OnClientDisconnected.Broadcast(Connection);
    // Everything whose owning player is this controller goes first and the controller last, as
    // FindOwningPlayer needs the controller to recognise what belongs to it. The world can be null
    // here, in which case no actors are touched.
    if (APlayerController* Controller = Connection.PlayerController.Get(); Controller && World)
    {
        for (AActor* Actor : World->GetActors())
        {
            if (Actor != Controller && !Actor->IsPendingKill() && FindOwningPlayer(Actor) == Controller)
            {
                Actor->Destroy();
            }
        }
        Controller->Destroy();
    }
    // Records keep raw channel pointers by slot. They must be nulled before the channels are
    // cleared: a stale pointer would dangle, and the next client to take this slot would seem to
    // have the actor open already.
    for (auto& [GUID, Channel] : Connection.GetChannels())
    {
        if (FNetworkObjectInfo* Info = FindInfo(GUID))
        {
            Info->SetChannel(Connection.GetSlot(), nullptr);
        }
    }
    Connection.GetChannels().clear();
    ConnectionsByPeer.erase(Connection.GetPeer());
    std::unique_ptr<FNetConnection>& Slot = Connections[static_cast<size_t>(Connection.GetSlot())];
    check(Slot.get() == &Connection);
    // The object is moved aside instead of being deleted, since callers up the stack still hold a
    // reference: ServerReceive reads bClosed again after a call that ended in this function.
    // Moving it out also leaves the slot null and ready for reuse.
    ClosedConnections.push_back(std::move(Slot));
}

TArray<FNetConnection*> FNetServerDriver::GetClientConnections() const
{
    TArray<FNetConnection*> Out;
    for (const std::unique_ptr<FNetConnection>& Connection : Connections)
    {
        if (Connection && !Connection->bClosed)
        {
            Out.Add(Connection.get());
        }
    }
    return Out;
}

// Null means that no client owns the actor: either it has no owning player controller, or that
// controller belongs to no open connection.
FNetConnection* FNetServerDriver::GetOwningConnection(const AActor* Actor) const
{
    const APlayerController* Controller = FindOwningPlayer(Actor);
    if (!Controller)
    {
        return nullptr;
    }
    for (const std::unique_ptr<FNetConnection>& Connection : Connections)
    {
        if (Connection && !Connection->bClosed && Connection->PlayerController.Get() == Controller)
        {
            return Connection.get();
        }
    }
    return nullptr;
}

// A player controller is relevant to the one client it belongs to; every other actor is relevant
// to all clients. This decides both which channels open and which clients a multicast reaches.
bool FNetServerDriver::IsRelevantTo(const AActor* Actor, const FNetConnection& Connection) const
{
    const APlayerController* Controller = Cast<APlayerController>(Actor);
    return !Controller || Connection.PlayerController.Get() == Controller;
}

ENetRole FNetServerDriver::GetRoleFor(const AActor* Actor, const FNetConnection& Connection) const
{
    const APlayerController* Controller = Connection.PlayerController.Get();
    if (!Controller)
    {
        return ROLE_SimulatedProxy;
    }
    const APawn* Pawn = Cast<APawn>(Actor);
    // The conditional operator binds last, so the whole test selects the role: the client's own
    // controller and the pawn it controls are autonomous, and anything else is simulated for this
    // client.
    return Actor == Controller || (Pawn && Pawn->GetController() == Controller) ? ROLE_AutonomousProxy : ROLE_SimulatedProxy;
}

// Decides whether a property goes to this connection at the moment of writing. Ownership and role
// are looked up each time, so a change of owner takes effect on the next write of the property.
bool FNetServerDriver::IsConditionMet(ELifetimeCondition Condition, const AActor* Actor, const FNetConnection& Connection, bool bInitial) const
{
    switch (Condition)
    {
    case COND_None:
        return true;
    case COND_InitialOnly:
        // True for opens and also for deferred retries, because WriteBlock treats both as initial.
        // Without that, an initial-only reference that could not be resolved at open would never
        // be sent again.
        return bInitial;
    case COND_OwnerOnly:
        return GetOwningConnection(Actor) == &Connection;
    case COND_SkipOwner:
        return GetOwningConnection(Actor) != &Connection;
    case COND_SimulatedOnly:
        return GetRoleFor(Actor, Connection) == ROLE_SimulatedProxy;
    case COND_AutonomousOnly:
        return GetRoleFor(Actor, Connection) == ROLE_AutonomousProxy;
    }
    // A condition not listed above keeps the property from being sent.
    return false;
}

// ---- Receiving ----

void FNetServerDriver::ServerReceive(FNetConnection& Connection, const TArray<uint8>& Data)
{
    TArray<FNetMessageView> Messages;
    if (!CheckPacket(Connection, Data, Messages))
    {
        return;
    }
    for (const FNetMessageView& Message : Messages)
    {
        // Tested before each message, since the previous one may have closed the connection or
        // shut the driver down. The remaining messages of the packet are then discarded.
        if (Connection.bClosed || bShutDown)
        {
            return;
        }
        if (Message.Type != ENetMessage::RemoteCall)
        {
            ++Stats.DroppedMessages;
            LogDrop("dropped a message of type %llu from a client: clients send only remote calls", static_cast<unsigned long long>(Message.Type));
            continue;
        }
        ServerReceiveCall(Connection, Data.GetData() + Message.Offset, Message.Length);
    }
}

// Runs a call from a client after a chain of checks: the target is open on this connection, the
// function exists and is a server call, the client owns the actor, the parameters read well and
// the validation accepts them. Parameters are read only after the ownership check. Failures before
// validation drop the message; a failed validation costs the client its connection.
void FNetServerDriver::ServerReceiveCall(FNetConnection& Connection, const uint8* Payload, int32 Length)
{
    FObjectMap Map(*this, Connection, FObjectMap::EMode::ServerRead);
    FNetReader Reader(Payload, Length, &Map);
    const uint32 GUID = Reader.ReadUInt32();
    const uint32 SubIndex = Reader.ReadUInt32();
    const uint32 FunctionId = Reader.ReadUInt32();
    // One test covers the three header reads above, so none of the values is used before it.
    if (Reader.IsError())
    {
        CountReadError(Reader.GetError());
        return;
    }
    FNetworkObjectInfo* Info = FindInfo(GUID);
    // The actor must have a channel on this very connection. A GUID that exists on the server but
    // was not opened for this client is treated like an unknown one.
    AActor* Actor = Info && !Info->bClosing && Info->GetChannel(Connection.GetSlot()) ? Info->Actor.Get() : nullptr;
    UObject* Target = Actor;
    if (Actor && SubIndex > 0)
    {
        // SubIndex counts from 1, so 3 names Subobjects[2]. The comparison is unsigned, so a value
        // such as 4294967295 is rejected here and never reaches the cast to int32 as a negative
        // index.
        const bool bKnown = SubIndex <= static_cast<uint32>(Info->Subobjects.Num()) && !Info->Subobjects[static_cast<int32>(SubIndex) - 1].bClosed;
        Target = bKnown ? Info->Subobjects[static_cast<int32>(SubIndex) - 1].Component.Get() : nullptr;
    }
    if (!Target)
    {
        ++Stats.UnknownGUIDs;
        ++Stats.DroppedMessages;
        LogDrop("dropped a server call for unknown net GUID %llu, subobject %llu", static_cast<unsigned long long>(GUID),
            static_cast<unsigned long long>(SubIndex));
        return;
    }
    // Function ids are looked up in the layout of the target's own class, so the same id can mean
    // different functions on an actor and on its component.
    const UFunction* Function = FRepLayout::Get(Target->GetClass()).FindFunction(FunctionId);
    if (!Function)
    {
        ++Stats.UnknownFunctions;
        ++Stats.DroppedMessages;
        LogDrop("dropped a server call with unknown function id %llu", static_cast<unsigned long long>(FunctionId));
        return;
    }
    if (!Function->HasAnyFunctionFlags(FUNC_NetServer))
    {
        ++Stats.DroppedMessages;
        LogDrop("dropped a call of %s from a client: not a server call", *Function->GetName());
        return;
    }
    // Ownership is judged on the actor even when the target is one of its components.
    if (GetOwningConnection(Actor) != &Connection)
    {
        ++Stats.DroppedRemoteCalls;
        LogDrop("dropped server call %s from a client that does not own the actor", *Function->GetName());
        return;
    }
    FFunctionParams Params(*Function);
    if (!ReadRemoteCallParameters(Reader, Params))
    {
        return;
    }
    if (!Function->Validate(Target, Params.GetData()))
    {
        ++Stats.ValidationFailures;
        NetLogf(ENetLogLevel::Warning, "RPC_ValidateFailed: %s_Validate; closing the connection of client %u", *Function->GetName(),
            Connection.GetPeer());
        ServerRemoveConnection(Connection, true);
        return;
    }
    Wake(*Info); // the body may change the actor
    FScopedRemoteDelivery Delivery(Target, Function);
    Function->Invoke(Target, Params.GetData());
}

// ---- Finding changes ----

FNetworkObjectInfo* FNetServerDriver::FindInfo(const AActor* Actor) const
{
    FNetworkObjectInfo* const* Info = InfosByActor.Find(Actor);
    return Info ? *Info : nullptr;
}

FNetworkObjectInfo* FNetServerDriver::FindInfo(uint32 GUID) const
{
    const auto Found = InfosByGUID.find(GUID);
    return Found == InfosByGUID.end() ? nullptr : Found->second;
}

// Creates the record that makes an actor known to the driver: a new GUID, a first snapshot to
// compare later states with, its replicated components, and a pending open on each connection it
// is relevant to. The caller must have checked that no record exists yet, since none is looked for
// here.
FNetworkObjectInfo* FNetServerDriver::RegisterActor(AActor* Actor)
{
    check(Actor->HasAuthority() && Actor->GetWorld() == World);
    auto Info = std::make_unique<FNetworkObjectInfo>(NextGUID++, Actor);
    Info->Layout = &FRepLayout::Get(Actor->GetClass());
    Info->Snapshot.emplace(*Info->Layout, Actor);
    ScanSubobjects(*Info, Actor);
    // The open message lists every live component, so the ones just found must not also be
    // announced as new.
    Info->NewSubobjects.Reset();
    FNetworkObjectInfo* Added = Info.get();
    InfosByGUID.emplace(Added->GUID, Added);
    InfosByActor.Add(Actor, Added);
    // Infos and Schedule are parallel arrays, and Index is the record's place in both. An entry
    // must be added to or removed from both together.
    Added->Index = static_cast<int32>(Infos.size());
    Infos.push_back(std::move(Info));
    // The GUID serves as the phase of the quiet checks, which spreads actors over different
    // flushes. The unchanged count starts at 0, so a new actor is examined on every flush at
    // first.
    Schedule.push_back(FInfoSchedule{Added->ObjectIndex, Added->ObjectSerial, Added->GUID, 0});
    for (const std::unique_ptr<FNetConnection>& Connection : Connections)
    {
        if (Connection && !Connection->bClosed && IsRelevantTo(Actor, *Connection))
        {
            Connection->PendingOpens.Add(Added->GUID);
        }
    }
    return Added;
}

// Brings the record's component list up to date: the first loop adds components that began to
// replicate, the second closes those that are gone, stopped replicating or changed owner. Both
// note their indexes for UpdateInfo and the writers. Entries are closed in place and not removed,
// so a SubIndex keeps its meaning for the life of the record.
void FNetServerDriver::ScanSubobjects(FNetworkObjectInfo& Info, AActor* Actor)
{
    for (UActorComponent* Component : Actor->GetComponents())
    {
        if (Component->GetIsReplicated() && !Component->IsPendingKill() && Info.FindSubobject(Component) == INDEX_NONE)
        {
            Info.Subobjects.AddDefaulted();
            FReplicatedSubobject& Sub = Info.Subobjects.Last();
            Sub.Component = Component;
            // Taken after the append, so the first component gets 1 and 0 stays free to mean the
            // actor. NewSubobjects and ClosedSubobjects hold array indexes, one less than this
            // number.
            Sub.SubIndex = Info.Subobjects.Num();
            // Name and class are stored so that later messages and log lines can use them without
            // asking the component.
            Sub.Name = Component->GetFName();
            Sub.Class = Component->GetClass();
            Sub.Layout = &FRepLayout::Get(Sub.Class);
            Sub.Snapshot = std::make_unique<FRepSnapshot>(*Sub.Layout, Component);
            Info.NewSubobjects.Add(Sub.SubIndex - 1);
        }
    }
    for (int32 Index = 0; Index < Info.Subobjects.Num(); ++Index)
    {
        FReplicatedSubobject& Sub = Info.Subobjects[Index];
        const UActorComponent* Component = Sub.Component.Get();
        if (!Sub.bClosed && (!Component || !Component->GetIsReplicated() || Component->GetOwner() != Actor))
        {
            Sub.bClosed = true;
            // With the snapshot gone, a closed entry must be skipped by everything that compares
            // or writes; the code does so by testing bClosed.
            Sub.Snapshot.reset();
            Info.ClosedSubobjects.Add(Index);
        }
    }
}

// Compares the actor and its live components with their snapshots and collects the changed handles
// in the record. Returns whether there is anything to send, which resets or advances the actor's
// count towards quiet.
bool FNetServerDriver::UpdateInfo(FNetworkObjectInfo& Info, AActor* Actor)
{
    // The second test matters when an actor has lost its last component: the scan must still run
    // to close the entries left in the record.
    if (!Actor->GetComponents().IsEmpty() || !Info.Subobjects.IsEmpty())
    {
        ScanSubobjects(Info, Actor);
    }
    Info.Snapshot->Update(Actor, Info.Changed);
    bool bDirty = !Info.Changed.IsEmpty();
    for (FReplicatedSubobject& Sub : Info.Subobjects)
    {
        if (!Sub.bClosed)
        {
            // The scan above has just closed every entry whose component is gone, so the pointer
            // of an open entry is not null here.
            Sub.Snapshot->Update(Sub.Component.Get(), Sub.Changed);
            bDirty = bDirty || !Sub.Changed.IsEmpty();
        }
    }
    if (!Info.NewSubobjects.IsEmpty() || !Info.ClosedSubobjects.IsEmpty())
    {
        SubobjectChanges.Add(&Info);
        bDirty = true;
    }
    if (bDirty)
    {
        Info.bDirty = true;
        DirtyInfos.Add(&Info);
    }
    return bDirty;
}

// ---- Flushing ----

void FNetServerDriver::ConsiderActor(AActor* Actor)
{
    if (!Actor->bReplicates || Actor->IsPendingKill() || !Actor->HasAuthority() || FindInfo(Actor))
    {
        return;
    }
    if (Actor->HasActorBegunPlay())
    {
        RegisterActor(Actor);
    }
    else if (!WaitingActors.Contains(TWeakObjectPtr<AActor>(Actor)))
    {
        WaitingActors.Add(Actor);
    }
}

void FNetServerDriver::FindNewActors()
{
    const TArray<ULevel*>& Levels = World->GetLevels();
    // Scans are kept by level index. If the list of levels shifts, the stored level pointer no
    // longer matches and that level is walked in full.
    LevelScans.resize(static_cast<size_t>(Levels.Num()));
    for (int32 LevelIndex = 0; LevelIndex < Levels.Num(); ++LevelIndex)
    {
        const ULevel* Level = Levels[LevelIndex];
        FLevelScan& Scan = LevelScans[static_cast<size_t>(LevelIndex)];
        const TArray<AActor*>& Actors = Level->Actors;
        // Spawning appends and collection keeps the order, so while the last actor seen is where
        // it was, only the actors after it are new.
        const bool bTailOnly = Scan.Level == Level && Scan.Count <= Actors.Num() && (Scan.Count == 0 || Actors[Scan.Count - 1] == Scan.Last);
        for (int32 Index = bTailOnly ? Scan.Count : 0; Index < Actors.Num(); ++Index)
        {
            ConsiderActor(Actors[Index]);
        }
        // The sweep finds actors that began to replicate after they were seen.
        const int32 SweepCount = Actors.IsEmpty() ? 0 : Actors.Num() / std::max(1, ServerSettings.SweepFrames) + 1;
        for (int32 Step = 0; Step < SweepCount; ++Step)
        {
            // The array can have shrunk since the last flush, so the cursor is checked before
            // every use and wraps to 0. SweepCount is 0 for an empty level, so index 0 exists
            // here.
            Scan.SweepCursor = Scan.SweepCursor < Actors.Num() ? Scan.SweepCursor : 0;
            ConsiderActor(Actors[Scan.SweepCursor++]);
        }
        Scan.Level = Level;
        Scan.Count = Actors.Num();
        Scan.Last = Actors.IsEmpty() ? nullptr : Actors.Last();
    }
    // Walking backwards suits RemoveAtSwap: the element moved into the gap comes from the end and
    // has already been visited.
    for (int32 Index = WaitingActors.Num() - 1; Index >= 0; --Index)
    {
        AActor* Actor = WaitingActors[Index].Get();
        if (!Actor || Actor->HasActorBegunPlay())
        {
            WaitingActors.RemoveAtSwap(Index);
        }
        if (Actor)
        {
            ConsiderActor(Actor);
        }
    }
}

// Registers new actors, then updates each record that is due. Actors that have been unchanged for
// ChecksBeforeQuiet checks are looked at only once every Interval flushes, until a change is found
// or Wake resets their count.
void FNetServerDriver::ServerFindChanges()
{
    FindNewActors();
    const FUObjectArray& Objects = FUObjectArray::Get();
    const uint64 Interval = static_cast<uint64>(std::max(1, ServerSettings.QuietCheckInterval));
    for (size_t Index = 0; Index < Infos.size(); ++Index)
    {
        // Only the compact schedule is read for a quiet actor whose turn it is not.
        FInfoSchedule& Entry = Schedule[Index];
        // The index and serial are resolved together, so an object that has left the array gives
        // null even though the schedule knows nothing else about it.
        AActor* Actor = static_cast<AActor*>(Objects.Resolve(Entry.ObjectIndex, Entry.ObjectSerial));
        const bool bQuiet = Entry.UnchangedChecks >= ServerSettings.ChecksBeforeQuiet;
        // With an interval of 4, phases 5 and 6 come due at counters 3 and 2, since 3 + 5 and 2 +
        // 6 are both multiples of 4. An actor that no longer resolves is not held back by its
        // turn, so its record closes in this flush.
        if (Actor && bQuiet && (FlushCounter + Entry.Phase) % Interval != 0)
        {
            continue;
        }
        FNetworkObjectInfo& Info = *Infos[Index];
        check(!Info.bClosing); // closing records leave at the end of the flush that closed them
        if (!Actor || Actor->IsPendingKill() || !Actor->bReplicates)
        {
            // The record stays in all the maps until the end of Flush, because WriteCloses still
            // needs its GUID and channels.
            Info.bClosing = true;
            ClosingInfos.Add(&Info);
            continue;
        }
        // Capped at the threshold, which is all the quiet test needs and keeps the count from
        // growing without end.
        Entry.UnchangedChecks = UpdateInfo(Info, Actor) ? 0 : std::min(Entry.UnchangedChecks + 1, ServerSettings.ChecksBeforeQuiet);
    }
}

// Makes the next flush examine the actor whatever its phase. It sends nothing by itself: if the
// comparison finds no difference, the actor starts counting towards quiet again.
void FNetServerDriver::Wake(FNetworkObjectInfo& Info)
{
    Schedule[static_cast<size_t>(Info.Index)].UnchangedChecks = 0;
}

void FNetServerDriver::ForceNetUpdate(const AActor* Actor)
{
    if (FNetworkObjectInfo* Info = FindInfo(Actor))
    {
        Wake(*Info);
    }
}

// One replication step. Changes are gathered once, then written per connection in a fixed order:
// opens come first so that calls and deltas find their channel, and closes come last so that a
// call queued for a leaving actor still goes out ahead of its close. The lists gathered on the way
// are cleared at the end.
void FNetServerDriver::Flush()
{
    ServerFindChanges();
    TArray<FNetConnection*> Open = GetClientConnections();
    for (FNetConnection* Connection : Open)
    {
        WriteOpens(*Connection);
    }
    for (FNetConnection* Connection : Open)
    {
        WriteCalls(*Connection);
    }
    WriteDeltas(Open);
    for (FNetConnection* Connection : Open)
    {
        WriteCloses(*Connection);
        SendPackets(*Connection);
    }
    // These pointers are still valid after WriteCloses, because a closing record is never opened
    // in the same flush and so none of the channels removed there is in this list.
    for (FActorChannel* Channel : OpenedChannels)
    {
        Channel->bOpenedThisFlush = false;
    }
    OpenedChannels.Reset();
    // The change lists must be emptied before the next flush, or the same handles would be
    // considered changed again. DirtyInfos and SubobjectChanges hold raw record pointers and are
    // reset before closing records are freed below.
    for (FNetworkObjectInfo* Info : DirtyInfos)
    {
        Info->bDirty = false;
        Info->Changed.Reset();
        Info->NewSubobjects.Reset();
        Info->ClosedSubobjects.Reset();
        for (FReplicatedSubobject& Sub : Info->Subobjects)
        {
            Sub.Changed.Reset();
        }
    }
    DirtyInfos.Reset();
    SubobjectChanges.Reset();
    for (FNetworkObjectInfo* Info : ClosingInfos)
    {
        InfosByGUID.erase(Info->GUID);
        InfosByActor.Remove(Info->ObjectIndex, Info->ObjectSerial);
    }
    if (!ClosingInfos.IsEmpty())
    {
        // Compacts both arrays in step and keeps their order. With records A, B, C and B closing,
        // A stays at 0, C moves to 1 and its Index becomes 1. Closing records are freed when they
        // are overwritten or cut off by the resize.
        size_t Kept = 0;
        for (size_t Index = 0; Index < Infos.size(); ++Index)
        {
            if (!Infos[Index]->bClosing)
            {
                Infos[Kept] = std::move(Infos[Index]);
                Schedule[Kept] = Schedule[Index];
                Infos[Kept]->Index = static_cast<int32>(Kept);
                ++Kept;
            }
        }
        Infos.resize(Kept);
        Schedule.resize(Kept);
        ClosingInfos.Reset();
    }
}

// Announces new components on channels that are already open, then opens the pending actors. The
// order matters: an open lists all live components, so doing it first would make the loop over
// SubobjectChanges announce some of them twice.
void FNetServerDriver::WriteOpens(FNetConnection& Connection)
{
    const int32 Slot = Connection.GetSlot();
    for (FNetworkObjectInfo* Info : SubobjectChanges)
    {
        FActorChannel* Channel = Info->GetChannel(Slot);
        for (int32 Index : Info->NewSubobjects)
        {
            if (Channel && !Info->bClosing)
            {
                FObjectMap Map(*this, Connection, FObjectMap::EMode::ServerOpened);
                FNetWriter& Writer = Connection.ReliablePackets.BeginMessage(ENetMessage::SubobjectOpen);
                Writer.WriteUInt(Info->GUID);
                WriteSubobjectOpen(Writer, Connection, *Info, *Channel, Info->Subobjects[Index], Map);
                Connection.ReliablePackets.EndMessage();
            }
        }
    }
    const uint64 Visit = ++OpenVisitCounter;
    // The list is taken out before it is walked and is not refilled, so a GUID that cannot be
    // opened now, because its actor is gone or not relevant, is not tried again from here.
    const TArray<uint32> Pending = std::move(Connection.PendingOpens);
    Connection.PendingOpens.Reset();
    for (uint32 GUID : Pending)
    {
        FNetworkObjectInfo* Info = FindInfo(GUID);
        // The channel may already exist because an earlier entry opened this actor as a
        // dependency.
        if (Info && !Info->bClosing && !Info->GetChannel(Slot))
        {
            OpenChannel(Connection, *Info, Visit);
        }
    }
}

// Opens one actor for one client, after opening its owner, instigator and attachment parent by
// recursion. The message carries the GUID, class, role, transform, property block and components
// in that order, and the channel's shadows are filled with what was sent so that later deltas have
// something to compare with.
void FNetServerDriver::OpenChannel(FNetConnection& Connection, FNetworkObjectInfo& Info, uint64 Visit)
{
    // Stops cycles. If A is owned by B and B has A as instigator, opening A visits B, which tries
    // A again and returns here. Visit is new for each WriteOpens call, so the same actor can still
    // be opened for the next connection.
    if (Info.OpenVisit == Visit)
    {
        return;
    }
    Info.OpenVisit = Visit;
    AActor* Actor = Info.Actor.Get();
    // Dependencies arrive here without a relevance check, so another player's controller acting as
    // owner is turned away at this point.
    if (!Actor || !IsRelevantTo(Actor, Connection))
    {
        return;
    }
    // What the copy refers to at spawn opens first, so the references resolve.
    const AActor* Dependencies[] = {Actor->GetOwner(), Actor->GetInstigator(), Actor->GetAttachParentActor()};
    for (const AActor* Dependency : Dependencies)
    {
        FNetworkObjectInfo* DependencyInfo = Dependency ? FindInfo(Dependency) : nullptr;
        if (DependencyInfo && !DependencyInfo->bClosing && !DependencyInfo->GetChannel(Connection.GetSlot()))
        {
            OpenChannel(Connection, *DependencyInfo, Visit);
        }
    }
    // The recursion above is finished before this actor's message begins, so messages do not nest.
    // The channel has to exist before the block is written, because WriteBlock stores shadows and
    // deferred handles in it.
    FActorChannel& Channel = Connection.AddChannel(Info.GUID, Actor);
    Info.SetChannel(Connection.GetSlot(), &Channel);
    Channel.bOpenedThisFlush = true;
    OpenedChannels.Add(&Channel);

    FObjectMap Map(*this, Connection, FObjectMap::EMode::ServerOpened);
    FNetWriter& Writer = Connection.ReliablePackets.BeginMessage(ENetMessage::ChannelOpen);
    Writer.WriteUInt(Info.GUID);
    Writer.WriteClass(Actor->GetClass());
    Writer.WriteByte(static_cast<uint8>(GetRoleFor(Actor, Connection)));
    // Both marks are taken before the transform so that a bad one can be cut out again and its
    // bytes can be copied into the shadow.
    const int32 TransformStart = Writer.Num();
    const int32 NonFinite = Writer.GetNumNonFinite();
    WriteTransform(Writer, Actor->GetActorTransform(), WorldOrigin(Actor));
    if (Writer.GetNumNonFinite() != NonFinite)
    {
        // The copy spawns at the origin; the movement follows once it is finite.
        Writer.Truncate(TransformStart);
        WriteTransform(Writer, FTransform::Identity, FVector::ZeroVector);
        RefuseNonFiniteValue(Info, 0, nullptr);
    }
    // The spawn transform stands for the movement and the header role for the role.
    Channel.GetShadow(0, RepHandle_Movement).Assign(Writer.GetData() + TransformStart, Writer.Num() - TransformStart);
    const uint8 Role = static_cast<uint8>(GetRoleFor(Actor, Connection));
    Channel.GetShadow(0, RepHandle_Role).Assign(&Role, 1);

    TArray<int32> Handles;
    // Role and movement are left out because the header already carries them; attachment and the
    // class's own properties make up the block.
    Handles.Add(RepHandle_Attachment);
    for (int32 Handle = RepHandle_FirstActorProperty; Handle < Info.Layout->GetNumHandles(); ++Handle)
    {
        Handles.Add(Handle);
    }
    WriteBlock(Writer, Connection, Info, Channel, 0, Handles, EBlockKind::Open, Map);
    // The count must equal the number of entries that follow, so this loop and the next one skip
    // exactly the same closed components.
    int32 NumSubobjects = 0;
    for (const FReplicatedSubobject& Sub : Info.Subobjects)
    {
        NumSubobjects += Sub.bClosed ? 0 : 1;
    }
    Writer.WriteUInt(static_cast<uint64>(NumSubobjects));
    for (FReplicatedSubobject& Sub : Info.Subobjects)
    {
        if (!Sub.bClosed)
        {
            WriteSubobjectOpen(Writer, Connection, Info, Channel, Sub, Map);
        }
    }
    Connection.ReliablePackets.EndMessage();
}

void FNetServerDriver::WriteSubobjectOpen(
    FNetWriter& Writer, FNetConnection& Connection, FNetworkObjectInfo& Info, FActorChannel& Channel, FReplicatedSubobject& Sub, FObjectMap& Map)
{
    Writer.WriteUInt(static_cast<uint64>(Sub.SubIndex));
    Writer.WriteClass(Sub.Class);
    Writer.WriteName(Sub.Name);
    TArray<int32> Handles;
    for (int32 Handle = 0; Handle < Sub.Layout->GetNumHandles(); ++Handle)
    {
        Handles.Add(Handle);
    }
    WriteBlock(Writer, Connection, Info, Channel, Sub.SubIndex, Handles, EBlockKind::Open, Map);
}

// Writes a count followed by handle and value pairs, and returns the count. Each value is
// serialized into the message first and judged afterwards; one that is not finite, does not fit or
// equals the shadow is cut off again. Open writes without comparing, Delta compares with the
// shadow, and Deferred compares but counts as initial for the conditions.
int32 FNetServerDriver::WriteBlock(FNetWriter& Writer, FNetConnection& Connection, FNetworkObjectInfo& Info, FActorChannel& Channel, int32 SubIndex,
    const TArray<int32>& Handles, EBlockKind Kind, FObjectMap& Map)
{
    const bool bInitial = Kind != EBlockKind::Delta;
    const bool bCompare = Kind != EBlockKind::Open;
    const AActor* Actor = Info.Actor.Get();
    const UObject* Object = SubIndex == 0 ? static_cast<const UObject*>(Actor) : Info.Subobjects[SubIndex - 1].Component.Get();
    const FRepLayout& Layout = SubIndex == 0 ? *Info.Layout : *Info.Subobjects[SubIndex - 1].Layout;
    const INetObjectMap* PreviousMap = Writer.GetObjectMap();
    Writer.SetObjectMap(&Map);
    const int32 CountAt = Writer.Num();
    Writer.WriteByte(0); // the count, widened below when it takes more than one byte
    int32 Count = 0;
    for (int32 Handle : Handles)
    {
        // Null for the built-in handles such as role, attachment and movement, which therefore
        // have no condition and go to every connection.
        const FRepProperty* Rep = Layout.FindProperty(Handle);
        if (Rep && !IsConditionMet(Rep->Condition, Actor, Connection, bInitial))
        {
            continue;
        }
        const int32 Start = Writer.Num();
        Writer.WriteUInt(static_cast<uint64>(Handle));
        const int32 ValueStart = Writer.Num();
        const int32 NonFinite = Writer.GetNumNonFinite();
        // Cleared for each value, so that after WriteHandle the flag speaks for this handle alone.
        Map.bDeferred = false;
        WriteHandle(Writer, Connection, Object, Rep, Handle);
        const int32 ValueNum = Writer.Num() - ValueStart;
        if (Writer.GetNumNonFinite() != NonFinite)
        {
            // NaN or infinity never goes out: the peer keeps the last finite value.
            Writer.Truncate(Start);
            // Also taken off the deferred list, or WriteDeferred would retry it on every flush.
            // The shadow is left alone, so it still describes what the peer has.
            RemoveHandle(Channel.DeferredHandles, SubIndex, Handle);
            RefuseNonFiniteValue(Info, SubIndex, Rep);
            continue;
        }
        // Measures the whole message so far, not just this value. In an open, a property can
        // therefore be refused because those before it used up the room.
        if (Connection.ReliablePackets.GetMessageSize() > NetMaxMessageSize - MessageReserve)
        {
            // Too large for the message: the property stays as the peer last had it.
            Writer.Truncate(Start);
            RemoveHandle(Channel.DeferredHandles, SubIndex, Handle);
            RefuseOversizedValue(Info, SubIndex, Handle, Rep, ValueNum);
            continue;
        }
        FShadowValue& Shadow = Channel.GetShadow(SubIndex, Handle);
        const uint8* Value = Writer.GetData() + ValueStart;
        const bool bSame = bCompare && Shadow.Equals(Value, ValueNum);
        // Updated even when the bytes turn out to be the same: a value still waiting for its
        // reference must stay listed although nothing is sent for it.
        if (Map.bDeferred)
        {
            if (Channel.DeferredHandles.IsEmpty())
            {
                Connection.ChannelsWithDeferred.AddUnique(Info.GUID);
            }
            AddUnique(Channel.DeferredHandles, SubIndex, Handle);
        }
        else if (!Channel.DeferredHandles.IsEmpty())
        {
            RemoveHandle(Channel.DeferredHandles, SubIndex, Handle);
        }
        if (bSame)
        {
            Writer.Truncate(Start);
            continue;
        }
        // Value points into the writer's buffer, so it is copied here before the next write can
        // move that buffer.
        Shadow.Assign(Value, ValueNum);
        ++Count;
    }
    FNetWriter CountBytes;
    CountBytes.WriteUInt(static_cast<uint64>(Count));
    std::vector<uint8>& Bytes = Writer.GetMutableBytes();
    Bytes[static_cast<size_t>(CountAt)] = CountBytes.GetData()[0];
    // A count whose encoding takes one byte inserts nothing. A longer one pushes all the values
    // back by its extra bytes, so no offset taken after CountAt may be used beyond this line.
    Bytes.insert(Bytes.begin() + CountAt + 1, CountBytes.GetBytes().begin() + 1, CountBytes.GetBytes().end());
    Writer.SetObjectMap(PreviousMap);
    return Count;
}

// Logs and counts once per actor or component, not once per value: after the first bad value on
// SubIndex 2, another property of the same component stays silent for as long as the record lives.
void FNetServerDriver::RefuseNonFiniteValue(FNetworkObjectInfo& Info, int32 SubIndex, const FRepProperty* Rep)
{
    if (Info.NonFiniteObjects.Contains(SubIndex))
    {
        return;
    }
    Info.NonFiniteObjects.Add(SubIndex);
    ++Stats.NonFiniteValues;
    const AActor* Actor = Info.Actor.Get();
    const FString Where = SubIndex == 0 ? FString() : FString(".") + Info.Subobjects[SubIndex - 1].Name.ToString();
    NetLogf(ENetLogLevel::Warning, "%s%s: %s is NaN or infinite and is not replicated; further such values of it are not logged",
        Actor ? *Actor->GetName() : "?", *Where, Rep ? *Rep->Property->GetName() : "its transform");
}

// Unlike non-finite values, these are remembered per handle, so two large properties on the same
// object each get one warning.
void FNetServerDriver::RefuseOversizedValue(FNetworkObjectInfo& Info, int32 SubIndex, int32 Handle, const FRepProperty* Rep, int32 Bytes)
{
    for (const auto& Entry : Info.OversizedHandles)
    {
        if (Entry.first == SubIndex && Entry.second == Handle)
        {
            return;
        }
    }
    Info.OversizedHandles.Add({SubIndex, Handle});
    ++Stats.OversizedValues;
    const AActor* Actor = Info.Actor.Get();
    const FString Where = SubIndex == 0 ? FString() : FString(".") + Info.Subobjects[SubIndex - 1].Name.ToString();
    NetLogf(ENetLogLevel::Warning, "%s%s.%s is %d bytes, more than its message has room for: it is not replicated while it does not fit",
        Actor ? *Actor->GetName() : "?", *Where, Rep ? *Rep->Property->GetName() : "?", Bytes);
}

// Produces the bytes of one value. With a layout property, Object may be an actor or a component;
// without one, the handle is built in and Object is cast to an actor, so such handles are valid
// only for SubIndex 0.
void FNetServerDriver::WriteHandle(FNetWriter& Writer, const FNetConnection& Connection, const UObject* Object, const FRepProperty* Rep, int32 Handle)
{
    if (Rep)
    {
        Rep->Property->NetSerialize(Writer, Rep->Property->ContainerPtrToValuePtr(Object));
        return;
    }
    const AActor* Actor = static_cast<const AActor*>(Object);
    switch (Handle)
    {
    case RepHandle_Role:
        Writer.WriteByte(static_cast<uint8>(GetRoleFor(Actor, Connection)));
        break;
    case RepHandle_Attachment:
        WriteAttachment(Writer, Actor);
        break;
    case RepHandle_Movement:
        WriteTransform(Writer, Actor->GetActorTransform(), WorldOrigin(Actor));
        break;
    default:
        check(false);
    }
}

void FNetServerDriver::WriteCalls(FNetConnection& Connection)
{
    for (const FNetConnection::FQueuedCall& Call : Connection.QueuedCalls)
    {
        const FActorChannel* Channel = Connection.FindChannel(Call.GUID);
        if (!Channel)
        {
            ++Stats.DroppedRemoteCalls; // the actor left before its channel could open
            continue;
        }
        // An unreliable call must not overtake the open it depends on.
        const bool bReliable = Call.Lane == ENetLane::Reliable || Channel->bOpenedThisFlush;
        FNetPacketBuilder& Packets = bReliable ? Connection.ReliablePackets : Connection.UnreliablePackets;
        // The payload was encoded when the call was queued, so the parameters are those of that
        // moment even if the objects have changed since.
        Packets.BeginMessage(ENetMessage::RemoteCall).WriteBytes(Call.Payload.data(), static_cast<int32>(Call.Payload.size()));
        Packets.EndMessage();
    }
    Connection.QueuedCalls.Reset();
}

// Sends changed values to every open connection, then retries the deferred ones and ends each
// connection's batch. Batches are indexed by slot, so the array is sized by Connections, empty
// slots included.
void FNetServerDriver::WriteDeltas(const TArray<FNetConnection*>& Open)
{
    DeltaBatches.assign(Connections.size(), FDeltaBatch());
    // Actor by actor, so each actor's state is read once for every connection.
    for (FNetworkObjectInfo* Info : DirtyInfos)
    {
        if (Info->bClosing)
        {
            continue;
        }
        for (FNetConnection* Connection : Open)
        {
            FActorChannel* Channel = Info->GetChannel(Connection->GetSlot());
            // A channel opened in this flush already carries the current state in its open
            // message.
            if (!Channel || Channel->bOpenedThisFlush)
            {
                continue;
            }
            if (!Info->Changed.IsEmpty())
            {
                WriteObjectDelta(*Connection, *Info, *Channel, 0, Info->Changed, EBlockKind::Delta);
            }
            for (const FReplicatedSubobject& Sub : Info->Subobjects)
            {
                if (!Sub.bClosed && !Sub.Changed.IsEmpty())
                {
                    WriteObjectDelta(*Connection, *Info, *Channel, Sub.SubIndex, Sub.Changed, EBlockKind::Delta);
                }
            }
        }
    }
    for (FNetConnection* Connection : Open)
    {
        WriteDeferred(*Connection);
        EndDeltaBatch(*Connection);
    }
}

void FNetServerDriver::WriteDeferred(FNetConnection& Connection)
{
    // Values that held references the client could not resolve when they were sent.
    const TArray<uint32> Deferred = Connection.ChannelsWithDeferred;
    for (uint32 GUID : Deferred)
    {
        FActorChannel* Channel = Connection.FindChannel(GUID);
        FNetworkObjectInfo* Info = FindInfo(GUID);
        if (!Channel || !Info || Info->bClosing || Channel->DeferredHandles.IsEmpty())
        {
            Connection.ChannelsWithDeferred.RemoveSingle(GUID);
            continue;
        }
        const TArray<std::pair<int32, int32>> Handles = Channel->DeferredHandles;
        for (const auto& [SubIndex, Handle] : Handles)
        {
            if (SubIndex == 0 || !Info->Subobjects[SubIndex - 1].bClosed)
            {
                // Until the reference resolves, the bytes equal the shadow and nothing is sent. A
                // handle already written by a delta in this flush is likewise found equal and
                // dropped.
                WriteObjectDelta(Connection, *Info, *Channel, SubIndex, TArray<int32>{Handle}, EBlockKind::Deferred);
            }
        }
        if (Channel->DeferredHandles.IsEmpty())
        {
            Connection.ChannelsWithDeferred.RemoveSingle(GUID);
        }
    }
}

void FNetServerDriver::WriteObjectDelta(
    FNetConnection& Connection, FNetworkObjectInfo& Info, FActorChannel& Channel, int32 SubIndex, const TArray<int32>& Handles, EBlockKind Kind)
{
    // Deltas of many actors share one message: each entry names its actor by the step from
    // the previous entry's GUID, one byte for neighbours.
    FDeltaBatch& Batch = DeltaBatches[static_cast<size_t>(Connection.GetSlot())];
    FNetPacketBuilder& Packets = Connection.ReliablePackets;
    if (!Batch.bOpen)
    {
        // The message is begun on the first entry and stays open across calls, so EndDeltaBatch
        // has to run before another message is begun on this connection's reliable packets.
        Packets.BeginMessage(ENetMessage::PropertyDelta);
        Batch = FDeltaBatch{true, 0};
    }
    FObjectMap Map(*this, Connection, FObjectMap::EMode::ServerOpened);
    FNetWriter& Writer = Packets.GetWriter();
    const int32 EntryStart = Writer.Num();
    const int64 Step = static_cast<int64>(Info.GUID) - static_cast<int64>(Batch.LastGUID);
    // Zigzag folds the sign into the low bit so that small steps either way stay small. The next
    // line adds one more bit that tells whether a SubIndex follows. After GUID 7, actor 9 gives
    // step 2, then 4, then 8; going back to 5 gives step -2, then 3, then 6.
    const uint64 ZigzagStep = Step >= 0 ? static_cast<uint64>(Step) << 1 : (static_cast<uint64>(-Step) << 1) - 1;
    Writer.WriteUInt(ZigzagStep << 1 | (SubIndex != 0 ? 1 : 0));
    if (SubIndex != 0)
    {
        Writer.WriteUInt(static_cast<uint64>(SubIndex));
    }
    if (WriteBlock(Writer, Connection, Info, Channel, SubIndex, Handles, Kind, Map) == 0)
    {
        Writer.Truncate(EntryStart);
        return;
    }
    // Moved on only when an entry is kept. After a truncated entry the reader never sees that
    // GUID, so the next step has to start from the last one it did see.
    Batch.LastGUID = Info.GUID;
    if (Packets.GetMessageSize() >= DeltaBatchBytes)
    {
        EndDeltaBatch(Connection);
    }
}

void FNetServerDriver::EndDeltaBatch(FNetConnection& Connection)
{
    FDeltaBatch& Batch = DeltaBatches[static_cast<size_t>(Connection.GetSlot())];
    if (!Batch.bOpen)
    {
        return;
    }
    Batch.bOpen = false;
    // Every entry may have been truncated, which leaves an open message with nothing in it; it is
    // cancelled so that no empty delta is sent.
    if (Connection.ReliablePackets.GetMessageSize() == 0)
    {
        Connection.ReliablePackets.CancelMessage();
    }
    else
    {
        Connection.ReliablePackets.EndMessage();
    }
}

// Writes component closes for actors that stay and channel closes for those that leave. A channel
// opened in this flush is skipped in the first loop, because its open message already left the
// closed components out.
void FNetServerDriver::WriteCloses(FNetConnection& Connection)
{
    const int32 Slot = Connection.GetSlot();
    for (FNetworkObjectInfo* Info : SubobjectChanges)
    {
        const FActorChannel* Channel = Info->GetChannel(Slot);
        if (!Channel || Channel->bOpenedThisFlush || Info->bClosing)
        {
            continue;
        }
        for (int32 Index : Info->ClosedSubobjects)
        {
            FNetWriter& Writer = Connection.ReliablePackets.BeginMessage(ENetMessage::SubobjectClose);
            Writer.WriteUInt(Info->GUID);
            Writer.WriteUInt(static_cast<uint64>(Info->Subobjects[Index].SubIndex));
            Connection.ReliablePackets.EndMessage();
        }
    }
    for (FNetworkObjectInfo* Info : ClosingInfos)
    {
        if (Info->GetChannel(Slot))
        {
            Connection.ReliablePackets.BeginMessage(ENetMessage::ChannelClose).WriteUInt(Info->GUID);
            Connection.ReliablePackets.EndMessage();
            // Removes the connection's channel and then the record's pointer to it; leaving either
            // behind would make the two disagree about whether the actor is open.
            Connection.RemoveChannel(Info->GUID);
            Info->SetChannel(Slot, nullptr);
        }
    }
}

// ---- Remote calls ----

void FNetServerDriver::QueueRemoteCall(UObject* Target, AActor* Actor, const UFunction* Function, const void* Params)
{
    if (Actor->GetWorld() != World || !Actor->HasAuthority())
    {
        DropRemoteCall(Target, Function, "the actor is not in this server's world");
        return;
    }
    FNetworkObjectInfo* Info = FindInfo(Actor);
    if (!Info)
    {
        // A call can come before FindNewActors has met the actor. Registering it now provides the
        // GUID the call needs, and the pending open is written before the call in the same flush.
        Info = RegisterActor(Actor);
    }
    Wake(*Info); // the call may come with changes
    int32 SubIndex = 0;
    if (const UActorComponent* Component = Cast<UActorComponent>(Target))
    {
        int32 Index = Info->FindSubobject(Component);
        if (Index == INDEX_NONE)
        {
            // The component may have been added or begun to replicate since the last scan. A
            // component found here is listed as new, so the next flush announces it before the
            // call is written.
            ScanSubobjects(*Info, Actor);
            Index = Info->FindSubobject(Component);
        }
        if (Index == INDEX_NONE)
        {
            DropRemoteCall(Target, Function, "the component does not replicate");
            return;
        }
        SubIndex = Info->Subobjects[Index].SubIndex;
    }
    const int32 FunctionId = FRepLayout::Get(Target->GetClass()).GetFunctionId(Function);
    check(FunctionId != INDEX_NONE);
    const ENetLane Lane = Function->HasAnyFunctionFlags(FUNC_NetReliable) ? ENetLane::Reliable : ENetLane::Unreliable;
    const bool bMulticast = Function->HasAnyFunctionFlags(FUNC_NetMulticast);
    FNetConnection* Owner = bMulticast ? nullptr : GetOwningConnection(Actor);
    for (const std::unique_ptr<FNetConnection>& Connection : Connections)
    {
        // When no client owns the actor, Owner is null and matches no connection, so a call meant
        // for the owner is queued nowhere and no drop is reported.
        if (!Connection || Connection->bClosed || (bMulticast ? !IsRelevantTo(Actor, *Connection) : Connection.get() != Owner))
        {
            continue;
        }
        // Encoded separately for each connection, because how an object reference is written
        // depends on the connection's map.
        FObjectMap Map(*this, *Connection, FObjectMap::EMode::ServerRelevant);
        FNetWriter Writer(&Map);
        const ECallRefusal Refusal = WriteRemoteCall(Writer, Info->GUID, SubIndex, FunctionId, Function, Params);
        if (Refusal != ECallRefusal::None)
        {
            DropRemoteCall(Target, Function, Refusal);
            // The encoded size can differ between connections, so a call too large for one is
            // still tried for the others. Any other refusal ends the loop, leaving calls already
            // queued in place.
            if (Refusal == ECallRefusal::TooLarge)
            {
                continue;
            }
            return;
        }
        Connection->QueuedCalls.Add(FNetConnection::FQueuedCall{Info->GUID, Lane, std::move(Writer.GetMutableBytes())});
    }
}
