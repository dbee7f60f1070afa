/*
 * Decides whether a remote function call runs its body here, goes out through a net driver, does
 * both or is dropped. RouteRemoteCall first looks for a delivery mark, then for reasons to stay
 * local, and only then applies the server or client rules. FScopedRemoteDelivery sets that mark in
 * thread-local state and restores the previous one. When a route names a driver, the caller checks
 * the signature, fills a parameter block and hands it to Send.
 */
#include "net/RemoteCall.h"

#include "net/NetDriver.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/PlayerController.h"
#include "world/World.h"

namespace
{
// The call a net driver is delivering right now; its routing runs it here.
thread_local const UObject* GDeliveringTarget = nullptr;
thread_local const UFunction* GDeliveringFunction = nullptr;

constexpr uint32 RemoteFunctionFlags = FUNC_NetServer | FUNC_NetClient | FUNC_NetMulticast;

// The player controller at the end of an actor's owner chain, or null.
const APlayerController* FindOwningPlayer(const AActor* Actor)
{
    int32 Steps = 0;
    // The walk starts at the actor itself, so a controller finds itself; the step limit ends it
    // even if owners form a loop.
    for (const AActor* Link = Actor; Link && Steps < AActor::MaxOwnerChain; Link = Link->GetOwner(), ++Steps)
    {
        if (const APlayerController* Controller = Cast<APlayerController>(Link))
        {
            return Controller;
        }
    }
    return nullptr;
}

bool IsReplicatedTarget(const UObject* Target, const AActor* Actor)
{
    if (!Actor->GetIsReplicated())
    {
        return false;
    }
    const UActorComponent* Component = Cast<UActorComponent>(Target);
    // A component needs its own replication flag as well as its actor's.
    return !Component || Component->GetIsReplicated();
}

FRemoteCallRoute RouteOnServer(FRemoteCallRoute Route, FNetDriver& Driver, const AActor* Actor)
{
    const UFunction& Function = *Route.Function;
    if (Function.HasAnyFunctionFlags(FUNC_NetServer))
    {
        Route.bRunLocally = true;
    }
    else if (Function.HasAnyFunctionFlags(FUNC_NetMulticast))
    {
        Route.bRunLocally = true;
        // A pending kill actor still runs the body here, so the call does not count as dropped.
        Route.Driver = Actor->IsPendingKill() ? nullptr : &Driver;
    }
    else if (Driver.GetOwningConnection(Actor))
    {
        Route.Driver = &Driver;
    }
    else if (FindOwningPlayer(Actor))
    {
        Route.bRunLocally = true; // a local player's actor
    }
    return Route;
}

FRemoteCallRoute RouteOnClient(FRemoteCallRoute Route, FNetDriver& Driver, const AActor* Actor)
{
    // Client calls and multicasts end here on a client; only server calls can be sent on.
    if (!Route.Function->HasAnyFunctionFlags(FUNC_NetServer) || Actor->HasAuthority())
    {
        Route.bRunLocally = true;
    }
    else if (Driver.IsOwnedByThisClient(Actor))
    {
        Route.Driver = &Driver;
    }
    return Route;
}
} // namespace

FRemoteCallRoute RouteRemoteCall(UObject* Target, const FName& FunctionName)
{
    check(Target != nullptr);
    FRemoteCallRoute Route;
    Route.Function = Target->FindFunction(FunctionName);
    checkf(Route.Function && Route.Function->HasAnyFunctionFlags(RemoteFunctionFlags), "not a registered remote function of the class");
    if (GDeliveringTarget == Target && GDeliveringFunction == Route.Function)
    {
        // The first matching call uses up the mark, so if the body calls the same function on the
        // same target again, that call is routed normally.
        GDeliveringTarget = nullptr;
        GDeliveringFunction = nullptr;
        Route.bRunLocally = true;
        return Route;
    }
    const UActorComponent* Component = Cast<UActorComponent>(Target);
    const AActor* Actor = Component ? Component->GetOwner() : Cast<AActor>(Target);
    UWorld* World = Target->GetWorld();
    FNetDriver* Driver = World ? FNetDriver::FindForWorld(World) : nullptr;
    // A non-null Driver implies a non-null World, so the order of these tests keeps GetNetMode off
    // a null pointer.
    if (!Actor || !Driver || World->GetNetMode() == NM_Standalone || !IsReplicatedTarget(Target, Actor))
    {
        Route.bRunLocally = true;
        return Route;
    }
    Route = Driver->IsServer() ? RouteOnServer(Route, *Driver, Actor) : RouteOnClient(Route, *Driver, Actor);
    if (!Route.bRunLocally && !Route.Driver)
    {
        Driver->DropRemoteCall(Target, Route.Function, Driver->IsServer() ? "no owning connection" : "not owned by this client");
    }
    return Route;
}

FScopedRemoteDelivery::FScopedRemoteDelivery(const UObject* Target, const UFunction* Function)
    : PreviousTarget(GDeliveringTarget), PreviousFunction(GDeliveringFunction)
{
    GDeliveringTarget = Target;
    GDeliveringFunction = Function;
}

FScopedRemoteDelivery::~FScopedRemoteDelivery()
{
    // Deliveries may nest: the outer mark comes back as it was, or stays null if it was already
    // used up.
    GDeliveringTarget = PreviousTarget;
    GDeliveringFunction = PreviousFunction;
}

void RemoteCallDetail::CheckSignature(const UFunction& Function, int32 NumParams, const int32* Sizes)
{
    const auto& Properties = Function.GetOwnProperties();
    int32 Count = 0;
    for (const auto& Property : Properties)
    {
        if (!Property->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            // Only sizes are compared, not types. The count is tested first: with one body
            // parameter and two registered, the second fails at 1 < 1 before Sizes[1] is read.
            checkf(Count < NumParams && Property->GetSize() == Sizes[Count], "remote call body does not match the registered function");
            ++Count;
        }
    }
    checkf(Count == NumParams && Function.GetReturnProperty() == nullptr, "remote call body does not match the registered function");
}

void RemoteCallDetail::Send(const FRemoteCallRoute& Route, UObject* Target, FFunctionParams& Block)
{
    check(Route.Driver != nullptr);
    Route.Driver->SendRemoteCall(Target, Route.Function, Block.GetData());
}
