/*
 * Runs the part of a net driver that server and client share. A tick polls the transport and hands
 * the events to the side's HandleEvent, ticks the world, then lets the side's Flush produce the
 * outgoing data. Drivers are registered by world, at most one for each, and shut down once, after
 * which ticks skip the networking. The rest checks incoming packets, counts and logs dropped
 * input, writes and reads remote call parameters, and translates object references to net GUIDs
 * and back under the mode of the object map.
 */
#include "net/NetDriver.h"

#include "net/NetClientDriver.h"
#include "net/NetDriverObjectMap.h"
#include "net/NetLog.h"
#include "net/NetPacket.h"
#include "net/NetServerDriver.h"
#include "object/Class.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/PlayerController.h"
#include "world/World.h"

#include <algorithm>
#include <cstdarg>

namespace
{
// A function-local static, so the list exists at its first use whatever the order of static
// initialisation. An entry's world becomes null once that world is cleaned up, while its driver
// may live on.
std::vector<std::pair<const UWorld*, FNetDriver*>>& Drivers()
{
    static std::vector<std::pair<const UWorld*, FNetDriver*>> Registered;
    return Registered;
}

// Past this many messages about dropped input a driver stays quiet.
constexpr int32 MaxLoggedDrops = 200;

const char* DescribeReadError(ENetReadError Error)
{
    switch (Error)
    {
    // ReadRemoteCallParameters reports None when each read succeeded but bytes were left over,
    // hence this text.
    case ENetReadError::None:
        return "trailing or unexpected bytes";
    case ENetReadError::Truncated:
        return "truncated";
    case ENetReadError::BadArrayLength:
        return "array or string length out of range";
    case ENetReadError::BadValue:
        return "value out of range";
    case ENetReadError::BadClass:
        return "unknown or unsuitable class";
    case ENetReadError::BadReference:
        return "malformed object reference";
    }
    return "malformed";
}
} // namespace

FNetDriver::FNetDriver(UWorld* InWorld, std::unique_ptr<INetTransport> InTransport, bool bInServer)
    : World(InWorld), Transport(std::move(InTransport)), bServer(bInServer)
{
    check(World != nullptr && Transport != nullptr);
    // Has to run before the registration below, or the driver would find itself.
    checkf(FindForWorld(World) == nullptr, "a world has at most one net driver");
    Drivers().emplace_back(World, this);
    WorldCleanupHandle = FWorldDelegates::OnWorldCleanup.AddRaw(this, &FNetDriver::OnWorldCleanup);
}

std::unique_ptr<FNetDriver> FNetDriver::CreateServer(UWorld* World, std::unique_ptr<INetTransport> Transport, const FNetServerSettings& Settings)
{
    checkf(Settings.NetMode == NM_DedicatedServer || Settings.NetMode == NM_ListenServer, "a server runs as a dedicated or listen server");
    checkf(!Settings.PlayerControllerClass || Settings.PlayerControllerClass->IsChildOf(APlayerController::StaticClass()),
        "the player controller class must derive from APlayerController");
    std::unique_ptr<FNetDriver> Driver(new FNetServerDriver(World, std::move(Transport), Settings));
    // Set after construction, so the driver's constructor still sees the world's previous net
    // mode.
    World->SetNetMode(Settings.NetMode);
    return Driver;
}

std::unique_ptr<FNetDriver> FNetDriver::CreateClient(UWorld* World, std::unique_ptr<INetTransport> Transport)
{
    std::unique_ptr<FNetDriver> Driver(new FNetClientDriver(World, std::move(Transport)));
    World->SetNetMode(NM_Client);
    return Driver;
}

FNetDriver* FNetDriver::FindForWorld(const UWorld* World)
{
    for (const auto& [DriverWorld, Driver] : Drivers())
    {
        if (DriverWorld == World)
        {
            return Driver;
        }
    }
    return nullptr;
}

// Each side's destructor shuts down first, while its connections still exist.
FNetDriver::~FNetDriver()
{
    // Shutdown calls the virtual DisconnectAll, and the derived part is already destroyed here, so
    // the base can only check that it has happened.
    check(bShutDown);
    FWorldDelegates::OnWorldCleanup.Remove(WorldCleanupHandle);
    auto& Registered = Drivers();
    // Matched by driver and not by world, because the entry's world may have been nulled by
    // OnWorldCleanup.
    Registered.erase(
        std::remove_if(Registered.begin(), Registered.end(), [this](const auto& Entry) { return Entry.second == this; }), Registered.end());
}

void FNetDriver::OnWorldCleanup(UWorld* CleanedWorld)
{
    if (CleanedWorld != World)
    {
        return;
    }
    // Comes before World is cleared, so DisconnectAll can still reach the world.
    Shutdown();
    for (auto& Entry : Drivers())
    {
        if (Entry.second == this)
        {
            // Without this, a later world allocated at the same address would match this driver's
            // stale entry and fail the check in the constructor.
            Entry.first = nullptr;
        }
    }
    World = nullptr;
}

// Receives, simulates, then sends, so changes caused by this tick's input can go out in the same
// tick. After Shutdown the world still ticks as long as it exists; only the two network halves
// return early.
void FNetDriver::Tick(float DeltaSeconds)
{
    TickDispatch();
    if (World)
    {
        World->Tick(DeltaSeconds);
    }
    TickFlush();
}

void FNetDriver::TickDispatch()
{
    if (bShutDown || !World)
    {
        return;
    }
    TArray<FNetTransportEvent> Events;
    Transport->Poll(Events);
    for (FNetTransportEvent& Event : Events)
    {
        // Handling an event can shut the driver down; the remaining events of this poll are then
        // discarded.
        if (bShutDown)
        {
            break;
        }
        HandleEvent(Event);
    }
    // Waits until the loop is over, so that a handler further up the stack is not left with a
    // destroyed connection.
    ReleaseClosedConnections();
}

void FNetDriver::TickFlush()
{
    if (bShutDown || !World)
    {
        return;
    }
    // Advanced first, so that all work inside Flush sees the number of this flush.
    ++FlushCounter;
    Flush();
    Transport->Flush();
    ReleaseClosedConnections();
}

void FNetDriver::Shutdown()
{
    if (bShutDown)
    {
        return;
    }
    // Set before disconnecting, so a nested Shutdown returns at once and SendRemoteCall refuses
    // new calls.
    bShutDown = true;
    DisconnectAll();
    // TickFlush returns early from now on, so this is the last chance to push out what
    // DisconnectAll gave the transport.
    Transport->Flush();
}

void FNetDriver::ReleaseClosedConnections()
{
    ClosedConnections.clear();
}

// Both builders append to one array, and NumReliable marks the border between lanes. With 2
// reliable and 3 unreliable packets, indices 0 and 1 go out reliably and 2 to 4 unreliably.
void FNetDriver::SendPackets(FNetConnection& Connection)
{
    TArray<TArray<uint8>> Packets;
    Connection.ReliablePackets.TakePackets(Packets);
    const int32 NumReliable = Packets.Num();
    Connection.UnreliablePackets.TakePackets(Packets);
    // Reset even when there is nothing to send, so a quiet flush reports 0 bytes.
    Connection.BytesSentLastFlush = 0;
    for (int32 Index = 0; Index < Packets.Num(); ++Index)
    {
        const TArray<uint8>& Packet = Packets[Index];
        Transport->Send(Connection.GetPeer(), Index < NumReliable ? ENetLane::Reliable : ENetLane::Unreliable, Packet.GetData(), Packet.Num());
        Connection.BytesSentLastFlush += Packet.Num();
        ++Stats.PacketsSent;
    }
    Connection.BytesSent += Connection.BytesSentLastFlush;
    Stats.BytesSent += Connection.BytesSentLastFlush;
}

// OutMessages is meant for use only when this returns true. Packets and bytes are counted before
// the check, so the received totals include rejected packets. On false the connection may have
// been dropped as well.
bool FNetDriver::CheckPacket(FNetConnection& Connection, const TArray<uint8>& Data, TArray<FNetMessageView>& OutMessages)
{
    ++Stats.PacketsReceived;
    Stats.BytesReceived += Data.Num();
    const ENetPacketCheck Check = SplitPacket(Data.GetData(), Data.Num(), OutMessages);
    if (Check == ENetPacketCheck::Ok)
    {
        return true;
    }
    ++Stats.RejectedPackets;
    if (Check == ENetPacketCheck::BadVersion)
    {
        NetLogf(ENetLogLevel::Warning, "peer %u speaks wire version %u, not %u: closing the connection", Connection.GetPeer(),
            static_cast<uint32>(Data[1]), static_cast<uint32>(NetWireVersion));
        // A peer with another wire version would keep sending unreadable packets, so the whole
        // connection goes; the other failures cost only the one packet.
        DropPeer(Connection);
        return false;
    }
    LogDrop(Check == ENetPacketCheck::BadHeader ? "rejected a packet of %llu bytes: not this wire format"
                                                : "rejected a packet of %llu bytes: bad framing",
        static_cast<unsigned long long>(Data.Num()));
    return false;
}

// Reader must stand just past the three ids that WriteRemoteCall puts first. Parameters are read
// in the same property order as they were written, skipping the return value. On false, Params may
// be partly filled and the call must not be run.
bool FNetDriver::ReadRemoteCallParameters(FNetReader& Reader, FFunctionParams& Params)
{
    for (const auto& Param : Params.GetFunction().GetOwnProperties())
    {
        if (!Param->HasAnyPropertyFlags(CPF_ReturnParm) && !Param->NetDeserialize(Reader, Params.ValuePtr(*Param)))
        {
            CountReadError(Reader.GetError());
            return false;
        }
    }
    // Leftover bytes mean the payload does not fit this function's parameters, even though each
    // value could be read.
    if (!Reader.AtEnd())
    {
        CountReadError(ENetReadError::None);
        return false;
    }
    return true;
}

// A bad array length raises two counters, its own and the general one for dropped messages.
void FNetDriver::CountReadError(ENetReadError Error)
{
    ++Stats.DroppedMessages;
    if (Error == ENetReadError::BadArrayLength)
    {
        ++Stats.BadArrayLengths;
    }
    LogDrop("dropped a message: %s", DescribeReadError(Error));
}

void FNetDriver::LogDrop(const char* Format, ...)
{
    if (LoggedDrops > MaxLoggedDrops)
    {
        return;
    }
    // With the counter at 199 the message is logged; at 200 it becomes 201 and the closing notice
    // replaces the message; at 201 the test above returns silently.
    if (++LoggedDrops > MaxLoggedDrops)
    {
        NetLogMessage(ENetLogLevel::Warning, "further dropped input is not logged");
        return;
    }
    va_list Args;
    va_start(Args, Format);
    const FString Message = FString::PrintfV(Format, Args);
    va_end(Args);
    NetLogMessage(ENetLogLevel::Warning, Message);
}

void FNetDriver::DropRemoteCall(const UObject* Target, const UFunction* Function, const char* Reason)
{
    ++Stats.DroppedRemoteCalls;
    // Draws on the same budget as LogDrop, while the statistic above keeps counting after it is
    // spent.
    if (LoggedDrops <= MaxLoggedDrops)
    {
        ++LoggedDrops;
        NetLogf(ENetLogLevel::Log, "remote call %s on %s not sent: %s", *Function->GetName(), *Target->GetName(), Reason);
    }
}

// Writer must start empty, since its total size is compared with the message limit. The payload is
// already written when a refusal is returned, so the caller has to discard it.
FNetDriver::ECallRefusal FNetDriver::WriteRemoteCall(
    FNetWriter& Writer, uint32 GUID, int32 SubIndex, int32 FunctionId, const UFunction* Function, const void* Params)
{
    Writer.WriteUInt(GUID);
    // Neither index may be negative: the cast would turn -1 into 18446744073709551615.
    Writer.WriteUInt(static_cast<uint64>(SubIndex));
    Writer.WriteUInt(static_cast<uint64>(FunctionId));
    for (const auto& Param : Function->GetOwnProperties())
    {
        if (!Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Param->NetSerialize(Writer, Param->ContainerPtrToValuePtr(Params));
        }
    }
    // Tested before the non-finite count, so a payload with both problems reports TooLarge. One of
    // exactly NetMaxMessageSize bytes passes.
    if (Writer.Num() > NetMaxMessageSize)
    {
        return ECallRefusal::TooLarge;
    }
    return Writer.GetNumNonFinite() > 0 ? ECallRefusal::NonFinite : ECallRefusal::None;
}

void FNetDriver::DropRemoteCall(const UObject* Target, const UFunction* Function, ECallRefusal Refusal)
{
    check(Refusal != ECallRefusal::None);
    DropRemoteCall(
        Target, Function, Refusal == ECallRefusal::TooLarge ? "its parameters are larger than one message" : "a parameter is NaN or infinite");
}

// The client driver does not override this, so reaching it there is a programming error.
void FNetDriver::CloseConnection(FNetConnection& /*Connection*/)
{
    checkf(false, "only a server closes client connections");
}

void FNetDriver::SendRemoteCall(UObject* Target, const UFunction* Function, const void* Params)
{
    check(Target != nullptr && Function != nullptr);
    UActorComponent* Component = Cast<UActorComponent>(Target);
    // A component's call travels under its owning actor, so a component without an owner fails the
    // check below.
    AActor* Actor = Component ? Component->GetOwner() : Cast<AActor>(Target);
    check(Actor != nullptr);
    if (bShutDown || !World)
    {
        DropRemoteCall(Target, Function, "networking has stopped");
        return;
    }
    QueueRemoteCall(Target, Actor, Function, Params);
}

// The search starts at the actor itself, so a controller is its own owning player. The step limit
// ends the walk if owners form a loop, and the result is then null, as it is for a null actor.
const APlayerController* FNetDriver::FindOwningPlayer(const AActor* Actor)
{
    int32 Steps = 0;
    for (const AActor* Link = Actor; Link && Steps < AActor::MaxOwnerChain; Link = Link->GetOwner(), ++Steps)
    {
        if (const APlayerController* Controller = Cast<APlayerController>(Link))
        {
            return Controller;
        }
    }
    return nullptr;
}

// Returns 0 when the reference cannot be sent now. On the server, the relevance test comes before
// registration, so an actor irrelevant to this connection is not registered on its account.
uint32 FNetDriver::FObjectMap::FindGUID(const AActor* Actor) const
{
    if (Mode == EMode::ClientWrite)
    {
        const uint32* GUID = Connection.GUIDsByActor.Find(Actor);
        return GUID ? *GUID : 0;
    }
    const FNetServerDriver& Server = static_cast<const FNetServerDriver&>(Driver);
    if (Actor->IsPendingKill() || !Actor->GetIsReplicated() || !Server.IsRelevantTo(Actor, Connection))
    {
        return 0;
    }
    FNetworkObjectInfo* Info = Server.FindInfo(Actor);
    if (Mode == EMode::ServerRelevant)
    {
        if (!Info && Actor->GetWorld() == Driver.World && Actor->HasAuthority())
        {
            // A relevant actor may be referenced before it was registered; registering it here
            // gives it a GUID at once.
            Info = static_cast<FNetServerDriver&>(Driver).RegisterActor(const_cast<AActor*>(Actor));
        }
        return Info && !Info->bClosing ? Info->GUID : 0;
    }
    // In the remaining mode a GUID is given out only if this connection already has a channel for
    // the actor.
    if (Info && !Info->bClosing && Info->GetChannel(Connection.GetSlot()))
    {
        return Info->GUID;
    }
    // It opens later in this flush, or at a later one: the reference follows once it has.
    if (Actor->GetWorld() == Driver.World && Actor->HasAuthority() && (!Info || !Info->bClosing))
    {
        // Tells the caller that this 0 is temporary. It is not set for a closing actor, and
        // nothing here clears it.
        bDeferred = true;
    }
    return 0;
}

// An early false leaves both outputs untouched; after a failed lookup OutGUID is 0 and
// OutSubobject is still written.
bool FNetDriver::FObjectMap::GetNetReference(const UObject* Object, uint32& OutGUID, FName& OutSubobject) const
{
    const UActorComponent* Component = Cast<UActorComponent>(Object);
    const AActor* Actor = Component ? Component->GetOwner() : Cast<AActor>(Object);
    if (!Actor || Mode == EMode::ServerRead || Mode == EMode::ClientRead)
    {
        return false;
    }
    OutGUID = FindGUID(Actor);
    OutSubobject = Component ? Component->GetFName() : FName(NAME_None);
    return OutGUID != 0;
}

UObject* FNetDriver::FObjectMap::ResolveNetReference(uint32 GUID, const FString& Subobject)
{
    AActor* Actor = nullptr;
    if (Mode == EMode::ServerRead)
    {
        const FNetworkObjectInfo* Info = static_cast<const FNetServerDriver&>(Driver).FindInfo(GUID);
        // A client can name only actors that have a channel on its own connection; other GUIDs
        // resolve to null even if the server knows them.
        Actor = Info && Info->GetChannel(Connection.GetSlot()) ? Info->Actor.Get() : nullptr;
    }
    else if (Mode == EMode::ClientRead)
    {
        const FActorChannel* Channel = Connection.FindChannel(GUID);
        Actor = Channel ? Channel->GetActor() : nullptr;
    }
    UObject* Found = Actor;
    if (Actor && !Subobject.IsEmpty())
    {
        // Once a component is named, the actor is no longer an acceptable answer: a missing or
        // dying component resolves to null, not to its owner.
        Found = nullptr;
        for (UActorComponent* Component : Actor->GetComponents())
        {
            if (!Component->IsPendingKill() && Component->GetName().Equals(Subobject, ESearchCase::IgnoreCase))
            {
                Found = Component;
                break;
            }
        }
    }
    if (!Found)
    {
        ++Driver.Stats.UnknownGUIDs;
        Driver.LogDrop("a reference to net GUID %llu resolves to nothing here", static_cast<unsigned long long>(GUID));
    }
    return Found;
}
