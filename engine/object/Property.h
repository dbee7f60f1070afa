#pragma once

// A reflected property: a typed value at an offset inside an object, a structure
// or a parameter block.

#include "core/CoreTypes.h"
#include "core/Name.h"
#include "core/String.h"
#include "object/ImportError.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class UObject;
class UClass;
class FNetWriter;
class FNetReader;

/// Property flags.
enum EPropertyFlags : uint64
{
    CPF_None = 0,
    CPF_EditAnywhere = 1ull << 0,
    CPF_BlueprintReadWrite = 1ull << 1,
    CPF_BlueprintReadOnly = 1ull << 2,
    CPF_VisibleAnywhere = 1ull << 3,
    CPF_AdvancedDisplay = 1ull << 4,
    CPF_Replicated = 1ull << 5,
    CPF_Transient = 1ull << 6,
    CPF_Parm = 1ull << 7,       // function parameter
    CPF_OutParm = 1ull << 8,    // written by the function
    CPF_ReturnParm = 1ull << 9, // the return value
    CPF_ConstParm = 1ull << 10,
    CPF_ReferenceParm = 1ull << 11,
    CPF_SaveGame = 1ull << 12,            // kept by saved games (a flag only)
    CPF_BlueprintAssignable = 1ull << 13, // a multicast delegate content and native code bind to
};
constexpr EPropertyFlags operator|(EPropertyFlags A, EPropertyFlags B)
{
    return static_cast<EPropertyFlags>(static_cast<uint64>(A) | static_cast<uint64>(B));
}

/// When a replicated property is sent.
enum ELifetimeCondition : uint8
{
    COND_None = 0,       // whenever it changes
    COND_InitialOnly,    // only with the actor's initial state
    COND_OwnerOnly,      // only to the owning connection
    COND_SkipOwner,      // to every connection but the owner
    COND_SimulatedOnly,  // only to simulated proxies
    COND_AutonomousOnly, // only to the autonomous proxy
};

/// Resolves references while values are read from text (level files, script calls).
struct FImportContext
{
    /// Finds the object an object property names (an actor by name, an asset by path);
    /// returns null and sets Error when there is none.
    std::function<UObject*(const FString& Text, UClass* Class, std::string& Error)> ResolveObject;
};

class FProperty
{
public:
    FProperty(FName InName, int32 InOffset, int32 InSize, int32 InAlignment, EPropertyFlags InFlags)
        : Name(InName), Offset(InOffset), Size(InSize), Alignment(InAlignment), Flags(InFlags)
    {
    }
    virtual ~FProperty() = default;
    FProperty(const FProperty&) = delete;
    FProperty& operator=(const FProperty&) = delete;

    FName GetFName() const { return Name; }
    FString GetName() const { return Name.ToString(); }
    /// Byte offset of the value inside its container.
    int32 GetOffset() const { return Offset; }
    void SetOffset(int32 InOffset) { Offset = InOffset; }
    /// Byte size and alignment of one value.
    int32 GetSize() const { return Size; }
    int32 GetAlignment() const { return Alignment; }
    EPropertyFlags GetPropertyFlags() const { return Flags; }
    bool HasAnyPropertyFlags(uint64 InFlags) const { return (Flags & InFlags) != 0; }
    void AddPropertyFlags(EPropertyFlags InFlags) { Flags = Flags | InFlags; }
    /// Replication condition; meaningful with CPF_Replicated.
    ELifetimeCondition GetRepCondition() const { return RepCondition; }
    FProperty& SetRepCondition(ELifetimeCondition Condition)
    {
        RepCondition = Condition;
        Flags = Flags | CPF_Replicated;
        return *this;
    }

    void* ContainerPtrToValuePtr(void* Container) const { return static_cast<char*>(Container) + Offset; }
    const void* ContainerPtrToValuePtr(const void* Container) const { return static_cast<const char*>(Container) + Offset; }

    /// Type as written in C++ ("float", "TArray<FWaveParameter>").
    virtual FString GetCPPType() const = 0;
    /// Constructs a default value in raw memory.
    virtual void InitializeValue(void* Dest) const = 0;
    virtual void DestroyValue(void* Value) const = 0;
    virtual void CopyValue(void* Dest, const void* Src) const = 0;
    virtual bool Identical(const void* A, const void* B) const = 0;
    /// Reads a value from JSON; false with a message, and the path to the faulty part of the
    /// value, on a wrong type. On failure Value is left as it was.
    virtual bool ImportJson(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) const = 0;
    /// Writes a value as JSON (floats rounded to 9 significant digits).
    virtual nlohmann::json ExportJson(const void* Value) const = 0;
    /// Writes the value in the network format (object/NetSerialization.h).
    virtual void NetSerialize(FNetWriter& Writer, const void* Value) const = 0;
    /// Reads a value written by NetSerialize; on malformed input returns false and leaves Value as it was.
    virtual bool NetDeserialize(FNetReader& Reader, void* Value) const = 0;
    /// Clears object references to pending-kill objects inside the value.
    virtual void ClearDestroyedReferences(void* /*Value*/) const {}
    /// Whether the value can hold object references (so collection must visit it).
    virtual bool ContainsObjectReference() const { return false; }
    /// Whether every change of the value changes its bytes and it has no padding, so that
    /// replication can find changes by comparing bytes.
    bool HasPlainBytes() const { return bPlainBytes; }

protected:
    void SetPlainBytes(bool bInPlainBytes) { bPlainBytes = bInPlainBytes; }

private:
    FName Name;
    int32 Offset;
    int32 Size;
    int32 Alignment;
    EPropertyFlags Flags;
    ELifetimeCondition RepCondition = COND_None;
    bool bPlainBytes = false;
};

/// Rounds a float to 9 significant digits for JSON output.
double FloatToJsonNumber(float Value);
