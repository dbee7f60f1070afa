/*
 * Implements the reflected types: structs with properties, classes with functions and a default
 * object, enums, and the registry that finds them by name. Lookups follow the SuperStruct chain. A
 * function lays out its parameters as they are added, FFunctionParams builds a block to that
 * layout, and Invoke and Validate hand the block to the function's thunks. Default objects,
 * function lookups and reference properties are worked out on first use and kept, so a class and
 * its parents should be fully defined before they are queried.
 */
#include "object/Class.h"

#include "object/Object.h"

#include <algorithm>
#include <cstdlib>
#include <new>

TArray<FProperty*> UStruct::GetProperties() const
{
    TArray<FProperty*> Out;
    if (SuperStruct)
    {
        // The parent's properties come first, then this struct's in the order they were added. The
        // array is built anew on each call, while the properties stay owned by their structs.
        Out = SuperStruct->GetProperties();
    }
    for (const auto& Property : OwnProperties)
    {
        Out.Add(Property.get());
    }
    return Out;
}

FProperty* UStruct::FindPropertyByName(const FName& PropertyName) const
{
    for (const UStruct* Struct = this; Struct; Struct = Struct->SuperStruct)
    {
        for (const auto& Property : Struct->OwnProperties)
        {
            if (Property->GetFName() == PropertyName)
            {
                return Property.get();
            }
        }
    }
    return nullptr;
}

bool UStruct::IsChildOf(const UStruct* Other) const
{
    for (const UStruct* Struct = this; Struct; Struct = Struct->SuperStruct)
    {
        // A struct counts as a child of itself. A null Other is never matched, so the answer is
        // false.
        if (Struct == Other)
        {
            return true;
        }
    }
    return false;
}

FProperty& UStruct::AddProperty(std::unique_ptr<FProperty> Property)
{
    // The search covers parents too, so a child cannot reuse the name of an inherited property.
    checkf(!FindPropertyByName(Property->GetFName()), "property registered twice");
    OwnProperties.push_back(std::move(Property));
    // The vector holds owning pointers, so this reference survives later additions.
    return *OwnProperties.back();
}

bool UScriptStruct::CompareValues(const void* A, const void* B) const
{
    // A struct's own equality takes precedence. Without one, the values are equal when every
    // property is, which a struct with no properties always satisfies.
    if (Ops.Equals)
    {
        return Ops.Equals(A, B);
    }
    for (FProperty* Property : GetProperties())
    {
        if (!Property->Identical(Property->ContainerPtrToValuePtr(A), Property->ContainerPtrToValuePtr(B)))
        {
            return false;
        }
    }
    return true;
}

UFunction::UFunction(FName InName, UClass* InOwner, EFunctionFlags InFlags)
    : UStruct(InName, InOwner->GetPackage()), OwnerClass(InOwner), FunctionFlags(InFlags)
{
}

// Parameters are placed in the order of these calls, so that order decides the layout of the block
// the thunk reads.
FProperty& UFunction::AddParameter(std::unique_ptr<FProperty> Parameter)
{
    const int32 Align = Parameter->GetAlignment();
    // Rounds up to the parameter's alignment: after 5 bytes, an 8-aligned parameter of 8 bytes
    // gets offset (5 + 7) / 8 * 8 = 8, and the size becomes 16.
    ParmsSize = (ParmsSize + Align - 1) / Align * Align;
    Parameter->SetOffset(ParmsSize);
    ParmsSize += Parameter->GetSize();
    ParmsAlignment = std::max(ParmsAlignment, Align);
    // Parameter is empty after this move, so its offset and size are dealt with above and the
    // flags are read through Added.
    FProperty& Added = AddProperty(std::move(Parameter));
    if (Added.HasAnyPropertyFlags(CPF_ReturnParm))
    {
        ReturnProperty = &Added;
    }
    return Added;
}

void UFunction::Invoke(UObject* Target, void* Params) const
{
    check(static_cast<bool>(Thunk));
    // Only a static function may be called without a target.
    check(Target != nullptr || HasAnyFunctionFlags(FUNC_Static));
    // Authority-only functions do nothing on a machine without authority, as their events do.
    if (Target && HasAnyFunctionFlags(FUNC_BlueprintAuthorityOnly) && !Target->HasScriptAuthority())
    {
        return;
    }
    Thunk(Target, Params);
}

bool UFunction::Validate(UObject* Target, void* Params) const
{
    // A function without a validator accepts any parameters. Invoke does not call this, so a
    // caller that wants the check must make it first.
    return !ValidateThunk || ValidateThunk(Target, Params);
}

FFunctionParams::FFunctionParams(const UFunction& InFunction) : Function(InFunction)
{
    const size_t Align = static_cast<size_t>(Function.GetParmsAlignment());
    // Rounds the block up to a multiple of its alignment, and to at least one such unit: 13 bytes
    // at alignment 8 give 16, and a function without parameters still gets 8.
    const size_t Size = std::max<size_t>(Align, (static_cast<size_t>(Function.GetParmsSize()) + Align - 1) / Align * Align);
    Data = ::operator new(Size, std::align_val_t(Align));
    for (FProperty* Param : Function.GetProperties())
    {
        // The return value is one of these properties, so it too is a valid value before the thunk
        // writes to it.
        Param->InitializeValue(Param->ContainerPtrToValuePtr(Data));
    }
}

FFunctionParams::~FFunctionParams()
{
    for (FProperty* Param : Function.GetProperties())
    {
        // Destroys whatever the block holds by now, including values the call wrote, before the
        // memory goes.
        Param->DestroyValue(Param->ContainerPtrToValuePtr(Data));
    }
    ::operator delete(Data, std::align_val_t(static_cast<size_t>(Function.GetParmsAlignment())));
}

UClass::UClass(FName InName, FString InPackage, UClass* InSuper, EClassFlags InFlags, FConstructor InConstructor, int32 InInstanceSize)
    : UStruct(InName, std::move(InPackage)), ClassFlags(InFlags), Constructor(InConstructor), InstanceSize(InInstanceSize)
{
    // SuperStruct belongs to the base class, whose constructor takes only name and package, so it
    // is set in the body.
    SuperStruct = InSuper;
}

UClass::~UClass() = default;

UObject* UClass::GetDefaultObject() const
{
    // Built on the first request. The member is still null while the object's constructor runs, so
    // that constructor must not ask for its own class's default object.
    if (!DefaultObject)
    {
        const FName DefaultName(*(FString("Default__") + GetName()));
        DefaultObject = StaticConstructObject(const_cast<UClass*>(this), nullptr, DefaultName, RF_ClassDefaultObject);
    }
    return DefaultObject;
}

void UClass::ApplyContentDefaults(UObject* Object) const
{
    if (!ContentDefaults)
    {
        return;
    }
    const UObject* Default = GetDefaultObject();
    // Copies only the listed properties from the default object; the others keep what the
    // constructor gave them.
    for (const FProperty* Property : ContentDefaults->Properties)
    {
        Property->CopyValue(Property->ContainerPtrToValuePtr(Object), Property->ContainerPtrToValuePtr(Default));
    }
    for (const auto& [Name, Properties] : ContentDefaults->Subobjects)
    {
        // Subobjects are paired by name, and one missing on either side is skipped.
        UObject* Target = Object->FindDefaultSubobjectByName(Name);
        const UObject* Source = Default->FindDefaultSubobjectByName(Name);
        if (!Target || !Source)
        {
            continue;
        }
        for (const FProperty* Property : Properties)
        {
            // The same property reads from one subobject and writes to the other, so both must
            // have it at the same offset.
            Property->CopyValue(Property->ContainerPtrToValuePtr(Target), Property->ContainerPtrToValuePtr(Source));
        }
    }
}

UFunction* UClass::FindFunctionByName(const FName& FunctionName) const
{
    // Classes are complete once defined (a parent is defined before its children), so an answer,
    // found or not, holds for good.
    if (const auto Known = FunctionLookups.find(FunctionName); Known != FunctionLookups.end())
    {
        return Known->second;
    }
    UFunction* Result = nullptr;
    // The nearest class wins, so a function redefined in a child hides its parent's.
    for (const UClass* Class = this; Class && !Result; Class = Class->GetSuperClass())
    {
        const auto Found = Class->FunctionsByName.find(FunctionName);
        Result = Found != Class->FunctionsByName.end() ? Found->second : nullptr;
    }
    // A miss is stored as null as well, so asking again for an unknown name does not walk the
    // chain again.
    FunctionLookups.emplace(FunctionName, Result);
    return Result;
}

UFunction& UClass::AddFunction(std::unique_ptr<UFunction> Function)
{
    // Only this class's own functions are checked, which lets a child redefine a function of its
    // parent.
    checkf(!FunctionsByName.contains(Function->GetFName()), "function registered twice");
    UFunction* Added = Function.get();
    OwnFunctions.push_back(std::move(Function));
    FunctionsByName.emplace(Added->GetFName(), Added);
    // A lookup made before this call may have stored a miss or the parent's function under this
    // name.
    FunctionLookups.erase(Added->GetFName());
    // Slots are keyed by event index, not by name, so the affected one cannot be singled out and
    // all are dropped.
    ScriptEventLookups.clear();
    return *Added;
}

const UClass::FScriptEventLookup& UClass::LookUpScriptEventFunction(int32 EventIndex, const FName& EventName) const
{
    check(EventIndex >= 0);
    const size_t Slot = static_cast<size_t>(EventIndex);
    if (Slot >= ScriptEventLookups.size())
    {
        // Grows just far enough: event 5 on an empty table makes six slots. Growing may move them,
        // so a reference returned earlier must not be kept across calls.
        ScriptEventLookups.resize(Slot + 1);
    }
    UFunction* Function = FindFunctionByName(EventName);
    const bool bRestricted = Function && Function->HasAnyFunctionFlags(FUNC_BlueprintAuthorityOnly | FUNC_BlueprintCosmetic);
    // The slot is filled even if no function has the name, with a null function and no
    // restriction.
    ScriptEventLookups[Slot] = {true, bRestricted, Function};
    return ScriptEventLookups[Slot];
}

const std::vector<FProperty*>& UClass::GetReferenceProperties() const
{
    // A separate flag is needed because a class without object references has an empty list, which
    // would otherwise be rebuilt on each call.
    if (!bReferencePropertiesBuilt)
    {
        for (FProperty* Property : GetProperties())
        {
            if (Property->ContainsObjectReference())
            {
                ReferenceProperties.push_back(Property);
            }
        }
        bReferencePropertiesBuilt = true;
    }
    return ReferenceProperties;
}

UClass* UClass::FindClass(const FName& ClassName)
{
    return FTypeRegistry::Get().FindClass(ClassName);
}

FName UEnum::GetNameByValue(int64 Value) const
{
    for (const auto& [Name, EntryValue] : Entries)
    {
        // If several names share a value, the first entry wins.
        if (EntryValue == Value)
        {
            return Name;
        }
    }
    return NAME_None;
}

int64 UEnum::GetValueByName(const FName& ValueName) const
{
    for (const auto& [Name, EntryValue] : Entries)
    {
        if (Name == ValueName)
        {
            return EntryValue;
        }
    }
    // A caller cannot tell this from an entry whose own value is INDEX_NONE.
    return INDEX_NONE;
}

FTypeRegistry& FTypeRegistry::Get()
{
    // Created on first use, so types can register from static initialisers in any order.
    static FTypeRegistry Instance;
    return Instance;
}

void FTypeRegistry::Register(UClass* Class)
{
    // Registering the same pointer again changes nothing. Two different classes of one name are
    // both kept, and FindClass returns the earlier.
    if (std::find(Classes.begin(), Classes.end(), Class) == Classes.end())
    {
        Classes.push_back(Class);
    }
}

void FTypeRegistry::Register(UScriptStruct* Struct)
{
    if (std::find(Structs.begin(), Structs.end(), Struct) == Structs.end())
    {
        Structs.push_back(Struct);
    }
}

void FTypeRegistry::Register(UEnum* Enum)
{
    if (std::find(Enums.begin(), Enums.end(), Enum) == Enums.end())
    {
        Enums.push_back(Enum);
    }
}

void FTypeRegistry::Unregister(UClass* Class)
{
    // The registry keeps plain pointers and does not delete them, so a class must be taken out
    // before it is destroyed. One that was not registered is ignored.
    std::erase(Classes, Class);
}

UClass* FTypeRegistry::FindClass(const FName& Name) const
{
    for (UClass* Class : Classes)
    {
        if (Class->GetFName() == Name)
        {
            return Class;
        }
    }
    return nullptr;
}

UScriptStruct* FTypeRegistry::FindStruct(const FName& Name) const
{
    for (UScriptStruct* Struct : Structs)
    {
        if (Struct->GetFName() == Name)
        {
            return Struct;
        }
    }
    return nullptr;
}

UEnum* FTypeRegistry::FindEnum(const FName& Name) const
{
    for (UEnum* Enum : Enums)
    {
        if (Enum->GetFName() == Name)
        {
            return Enum;
        }
    }
    return nullptr;
}

TArray<UClass*> FTypeRegistry::GetClassesInPackage(const FString& Package) const
{
    TArray<UClass*> Out;
    for (UClass* Class : Classes)
    {
        // Matches come out in registration order, and an unknown package gives an empty array.
        if (Class->GetPackage().Equals(Package))
        {
            Out.Add(Class);
        }
    }
    return Out;
}
