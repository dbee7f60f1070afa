/*
 * Turns values into a compact byte stream and back; no type tags are stored, so both ends must
 * handle the same values in the same order. Reads go through a bounds test, and the first failure
 * moves the position to the end, so a caller may make several reads and test for an error once.
 * Object references go through the supplied map, while names and classes use tables shared by the
 * whole process: one limits how many received texts become names, the others cache class paths in
 * both directions.
 */
#include "object/NetArchive.h"

#include "object/Class.h"
#include "object/Object.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace
{
// Names first seen on the network are interned at most this many times per process.
constexpr size_t NetNameBudget = 1 << 16;

std::unordered_map<std::string, FName>& NetNames()
{
    static std::unordered_map<std::string, FName> Names;
    return Names;
}

std::unordered_map<std::string, UClass*>& ClassesByPath()
{
    static std::unordered_map<std::string, UClass*> Classes;
    return Classes;
}

std::unordered_map<const UClass*, FString>& PathsByClass()
{
    static std::unordered_map<const UClass*, FString> Paths;
    return Paths;
}
} // namespace

void FNetWriter::WriteBytes(const void* Data, int32 Count)
{
    check(Count >= 0);
    const uint8* Begin = static_cast<const uint8*>(Data);
    Bytes.insert(Bytes.end(), Begin, Begin + Count);
}

void FNetWriter::WriteUInt(uint64 Value)
{
    while (Value >= 0x80)
    {
        // The cast keeps the low byte and the set top bit says that more follow. For 300 (0x12C)
        // this writes 0xAC, then the loop ends with 2 left, giving AC 02.
        Bytes.push_back(static_cast<uint8>(Value | 0x80));
        Value >>= 7;
    }
    Bytes.push_back(static_cast<uint8>(Value));
}

void FNetWriter::WriteInt(int64 Value)
{
    const uint64 Bits = static_cast<uint64>(Value);
    // Zigzag puts the sign in bit 0 so that small negative numbers stay short: 3 becomes 6 and -3
    // becomes 5. The shift is done on unsigned bits, where dropping the top bit is well defined.
    WriteUInt((Bits << 1) ^ (Value < 0 ? ~uint64(0) : uint64(0)));
}

void FNetWriter::WriteUInt16(uint16 Value)
{
    Bytes.push_back(static_cast<uint8>(Value));
    Bytes.push_back(static_cast<uint8>(Value >> 8));
}

void FNetWriter::WriteFloat(float Value)
{
    NumNonFinite += std::isfinite(Value) ? 0 : 1;
    const uint32 Bits = std::bit_cast<uint32>(Value);
    // Shifting the bit pattern out low byte first gives the same bytes on a host of either byte
    // order: 1.0f is 0x3F800000 and is written 00 00 80 3F.
    for (int32 Shift = 0; Shift < 32; Shift += 8)
    {
        Bytes.push_back(static_cast<uint8>(Bits >> Shift));
    }
}

void FNetWriter::WriteDouble(double Value)
{
    NumNonFinite += std::isfinite(Value) ? 0 : 1;
    const uint64 Bits = std::bit_cast<uint64>(Value);
    for (int32 Shift = 0; Shift < 64; Shift += 8)
    {
        Bytes.push_back(static_cast<uint8>(Bits >> Shift));
    }
}

void FNetWriter::WriteString(const FString& Value)
{
    const std::string& Text = Value.ToStdString();
    WriteUInt(Text.size());
    WriteBytes(Text.data(), static_cast<int32>(Text.size()));
}

void FNetWriter::WriteObject(const UObject* Object)
{
    uint32 GUID = 0;
    FName Subobject;
    // A reference the map cannot give, or one with GUID 0, is sent as a plain 0, the same as a
    // null object.
    if (!Object || !Map || !Map->GetNetReference(Object, GUID, Subobject) || GUID == 0)
    {
        WriteUInt(0);
        return;
    }
    const bool bSubobject = !Subobject.IsNone();
    // Bit 0 tells the reader whether a name follows. GUID 5 is sent as 10 for the actor itself,
    // and as 11 plus the name for one of its subobjects. Widening to 64 bits first keeps the top
    // bit of the GUID.
    WriteUInt((static_cast<uint64>(GUID) << 1) | (bSubobject ? 1u : 0u));
    if (bSubobject)
    {
        WriteName(Subobject);
    }
}

void FNetWriter::WriteClass(const UClass* Class)
{
    if (!Class)
    {
        // The same byte as an empty string's length, which ReadClass takes as null.
        WriteUInt(0);
        return;
    }
    WriteString(GetClassNetPath(Class));
}

void FNetReader::SetError(ENetReadError InError)
{
    if (Error == ENetReadError::None)
    {
        Error = InError;
    }
    // With nothing left, loops that run until AtEnd stop, and GetRemaining gives zero.
    Pos = Num;
}

bool FNetReader::Need(int32 Count)
{
    if (IsError())
    {
        return false;
    }
    // Compared with the bytes left rather than by adding Count to Pos, which could overflow for a
    // large Count.
    if (Count < 0 || Count > Num - Pos)
    {
        SetError(ENetReadError::Truncated);
        return false;
    }
    return true;
}

uint8 FNetReader::ReadByte()
{
    return Need(1) ? Data[Pos++] : 0;
}

void FNetReader::ReadBytes(void* Out, int32 Count)
{
    if (!Need(Count))
    {
        // Out is filled even on failure, so the caller does not see uninitialised memory; a
        // negative Count clears nothing.
        std::memset(Out, 0, static_cast<size_t>(Count > 0 ? Count : 0));
        return;
    }
    std::memcpy(Out, Data + Pos, static_cast<size_t>(Count));
    Pos += Count;
}

void FNetReader::Skip(int32 Count)
{
    if (Need(Count))
    {
        Pos += Count;
    }
}

uint64 FNetReader::ReadUInt()
{
    uint64 Value = 0;
    for (int32 Shift = 0; Shift < 64; Shift += 7)
    {
        if (!Need(1))
        {
            return 0;
        }
        const uint8 Byte = Data[Pos++];
        // Nine bytes carry 63 bits, so the tenth has room for bit 63 alone. A larger value there
        // would overflow 64 bits or ask for an eleventh byte.
        if (Shift == 63 && Byte > 1)
        {
            SetError(ENetReadError::BadValue);
            return 0;
        }
        Value |= static_cast<uint64>(Byte & 0x7f) << Shift;
        if ((Byte & 0x80) == 0)
        {
            return Value;
        }
    }
    SetError(ENetReadError::BadValue);
    return 0;
}

uint32 FNetReader::ReadUInt32()
{
    const uint64 Value = ReadUInt();
    if (Value > 0xffffffffull)
    {
        SetError(ENetReadError::BadValue);
        return 0;
    }
    return static_cast<uint32>(Value);
}

int64 FNetReader::ReadInt()
{
    const uint64 Bits = ReadUInt();
    // Undoes the zigzag: the second operand is all ones when bit 0 is set and zero otherwise. For
    // 5 it is 2 with every bit flipped, which is -3.
    return static_cast<int64>((Bits >> 1) ^ (~(Bits & 1) + 1));
}

int32 FNetReader::ReadInt32()
{
    const int64 Value = ReadInt();
    if (Value < INT32_MIN || Value > INT32_MAX)
    {
        SetError(ENetReadError::BadValue);
        return 0;
    }
    return static_cast<int32>(Value);
}

uint16 FNetReader::ReadUInt16()
{
    if (!Need(2))
    {
        return 0;
    }
    const uint16 Value = static_cast<uint16>(Data[Pos] | (Data[Pos + 1] << 8));
    Pos += 2;
    return Value;
}

float FNetReader::ReadFloat()
{
    if (!Need(4))
    {
        return 0.f;
    }
    uint32 Bits = 0;
    for (int32 Index = 0; Index < 4; ++Index)
    {
        Bits |= static_cast<uint32>(Data[Pos + Index]) << (8 * Index);
    }
    Pos += 4;
    return std::bit_cast<float>(Bits);
}

double FNetReader::ReadDouble()
{
    if (!Need(8))
    {
        return 0.0;
    }
    uint64 Bits = 0;
    for (int32 Index = 0; Index < 8; ++Index)
    {
        Bits |= static_cast<uint64>(Data[Pos + Index]) << (8 * Index);
    }
    Pos += 8;
    return std::bit_cast<double>(Bits);
}

FString FNetReader::ReadString()
{
    return ReadText(MaxStringBytes);
}

FString FNetReader::ReadNameText()
{
    return ReadText(MaxNameBytes);
}

FString FNetReader::ReadText(int32 MaxBytes)
{
    const uint64 Length = ReadUInt();
    if (IsError())
    {
        return FString();
    }
    // Tested before the string is built, so a large false length costs no memory. The comparison
    // stays in 64 bits; the later cast to int32 fits because MaxBytes bounds the length.
    if (Length > static_cast<uint64>(MaxBytes) || Length > static_cast<uint64>(GetRemaining()))
    {
        SetError(ENetReadError::BadArrayLength);
        return FString();
    }
    std::string Text(reinterpret_cast<const char*>(Data + Pos), static_cast<size_t>(Length));
    Pos += static_cast<int32>(Length);
    return FString(std::move(Text));
}

FName FNetReader::ReadName()
{
    const FString Text = ReadNameText();
    FName Name;
    // Empty text gives a default FName and uses none of the budget. A new text arriving when the
    // budget is spent is treated as a bad value.
    if (!IsError() && !Text.IsEmpty() && !NetInternName(Text, Name))
    {
        SetError(ENetReadError::BadValue);
    }
    return Name;
}

int32 FNetReader::ReadArrayNum()
{
    const uint64 Count = ReadUInt();
    if (IsError())
    {
        return 0;
    }
    // An element takes at least one byte, so with 12 bytes left a count of 13 must be false. This
    // bounds what a caller reserves from the count.
    if (Count > static_cast<uint64>(MaxArrayNum) || Count > static_cast<uint64>(GetRemaining()))
    {
        SetError(ENetReadError::BadArrayLength);
        return 0;
    }
    return static_cast<int32>(Count);
}

UObject* FNetReader::ReadObject(const UClass* Expected)
{
    const uint64 Tag = ReadUInt();
    if (IsError() || Tag == 0)
    {
        return nullptr;
    }
    const uint64 GUID = Tag >> 1;
    if (GUID == 0 || GUID > 0xffffffffull)
    {
        SetError(ENetReadError::BadReference);
        return nullptr;
    }
    FString Subobject;
    if (Tag & 1)
    {
        // The name is read before anything is resolved, so the position ends up past the whole
        // reference even when no object is found.
        Subobject = ReadNameText();
        if (IsError())
        {
            return nullptr;
        }
        if (Subobject.IsEmpty())
        {
            SetError(ENetReadError::BadReference);
            return nullptr;
        }
    }
    UObject* Object = Map ? Map->ResolveNetReference(static_cast<uint32>(GUID), Subobject) : nullptr;
    // An unresolved object or one of another class is null without an error, so reading can go on.
    // ReadClass differs: there an unknown or unsuitable class is an error.
    return Object && (!Expected || Object->IsA(Expected)) ? Object : nullptr;
}

UClass* FNetReader::ReadClass(const UClass* Base)
{
    const FString Path = ReadNameText();
    if (IsError() || Path.IsEmpty())
    {
        return nullptr;
    }
    UClass* Class = FindClassByPath(Path);
    if (!Class || (Base && !Class->IsChildOf(Base)))
    {
        SetError(ENetReadError::BadClass);
        return nullptr;
    }
    return Class;
}

bool NetInternName(const FString& Text, FName& OutName)
{
    auto& Names = NetNames();
    const auto Found = Names.find(Text.ToStdString());
    if (Found != Names.end())
    {
        OutName = Found->second;
        return true;
    }
    // The budget counts distinct texts in this table, whichever reader brought them. Texts already
    // in it still resolve once it is full, but a name known only locally needs a free slot on its
    // first arrival.
    if (Names.size() >= NetNameBudget)
    {
        return false;
    }
    OutName = FName(*Text);
    Names.emplace(Text.ToStdString(), OutName);
    return true;
}

UClass* FindClassByPath(const FString& Path)
{
    auto& Classes = ClassesByPath();
    auto Found = Classes.find(Path.ToStdString());
    static size_t IndexedClasses = 0;
    const std::vector<UClass*>& Registered = FTypeRegistry::Get().GetClasses();
    // The index is rebuilt only when the number of registered classes has changed, so repeated
    // unknown paths cost one lookup each. Paths already indexed are left as they are by emplace.
    if (Found == Classes.end() && IndexedClasses != Registered.size())
    {
        // Classes register on first use, so refresh the index when more have come.
        for (UClass* Class : Registered)
        {
            Classes.emplace(Class->GetPathName().ToStdString(), Class);
        }
        IndexedClasses = Registered.size();
        Found = Classes.find(Path.ToStdString());
    }
    return Found == Classes.end() ? nullptr : Found->second;
}

const FString& GetClassNetPath(const UClass* Class)
{
    check(Class != nullptr);
    auto& Paths = PathsByClass();
    auto Found = Paths.find(Class);
    if (Found == Paths.end())
    {
        Found = Paths.emplace(Class, Class->GetPathName()).first;
    }
    // The reference stays good as more classes are added: an unordered_map does not move its
    // elements when it grows, and nothing here erases them.
    return Found->second;
}
