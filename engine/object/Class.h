#pragma once

// Reflection metadata: structures, classes, functions and enumerations, each
// registered under a script package.

#include "core/Array.h"
#include "core/CoreTypes.h"
#include "core/Name.h"
#include "core/String.h"
#include "object/Property.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class UObject;
class UClass;

/// Base of reflection metadata: a name inside a script package ("/Script/OceanPlugin").
class UField
{
public:
    UField(FName InName, FString InPackage) : Name(InName), Package(std::move(InPackage)) {}
    virtual ~UField() = default;
    UField(const UField&) = delete;
    UField& operator=(const UField&) = delete;

    /// Registered name, without the C++ prefix ("OceanManager").
    FName GetFName() const { return Name; }
    FString GetName() const { return Name.ToString(); }
    /// Script package, e.g. "/Script/OceanPlugin".
    const FString& GetPackage() const { return Package; }
    /// "/Script/Package.Name".
    FString GetPathName() const { return Package + FString(".") + GetName(); }

private:
    FName Name;
    FString Package;
};

/// A reflected aggregate: an ordered list of properties, after those of its parent.
class UStruct : public UField
{
public:
    using UField::UField;

    UStruct* GetSuperStruct() const { return SuperStruct; }
    /// Own properties in declaration order (parents' not included).
    const std::vector<std::unique_ptr<FProperty>>& GetOwnProperties() const { return OwnProperties; }
    /// All properties, parents' first, in declaration order.
    TArray<FProperty*> GetProperties() const;
    /// Property of that name here or in a parent, or null.
    FProperty* FindPropertyByName(const FName& PropertyName) const;
    /// Whether this is Other or derives from it.
    bool IsChildOf(const UStruct* Other) const;

    /// Adds a property; used by the registration builders.
    FProperty& AddProperty(std::unique_ptr<FProperty> Property);

protected:
    UStruct* SuperStruct = nullptr;

private:
    std::vector<std::unique_ptr<FProperty>> OwnProperties;
};

/// Value operations of a plain structure type.
struct FStructOps
{
    int32 Size = 0;
    int32 Alignment = 1;
    void (*Construct)(void* Dest) = nullptr;
    void (*Destruct)(void* Value) = nullptr;
    void (*Copy)(void* Dest, const void* Src) = nullptr;
    bool (*Equals)(const void* A, const void* B) = nullptr; // null: compare field by field
    /// Own text form of the value; null: the fields by name (or all fields in order).
    bool (*ImportJson)(void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error) = nullptr;
    nlohmann::json (*ExportJson)(const void* Value) = nullptr;
};

/// A reflected plain structure ("WaveParameter" for FWaveParameter).
class UScriptStruct : public UStruct
{
public:
    UScriptStruct(FName InName, FString InPackage, FStructOps InOps) : UStruct(InName, std::move(InPackage)), Ops(InOps) {}

    const FStructOps& GetOps() const { return Ops; }
    /// Registration: gives the struct its own text form.
    void SetJsonForm(decltype(FStructOps::ImportJson) Import, decltype(FStructOps::ExportJson) Export)
    {
        Ops.ImportJson = Import;
        Ops.ExportJson = Export;
    }
    /// Field-by-field (or operator==) comparison of two values of this struct.
    bool CompareValues(const void* A, const void* B) const;

private:
    FStructOps Ops;
};

/// Script function flags.
enum EFunctionFlags : uint32
{
    FUNC_None = 0,
    FUNC_BlueprintCallable = 1u << 0,
    FUNC_BlueprintPure = 1u << 1,
    FUNC_Const = 1u << 2,
    FUNC_Static = 1u << 3,
    FUNC_BlueprintNativeEvent = 1u << 4,
    FUNC_BlueprintImplementableEvent = 1u << 5,
    FUNC_BlueprintAuthorityOnly = 1u << 6,
    FUNC_BlueprintCosmetic = 1u << 7,
    FUNC_Net = 1u << 8,
    FUNC_NetServer = 1u << 9,
    FUNC_NetClient = 1u << 10,
    FUNC_NetMulticast = 1u << 11,
    FUNC_NetReliable = 1u << 12,
    FUNC_NetValidate = 1u << 13,
    FUNC_Delegate = 1u << 14,          // the signature of a delegate, never called
    FUNC_MulticastDelegate = 1u << 15, // the delegate is a multicast one
};
constexpr EFunctionFlags operator|(EFunctionFlags A, EFunctionFlags B)
{
    return static_cast<EFunctionFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}

/// A reflected function. Its parameters are properties laid out in a parameter block.
class UFunction : public UStruct
{
public:
    /// Calls the native function: reads parameters from Params, writes outputs and the return value back.
    using FThunk = std::function<void(UObject* Target, void* Params)>;
    /// Calls the validation of a server call; false rejects the call.
    using FValidateThunk = std::function<bool(UObject* Target, void* Params)>;

    UFunction(FName InName, UClass* InOwner, EFunctionFlags InFlags);

    UClass* GetOwnerClass() const { return OwnerClass; }
    EFunctionFlags GetFunctionFlags() const { return FunctionFlags; }
    bool HasAnyFunctionFlags(uint32 Flags) const { return (FunctionFlags & Flags) != 0; }
    /// Size of the parameter block in bytes.
    int32 GetParmsSize() const { return ParmsSize; }
    int32 GetParmsAlignment() const { return ParmsAlignment; }
    /// The return value, or null for a function without one.
    FProperty* GetReturnProperty() const { return ReturnProperty; }
    /// Calls the function on Target (ignored for a static function) with a filled parameter block.
    /// An authority-only function does nothing on a Target without authority.
    void Invoke(UObject* Target, void* Params) const;
    /// Runs the validation of a server call; true when there is none.
    bool Validate(UObject* Target, void* Params) const;

    /// Registration: adds a parameter at the end of the block.
    FProperty& AddParameter(std::unique_ptr<FProperty> Parameter);
    void SetThunk(FThunk InThunk) { Thunk = std::move(InThunk); }
    void SetValidateThunk(FValidateThunk InThunk) { ValidateThunk = std::move(InThunk); }

private:
    UClass* OwnerClass;
    EFunctionFlags FunctionFlags;
    int32 ParmsSize = 0;
    int32 ParmsAlignment = 1;
    FProperty* ReturnProperty = nullptr;
    FThunk Thunk;
    FValidateThunk ValidateThunk;
};

/// Owns a constructed parameter block for a function call.
class FFunctionParams
{
public:
    explicit FFunctionParams(const UFunction& InFunction);
    ~FFunctionParams();
    FFunctionParams(const FFunctionParams&) = delete;
    FFunctionParams& operator=(const FFunctionParams&) = delete;

    void* GetData() { return Data; }
    const UFunction& GetFunction() const { return Function; }
    /// Address of a parameter's value inside the block.
    void* ValuePtr(const FProperty& Parameter) { return Parameter.ContainerPtrToValuePtr(Data); }

private:
    const UFunction& Function;
    void* Data = nullptr;
};

/// Class flags.
enum EClassFlags : uint32
{
    CLASS_None = 0,
    CLASS_Abstract = 1u << 0,      // cannot be instantiated or spawned
    CLASS_EditInlineNew = 1u << 1, // instances can be made inline in a property (a flag only)
    CLASS_Blueprintable = 1u << 2, // content may derive from it (a flag only)
    CLASS_BlueprintType = 1u << 3, // usable as a variable type by content (a flag only)
    CLASS_Content = 1u << 4,       // defined by content (a class file or a level), not by native code
};
constexpr EClassFlags operator|(EClassFlags A, EClassFlags B)
{
    return static_cast<EClassFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}

/// A reflected class ("OceanManager" for AOceanManager).
class UClass : public UStruct
{
public:
    using FConstructor = UObject* (*)();

    UClass(FName InName, FString InPackage, UClass* InSuper, EClassFlags InFlags, FConstructor InConstructor, int32 InInstanceSize);
    ~UClass() override;

    UClass* GetSuperClass() const { return static_cast<UClass*>(SuperStruct); }
    bool HasAnyClassFlags(uint32 Flags) const { return (ClassFlags & Flags) != 0; }
    /// Builds a new instance; the caller has set up the construction context.
    UObject* ConstructInstance() const { return Constructor(); }
    /// The class default object, built on first use by running the constructor. One per process.
    UObject* GetDefaultObject() const;
    template <typename T>
    T* GetDefaultObject() const
    {
        return static_cast<T*>(GetDefaultObject());
    }
    /// Drops the class default object pointer; used when every object is destroyed at exit.
    void ForgetDefaultObject() { DefaultObject = nullptr; }
    /// The native constructor instances are built with (a content class shares its parent's).
    FConstructor GetConstructor() const { return Constructor; }
    /// Bytes of one instance: of the native type it is built as (a content class shares its parent's).
    int32 GetInstanceSize() const { return InstanceSize; }

    /// What a content class sets on its instances, from its class default object: properties
    /// and properties of default subobjects by name, its content ancestors' included.
    struct FContentDefaults
    {
        std::vector<const FProperty*> Properties;
        std::vector<std::pair<FName, std::vector<const FProperty*>>> Subobjects;
        std::string Definition; // the definition's text, to tell a repeated definition from a different one
    };
    /// Null for a native class.
    const FContentDefaults* GetContentDefaults() const { return ContentDefaults.get(); }
    void SetContentDefaults(std::unique_ptr<FContentDefaults> Defaults) { ContentDefaults = std::move(Defaults); }
    /// Copies the content defaults from the class default object onto Object (an instance of this class).
    void ApplyContentDefaults(UObject* Object) const;

    /// Function of that name here or in a parent, or null.
    UFunction* FindFunctionByName(const FName& FunctionName) const;
    /// Own functions in registration order.
    const std::vector<std::unique_ptr<UFunction>>& GetOwnFunctions() const { return OwnFunctions; }
    UFunction& AddFunction(std::unique_ptr<UFunction> Function);
    /// FindFunctionByName for a script event, found by the event's number instead of hashing its
    /// name, when its flags restrict where it runs (authority-only, cosmetic); else null.
    const UFunction* FindRestrictedScriptEventFunction(int32 EventIndex, const FName& EventName) const
    {
        const FScriptEventLookup& Lookup = FindScriptEventLookup(EventIndex, EventName);
        return Lookup.bRestricted ? Lookup.Function : nullptr;
    }

    /// Properties that can hold object references, parents' included; visited by collection.
    const std::vector<FProperty*>& GetReferenceProperties() const;

    /// Finds a registered class by its name without prefix, in any package.
    static UClass* FindClass(const FName& ClassName);

private:
    struct FScriptEventLookup
    {
        bool bKnown = false;
        bool bRestricted = false; // the function is authority-only or cosmetic
        UFunction* Function = nullptr;
    };
    const FScriptEventLookup& FindScriptEventLookup(int32 EventIndex, const FName& EventName) const
    {
        const size_t Slot = static_cast<size_t>(EventIndex);
        if (Slot < ScriptEventLookups.size() && ScriptEventLookups[Slot].bKnown)
        {
            return ScriptEventLookups[Slot];
        }
        return LookUpScriptEventFunction(EventIndex, EventName);
    }
    const FScriptEventLookup& LookUpScriptEventFunction(int32 EventIndex, const FName& EventName) const;

    EClassFlags ClassFlags;
    FConstructor Constructor;
    int32 InstanceSize = 0;
    mutable UObject* DefaultObject = nullptr;
    std::vector<std::unique_ptr<UFunction>> OwnFunctions;
    std::unordered_map<FName, UFunction*> FunctionsByName;
    mutable std::unordered_map<FName, UFunction*> FunctionLookups; // FindFunctionByName's answers, parents' included
    mutable std::vector<FScriptEventLookup> ScriptEventLookups;    // the same by event number
    mutable std::vector<FProperty*> ReferenceProperties;
    mutable bool bReferencePropertiesBuilt = false;
    std::unique_ptr<FContentDefaults> ContentDefaults;
};

/// A reflected enumeration: value names and their values.
class UEnum : public UField
{
public:
    UEnum(FName InName, FString InPackage, std::vector<std::pair<FName, int64>> InEntries)
        : UField(InName, std::move(InPackage)), Entries(std::move(InEntries))
    {
    }

    int32 NumEnums() const { return static_cast<int32>(Entries.size()); }
    FName GetNameByIndex(int32 Index) const { return Entries[static_cast<size_t>(Index)].first; }
    int64 GetValueByIndex(int32 Index) const { return Entries[static_cast<size_t>(Index)].second; }
    /// Name of a value, or None when the value has no name.
    FName GetNameByValue(int64 Value) const;
    FString GetNameStringByValue(int64 Value) const { return GetNameByValue(Value).ToString(); }
    /// Value of a name, or INDEX_NONE.
    int64 GetValueByName(const FName& ValueName) const;
    bool IsValidEnumValue(int64 Value) const { return !GetNameByValue(Value).IsNone(); }

private:
    std::vector<std::pair<FName, int64>> Entries;
};

/// Every registered class, structure and enumeration, by package and name.
class FTypeRegistry
{
public:
    static FTypeRegistry& Get();

    void Register(UClass* Class);
    void Register(UScriptStruct* Struct);
    void Register(UEnum* Enum);
    /// Removes a class registered by content whose load failed.
    void Unregister(UClass* Class);
    UClass* FindClass(const FName& Name) const;
    UScriptStruct* FindStruct(const FName& Name) const;
    UEnum* FindEnum(const FName& Name) const;
    const std::vector<UClass*>& GetClasses() const { return Classes; }
    /// Classes registered under a package, in registration order.
    TArray<UClass*> GetClassesInPackage(const FString& Package) const;

private:
    std::vector<UClass*> Classes;
    std::vector<UScriptStruct*> Structs;
    std::vector<UEnum*> Enums;
};

/// The reflected enumeration of E; each module defines it for its own enumerations.
template <typename E>
UEnum* StaticEnum();
