#pragma once

// Dispatch of script events: a native event runs the content override bound on
// the object, or else its native default; an implementable event runs only the
// override. Authority-only events need authority and cosmetic events are
// skipped on a dedicated server.

#include "core/Name.h"
#include "object/Class.h"
#include "object/Object.h"

#include <type_traits>
#include <utility>

/// A script event's name with a number of its own, by which a class finds the event's function
/// without hashing the name. Events of one name share the number.
class FScriptEvent
{
public:
    explicit FScriptEvent(const char* InName);
    const FName& GetName() const { return Name; }
    int32 GetIndex() const { return Index; }

private:
    FName Name;
    int32 Index;
};

/// The event of a name given as a literal; cached by the literal's address.
const FScriptEvent& ScriptEventOf(const char* Name);
/// The name of an event given as a literal; cached, so dispatch costs no string work.
FName ScriptEventName(const char* Name);
/// Whether the flags of an event's Function (null: none) let it run on Object.
inline bool ScriptEventFlagsLetRun(const UObject* Object, const UFunction* Function)
{
    if (!Function || !Function->HasAnyFunctionFlags(FUNC_BlueprintAuthorityOnly | FUNC_BlueprintCosmetic))
    {
        return true;
    }
    if (Function->HasAnyFunctionFlags(FUNC_BlueprintAuthorityOnly) && !Object->HasScriptAuthority())
    {
        return false;
    }
    return !(Function->HasAnyFunctionFlags(FUNC_BlueprintCosmetic) && Object->IsOnDedicatedServer());
}
/// Whether the event's flags let it run on this object (authority-only, cosmetic).
bool ShouldRunScriptEvent(const UObject* Object, const FName& EventName);
inline bool ShouldRunScriptEvent(const UObject* Object, const FScriptEvent& Event)
{
    const UClass* Class = Object->GetClass();
    return ScriptEventFlagsLetRun(Object, Class ? Class->FindRestrictedScriptEventFunction(Event.GetIndex(), Event.GetName()) : nullptr);
}

namespace ScriptEventDetail
{
inline const FScriptEvent& Resolve(const char* Name)
{
    return ScriptEventOf(Name);
}
inline const FScriptEvent& Resolve(const FScriptEvent& Event)
{
    return Event;
}

/// Runs the override bound for the event with signature R(Params...), else Default; nothing when
/// the event's flags keep it from running here. Without any override bound on the object, an
/// event that has no default (bHasDefault false) returns at once.
template <bool bHasDefault, typename R, typename... Params, typename TEvent, typename TDefault, typename... TArgs>
R Dispatch(const UObject* Self, const TEvent& EventRef, TDefault&& Default, TArgs&&... Args)
{
    const bool bAnyBound = Self->HasScriptEventBindings();
    if (!bHasDefault && !bAnyBound)
    {
        return R();
    }
    const FScriptEvent& Event = Resolve(EventRef);
    if (!ShouldRunScriptEvent(Self, Event))
    {
        return R();
    }
    if (bAnyBound)
    {
        if (const auto* Override = Self->FindScriptEvent<R(Params...)>(Event.GetName()))
        {
            return (*Override)(std::forward<TArgs>(Args)...);
        }
    }
    return Default(std::forward<TArgs>(Args)...);
}

template <typename Sig>
struct FImplementable;
template <typename R, typename... Params>
struct FImplementable<R(Params...)>
{
    template <typename TEvent, typename... TArgs>
    static R Call(const UObject* Self, const TEvent& Event, TArgs&&... Args)
    {
        return Dispatch<false, R, Params...>(
            Self, Event, [](auto&&...) { return R(); }, std::forward<TArgs>(Args)...);
    }
};

template <typename T>
concept EventRef = std::is_same_v<std::decay_t<T>, FScriptEvent> || std::is_convertible_v<T, const char*>;
} // namespace ScriptEventDetail

/// Calls a native event: the override bound with BindScriptEvent<R(Params...)>, else Impl (virtual, so
/// subclasses can replace the default). Call it as CallNativeEvent(this, "OnImpact", &ALXBullet::OnImpact_Implementation, Hit),
/// or with a static FScriptEvent in place of the literal on a hot path.
template <typename TSelf, ScriptEventDetail::EventRef TEvent, typename TOwner, typename R, typename... Params, typename... TArgs>
R CallNativeEvent(TSelf* Self, const TEvent& Event, R (TOwner::*Impl)(Params...), TArgs&&... Args)
{
    return ScriptEventDetail::Dispatch<true, R, Params...>(
        Self, Event, [Self, Impl](auto&&... CallArgs) -> R { return (Self->*Impl)(std::forward<decltype(CallArgs)>(CallArgs)...); },
        std::forward<TArgs>(Args)...);
}
template <typename TSelf, ScriptEventDetail::EventRef TEvent, typename TOwner, typename R, typename... Params, typename... TArgs>
R CallNativeEvent(const TSelf* Self, const TEvent& Event, R (TOwner::*Impl)(Params...) const, TArgs&&... Args)
{
    return ScriptEventDetail::Dispatch<true, R, Params...>(
        Self, Event, [Self, Impl](auto&&... CallArgs) -> R { return (Self->*Impl)(std::forward<decltype(CallArgs)>(CallArgs)...); },
        std::forward<TArgs>(Args)...);
}

/// Calls an implementable event with signature Sig: nothing happens (a value-initialised
/// result comes back) unless content bound an override.
template <typename Sig, ScriptEventDetail::EventRef TEvent, typename... TArgs>
auto CallImplementableEvent(const UObject* Self, const TEvent& Event, TArgs&&... Args)
{
    return ScriptEventDetail::FImplementable<Sig>::Call(Self, Event, std::forward<TArgs>(Args)...);
}
