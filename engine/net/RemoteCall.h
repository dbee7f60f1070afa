#pragma once

// Remote calls. A remote function is a reflected function registered with a direction flag
// (FUNC_NetServer, FUNC_NetClient or FUNC_NetMulticast), FUNC_NetReliable to travel on the
// reliable lane, and, for a server call with a validation, FUNC_NetValidate and B.Validation:
//
//     // ULXBarrel.h
//     void ServerSetAim(const FVector_NetQuantizeNormal& Aim)
//     {
//         CallRemoteFunction(this, "ServerSetAim", &ULXBarrel::ServerSetAim_Implementation, Aim);
//     }
//     virtual void ServerSetAim_Implementation(const FVector_NetQuantizeNormal& Aim);
//     virtual bool ServerSetAim_Validate(const FVector_NetQuantizeNormal& Aim);
//
//     // ULXBarrel::StaticClass()
//     B.Function("ServerSetAim", &ULXBarrel::ServerSetAim, FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate, {"Aim"});
//     B.Validation("ServerSetAim", &ULXBarrel::ServerSetAim_Validate);
//
// Register the public function, the one that calls CallRemoteFunction: a call made through
// reflection (FindFunction, then UFunction::Invoke) then routes the same way, and the receiver
// runs the body through it. The target is an actor, or a replicated component of an actor.
//
// Where a call runs:
//  - Standalone, or a target that does not replicate: here, whatever the direction.
//  - Server call. With authority (the server, or a client's own non-replicated actor): here, at
//    once. On a client's copy: sent to the server when this client's connection owns the actor
//    (its owner chain reaches the client's player controller), else dropped and counted. On
//    arrival the server checks the owner again, runs the validation, and closes the client's
//    connection when the validation fails; otherwise the body runs.
//  - Multicast. On the server: the body runs here at once and the call is queued to every
//    client the actor is relevant to; a client that has no channel for the actor yet gets the
//    channel first, then the call. An actor that is pending kill sends nothing. On a client:
//    here only.
//  - Client call. On the server: sent to the owning client's connection; run here when the
//    owner is a local player controller; dropped and counted without an owning player. On a
//    client: here.
// Reliable calls arrive once and in order per actor; unreliable calls may be lost. Parameters
// travel in their network form (object/NetSerialization.h); actor references as net GUIDs that
// resolve to the receiver's copy, or to null.

#include "core/Name.h"
#include "object/Class.h"
#include "object/Reflection.h"
#include "object/ScriptEvent.h"

#include <type_traits>
#include <utility>

class FNetDriver;

/// Where one call of a remote function goes.
struct FRemoteCallRoute
{
    const UFunction* Function = nullptr; // the reflected remote function
    bool bRunLocally = false;            // run the body here
    FNetDriver* Driver = nullptr;        // send through this driver when set
};

/// Decides where a call of the remote function FunctionName on Target goes (rules above).
FRemoteCallRoute RouteRemoteCall(UObject* Target, const FName& FunctionName);

/// Marks the call being delivered by a net driver, so that its routing runs it here.
class FScopedRemoteDelivery
{
public:
    FScopedRemoteDelivery(const UObject* Target, const UFunction* Function);
    ~FScopedRemoteDelivery();
    FScopedRemoteDelivery(const FScopedRemoteDelivery&) = delete;
    FScopedRemoteDelivery& operator=(const FScopedRemoteDelivery&) = delete;

private:
    const UObject* PreviousTarget;
    const UFunction* PreviousFunction;
};

namespace RemoteCallDetail
{
/// Checks that the body's parameters match the registered function's.
void CheckSignature(const UFunction& Function, int32 NumParams, const int32* Sizes);

template <typename... Params, typename... TArgs, size_t... I>
void FillParams(FFunctionParams& Block, std::index_sequence<I...>, const TArgs&... Args)
{
    const auto& Properties = Block.GetFunction().GetOwnProperties();
    ((*static_cast<TParamStorageT<Params>*>(Block.ValuePtr(*Properties[I])) = Args), ...);
}

/// Hands a filled parameter block to the route's driver.
void Send(const FRemoteCallRoute& Route, UObject* Target, FFunctionParams& Block);
} // namespace RemoteCallDetail

/// Calls the remote function Name of Self, whose body is Impl, with Args: runs Impl here, sends
/// the call, or both, by the rules above. Call it from the public function registered under Name.
template <typename TSelf, typename TOwner, typename... Params, typename... TArgs>
void CallRemoteFunction(TSelf* Self, const char* Name, void (TOwner::*Impl)(Params...), TArgs&&... Args)
{
    static_assert(sizeof...(Params) == sizeof...(TArgs), "pass one argument per parameter");
    static_assert(std::is_base_of_v<TOwner, TSelf>);
    const FRemoteCallRoute Route = RouteRemoteCall(Self, ScriptEventName(Name));
    if (Route.Driver)
    {
        constexpr int32 Sizes[] = {static_cast<int32>(sizeof(TParamStorageT<Params>))..., 0};
        RemoteCallDetail::CheckSignature(*Route.Function, static_cast<int32>(sizeof...(Params)), Sizes);
        FFunctionParams Block(*Route.Function);
        RemoteCallDetail::FillParams<Params...>(Block, std::index_sequence_for<Params...>{}, Args...);
        RemoteCallDetail::Send(Route, Self, Block);
    }
    if (Route.bRunLocally)
    {
        (Self->*Impl)(std::forward<TArgs>(Args)...);
    }
}
