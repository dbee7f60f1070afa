#pragma once

// Dispatch of script events: a native event runs the content override bound on
// the object, or else its native default; an implementable event runs only the
// override. Authority-only events need authority and cosmetic events are
// skipped on a dedicated server.

#include "core/Name.h"
#include "object/Object.h"

#include <type_traits>
#include <utility>

/// The name of an event given as a literal; cached, so dispatch costs no string work.
FName ScriptEventName(const char* Name);
/// Whether the event's flags let it run on this object (authority-only, cosmetic).
bool ShouldRunScriptEvent(const UObject* Object, const FName& EventName);

/// Calls a native event: the override bound with BindScriptEvent<R(Params...)>, else Impl (virtual, so
/// subclasses can replace the default). Call it as CallNativeEvent(this, "OnImpact", &ALXBullet::OnImpact_Implementation, Hit).
template <typename TSelf, typename TOwner, typename R, typename... Params, typename... TArgs>
R CallNativeEvent(TSelf* Self, const char* Name, R (TOwner::*Impl)(Params...), TArgs&&... Args)
{
    const FName EventName = ScriptEventName(Name);
    if (!ShouldRunScriptEvent(Self, EventName))
    {
        return R();
    }
    if (const auto* Override = Self->template FindScriptEvent<R(Params...)>(EventName))
    {
        return (*Override)(std::forward<TArgs>(Args)...);
    }
    return (Self->*Impl)(std::forward<TArgs>(Args)...);
}
template <typename TSelf, typename TOwner, typename R, typename... Params, typename... TArgs>
R CallNativeEvent(const TSelf* Self, const char* Name, R (TOwner::*Impl)(Params...) const, TArgs&&... Args)
{
    const FName EventName = ScriptEventName(Name);
    if (!ShouldRunScriptEvent(Self, EventName))
    {
        return R();
    }
    if (const auto* Override = Self->template FindScriptEvent<R(Params...)>(EventName))
    {
        return (*Override)(std::forward<TArgs>(Args)...);
    }
    return (Self->*Impl)(std::forward<TArgs>(Args)...);
}

/// Calls an implementable event with signature Sig: nothing happens (a value-initialised
/// result comes back) unless content bound an override.
template <typename Sig, typename... TArgs>
auto CallImplementableEvent(const UObject* Self, const char* Name, TArgs&&... Args)
{
    using R = typename std::function<Sig>::result_type;
    const FName EventName = ScriptEventName(Name);
    if (!ShouldRunScriptEvent(Self, EventName))
    {
        return R();
    }
    if (const auto* Override = Self->FindScriptEvent<Sig>(EventName))
    {
        return (*Override)(std::forward<TArgs>(Args)...);
    }
    return R();
}
