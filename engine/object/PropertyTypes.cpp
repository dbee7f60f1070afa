/*
 * Shared JSON conversion for the property kinds, reference helpers for structures, and the
 * registry of script event names. Structure and map imports recurse through each inner property's
 * ImportJson, and each level prepends its own step to the error path as a failure unwinds. The
 * single-value and structure imports write their output last, so a failure leaves it alone, while
 * the map import hands over pairs as it reads them.
 */
#include "object/PropertyTypes.h"

#include "object/ScriptEvent.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_map>

double FloatToJsonNumber(float Value)
{
    char Buffer[32];
    // Nine significant digits are enough to restore any finite float exactly. Going through text
    // drops the digits that widening adds: 0.1f would be 0.10000000149011612 as a double, but
    // becomes 0.100000001.
    std::snprintf(Buffer, sizeof(Buffer), "%.9g", static_cast<double>(Value));
    return std::strtod(Buffer, nullptr);
}

bool FStrProperty::ImportJson(void* Value, const nlohmann::json& Json, const FImportContext&, FImportError& Error) const
{
    // The type is tested first because get throws on a mismatch, while callers expect false and a
    // message.
    if (!Json.is_string())
    {
        Error = "expected a string";
        return false;
    }
    Get(Value) = FString(Json.get<std::string>());
    return true;
}

bool FNameProperty::ImportJson(void* Value, const nlohmann::json& Json, const FImportContext&, FImportError& Error) const
{
    if (!Json.is_string())
    {
        Error = "expected a name string";
        return false;
    }
    Get(Value) = FName(Json.get<std::string>().c_str());
    return true;
}

bool ImportEnumJson(const UEnum* Enum, const nlohmann::json& Json, int64& OutValue, std::string& Error)
{
    if (!Json.is_string())
    {
        Error = "expected a value name of " + Enum->GetName().ToStdString();
        return false;
    }
    std::string Text = Json.get<std::string>();
    // Accept "EName::Value" as well as "Value".
    const size_t Scope = Text.rfind("::");
    if (Scope != std::string::npos)
    {
        // For "EMode::Fast" the separator is at 5, so the text from 7 on, "Fast", is kept. The
        // scope is dropped without being compared with the enum's name.
        Text = Text.substr(Scope + 2);
    }
    const FName ValueName(Text.c_str());
    for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
    {
        if (Enum->GetNameByIndex(Index) == ValueName)
        {
            OutValue = Enum->GetValueByIndex(Index);
            return true;
        }
    }
    // Quotes the JSON text again because Text may have lost its scope by now.
    Error = "'" + Json.get<std::string>() + "' is not a value of " + Enum->GetName().ToStdString();
    return false;
}

nlohmann::json ExportEnumJson(const UEnum* Enum, int64 Value)
{
    const FName Name = Enum->GetNameByValue(Value);
    // A value the enum has no name for is written as its number.
    return Name.IsNone() ? nlohmann::json(Value) : nlohmann::json(Name.ToString().ToStdString());
}

namespace
{
// A default-constructed copy of a struct value, destroyed on scope exit.
class FStructScratch
{
public:
    FStructScratch(const UScriptStruct* InStruct, const void* Source) : Struct(InStruct)
    {
        const FStructOps& Ops = Struct->GetOps();
        Data = ::operator new(static_cast<size_t>(Ops.Size), std::align_val_t(static_cast<size_t>(Ops.Alignment)));
        // Copy is also used on live values, as when ImportStructJson writes its result back, so
        // the raw memory is constructed before anything is copied in.
        Ops.Construct(Data);
        Ops.Copy(Data, Source);
    }
    ~FStructScratch()
    {
        const FStructOps& Ops = Struct->GetOps();
        // The value must be destructed before its memory goes, and the aligned delete has to be
        // given the same alignment as the aligned new.
        Ops.Destruct(Data);
        ::operator delete(Data, std::align_val_t(static_cast<size_t>(Ops.Alignment)));
    }
    // A copy would share Data and free it twice.
    FStructScratch(const FStructScratch&) = delete;
    FStructScratch& operator=(const FStructScratch&) = delete;
    void* Get() const { return Data; }

private:
    const UScriptStruct* Struct;
    void* Data = nullptr;
};
} // namespace

bool ImportStructJson(const UScriptStruct* Struct, void* Value, const nlohmann::json& Json, const FImportContext& Context, FImportError& Error)
{
    // A structure with its own reader takes over completely, including keeping Value unchanged on
    // failure.
    if (Struct->GetOps().ImportJson)
    {
        return Struct->GetOps().ImportJson(Value, Json, Context, Error);
    }
    const TArray<FProperty*> Fields = Struct->GetProperties();
    // Fields are read into a copy of the current value. Fields the JSON omits therefore keep their
    // values, and a fault halfway through never reaches Value.
    FStructScratch Scratch(Struct, Value);
    if (Json.is_array())
    {
        // Positional form, e.g. [x, y, z] for a vector.
        if (static_cast<int32>(Json.size()) != Fields.Num())
        {
            Error = "expected " + std::to_string(Fields.Num()) + " values for " + Struct->GetName().ToStdString();
            return false;
        }
        // The count matches here, so elements pair with fields in GetProperties order: [1, 2, 3]
        // sets the first field to 1 and the third to 3.
        for (int32 Index = 0; Index < Fields.Num(); ++Index)
        {
            FProperty* Field = Fields[Index];
            if (!Field->ImportJson(Field->ContainerPtrToValuePtr(Scratch.Get()), Json[static_cast<size_t>(Index)], Context, Error))
            {
                // The path names the field even though the input gave only a position.
                Error.Prepend(Field->GetName().ToStdString());
                return false;
            }
        }
    }
    else if (Json.is_object())
    {
        for (const auto& [Key, FieldJson] : Json.items())
        {
            FProperty* Field = Struct->FindPropertyByName(FName(Key.c_str()));
            if (!Field)
            {
                Error = "unknown field '" + Key + "' of " + Struct->GetName().ToStdString();
                return false;
            }
            if (!Field->ImportJson(Field->ContainerPtrToValuePtr(Scratch.Get()), FieldJson, Context, Error))
            {
                Error.Prepend(Key);
                return false;
            }
        }
    }
    else
    {
        Error = "expected an object for " + Struct->GetName().ToStdString();
        return false;
    }
    // Reached only when every given field was read, so the caller's value changes all at once.
    Struct->GetOps().Copy(Value, Scratch.Get());
    return true;
}

nlohmann::json ExportStructJson(const UScriptStruct* Struct, const void* Value)
{
    if (Struct->GetOps().ExportJson)
    {
        return Struct->GetOps().ExportJson(Value);
    }
    // Uses the form keyed by field name, which the default path of ImportStructJson accepts.
    nlohmann::json Out = nlohmann::json::object();
    for (FProperty* Field : Struct->GetProperties())
    {
        Out[Field->GetName().ToStdString()] = Field->ExportJson(Field->ContainerPtrToValuePtr(Value));
    }
    return Out;
}

void ClearStructReferences(const UScriptStruct* Struct, void* Value)
{
    for (FProperty* Field : Struct->GetProperties())
    {
        // Called on every field without a test, since the base implementation does nothing for
        // kinds that hold no references.
        Field->ClearDestroyedReferences(Field->ContainerPtrToValuePtr(Value));
    }
}

bool StructContainsObjectReference(const UScriptStruct* Struct)
{
    for (FProperty* Field : Struct->GetProperties())
    {
        // Asks about the field's type, not a value, so a reference that is currently null still
        // counts.
        if (Field->ContainsObjectReference())
        {
            return true;
        }
    }
    return false;
}

bool ImportObjectJson(UClass* Class, const nlohmann::json& Json, const FImportContext& Context, UObject*& OutObject, FImportError& Error)
{
    if (Json.is_null())
    {
        OutObject = nullptr;
        return true;
    }
    if (!Json.is_string())
    {
        Error = "expected an object name or null";
        return false;
    }
    const FString Text(Json.get<std::string>());
    UObject* Found = nullptr;
    // This message stands when there is no resolver. A resolver receives it and may replace it
    // with a more exact one.
    std::string Message = "no object named '" + Text.ToStdString() + "'";
    if (Context.ResolveObject)
    {
        Found = Context.ResolveObject(Text, Class, Message);
    }
    if (!Found)
    {
        Error = Message;
        return false;
    }
    // Checked here even though the resolver was given Class, so an object of another class is not
    // stored whatever the resolver returns.
    if (!Found->IsA(Class))
    {
        Error = "'" + Text.ToStdString() + "' is not a " + Class->GetName().ToStdString();
        return false;
    }
    OutObject = Found;
    return true;
}

// Reads a map from either JSON form, passing each pair to AddPair. The caller supplies constructed
// scratch values that are reused for every pair, so AddPair must take what it needs before
// returning. Pairs added before a fault are not undone here.
bool ImportMapJson(const FProperty& KeyProperty, const FProperty& ValueProperty, const nlohmann::json& Json, const FImportContext& Context,
    const std::function<bool(const void* Key, const void* Value, std::string& Error)>& AddPair, void* KeyScratch, void* ValueScratch,
    FImportError& Error)
{
    // Where names the pair: its key in the object form, its element in the pair form.
    const auto ReadPair = [&](const nlohmann::json& KeyJson, const nlohmann::json& ValueJson, const FImportPathStep& Where) {
        const auto Fail = [&Error, &Where] {
            Where.IsIndex() ? Error.Prepend(static_cast<size_t>(Where.Index)) : Error.Prepend(Where.Name);
            return false;
        };
        if (!KeyProperty.ImportJson(KeyScratch, KeyJson, Context, Error))
        {
            // Key and value faults share the same path step, so the prefix tells them apart.
            Error.Message = "key: " + Error.Message;
            return Fail();
        }
        if (!ValueProperty.ImportJson(ValueScratch, ValueJson, Context, Error))
        {
            return Fail();
        }
        std::string Message;
        if (!AddPair(KeyScratch, ValueScratch, Message))
        {
            Error = Message;
            return Fail();
        }
        return true;
    };
    if (Json.is_object())
    {
        for (const auto& [Key, ValueJson] : Json.items())
        {
            // The key is handed over as a JSON string, so a key kind that does not read strings
            // needs the pair form. The -1 marks the step as a name, not an index.
            if (!ReadPair(nlohmann::json(Key), ValueJson, FImportPathStep{Key, -1}))
            {
                return false;
            }
        }
        return true;
    }
    if (!Json.is_array())
    {
        Error = "expected an object by key or an array of [key, value] pairs";
        return false;
    }
    for (size_t Index = 0; Index < Json.size(); ++Index)
    {
        const nlohmann::json& Pair = Json[Index];
        if (!Pair.is_array() || Pair.size() != 2)
        {
            // In [["a", 1], ["b"]] the first pair is already added when element 1 fails with this
            // message.
            Error = "expected a [key, value] pair";
            Error.Prepend(Index);
            return false;
        }
        if (!ReadPair(Pair[0], Pair[1], FImportPathStep{std::string(), static_cast<int64>(Index)}))
        {
            return false;
        }
    }
    return true;
}

nlohmann::json ExportMapJson(
    const FProperty& KeyProperty, const FProperty& ValueProperty, const std::vector<std::pair<const void*, const void*>>& Pairs)
{
    // An object by key when every key is distinct text, else [key, value] pairs.
    nlohmann::json ByKey = nlohmann::json::object();
    // Both forms are built side by side because the last key can still rule out the object form.
    nlohmann::json AsPairs = nlohmann::json::array();
    bool bTextKeys = true;
    for (const auto& [Key, Value] : Pairs)
    {
        nlohmann::json KeyJson = KeyProperty.ExportJson(Key);
        nlohmann::json ValueJson = ValueProperty.ExportJson(Value);
        // One key that is not text, or that repeats an earlier text, switches the result to pairs
        // for good. Keys "a" and "b" give an object, while keys 1 and 2 give [[1, ...], [2, ...]].
        if (bTextKeys && KeyJson.is_string() && !ByKey.contains(KeyJson.get<std::string>()))
        {
            ByKey[KeyJson.get<std::string>()] = ValueJson;
        }
        else
        {
            bTextKeys = false;
        }
        // Must come after the ByKey branch, because the moves empty both values.
        AsPairs.push_back(nlohmann::json::array({std::move(KeyJson), std::move(ValueJson)}));
    }
    // An empty map is written as an empty object, which ImportMapJson accepts.
    return bTextKeys ? ByKey : AsPairs;
}

FString GetClassPrefix(const UClass* Class)
{
    static const FName ActorName("Actor");
    for (const UClass* Super = Class; Super; Super = Super->GetSuperClass())
    {
        // The package is compared too, so a class elsewhere that is merely named Actor does not
        // earn the prefix. The walk includes Class itself.
        if (Super->GetFName() == ActorName && Super->GetPackage().Equals(FString("/Script/Engine")))
        {
            return FString("A");
        }
    }
    return FString("U");
}

nlohmann::json ExportObjectJson(const UObject* Object)
{
    // Writes the plain name, not the outer path. Null becomes JSON null, which ImportObjectJson
    // turns back into a null reference.
    return Object ? nlohmann::json(Object->GetName().ToStdString()) : nlohmann::json(nullptr);
}

bool ImportClassJson(UClass* BaseClass, const nlohmann::json& Json, UClass*& OutClass, FImportError& Error)
{
    if (Json.is_null())
    {
        OutClass = nullptr;
        return true;
    }
    if (!Json.is_string())
    {
        Error = "expected a class name or null";
        return false;
    }
    UClass* Class = UClass::FindClass(FName(Json.get<std::string>().c_str()));
    // An unknown name is an error and is kept apart from JSON null, which validly clears the
    // reference.
    if (!Class)
    {
        Error = "unknown class '" + Json.get<std::string>() + "'";
        return false;
    }
    if (!Class->IsChildOf(BaseClass))
    {
        Error = "class '" + Json.get<std::string>() + "' is not a " + BaseClass->GetName().ToStdString();
        return false;
    }
    OutClass = Class;
    return true;
}

namespace
{
int32 ScriptEventIndexOf(const FName& Name)
{
    static std::unordered_map<FName, int32> Indices;
    // The size is read before the insertion, so the first name gets 0 and the next new one 1. For
    // a known name emplace changes nothing and returns the existing index.
    return Indices.emplace(Name, static_cast<int32>(Indices.size())).first->second;
}
} // namespace

// Index is computed from Name, and members initialise in declaration order, so Name has to be
// declared before Index.
FScriptEvent::FScriptEvent(const char* InName) : Name(InName), Index(ScriptEventIndexOf(Name)) {}

const FScriptEvent& ScriptEventOf(const char* Name)
{
    // Keyed by the pointer, not the text, so a lookup never reads the characters. Callers must
    // pass strings that stay in place unchanged, such as literals. Equal text at two addresses
    // makes two entries, but both get the same index.
    static std::unordered_map<const char*, FScriptEvent> Cache;
    auto Found = Cache.find(Name);
    if (Found == Cache.end())
    {
        Found = Cache.emplace(Name, FScriptEvent(Name)).first;
    }
    // References to unordered_map elements survive rehashing, so this one stays valid as more
    // events are added.
    return Found->second;
}

FName ScriptEventName(const char* Name)
{
    return ScriptEventOf(Name).GetName();
}

bool ShouldRunScriptEvent(const UObject* Object, const FName& EventName)
{
    // Object must not be null. The lookup may find no function, and that null is passed on for
    // ScriptEventFlagsLetRun to decide.
    return ScriptEventFlagsLetRun(Object, Object->FindFunction(EventName));
}
