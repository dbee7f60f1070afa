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

namespace ScriptEventDetail
{
/// Runs the override bound for the event with signature R(Params...), else Default; nothing when
/// the event's flags keep it from running here.
template <typename R, typename... Params, typename TDefault, typename... TArgs>
R Dispatch(const UObject* Self, const char* Name, TDefault&& Default, TArgs&&... Args)
{
    const FName EventName = ScriptEventName(Name);
    if (!ShouldRunScriptEvent(Self, EventName))
    {
        return R();
    }
    if (const auto* Override = Self->FindScriptEvent<R(Params...)>(EventName))
    {
        return (*Override)(std::forward<TArgs>(Args)...);
    }
    return Default(std::forward<TArgs>(Args)...);
}

template <typename Sig>
struct FImplementable;
template <typename R, typename... Params>
struct FImplementable<R(Params...)>
{
    template <typename... TArgs>
    static R Call(const UObject* Self, const char* Name, TArgs&&... Args)
    {
        return Dispatch<R, Params...>(
            Self, Name, [](auto&&...) { return R(); }, std::forward<TArgs>(Args)...);
    }
};
} // namespace ScriptEventDetail

/// Calls a native event: the override bound with BindScriptEvent<R(Params...)>, else Impl (virtual, so
/// subclasses can replace the default). Call it as CallNativeEvent(this, "OnImpact", &ALXBullet::OnImpact_Implementation, Hit).
template <typename TSelf, typename TOwner, typename R, typename... Params, typename... TArgs>
R CallNativeEvent(TSelf* Self, const char* Name, R (TOwner::*Impl)(Params...), TArgs&&... Args)
{
    return ScriptEventDetail::Dispatch<R, Params...>(
        Self, Name, [Self, Impl](auto&&... CallArgs) -> R { return (Self->*Impl)(std::forward<decltype(CallArgs)>(CallArgs)...); },
        std::forward<TArgs>(Args)...);
}
template <typename TSelf, typename TOwner, typename R, typename... Params, typename... TArgs>
R CallNativeEvent(const TSelf* Self, const char* Name, R (TOwner::*Impl)(Params...) const, TArgs&&... Args)
{
    return ScriptEventDetail::Dispatch<R, Params...>(
        Self, Name, [Self, Impl](auto&&... CallArgs) -> R { return (Self->*Impl)(std::forward<decltype(CallArgs)>(CallArgs)...); },
        std::forward<TArgs>(Args)...);
}

/// Calls an implementable event with signature Sig: nothing happens (a value-initialised
/// result comes back) unless content bound an override.
template <typename Sig, typename... TArgs>
auto CallImplementableEvent(const UObject* Self, const char* Name, TArgs&&... Args)
{
    return ScriptEventDetail::FImplementable<Sig>::Call(Self, Name, std::forward<TArgs>(Args)...);
}
