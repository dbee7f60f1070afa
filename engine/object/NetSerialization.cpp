/*
 * Defines how field types look on the wire, as pairs of write and read overloads over the byte
 * writer and reader. Vectors are rounded to a fixed step and sent as integers, trading precision
 * for size, and structures are sent field by field with no names or counts, so both ends need the
 * same layout. Reads of single values leave the destination alone when the reader is in error, and
 * return false.
 */
#include "object/NetSerialization.h"

#include "object/Class.h"
#include "object/Object.h"

#include <cmath>

namespace
{
// Whole steps of 1/Scale unit, rounded half away from zero and kept inside int32.
int32 QuantizeComponent(float Value, double Scale)
{
    // Worked in double so that the limit below is exact; as a float it would round up to
    // 2147483648, which does not fit in int32.
    const double Scaled = static_cast<double>(Value) * Scale;
    // NaN must go first: it fails both limit comparisons below and would reach the integer cast,
    // where the result is undefined. Infinities pass this test and are clamped.
    if (std::isnan(Scaled))
    {
        return 0;
    }
    const double Rounded = std::round(Scaled);
    constexpr double Limit = 2147483647.0;
    // At Scale 10, 1.25 gives 12.5 and is sent as 13, and -1.25 as -13. The range is symmetric, so
    // INT32_MIN is not produced.
    return static_cast<int32>(Rounded > Limit ? Limit : (Rounded < -Limit ? -Limit : Rounded));
}

void WriteQuantized(FNetWriter& Writer, const FVector& Value, double Scale)
{
    // Components go as varints, so those near the origin are short: 0.5 at Scale 100 is 50, zigzag
    // 100, one byte.
    Writer.WriteInt(QuantizeComponent(Value.X, Scale));
    Writer.WriteInt(QuantizeComponent(Value.Y, Scale));
    Writer.WriteInt(QuantizeComponent(Value.Z, Scale));
}

bool ReadQuantized(FNetReader& Reader, FVector& Out, double Scale)
{
    const int32 X = Reader.ReadInt32();
    const int32 Y = Reader.ReadInt32();
    const int32 Z = Reader.ReadInt32();
    // One test covers all three reads, because a failure in an earlier one makes the later ones
    // return zero and keeps the error set.
    if (Reader.IsError())
    {
        return false;
    }
    Out = FVector(static_cast<float>(X / Scale), static_cast<float>(Y / Scale), static_cast<float>(Z / Scale));
    return true;
}

// The largest int16, so that 1, 0 and -1 come back exactly. Other values land on the nearest step:
// 0.5 is sent as 16384 and returns as about 0.500015.
constexpr double NormalScale = 32767.0;

int16 QuantizeNormalComponent(float Value)
{
    const float Clamped = std::isnan(Value) ? 0.f : (Value > 1.f ? 1.f : (Value < -1.f ? -1.f : Value));
    return static_cast<int16>(std::round(static_cast<double>(Clamped) * NormalScale));
}

template <typename T>
bool Assign(FNetReader& Reader, T& Out, T Value)
{
    // The caller's read runs while the arguments are evaluated, before this test, so the test sees
    // that read's own failure. T is deduced from both Out and Value, so the two types must match
    // exactly.
    if (Reader.IsError())
    {
        return false;
    }
    Out = std::move(Value);
    return true;
}

// Visits every field of a structure (parents' first) without building a list.
template <typename TVisit>
bool ForEachField(const UStruct* Struct, TVisit&& Visit)
{
    // Recursing before visiting this level fixes the wire order: a parent with field A and a child
    // with field B give A, then B. Writer and reader share this walk, which keeps their orders
    // equal.
    if (const UStruct* Super = Struct->GetSuperStruct())
    {
        if (!ForEachField(Super, Visit))
        {
            return false;
        }
    }
    for (const auto& Field : Struct->GetOwnProperties())
    {
        if (!Visit(*Field))
        {
            return false;
        }
    }
    return true;
}
} // namespace

void NetWriteValue(FNetWriter& Writer, bool Value)
{
    Writer.WriteByte(Value ? 1 : 0);
}
void NetWriteValue(FNetWriter& Writer, uint8 Value)
{
    Writer.WriteByte(Value);
}
// Widened to int64, so an int32 has the same bytes as an equal int64; -1 is one byte either way.
// The width matters on reading, where a value outside int32 is refused.
void NetWriteValue(FNetWriter& Writer, int32 Value)
{
    Writer.WriteInt(Value);
}
void NetWriteValue(FNetWriter& Writer, uint32 Value)
{
    Writer.WriteUInt(Value);
}
void NetWriteValue(FNetWriter& Writer, int64 Value)
{
    Writer.WriteInt(Value);
}
void NetWriteValue(FNetWriter& Writer, float Value)
{
    Writer.WriteFloat(Value);
}
void NetWriteValue(FNetWriter& Writer, double Value)
{
    Writer.WriteDouble(Value);
}
void NetWriteValue(FNetWriter& Writer, const FString& Value)
{
    Writer.WriteString(Value);
}
void NetWriteValue(FNetWriter& Writer, const FName& Value)
{
    Writer.WriteName(Value);
}
void NetWriteValue(FNetWriter& Writer, const FVector_NetQuantize& Value)
{
    WriteQuantized(Writer, Value, 1.0);
}
void NetWriteValue(FNetWriter& Writer, const FVector_NetQuantize10& Value)
{
    WriteQuantized(Writer, Value, 10.0);
}
void NetWriteValue(FNetWriter& Writer, const FVector_NetQuantize100& Value)
{
    WriteQuantized(Writer, Value, 100.0);
}

// A fixed six bytes, as components of a unit vector seldom are small enough for varints to save
// space. The cast to uint16 keeps the sign bits, and the reader casts back to int16.
void NetWriteValue(FNetWriter& Writer, const FVector_NetQuantizeNormal& Value)
{
    Writer.WriteUInt16(static_cast<uint16>(QuantizeNormalComponent(Value.X)));
    Writer.WriteUInt16(static_cast<uint16>(QuantizeNormalComponent(Value.Y)));
    Writer.WriteUInt16(static_cast<uint16>(QuantizeNormalComponent(Value.Z)));
}

bool NetReadValue(FNetReader& Reader, bool& Out)
{
    const uint8 Byte = Reader.ReadByte();
    // Only 0 and 1 are accepted, so a bool has a single valid encoding for each state.
    if (Byte > 1)
    {
        Reader.SetError(ENetReadError::BadValue);
    }
    return Assign(Reader, Out, Byte == 1);
}

bool NetReadValue(FNetReader& Reader, uint8& Out)
{
    return Assign(Reader, Out, Reader.ReadByte());
}
bool NetReadValue(FNetReader& Reader, int32& Out)
{
    return Assign(Reader, Out, Reader.ReadInt32());
}
bool NetReadValue(FNetReader& Reader, uint32& Out)
{
    return Assign(Reader, Out, Reader.ReadUInt32());
}
bool NetReadValue(FNetReader& Reader, int64& Out)
{
    return Assign(Reader, Out, Reader.ReadInt());
}
bool NetReadValue(FNetReader& Reader, float& Out)
{
    return Assign(Reader, Out, Reader.ReadFloat());
}
bool NetReadValue(FNetReader& Reader, double& Out)
{
    return Assign(Reader, Out, Reader.ReadDouble());
}
bool NetReadValue(FNetReader& Reader, FString& Out)
{
    return Assign(Reader, Out, Reader.ReadString());
}
bool NetReadValue(FNetReader& Reader, FName& Out)
{
    return Assign(Reader, Out, Reader.ReadName());
}
bool NetReadValue(FNetReader& Reader, FVector_NetQuantize& Out)
{
    return ReadQuantized(Reader, Out, 1.0);
}
bool NetReadValue(FNetReader& Reader, FVector_NetQuantize10& Out)
{
    return ReadQuantized(Reader, Out, 10.0);
}
bool NetReadValue(FNetReader& Reader, FVector_NetQuantize100& Out)
{
    return ReadQuantized(Reader, Out, 100.0);
}

bool NetReadValue(FNetReader& Reader, FVector_NetQuantizeNormal& Out)
{
    const int16 X = static_cast<int16>(Reader.ReadUInt16());
    const int16 Y = static_cast<int16>(Reader.ReadUInt16());
    const int16 Z = static_cast<int16>(Reader.ReadUInt16());
    return Assign(Reader, Out,
        FVector_NetQuantizeNormal(static_cast<float>(X / NormalScale), static_cast<float>(Y / NormalScale), static_cast<float>(Z / NormalScale)));
}

void NetWriteEnumValue(FNetWriter& Writer, const UEnum* Enum, int64 Value)
{
    // Both conditions are the sender's duty, since the value travels as one byte and the reader
    // refuses a byte that names no enumerator.
    checkf(Value >= 0 && Value <= 255, "an enumeration value sent over the network must fit in a byte");
    checkf(Enum->IsValidEnumValue(Value), "an enumeration value sent over the network must have a name");
    Writer.WriteByte(static_cast<uint8>(Value));
}

bool NetReadEnumValue(FNetReader& Reader, const UEnum* Enum, int64& Out)
{
    const uint8 Byte = Reader.ReadByte();
    // Skipped after a failed read, whose zero is not a received value and may not be valid for
    // this enumeration.
    if (!Reader.IsError() && !Enum->IsValidEnumValue(Byte))
    {
        Reader.SetError(ENetReadError::BadValue);
    }
    return Assign(Reader, Out, static_cast<int64>(Byte));
}

bool NetReadObjectValue(FNetReader& Reader, const UClass* Expected, UObject*& Out)
{
    // An unknown object still counts as a successful read: Out becomes null and the result is
    // true. Only a malformed or truncated reference gives false.
    return Assign(Reader, Out, Reader.ReadObject(Expected));
}

bool NetReadClassValue(FNetReader& Reader, const UClass* Base, UClass*& Out)
{
    return Assign(Reader, Out, Reader.ReadClass(Base));
}

void NetWriteStructFields(FNetWriter& Writer, const UScriptStruct* Struct, const void* Value)
{
    ForEachField(Struct, [&](const FProperty& Field) {
        Field.NetSerialize(Writer, Field.ContainerPtrToValuePtr(Value));
        // The walk stops on false, and writing a field reports no failure, so every field is
        // written.
        return true;
    });
}

bool NetReadStructFields(FNetReader& Reader, const UScriptStruct* Struct, void* Value)
{
    // Stops at the first field that fails. Fields before it have already been stored in Value, so
    // after a false result the structure may hold a mix of new and old values.
    return ForEachField(Struct, [&](const FProperty& Field) { return Field.NetDeserialize(Reader, Field.ContainerPtrToValuePtr(Value)); });
}
