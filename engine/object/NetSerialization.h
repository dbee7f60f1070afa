#pragma once

// The network form of every reflected value kind. Each property kind's NetSerialize and
// NetDeserialize call these. A read either succeeds and sets its output, or fails (the
// reader's error is set) and leaves the output as it was.
//
// bool and uint8 are one byte; int32, int64 and uint32 are varints; float and double are raw;
// enums are one byte holding a named value; arrays are an element count and the elements;
// structures are their fields in order, except the quantised vectors:
//   FVector_NetQuantize       each component rounded to a whole unit, zigzag varint
//   FVector_NetQuantize10     each component rounded to 1/10 unit, zigzag varint of tenths
//   FVector_NetQuantize100    each component rounded to 1/100 unit, zigzag varint of hundredths
//   FVector_NetQuantizeNormal each component clamped to [-1, 1], 16 bits: round(c * 32767)

#include "core/math/VectorNetQuantize.h"
#include "object/NetArchive.h"

#include <concepts>
#include <type_traits>
#include <utility>

class UEnum;
class UScriptStruct;

void NetWriteValue(FNetWriter& Writer, bool Value);
void NetWriteValue(FNetWriter& Writer, uint8 Value);
void NetWriteValue(FNetWriter& Writer, int32 Value);
void NetWriteValue(FNetWriter& Writer, uint32 Value);
void NetWriteValue(FNetWriter& Writer, int64 Value);
void NetWriteValue(FNetWriter& Writer, float Value);
void NetWriteValue(FNetWriter& Writer, double Value);
void NetWriteValue(FNetWriter& Writer, const FString& Value);
void NetWriteValue(FNetWriter& Writer, const FName& Value);
void NetWriteValue(FNetWriter& Writer, const FVector_NetQuantize& Value);
void NetWriteValue(FNetWriter& Writer, const FVector_NetQuantize10& Value);
void NetWriteValue(FNetWriter& Writer, const FVector_NetQuantize100& Value);
void NetWriteValue(FNetWriter& Writer, const FVector_NetQuantizeNormal& Value);

bool NetReadValue(FNetReader& Reader, bool& Out);
bool NetReadValue(FNetReader& Reader, uint8& Out);
bool NetReadValue(FNetReader& Reader, int32& Out);
bool NetReadValue(FNetReader& Reader, uint32& Out);
bool NetReadValue(FNetReader& Reader, int64& Out);
bool NetReadValue(FNetReader& Reader, float& Out);
bool NetReadValue(FNetReader& Reader, double& Out);
bool NetReadValue(FNetReader& Reader, FString& Out);
bool NetReadValue(FNetReader& Reader, FName& Out);
bool NetReadValue(FNetReader& Reader, FVector_NetQuantize& Out);
bool NetReadValue(FNetReader& Reader, FVector_NetQuantize10& Out);
bool NetReadValue(FNetReader& Reader, FVector_NetQuantize100& Out);
bool NetReadValue(FNetReader& Reader, FVector_NetQuantizeNormal& Out);

/// An enumeration value as one byte; the value must be one of Enum's and fit in a byte.
void NetWriteEnumValue(FNetWriter& Writer, const UEnum* Enum, int64 Value);
bool NetReadEnumValue(FNetReader& Reader, const UEnum* Enum, int64& Out);

/// An object reference; Out is null when the reference is null, unknown or not an Expected.
bool NetReadObjectValue(FNetReader& Reader, const UClass* Expected, UObject*& Out);
/// A class reference that must be null, Base, or derived from Base.
bool NetReadClassValue(FNetReader& Reader, const UClass* Base, UClass*& Out);

/// Every field of a structure in order, into a value of that structure (fields are set as read).
void NetWriteStructFields(FNetWriter& Writer, const UScriptStruct* Struct, const void* Value);
bool NetReadStructFields(FNetReader& Reader, const UScriptStruct* Struct, void* Value);

template <typename T>
concept CNetQuantizedVector = std::same_as<T, FVector_NetQuantize> || std::same_as<T, FVector_NetQuantize10> ||
    std::same_as<T, FVector_NetQuantize100> || std::same_as<T, FVector_NetQuantizeNormal>;

/// Value types whose every change shows in their bytes and that have no padding: numbers,
/// enumerations, pointers, padding-free plain structures, and vectors.
template <typename T>
inline constexpr bool TNetPlainBytes = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> ||
                                       std::has_unique_object_representations_v<T> || std::same_as<T, FVector> || CNetQuantizedVector<T>;

/// A structure value: quantised vectors in their own form, everything else field by field.
template <typename T>
void NetWriteStruct(FNetWriter& Writer, const UScriptStruct* Struct, const T& Value)
{
    if constexpr (CNetQuantizedVector<T>)
    {
        (void)Struct;
        NetWriteValue(Writer, Value);
    }
    else
    {
        NetWriteStructFields(Writer, Struct, &Value);
    }
}

template <typename T>
bool NetReadStruct(FNetReader& Reader, const UScriptStruct* Struct, T& Out)
{
    if constexpr (CNetQuantizedVector<T>)
    {
        (void)Struct;
        return NetReadValue(Reader, Out);
    }
    else
    {
        T Value = Out;
        if (!NetReadStructFields(Reader, Struct, &Value))
        {
            return false;
        }
        Out = std::move(Value);
        return true;
    }
}
