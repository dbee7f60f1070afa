/*
 * Wraps std::optional behind the engine's interface; GetValue requires a set value and returns a
 * reference, while Get accepts an unset one and returns a copy of the value or the default.
 */
#pragma once

// A value that may be unset.

#include "core/CoreTypes.h"

#include <optional>

template <typename T>
class TOptional
{
public:
    TOptional() = default;
    TOptional(const T& InValue) : Value(InValue) {}

    bool IsSet() const { return Value.has_value(); }
    explicit operator bool() const { return IsSet(); }
    const T& GetValue() const
    {
        check(IsSet());
        return *Value;
    }
    T& GetValue()
    {
        check(IsSet());
        return *Value;
    }
    T Get(const T& DefaultValue) const { return Value.value_or(DefaultValue); }
    void Reset() { Value.reset(); }
    template <typename... ArgsType>
    T& Emplace(ArgsType&&... Args)
    {
        return Value.emplace(static_cast<ArgsType&&>(Args)...);
    }
    // Two unset values are equal; an unset one differs from any set one.
    bool operator==(const TOptional& Other) const { return Value == Other.Value; }

private:
    std::optional<T> Value;
};
