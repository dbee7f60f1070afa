/*
 * Turns a JSON level file into a world in play. Load parses the text, creates the world and its
 * resolver, and hands them to a builder that works in passes: spawn all actors deferred, give each
 * its components and property values, then finish the spawns. Pending carries each actor and its
 * JSON entry between passes. A failing step records a message and line beside the current actor,
 * component and property in Error, and returns false up to Load, which copies the error out and
 * releases the partly built world.
 */
#include "HostLevel.h"

#include "JsonSource.h"

#include "object/Class.h"
#include "object/PropertyTypes.h"
#include "physics/CollisionChannel.h"
#include "world/Actor.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
using FJson = nlohmann::json;

const char* const DefaultRootName = "DefaultSceneRoot";
const char* const RootKeyword = "root";

// An empty file still succeeds with empty text, because inserting nothing sets the fail state of
// Text, not of File. The JSON parser then gets to judge it.
bool ReadFile(const std::string& Path, std::string& OutText)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        return false;
    }
    std::ostringstream Text;
    Text << File.rdbuf();
    OutText = Text.str();
    return static_cast<bool>(File) || File.eof();
}

std::string JoinKeys(std::initializer_list<const char*> Keys)
{
    std::string Out;
    for (const char* Key : Keys)
    {
        Out += (Out.empty() ? "" : ", ") + std::string(Key);
    }
    return Out;
}

// An actor spawned deferred, waiting for FinishSpawning.
struct FPendingActor
{
    AActor* Actor = nullptr;
    // Kept from the spawn because Finish passes it to FinishSpawning.
    FTransform Transform;
    // Points into the parsed JSON tree, which the source owns, so the source has to outlive this
    // entry.
    const FJson* Entry = nullptr;
    // JSON pointer to the entry, such as "/actors/0"; pointers of nested values are built from it
    // to look up their lines.
    std::string Pointer;
};

// A component made from the level file, waiting for its properties.
struct FCreatedComponent
{
    UActorComponent* Component = nullptr;
    const FJson* Entry = nullptr;
    std::string Pointer;
};

// Builds the level's actors into a world that has not begun play. Each step
// returns false after setting Error.
class FLevelBuilder
{
public:
    FLevelBuilder(const FJsonSource& InSource, UWorld& InWorld, FObjectResolver& InResolver)
        : Source(InSource), World(InWorld), Resolver(InResolver), Context(InResolver.MakeImportContext())
    {
    }

    bool Build();
    void Finish();
    int32 NumActors() const { return static_cast<int32>(Pending.size()); }

    // Describes where the builder currently is as well as what failed. Steps fill in Actor,
    // Component and Property before risky work and clear them after success, so a failure keeps
    // just the names that apply.
    FLevelError Error;

private:
    bool Fail(const std::string& Pointer, std::string Message);
    bool CheckKeys(const FJson& Object, const std::string& Pointer, const char* What, std::initializer_list<const char*> Allowed);
    bool RequireObject(const FJson& Value, const std::string& Pointer, const char* What);
    bool ReadName(const FJson& Entry, const std::string& Pointer, const char* What, std::string& OutName);
    UClass* ReadClass(const FJson& Entry, const std::string& Pointer, UClass* BaseClass, const char* What);

    bool ReadWorldSettings(const FJson& Settings, const std::string& Pointer);
    bool ReadChannels(const FJson& Channels, const std::string& Pointer);
    bool SpawnActor(const FJson& Entry, const std::string& Pointer);
    bool ReadTransform(const FJson& Entry, const std::string& Pointer, FTransform& OutTransform);
    bool BuildActor(const FPendingActor& Item);
    bool CreateComponent(AActor& Actor, const FJson& Entry, const std::string& Pointer, std::vector<FCreatedComponent>& OutCreated);
    USceneComponent* FindAttachParent(AActor& Actor, const FJson& Entry, const std::string& Pointer);
    USceneComponent* EnsureRoot(AActor& Actor);
    bool ApplyProperties(UObject& Object, const FJson& Entry, const std::string& Pointer);
    int DeepestLine(const FJson& Value, std::string Pointer, const std::string& Message) const;

    // The builder owns none of these three. Load declares the source and creates the world and
    // resolver before the builder, and leaves them alone until building has ended.
    const FJsonSource& Source;
    UWorld& World;
    FObjectResolver& Resolver;
    FImportContext Context;
    // In file order. Build fills it completely before it walks over it, and Finish walks over it
    // once more.
    std::vector<FPendingActor> Pending;
};

// The result is false in all cases, so a caller can write "return Fail(...)". Callers that return
// a pointer call it and then return null.
bool FLevelBuilder::Fail(const std::string& Pointer, std::string Message)
{
    Error.Message = std::move(Message);
    // A line that is already set wins: ApplyProperties may have found the exact nested line, which
    // is closer than the line of Pointer.
    if (Error.Line == 0)
    {
        Error.Line = Source.LineOf(Pointer);
    }
    return false;
}

// Refusing unknown keys makes a misspelt one an error instead of a setting that is silently
// ignored. The message lists the allowed keys, so a new key must be added to the caller's list
// before it can be read.
bool FLevelBuilder::CheckKeys(const FJson& Object, const std::string& Pointer, const char* What, std::initializer_list<const char*> Allowed)
{
    for (const auto& [Key, Value] : Object.items())
    {
        bool bKnown = false;
        for (const char* Name : Allowed)
        {
            bKnown = bKnown || Key == Name;
        }
        if (!bKnown)
        {
            return Fail(FJsonSource::Child(Pointer, Key), "unknown key '" + Key + "' in " + What + " (expected " + JoinKeys(Allowed) + ")");
        }
    }
    return true;
}

bool FLevelBuilder::RequireObject(const FJson& Value, const std::string& Pointer, const char* What)
{
    // Fail runs only when the value is not an object, and its false becomes the result.
    return Value.is_object() || Fail(Pointer, std::string(What) + " must be a JSON object");
}

bool FLevelBuilder::ReadName(const FJson& Entry, const std::string& Pointer, const char* What, std::string& OutName)
{
    const auto Found = Entry.find("name");
    if (Found == Entry.end())
    {
        return Fail(Pointer, std::string(What) + " needs a \"name\"");
    }
    if (!Found->is_string() || Found->get<std::string>().empty())
    {
        return Fail(FJsonSource::Child(Pointer, "name"), std::string(What) + " name must be a non-empty string");
    }
    OutName = Found->get<std::string>();
    return true;
}

// Returns null after recording the error. A class that comes back is registered, derives from
// BaseClass and is not abstract, so callers can go on to create an object of it.
UClass* FLevelBuilder::ReadClass(const FJson& Entry, const std::string& Pointer, UClass* BaseClass, const char* What)
{
    const auto Found = Entry.find("class");
    if (Found == Entry.end())
    {
        Fail(Pointer, std::string(What) + " needs a \"class\"");
        return nullptr;
    }
    const std::string ClassPointer = FJsonSource::Child(Pointer, "class");
    if (!Found->is_string())
    {
        Fail(ClassPointer, "\"class\" must be a class name");
        return nullptr;
    }
    const std::string Name = Found->get<std::string>();
    UClass* Class = UClass::FindClass(FName(Name.c_str()));
    if (!Class)
    {
        std::string Hint;
        // Only hints when dropping the first letter gives a registered class: "AActor" suggests
        // "Actor" if that name is found, but a plain typing mistake gets no hint.
        if (Name.size() > 1 && (Name[0] == 'A' || Name[0] == 'U') && UClass::FindClass(FName(Name.substr(1).c_str())))
        {
            Hint = " (class names have no prefix: '" + Name.substr(1) + "')";
        }
        Fail(ClassPointer, "unknown class '" + Name + "'" + Hint);
        return nullptr;
    }
    if (!Class->IsChildOf(BaseClass))
    {
        Fail(ClassPointer, "class '" + Name + "' is not an " + BaseClass->GetName().ToStdString());
        return nullptr;
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        Fail(ClassPointer, "class '" + Name + "' is abstract");
        return nullptr;
    }
    return Class;
}

// Two passes over the actors: all are spawned before any gets components or properties. Importing
// a property value therefore finds every actor of the level in the world, whatever the order in
// the file.
bool FLevelBuilder::Build()
{
    const FJson& Root = Source.GetRoot();
    if (!RequireObject(Root, "", "the level") || !CheckKeys(Root, "", "the level", {"world", "actors"}))
    {
        return false;
    }
    // World settings come first, so gravity and channel defaults are in place before the first
    // actor is spawned.
    if (const auto Settings = Root.find("world"); Settings != Root.end() && !ReadWorldSettings(*Settings, "/world"))
    {
        return false;
    }
    const auto Actors = Root.find("actors");
    if (Actors == Root.end())
    {
        // A level without "actors" is valid and leaves the world without level actors.
        return true;
    }
    if (!Actors->is_array())
    {
        return Fail("/actors", "\"actors\" must be an array");
    }
    for (size_t Index = 0; Index < Actors->size(); ++Index)
    {
        // Starts each actor with an empty error, so no name from the previous entry ends up in
        // this one's message. Fail also relies on Line being 0 here.
        Error = FLevelError();
        if (!SpawnActor((*Actors)[Index], FJsonSource::Child("/actors", Index)))
        {
            return false;
        }
    }
    for (const FPendingActor& Item : Pending)
    {
        Error = FLevelError();
        // Spawning is over, so the name now comes from the actor itself and not from the JSON
        // entry.
        Error.Actor = Item.Actor->GetName().ToStdString();
        if (!BuildActor(Item))
        {
            return false;
        }
    }
    Error = FLevelError();
    return true;
}

// Call this only after Build has returned true. The spawns were deferred so that components and
// property values are already set when FinishSpawning runs.
void FLevelBuilder::Finish()
{
    for (const FPendingActor& Item : Pending)
    {
        Item.Actor->FinishSpawning(Item.Transform);
    }
}

bool FLevelBuilder::ReadWorldSettings(const FJson& Settings, const std::string& Pointer)
{
    if (!RequireObject(Settings, Pointer, "\"world\"") || !CheckKeys(Settings, Pointer, "\"world\"", {"gravityZ", "channels"}))
    {
        return false;
    }
    if (const auto Channels = Settings.find("channels");
        Channels != Settings.end() && !ReadChannels(*Channels, FJsonSource::Child(Pointer, "channels")))
    {
        return false;
    }
    if (const auto Gravity = Settings.find("gravityZ"); Gravity != Settings.end())
    {
        // Names the setting for the two failures below; it is cleared again once the value has
        // been stored.
        Error.Property = "gravityZ";
        const std::string GravityPointer = FJsonSource::Child(Pointer, "gravityZ");
        if (!Gravity->is_number())
        {
            return Fail(GravityPointer, "expected a number (cm/s², negative is down)");
        }
        const double GravityZ = Gravity->get<double>();
        // A JSON number is a double here, so 1e39 is valid JSON but exceeds float's limit of about
        // 3.4e38. The negated comparison would also turn down a NaN.
        if (!(std::fabs(GravityZ) <= static_cast<double>(std::numeric_limits<float>::max())))
        {
            return Fail(GravityPointer, "number out of range for float");
        }
        World.SetGravityZ(static_cast<float>(GravityZ));
        Error.Property.clear();
    }
    return true;
}

// "channels": { "ECC_GameTraceChannel4": { "name": "FishObstacle", "defaultResponse": "ECR_Ignore" } }
bool FLevelBuilder::ReadChannels(const FJson& Channels, const std::string& Pointer)
{
    if (!RequireObject(Channels, Pointer, "\"channels\""))
    {
        return false;
    }
    for (const auto& [Key, Setting] : Channels.items())
    {
        const std::string ChannelPointer = FJsonSource::Child(Pointer, Key);
        Error.Property = "channels." + Key;
        int64 Channel = 0;
        std::string Message;
        // The key is wrapped as a JSON string so that it goes through the same enum import as a
        // value would. A key that import does not accept fails with its message.
        if (!ImportEnumJson(StaticEnum<ECollisionChannel>(), FJson(Key), Channel, Message))
        {
            return Fail(ChannelPointer, Message);
        }
        if (!RequireObject(Setting, ChannelPointer, "a channel setting") ||
            !CheckKeys(Setting, ChannelPointer, "a channel setting", {"name", "defaultResponse"}))
        {
            return false;
        }
        const ECollisionChannel Typed = static_cast<ECollisionChannel>(Channel);
        // Both settings are optional, and one that is left out keeps what the channel had after
        // the reset in Load.
        if (const auto Name = Setting.find("name"); Name != Setting.end())
        {
            if (!Name->is_string() || Name->get<std::string>().empty())
            {
                return Fail(FJsonSource::Child(ChannelPointer, "name"), "a channel name must be a non-empty string");
            }
            // Channel settings are static and not held by World, which is why Load resets them
            // before each level states its own.
            FCollisionChannelSettings::SetDisplayName(Typed, FName(Name->get<std::string>().c_str()));
        }
        if (const auto Response = Setting.find("defaultResponse"); Response != Setting.end())
        {
            int64 Value = 0;
            if (!ImportEnumJson(StaticEnum<ECollisionResponse>(), *Response, Value, Message))
            {
                return Fail(FJsonSource::Child(ChannelPointer, "defaultResponse"), Message);
            }
            FCollisionChannelSettings::SetDefaultResponse(Typed, static_cast<ECollisionResponse>(Value));
        }
    }
    Error.Property.clear();
    return true;
}

// Checks the whole entry before spawning, so a bad name, class or transform leaves no actor
// behind. The entry's components and properties are left for BuildActor.
bool FLevelBuilder::SpawnActor(const FJson& Entry, const std::string& Pointer)
{
    if (!RequireObject(Entry, Pointer, "an actor"))
    {
        return false;
    }
    std::string Name;
    // Picks up the name ahead of the checks, so that even an unknown key or a missing class is
    // reported with the actor it belongs to.
    if (Entry.contains("name") && Entry["name"].is_string())
    {
        Error.Actor = Entry["name"].get<std::string>();
    }
    if (!CheckKeys(Entry, Pointer, "an actor", {"class", "name", "location", "rotation", "scale", "properties", "components"}) ||
        !ReadName(Entry, Pointer, "an actor", Name))
    {
        return false;
    }
    UClass* Class = ReadClass(Entry, Pointer, AActor::StaticClass(), "an actor");
    FTransform Transform;
    if (!Class || !ReadTransform(Entry, Pointer, Transform))
    {
        return false;
    }
    // Must come before the spawn, or the lookup would find the new actor itself.
    if (Resolver.FindActor(FString(Name)))
    {
        return Fail(FJsonSource::Child(Pointer, "name"), "a second actor named '" + Name + "' (names are unique in a level)");
    }
    FActorSpawnParameters Parameters;
    Parameters.Name = FName(Name.c_str());
    // Holds back construction until Finish, when the values from the file are in place.
    Parameters.bDeferConstruction = true;
    AActor* Actor = World.SpawnActor(Class, &Transform, Parameters);
    if (!Actor)
    {
        return Fail(Pointer, "cannot spawn an actor of class '" + Class->GetName().ToStdString() + "'");
    }
    // Keeping the address of Entry works because it refers to an element of the source's tree,
    // which the builder only reads.
    Pending.push_back({Actor, Transform, &Entry, Pointer});
    return true;
}

// Keys that are missing keep the identity values: no offset, no rotation and a scale of one.
bool FLevelBuilder::ReadTransform(const FJson& Entry, const std::string& Pointer, FTransform& OutTransform)
{
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    FVector Scale = FVector::OneVector;
    // Each row pairs a key with the struct type that drives the import and an untyped pointer to
    // the local it fills. The type and the local must agree, since the compiler cannot check a
    // void pointer.
    const std::pair<const char*, std::pair<UScriptStruct*, void*>> Parts[] = {
        {"location", {TBaseStructure<FVector>::Get(), &Location}},
        {"rotation", {TBaseStructure<FRotator>::Get(), &Rotation}},
        {"scale", {TBaseStructure<FVector>::Get(), &Scale}},
    };
    for (const auto& [Key, Target] : Parts)
    {
        const auto Found = Entry.find(Key);
        std::string Message;
        if (Found != Entry.end() && !ImportStructJson(Target.first, Target.second, *Found, Context, Message))
        {
            Error.Property = Key;
            return Fail(FJsonSource::Child(Pointer, Key), Message);
        }
    }
    OutTransform = FTransform(Rotation, Location, Scale);
    return true;
}

// The order matters: the root, then all listed components, then the actor's properties, then those
// of the components. By the time any property is imported, every component in the entry exists.
bool FLevelBuilder::BuildActor(const FPendingActor& Item)
{
    AActor& Actor = *Item.Actor;
    const FJson& Entry = *Item.Entry;
    // A transform needs a scene component to hold it. An actor whose class brings no root gets a
    // default one, but only if the entry states a part of the transform.
    if ((Entry.contains("location") || Entry.contains("rotation") || Entry.contains("scale")) && !Actor.GetRootComponent())
    {
        EnsureRoot(Actor);
    }
    std::vector<FCreatedComponent> Created;
    if (const auto Components = Entry.find("components"); Components != Entry.end())
    {
        const std::string Pointer = FJsonSource::Child(Item.Pointer, "components");
        if (!Components->is_array())
        {
            return Fail(Pointer, "\"components\" must be an array");
        }
        for (size_t Index = 0; Index < Components->size(); ++Index)
        {
            if (!CreateComponent(Actor, (*Components)[Index], FJsonSource::Child(Pointer, Index), Created))
            {
                return false;
            }
        }
    }
    if (!ApplyProperties(Actor, Entry, Item.Pointer))
    {
        return false;
    }
    for (const FCreatedComponent& Made : Created)
    {
        // CreateComponent cleared the name when it finished, so it is set again for errors in this
        // component's properties.
        Error.Component = Made.Component->GetName().ToStdString();
        if (!ApplyProperties(*Made.Component, *Made.Entry, Made.Pointer))
        {
            return false;
        }
    }
    Error.Component.clear();
    return true;
}

// Adds to OutCreated either a new component or a matching one that the actor already has.
// Properties are not touched here; BuildActor applies them from that list later.
bool FLevelBuilder::CreateComponent(AActor& Actor, const FJson& Entry, const std::string& Pointer, std::vector<FCreatedComponent>& OutCreated)
{
    if (!RequireObject(Entry, Pointer, "a component"))
    {
        return false;
    }
    if (Entry.contains("name") && Entry["name"].is_string())
    {
        Error.Component = Entry["name"].get<std::string>();
    }
    std::string Name;
    if (!CheckKeys(Entry, Pointer, "a component", {"class", "name", "attachTo", "properties"}) || !ReadName(Entry, Pointer, "a component", Name))
    {
        return false;
    }
    UClass* Class = ReadClass(Entry, Pointer, UActorComponent::StaticClass(), "a component");
    if (!Class)
    {
        return false;
    }
    // The parent first: attaching to "root" may create the default root, whose name is then taken.
    USceneComponent* Parent = nullptr;
    const bool bScene = Class->IsChildOf(USceneComponent::StaticClass());
    if (bScene)
    {
        Parent = FindAttachParent(Actor, Entry, Pointer);
        if (!Parent)
        {
            // FindAttachParent has already recorded the error.
            return false;
        }
    }
    else if (Entry.contains("attachTo"))
    {
        return Fail(FJsonSource::Child(Pointer, "attachTo"),
            "class '" + Class->GetName().ToStdString() + "' is not a scene component and cannot be attached");
    }
    for (UActorComponent* Existing : Actor.GetComponents())
    {
        // FName values are compared, not strings, so the clash is judged by the engine's own rules
        // for equal names.
        if (Existing->GetFName() == FName(Name.c_str()))
        {
            // A component the actor's class made itself takes the entry's properties.
            if (Existing->HasAnyFlags(RF_DefaultSubObject) && Existing->IsA(Class) && !Entry.contains("attachTo"))
            {
                OutCreated.push_back({Existing, &Entry, Pointer});
                Error.Component.clear();
                return true;
            }
            return Fail(FJsonSource::Child(Pointer, "name"), "the actor already has a component named '" + Name + "'");
        }
    }
    UActorComponent* Component = NewObject<UActorComponent>(&Actor, Class, FName(Name.c_str()));
    check(Component != nullptr);
    if (bScene)
    {
        // The cast is sound because bScene was derived from the same Class the component was made
        // from.
        static_cast<USceneComponent*>(Component)->SetupAttachment(Parent);
    }
    OutCreated.push_back({Component, &Entry, Pointer});
    Error.Component.clear();
    return true;
}

// Returns null only after recording an error. Leaving out "attachTo" means the same as "root", so
// a component cannot stay unattached by omission.
USceneComponent* FLevelBuilder::FindAttachParent(AActor& Actor, const FJson& Entry, const std::string& Pointer)
{
    const auto Found = Entry.find("attachTo");
    if (Found == Entry.end() || (Found->is_string() && Found->get<std::string>() == RootKeyword))
    {
        return EnsureRoot(Actor);
    }
    const std::string AttachPointer = FJsonSource::Child(Pointer, "attachTo");
    if (!Found->is_string())
    {
        Fail(AttachPointer, "\"attachTo\" must be \"root\" or the name of a scene component of the actor");
        return nullptr;
    }
    const FName ParentName(Found->get<std::string>().c_str());
    // Searches the components present so far, both those of the actor's class and those made from
    // earlier entries. That is why a parent has to be listed before its children.
    for (UActorComponent* Existing : Actor.GetComponents())
    {
        if (Existing->GetFName() == ParentName)
        {
            if (USceneComponent* Scene = Cast<USceneComponent>(Existing))
            {
                return Scene;
            }
            Fail(AttachPointer, "component '" + Found->get<std::string>() + "' is not a scene component");
            return nullptr;
        }
    }
    Fail(AttachPointer, "the actor has no component named '" + Found->get<std::string>() + "' (list a parent before its children)");
    return nullptr;
}

// Creates a root at most once per actor: the first call sets it and later calls return it. The
// actor is passed as the new component's outer.
USceneComponent* FLevelBuilder::EnsureRoot(AActor& Actor)
{
    if (USceneComponent* Root = Actor.GetRootComponent())
    {
        return Root;
    }
    USceneComponent* Root = NewObject<USceneComponent>(&Actor, USceneComponent::StaticClass(), FName(DefaultRootName));
    Actor.SetRootComponent(Root);
    return Root;
}

// Writes the values one by one and stops at the first that fails, so earlier ones stay set on the
// object. That does no lasting harm, as the failure makes Load release the whole world.
bool FLevelBuilder::ApplyProperties(UObject& Object, const FJson& Entry, const std::string& Pointer)
{
    const auto Properties = Entry.find("properties");
    if (Properties == Entry.end())
    {
        return true;
    }
    const std::string PropertiesPointer = FJsonSource::Child(Pointer, "properties");
    if (!RequireObject(*Properties, PropertiesPointer, "\"properties\""))
    {
        return false;
    }
    UClass* Class = Object.GetClass();
    for (const auto& [Key, Value] : Properties->items())
    {
        const std::string KeyPointer = FJsonSource::Child(PropertiesPointer, Key);
        Error.Property = Key;
        // Looks the key up by its reflected name, so the property's own type decides how the JSON
        // value is read.
        FProperty* Property = Class->FindPropertyByName(FName(Key.c_str()));
        if (!Property)
        {
            return Fail(KeyPointer, "unknown property '" + Key + "' of class '" + Class->GetName().ToStdString() + "'");
        }
        std::string Message;
        if (!Property->ImportJson(Property->ContainerPtrToValuePtr(&Object), Value, Context, Message))
        {
            // Has to come before Fail, which fills in the line only while it is still 0. The
            // message is passed without the type name, which is added afterwards for the reader.
            Error.Line = DeepestLine(Value, KeyPointer, Message);
            return Fail(KeyPointer, Message + " (" + std::string(*Property->GetCPPType()) + ")");
        }
    }
    Error.Property.clear();
    return true;
}

// Follows the "element 2: Length: ..." prefix of an import message into the value,
// to the line of the innermost element or field it names.
int FLevelBuilder::DeepestLine(const FJson& Value, std::string Pointer, const std::string& Message) const
{
    // The property's own line is the fallback if the message names nothing deeper.
    int Line = Source.LineOf(Pointer);
    const FJson* Node = &Value;
    size_t Start = 0;
    // For "element 2: Length: expected a number" on an array of objects, the first round steps
    // into item 2 and the second into its "Length". No further ": " follows, so the line of that
    // field is returned.
    for (size_t Colon = Message.find(": "); Colon != std::string::npos; Colon = Message.find(": ", Start))
    {
        const std::string Step = Message.substr(Start, Colon - Start);
        const std::string ElementPrefix = "element ";
        size_t Index = 0;
        // Requires a number after the prefix and an index inside the array, so a message that does
        // not fit the value cannot lead outside it.
        if (Node->is_array() && Step.rfind(ElementPrefix, 0) == 0 &&
            std::from_chars(Step.data() + ElementPrefix.size(), Step.data() + Step.size(), Index).ec == std::errc() && Index < Node->size())
        {
            Node = &(*Node)[Index];
            Pointer = FJsonSource::Child(Pointer, Index);
        }
        else if (Node->is_object() && Node->contains(Step))
        {
            Node = &(*Node)[Step];
            Pointer = FJsonSource::Child(Pointer, Step);
        }
        else
        {
            // This part is ordinary message text that happens to contain ": ", so the last line
            // found stands.
            break;
        }
        if (const int Inner = Source.LineOf(Pointer); Inner > 0)
        {
            // A nested value without a known line keeps the line of the value around it.
            Line = Inner;
        }
        Start = Colon + 2;
    }
    return Line;
}
} // namespace

FHostLevel::~FHostLevel()
{
    Release();
}

// The resolver was made from the world, so it goes first. With nothing loaded this changes
// nothing, which lets Load, its failure path and the destructor all call it.
void FHostLevel::Release()
{
    Resolver.reset();
    if (World)
    {
        UWorld::DestroyWorld(World);
        World = nullptr;
    }
    NumLevelActors = 0;
}

// OutError is written only on failure. The previous level is gone in either case, since it is
// released before the new file is even read.
bool FHostLevel::Load(const std::string& Path, FLevelError& OutError)
{
    Release();
    std::string Text;
    if (!ReadFile(Path, Text))
    {
        OutError = FLevelError();
        OutError.Message = "cannot read the level file";
        return false;
    }
    FJsonSource Source;
    std::string ParseError;
    int ParseLine = 0;
    if (!Source.Parse(Text, ParseError, ParseLine))
    {
        OutError = FLevelError();
        OutError.Message = "malformed JSON: " + ParseError;
        OutError.Line = ParseLine;
        return false;
    }
    // Channel settings are the project's; each level states its own, from the engine defaults.
    FCollisionChannelSettings::Reset();
    World = UWorld::CreateWorld(EWorldType::Game);
    // Made absolute before the file name is cut off, because a bare "level.json" has an empty
    // parent path. This way it yields the current folder.
    const std::filesystem::path AssetRoot = std::filesystem::absolute(std::filesystem::path(Path)).parent_path();
    Resolver = std::make_unique<FObjectResolver>(*World, AssetRoot);
    FLevelBuilder Builder(Source, *World, *Resolver);
    if (!Builder.Build())
    {
        // Copies the error out before the world is released and the builder goes out of scope.
        OutError = Builder.Error;
        Release();
        return false;
    }
    Builder.Finish();
    NumLevelActors = Builder.NumActors();
    // Play begins only after all actors have finished spawning, so none of them starts while
    // another is still waiting for its values.
    World->InitWorld();
    World->BeginPlay();
    return true;
}
