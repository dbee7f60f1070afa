/*
 * Keeps an enumeration value in a uint8, whatever the enumeration's own underlying type, and casts
 * it back to E on reading.
 */
#pragma once

// An enumeration value stored in one byte.

#include "core/CoreTypes.h"

template <typename E>
class TEnumAsByte
{
public:
    using EnumType = E;

    TEnumAsByte() = default;
    TEnumAsByte(E InValue) : Value(static_cast<uint8>(InValue)) {}
    // Keeps only the low eight bits, so 257 is stored as 1. Being explicit, it does not let a
    // plain integer turn into an enumeration value unnoticed.
    explicit TEnumAsByte(int32 InValue) : Value(static_cast<uint8>(InValue)) {}

    operator E() const { return static_cast<E>(Value); }
    E GetValue() const { return static_cast<E>(Value); }
    uint8 GetIntValue() const { return Value; }
    bool operator==(E Other) const { return Value == static_cast<uint8>(Other); }
    bool operator==(const TEnumAsByte& Other) const { return Value == Other.Value; }

private:
    uint8 Value = 0;
};
