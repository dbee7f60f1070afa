#pragma once

// Byte writer and reader of the network wire format.
//
// Encoding: unsigned integers are LEB128 varints (7 bits per byte, low first), signed ones are
// zigzag varints, floats and doubles are IEEE little-endian, strings are a varint byte count
// followed by UTF-8 bytes, names travel as strings, object references as a varint
// (GUID << 1 | has-subobject) followed by the subobject's name when that bit is set (GUID 0 is
// null), and class references as their path ("/Script/Package.Name", empty for null).
//
// The reader never reads past its end and never allocates more than its input can hold: the
// first failure sets an error, every later read returns zero, and callers test IsError().

#include "core/CoreTypes.h"
#include "core/Name.h"
#include "core/String.h"

#include <vector>

class UClass;
class UObject;

/// Maps objects to the references that travel on one connection, and back.
class INetObjectMap
{
public:
    virtual ~INetObjectMap() = default;
    /// The GUID of the replicated actor that Object is or belongs to, and the subobject's name
    /// (None for the actor itself); false when the peer cannot know the object (sent as null).
    virtual bool GetNetReference(const UObject* Object, uint32& OutGUID, FName& OutSubobject) const = 0;
    /// The local object for a received reference, or null when there is none (counted).
    virtual UObject* ResolveNetReference(uint32 GUID, const FString& Subobject) = 0;
};

/// Why a read failed.
enum class ENetReadError : uint8
{
    None,
    Truncated,      // ran past the end of the input
    BadArrayLength, // an array or string longer than the input or the limit
    BadValue,       // a value outside its type's range (bool, enum, varint overflow)
    BadClass,       // an unknown class path, or a class of the wrong kind
    BadReference,   // a malformed object reference
};

class FNetWriter
{
public:
    /// Writes object references through Map; without one every reference is sent as null.
    explicit FNetWriter(const INetObjectMap* InMap = nullptr) : Map(InMap) {}

    /// One byte.
    void WriteByte(uint8 Value) { Bytes.push_back(Value); }
    /// Num raw bytes.
    void WriteBytes(const void* Data, int32 Num);
    /// Unsigned LEB128 varint.
    void WriteUInt(uint64 Value);
    /// Zigzag varint.
    void WriteInt(int64 Value);
    /// Fixed two bytes, little-endian.
    void WriteUInt16(uint16 Value);
    /// IEEE single, little-endian.
    void WriteFloat(float Value);
    /// IEEE double, little-endian.
    void WriteDouble(double Value);
    /// Byte count, then the UTF-8 bytes.
    void WriteString(const FString& Value);
    /// The name's text with its number suffix.
    void WriteName(const FName& Value) { WriteString(Value.ToString()); }
    /// An object reference through the object map (null without one, or when the peer cannot know it).
    void WriteObject(const UObject* Object);
    /// A class reference by path.
    void WriteClass(const UClass* Class);

    /// The map object references are written through, or null.
    const INetObjectMap* GetObjectMap() const { return Map; }
    void SetObjectMap(const INetObjectMap* InMap) { Map = InMap; }
    /// Bytes written so far.
    int32 Num() const { return static_cast<int32>(Bytes.size()); }
    /// The bytes written so far.
    const uint8* GetData() const { return Bytes.data(); }
    const std::vector<uint8>& GetBytes() const { return Bytes; }
    std::vector<uint8>& GetMutableBytes() { return Bytes; }
    /// Drops everything after the first Count bytes.
    void Truncate(int32 Count) { Bytes.resize(static_cast<size_t>(Count)); }
    /// Drops everything written.
    void Reset() { Bytes.clear(); }
    /// Floats and doubles written so far that were NaN or infinite (they are written as they are).
    int32 GetNumNonFinite() const { return NumNonFinite; }

private:
    std::vector<uint8> Bytes;
    const INetObjectMap* Map = nullptr;
    int32 NumNonFinite = 0;
};

class FNetReader
{
public:
    /// Longest string accepted, bytes.
    static constexpr int32 MaxStringBytes = 1 << 20;
    /// Longest name accepted, bytes.
    static constexpr int32 MaxNameBytes = 256;
    /// Most array elements accepted.
    static constexpr int32 MaxArrayNum = 1 << 20;

    /// Reads Num bytes at Data; references resolve through Map, or to null without one.
    FNetReader(const uint8* InData, int32 InNum, INetObjectMap* InMap = nullptr) : Data(InData), Num(InNum), Map(InMap) {}

    /// Whether a read failed.
    bool IsError() const { return Error != ENetReadError::None; }
    /// The first failure, or None.
    ENetReadError GetError() const { return Error; }
    /// Records the first error; later reads return zero.
    void SetError(ENetReadError InError);
    /// Whether every byte was read (always true after an error).
    bool AtEnd() const { return Pos == Num; }
    /// Bytes read so far, and bytes left.
    int32 GetPosition() const { return Pos; }
    int32 GetRemaining() const { return Num - Pos; }
    /// The map references resolve through, or null.
    INetObjectMap* GetObjectMap() const { return Map; }
    void SetObjectMap(INetObjectMap* InMap) { Map = InMap; }

    /// One byte.
    uint8 ReadByte();
    /// Count raw bytes (zeros after an error).
    void ReadBytes(void* Out, int32 Count);
    /// Skips Count bytes.
    void Skip(int32 Count);
    /// An unsigned varint of at most 64 bits.
    uint64 ReadUInt();
    /// A varint that must fit in 32 bits.
    uint32 ReadUInt32();
    /// A zigzag varint.
    int64 ReadInt();
    /// A zigzag varint that must fit in 32 bits.
    int32 ReadInt32();
    /// Two bytes, little-endian.
    uint16 ReadUInt16();
    /// IEEE single, little-endian.
    float ReadFloat();
    /// IEEE double, little-endian.
    double ReadDouble();
    /// A string of at most MaxStringBytes bytes.
    FString ReadString();
    /// A name; a text seen for the first time is interned only while the network's name budget lasts.
    FName ReadName();
    /// A name's text without interning it (subobject names).
    FString ReadNameText();
    /// An element count, at most MaxArrayNum and at most the bytes left (each element takes one or more).
    int32 ReadArrayNum();
    /// An object reference; null when it is null, unknown, or not an Expected. Malformed input is an error.
    UObject* ReadObject(const UClass* Expected);
    /// A class reference: null, or a class that is Base or derives from it. Anything else is an error.
    UClass* ReadClass(const UClass* Base);

private:
    bool Need(int32 Count);
    /// A byte count and that many bytes of text; more than MaxBytes is an error.
    FString ReadText(int32 MaxBytes);

    const uint8* Data = nullptr;
    int32 Num = 0;
    int32 Pos = 0;
    INetObjectMap* Map = nullptr;
    ENetReadError Error = ENetReadError::None;
};

/// The name of Text for a name read from the network: known texts always, new ones only while the
/// process's budget of names first seen on the network lasts. False when it is spent.
bool NetInternName(const FString& Text, FName& OutName);
/// The class registered under Path ("/Script/Package.Name"), or null.
UClass* FindClassByPath(const FString& Path);
/// The path of a class, as it travels ("/Script/Package.Name").
const FString& GetClassNetPath(const UClass* Class);
