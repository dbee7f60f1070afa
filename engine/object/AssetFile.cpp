// Reflected objects as asset files: ".asset" holds
//
//     { "class": "CurveFloat", "properties": { "FloatCurve": { "Keys": [ ... ] } } }
//
// for any reflected class that is neither an actor nor a component. Property values are
// read as in levels; paths they name are relative to the asset file, and load with the
// load the file is part of, so a file named twice in one load is one object.

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "object/JsonDocument.h"
#include "object/PropertyImport.h"

#include <filesystem>

namespace
{
FString FaultAt(const std::string& Path, int Line, const std::string& Message)
{
    return FString(Path + (Line > 0 ? ":" + std::to_string(Line) : std::string()) + ": " + Message);
}

// Checks the file from the outside in (syntax, keys, class, kind) and constructs the object only
// once all of that holds. From then on, each failure has to mark the object pending kill before
// returning null, because the caller gets no pointer to dispose of.
UObject* LoadAssetFile(const FAssetLoadRequest& Request, FString& OutError)
{
    const std::string Path = Request.AbsolutePath.ToStdString();
    FJsonDocument Document;
    std::string Message;
    int Line = 0;
    if (!Document.ParseFile(Path, Message, Line))
    {
        OutError = FaultAt(Path, Line, Message);
        return nullptr;
    }
    const nlohmann::json& Root = Document.GetRoot();
    if (!Root.is_object())
    {
        OutError = FaultAt(Path, 1, "an asset file is a JSON object with \"class\" and \"properties\"");
        return nullptr;
    }
    for (const auto& [Key, Value] : Root.items())
    {
        // A misspelt key is an error here; otherwise its contents would be dropped without a word.
        if (Key != "class" && Key != "properties")
        {
            OutError = FaultAt(Path, Document.LineOf({FImportPathStep{Key, -1}}), "unknown key '" + Key + "' (expected class, properties)");
            return nullptr;
        }
    }
    const auto ClassName = Root.find("class");
    if (ClassName == Root.end() || !ClassName->is_string())
    {
        OutError = FaultAt(Path, 1, "an asset file needs a \"class\" name");
        return nullptr;
    }
    const int ClassLine = Document.LineOf({FImportPathStep{"class", -1}});
    UClass* Class = UClass::FindClass(FName(ClassName->get<std::string>().c_str()));
    if (!Class)
    {
        OutError = FaultAt(Path, ClassLine, "unknown class '" + ClassName->get<std::string>() + "'");
        return nullptr;
    }
    static const FName ActorName("Actor");
    static const FName ComponentName("ActorComponent");
    // Walking up from the class itself refuses every subclass too, and comparing names needs
    // neither class's header.
    for (const UClass* Super = Class; Super; Super = Super->GetSuperClass())
    {
        if (Super->GetFName() == ActorName || Super->GetFName() == ComponentName)
        {
            OutError = FaultAt(
                Path, ClassLine, "an asset cannot be a " + Super->GetName().ToStdString() + " ('" + ClassName->get<std::string>() + "')");
            return nullptr;
        }
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        OutError = FaultAt(Path, ClassLine, "class '" + ClassName->get<std::string>() + "' is abstract");
        return nullptr;
    }
    // IsChildOf accepts the class itself, so a reference expecting a CurveFloat takes one or any
    // subclass of it.
    if (!Class->IsChildOf(Request.ExpectedClass))
    {
        OutError = FaultAt(Path, ClassLine,
            "the asset is a " + Class->GetName().ToStdString() + ", which is not a kind of " + Request.ExpectedClass->GetName().ToStdString());
        return nullptr;
    }
    // The object is named after the file without folder or extension: "curves/Jump.asset" gives
    // Jump.
    const FName Name(std::filesystem::path(Path).stem().string().c_str());
    UObject* Object = StaticConstructObject(Class, nullptr, Name, RF_NoFlags);
    // "properties" may be left out; the object then keeps the values it was constructed with.
    if (const auto Properties = Root.find("properties"); Properties != Root.end())
    {
        FPropertyImportOptions Options;
        Options.DescribeUnknown = [Class](const std::string& Key) {
            return "unknown property '" + Key + "' of class '" + Class->GetName().ToStdString() + "'";
        };
        FImportError Error;
        // Without a context from the caller, the import runs with a default-constructed one.
        if (!ImportProperties(*Class, Object, *Properties, Request.Context ? *Request.Context : FImportContext(), Error, Options))
        {
            // The error path starts inside "properties", but LineOf looks it up from the document
            // root, so that step is put in front. The lambda below removes it again from a copy,
            // leaving it out of the message: a fault in Keys is located as properties, Keys and
            // reported as Keys.
            Error.Prepend("properties");
            OutError = FaultAt(Path, Document.LineOf(Error.Path), [&Error] {
                FImportError Inner = Error;
                Inner.Path.erase(Inner.Path.begin());
                return Inner.ToString();
            }());
            Object->MarkPendingKill();
            return nullptr;
        }
    }
    // Runs after the import, and also without any "properties", so the object can judge its final
    // values and refuse them.
    if (std::string Refusal; !Object->PostLoadAsset(Refusal))
    {
        OutError = FaultAt(Path, 1, Refusal);
        Object->MarkPendingKill();
        return nullptr;
    }
    return Object;
}

// Registers during static initialisation. This works in any file order because FAssetLoaders::Get
// creates the registry on first use.
const bool GAssetFileLoaderRegistered = [] {
    // Naming FRequestLoader selects the Register overload that passes the whole request.
    FAssetLoaders::Get().Register(".asset", FAssetLoaders::FRequestLoader(&LoadAssetFile));
    return true;
}();
} // namespace
