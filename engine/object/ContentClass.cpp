/*
 * Turns a JSON list of class definitions into registered classes that derive from native classes
 * or from other content classes. The list is first checked and indexed by name, then every class
 * is created with its parent ahead of it, and only then are property and component values imported
 * into the class default objects. Each class also records which properties its definition and its
 * content ancestors set, so that those can be copied onto instances. A failure at any stage
 * reports the path to the faulty entry and takes back the classes this list had created, leaving
 * reused ones alone.
 */
#include "object/ContentClass.h"

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "object/ContentPath.h"
#include "object/Object.h"
#include "object/PropertyImport.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

namespace
{
using FJson = nlohmann::json;

const char* const ContentPackage = "/Game";

bool HasControlCharacter(const std::string& Text)
{
    return std::any_of(Text.begin(), Text.end(), [](char Character) {
        // Plain char may be signed, so a UTF-8 byte such as 0xC3 could compare as negative and
        // pass for a control character without this cast.
        const unsigned char Byte = static_cast<unsigned char>(Character);
        return Byte < 0x20 || Byte == 0x7f;
    });
}

// Asset files named by class values belong to the classes, which live as long as the process.
FAssetLoaders::FLoadCache& ClassAssetCache()
{
    // Allocated and never deleted, so no destructor runs at exit while classes may still refer to
    // the cached assets.
    static FAssetLoaders::FLoadCache* Cache = new FAssetLoaders::FLoadCache();
    return *Cache;
}

// Every content class ever made: classes, like native ones, live as long as the process.
std::vector<UClass*>& AllContentClasses()
{
    static std::vector<UClass*>* Classes = new std::vector<UClass*>();
    return *Classes;
}

// The resolver rebuilds a context for the directory of each asset it loads, so references inside
// that asset are resolved from its own location while Root stays the same. Both paths are captured
// by value because the resolver outlives the arguments, one of which is a temporary in the nested
// call.
FImportContext MakeClassAssetContext(const std::filesystem::path& Root, const std::filesystem::path& Directory)
{
    FImportContext Context;
    Context.ResolveObject = [Root, Directory](const FString& Text, UClass* Class, std::string& Error) -> UObject* {
        std::filesystem::path Path;
        if (!FContentPath::Resolve(Root, Directory, Text.ToStdString(), Path, Error))
        {
            return nullptr;
        }
        const FImportContext FileContext = MakeClassAssetContext(Root, Path.parent_path());
        FString LoadError;
        UObject* Asset = ClassAssetCache().Load(FString(Path.string()), Class, LoadError, &FileContext);
        if (!Asset)
        {
            Error = LoadError.ToStdString();
        }
        return Asset;
    };
    return Context;
}

// Json points into the caller's array, so a definition is usable only while that array lives.
// Index is the position there, kept for error paths.
struct FDefinition
{
    const FJson* Json = nullptr;
    size_t Index = 0;
    std::string Name;
    std::string Parent;
};

// Serves one list: Read, then DefineAll. GetCreated is also meaningful after a failure, when it
// names the classes to take back.
class FDefiner
{
public:
    FDefiner(const std::filesystem::path& InRoot, const std::filesystem::path& InDirectory, FImportError& InError)
        : Context(MakeClassAssetContext(InRoot, InDirectory)), Error(InError)
    {
    }

    bool Read(const FJson& Definitions);
    bool DefineAll();
    const std::vector<UClass*>& GetCreated() const { return Created; }

private:
    // Keys are given outermost first and prepended in reverse, with the index last. For index 2
    // and keys "components", "Hull" the path therefore reads 2, components, Hull. The false result
    // lets callers return the call directly.
    bool Fail(size_t Index, std::initializer_list<std::string> Keys, std::string Message)
    {
        Error = std::move(Message);
        for (auto Key = std::rbegin(Keys); Key != std::rend(Keys); ++Key)
        {
            Error.Prepend(*Key);
        }
        Error.Prepend(Index);
        return false;
    }
    UClass* Define(FDefinition& Definition, std::vector<std::string>& Chain);
    bool ApplyValues(UClass& Class, UClass& Parent, const FDefinition& Definition);

    FImportContext Context;
    FImportError& Error;
    // PendingValues keeps pointers to these definitions, which a map leaves in place as it grows.
    // Iteration goes by name, not by position in the list.
    std::map<std::string, FDefinition> ByName;
    // Holds reused classes as well as new ones, while Created holds only new ones, so a rollback
    // cannot remove a class that an earlier list defined.
    std::map<std::string, UClass*> Done;
    std::vector<UClass*> Created;
    /// Classes created by this list whose values are still to be applied, parents first.
    struct FPendingValues
    {
        UClass* Class = nullptr;
        const FDefinition* Definition = nullptr;
    };
    std::vector<FPendingValues> PendingValues;
};

// Checks the shape of the whole list before any class exists, so a failure here leaves nothing to
// undo. The contents of "properties" and "components" are left to ApplyValues.
bool FDefiner::Read(const FJson& Definitions)
{
    if (!Definitions.is_array())
    {
        Error = "\"classes\" must be an array of class definitions";
        return false;
    }
    for (size_t Index = 0; Index < Definitions.size(); ++Index)
    {
        const FJson& Entry = Definitions[Index];
        if (!Entry.is_object())
        {
            return Fail(Index, {}, "a class definition must be a JSON object");
        }
        // A misspelt key is reported here instead of being silently ignored.
        for (const auto& [Key, Value] : Entry.items())
        {
            if (Key != "name" && Key != "parent" && Key != "properties" && Key != "components")
            {
                return Fail(Index, {Key}, "unknown key '" + Key + "' in a class definition (expected name, parent, properties, components)");
            }
        }
        const auto Name = Entry.find("name");
        const auto Parent = Entry.find("parent");
        if (Name == Entry.end() || !Name->is_string() || Name->get<std::string>().empty())
        {
            return Fail(Index, {}, "a class definition needs a \"name\"");
        }
        if (HasControlCharacter(Name->get<std::string>()))
        {
            return Fail(Index, {"name"}, "a class name must not hold control characters");
        }
        if (Parent == Entry.end() || !Parent->is_string() || Parent->get<std::string>().empty())
        {
            return Fail(Index, {}, "class '" + Name->get<std::string>() + "' needs a \"parent\"");
        }
        FDefinition Definition{&Entry, Index, Name->get<std::string>(), Parent->get<std::string>()};
        // On a duplicate name emplace keeps the first definition and returns false in second.
        if (!ByName.emplace(Definition.Name, Definition).second)
        {
            return Fail(Index, {"name"}, "class '" + Definition.Name + "' is defined twice in one list");
        }
    }
    return true;
}

bool FDefiner::DefineAll()
{
    // Every class of the list exists before any values are read, so that values may name
    // classes of the same list (a prey naming its predator and the predator its prey).
    for (auto& [Name, Definition] : ByName)
    {
        std::vector<std::string> Chain;
        if (!Define(Definition, Chain))
        {
            return false;
        }
    }
    // Parents were created before their children, so their values are applied first.
    for (const FPendingValues& Pending : PendingValues)
    {
        if (!ApplyValues(*Pending.Class, *Pending.Class->GetSuperClass(), *Pending.Definition))
        {
            return false;
        }
    }
    return true;
}

// Returns the class for a definition, creating its parents by recursion, or null with Error set.
// Chain holds the names whose parents are still being resolved, so meeting one again means a
// cycle: with A deriving from B and B from A, the chain is A, B when A comes up again, and the
// message shows "A -> B -> A".
UClass* FDefiner::Define(FDefinition& Definition, std::vector<std::string>& Chain)
{
    if (const auto Found = Done.find(Definition.Name); Found != Done.end())
    {
        return Found->second;
    }
    if (std::find(Chain.begin(), Chain.end(), Definition.Name) != Chain.end())
    {
        std::string Cycle;
        for (const std::string& Link : Chain)
        {
            Cycle += Link + " -> ";
        }
        Fail(Definition.Index, {"parent"}, "a cycle of parents: " + Cycle + Definition.Name);
        return nullptr;
    }
    // The JSON library keeps object keys sorted and dump writes no optional whitespace, so two
    // definitions that differ only in key order or layout give the same text.
    const std::string Text = Definition.Json->dump();
    if (UClass* Existing = UClass::FindClass(FName(Definition.Name.c_str())))
    {
        const UClass::FContentDefaults* Defaults = Existing->GetContentDefaults();
        if (!Defaults)
        {
            Fail(Definition.Index, {"name"}, "'" + Definition.Name + "' is the name of a native class");
            return nullptr;
        }
        if (Defaults->Definition != Text)
        {
            Fail(Definition.Index, {"name"}, "class '" + Definition.Name + "' is already defined differently");
            return nullptr;
        }
        // An identical definition reuses the class as it is: it joins neither Created nor
        // PendingValues, so its values are not applied again.
        Done[Definition.Name] = Existing;
        return Existing;
    }
    // The parent first: another definition of this list, or a class that exists.
    UClass* Parent = nullptr;
    if (auto Local = ByName.find(Definition.Parent); Local != ByName.end())
    {
        Chain.push_back(Definition.Name);
        Parent = Define(Local->second, Chain);
        Chain.pop_back();
        if (!Parent)
        {
            return nullptr;
        }
    }
    else
    {
        Parent = UClass::FindClass(FName(Definition.Parent.c_str()));
    }
    if (!Parent)
    {
        Fail(Definition.Index, {"parent"}, "unknown parent class '" + Definition.Parent + "' of class '" + Definition.Name + "'");
        return nullptr;
    }
    // There is no native code behind a content class, so it takes the constructor and instance
    // size of its parent, and through it those of the nearest native ancestor.
    auto* Class = new UClass(
        FName(Definition.Name.c_str()), FString(ContentPackage), Parent, CLASS_Content, Parent->GetConstructor(), Parent->GetInstanceSize());
    AllContentClasses().push_back(Class);
    auto Defaults = std::make_unique<UClass::FContentDefaults>();
    Defaults->Definition = Text;
    // Set before registration because non-null defaults are what mark a class as content.
    // ApplyValues later reads the definition text back from here.
    Class->SetContentDefaults(std::move(Defaults));
    FTypeRegistry::Get().Register(Class);
    Created.push_back(Class);
    Done[Definition.Name] = Class;
    // Reached only after the recursion for the parent has returned, which is what puts parents
    // ahead of children in this list.
    PendingValues.push_back({Class, &Definition});
    return Class;
}

// Needs the parent's own values to be applied already, since they are copied from the parent's
// default object before this definition's values overwrite them.
bool FDefiner::ApplyValues(UClass& Class, UClass& Parent, const FDefinition& Definition)
{
    // The class default object: the native constructor, the parent's content values, then its own.
    UObject* Default = Class.GetDefaultObject();
    Parent.ApplyContentDefaults(Default);
    UClass::FContentDefaults Defaults;
    if (const UClass::FContentDefaults* Inherited = Parent.GetContentDefaults())
    {
        Defaults = *Inherited;
    }
    // Copying the inherited record also brought the parent's definition text, so the class's own
    // text is put back for later comparisons.
    Defaults.Definition = Class.GetContentDefaults()->Definition;
    // Keeps a property listed once when both parent and child set it. If the parent sets 5 and the
    // child 8, the list has one entry and the default object holds 8.
    const auto AddUnique = [](std::vector<const FProperty*>& Into, const std::vector<const FProperty*>& Set) {
        for (const FProperty* Property : Set)
        {
            if (std::find(Into.begin(), Into.end(), Property) == Into.end())
            {
                Into.push_back(Property);
            }
        }
    };
    const FJson& Entry = *Definition.Json;
    if (const auto Properties = Entry.find("properties"); Properties != Entry.end())
    {
        std::vector<const FProperty*> Set;
        FPropertyImportOptions Options;
        Options.DescribeUnknown = [&Class](const std::string& Name) {
            return "unknown property '" + Name + "' of class '" + Class.GetName().ToStdString() + "'";
        };
        if (!ImportProperties(Class, Default, *Properties, Context, Error, Options, &Set))
        {
            Error.Prepend("properties");
            Error.Prepend(Definition.Index);
            return false;
        }
        AddUnique(Defaults.Properties, Set);
    }
    if (const auto Components = Entry.find("components"); Components != Entry.end())
    {
        if (!Components->is_object())
        {
            return Fail(Definition.Index, {"components"}, "\"components\" must be an object of component names and their properties");
        }
        for (const auto& [Name, Values] : Components->items())
        {
            // Components are looked up on the default object, so a definition can only adjust
            // those the native constructor makes, not add new ones.
            UObject* Subobject = Default->FindDefaultSubobjectByName(FName(Name.c_str()));
            if (!Subobject)
            {
                return Fail(Definition.Index, {"components", Name},
                    "class '" + Parent.GetName().ToStdString() + "' creates no component named '" + Name + "'");
            }
            std::vector<const FProperty*> Set;
            if (!ImportProperties(*Subobject->GetClass(), Subobject, Values, Context, Error, {}, &Set))
            {
                Error.Prepend(Name);
                Error.Prepend("components");
                Error.Prepend(Definition.Index);
                return false;
            }
            const FName SubobjectName(Name.c_str());
            auto Existing = std::find_if(
                Defaults.Subobjects.begin(), Defaults.Subobjects.end(), [&SubobjectName](const auto& Entry) { return Entry.first == SubobjectName; });
            // Values for a component the parent also adjusted are merged into its inherited entry,
            // which keeps one entry per component.
            if (Existing == Defaults.Subobjects.end())
            {
                Defaults.Subobjects.emplace_back(SubobjectName, Set);
            }
            else
            {
                AddUnique(Existing->second, Set);
            }
        }
    }
    // Replaces the record made in Define, which held only the text. Pointers obtained earlier from
    // GetContentDefaults are invalid after this.
    Class.SetContentDefaults(std::make_unique<UClass::FContentDefaults>(std::move(Defaults)));
    return true;
}

} // namespace

// An empty ContentRoot makes AssetDirectory the root. New classes are appended to OutCreated,
// which stays untouched on failure; reused classes are not reported.
bool FContentClasses::Define(const nlohmann::json& Definitions, const std::filesystem::path& AssetDirectory, std::vector<UClass*>& OutCreated,
    FImportError& Error, const std::filesystem::path& ContentRoot)
{
    FDefiner Definer(ContentRoot.empty() ? AssetDirectory : ContentRoot, AssetDirectory, Error);
    if (!Definer.Read(Definitions) || !Definer.DefineAll())
    {
        Undefine(Definer.GetCreated());
        return false;
    }
    OutCreated.insert(OutCreated.end(), Definer.GetCreated().begin(), Definer.GetCreated().end());
    return true;
}

// Expects parents before children, as Define lists them, and walks backwards so that a child is
// taken back before its parent.
void FContentClasses::Undefine(const std::vector<UClass*>& Created)
{
    // Classes taken back stay allocated, unnamed: objects made from them may still point at them.
    for (auto Class = Created.rbegin(); Class != Created.rend(); ++Class)
    {
        FTypeRegistry::Get().Unregister(*Class);
        (*Class)->GetDefaultObject()->MarkPendingKill();
        (*Class)->ForgetDefaultObject();
    }
}
