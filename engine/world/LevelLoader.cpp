/*
 * Turns a JSON level file into a running world. Load parses the text and hands it to a builder
 * that works in two phases: Build checks the document while it spawns deferred actors and makes
 * their components, and Finish, called only after Build succeeds, completes the actors and links
 * them. Faults come back as false with the details in the builder's Error; the loader then tears
 * down the partly built world and undefines the content classes of this load. The order of the
 * passes matters, because later ones look up by name what earlier ones made.
 */
#include "world/LevelLoader.h"

#include "object/Class.h"
#include "object/ContentClass.h"
#include "object/ContentPath.h"
#include "object/JsonDocument.h"
#include "object/PropertyImport.h"
#include "object/PropertyTypes.h"
#include "physics/CollisionChannel.h"
#include "world/Actor.h"
#include "world/Pawn.h"
#include "world/PlayerCameraManager.h"
#include "world/PlayerController.h"
#include "world/SceneComponent.h"
#include "world/ScriptCall.h"
#include "world/World.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace
{
using FJson = nlohmann::json;
using FJsonPath = std::vector<FImportPathStep>;

const char* const DefaultRootName = "DefaultSceneRoot";
// FindAttachParent tests for this word before it compares component names, so in a component's
// "attachTo" it means the actor's root component, whatever that component is called.
const char* const RootKeyword = "root";
// Largest world gravity either way, cm/s² (about 100 g).
constexpr double MaxGravityZ = 100000.0;

// The path is taken by value, so the caller's own path stays as it was and can be extended again
// for the next key. Index -1 marks a step into an object by key.
FJsonPath Child(FJsonPath Path, const std::string& Key)
{
    Path.push_back(FImportPathStep{Key, -1});
    return Path;
}

// An array step has an empty name and a zero-based index: the steps "actors" and 2 lead to the
// third actor.
FJsonPath Child(FJsonPath Path, size_t Index)
{
    Path.push_back(FImportPathStep{std::string(), static_cast<int64>(Index)});
    return Path;
}

// Importers report a path that starts at the value they were given; this puts it behind the place
// of that value in the document. The steps "actors", 2, "location" with the tail "X" lead to the X
// of the third actor's location.
FJsonPath Join(FJsonPath Path, const std::vector<FImportPathStep>& Tail)
{
    Path.insert(Path.end(), Tail.begin(), Tail.end());
    return Path;
}

// Binary mode keeps the bytes as they are on disk. An empty file counts as read and gives an empty
// text, which is then left to the JSON parser to judge.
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

bool HasControlCharacter(const std::string& Text)
{
    for (const char Character : Text)
    {
        // Where char is signed, the bytes of a UTF-8 letter, such as 0xC3 0xA9, are negative and
        // would compare as less than 0x20. The cast keeps such names allowed.
        const unsigned char Byte = static_cast<unsigned char>(Character);
        if (Byte < 0x20 || Byte == 0x7f)
        {
            return true;
        }
    }
    return false;
}

// A component made from the level file, waiting for its properties.
struct FCreatedComponent
{
    UActorComponent* Component = nullptr;
    // Points into the parsed document, so the record is usable only while that document exists.
    const FJson* Entry = nullptr;
    FJsonPath Path;
};

// An actor spawned deferred, waiting for FinishSpawning, and what the level places it with.
struct FPendingActor
{
    AActor* Actor = nullptr;
    // Given to SpawnActor and again to FinishSpawning, so both stages of the deferred spawn use
    // the same placement.
    FTransform Transform;
    const FJson* Entry = nullptr;
    FJsonPath Path;
    std::vector<FCreatedComponent> Components; // the entry's components, waiting for their properties
    // ReadPlacement fills this in, and also reads it on other actors to follow attachments that
    // Finish has yet to make.
    USceneComponent* AttachParent = nullptr;   // "attachTo": another actor's component
    APawn* Possess = nullptr;                  // a player controller's "possess"
    AActor* ViewTarget = nullptr;              // a player controller's "viewTarget"
    // Tells a stated rotation of zero from no "controlRotation" at all; in the second case Finish
    // leaves the controller's rotation alone.
    bool bHasControlRotation = false;
    FRotator ControlRotation; // degrees
};

// Builds the level's actors into a world that has not begun play. Each step
// returns false after setting Error.
class FLevelBuilder
{
public:
    // The document, world and resolver are held by reference and must outlive every use of them.
    // After a failed load, Load releases the world and resolver first and from then on touches
    // only the builder's list of created classes.
    FLevelBuilder(const FJsonDocument& InDocument, UWorld& InWorld, FObjectResolver& InResolver)
        : Document(InDocument), World(InWorld), Resolver(InResolver), Context(InResolver.MakeImportContext())
    {
    }

    bool Build();
    void Finish();
    int32 NumActors() const { return static_cast<int32>(Pending.size()); }

    // Steps put the actor, component or property concerned in here before work that can fail, and
    // Fail adds the message and line. Names have to be cleared or the whole record reset
    // afterwards, or a later fault would be blamed on the wrong object.
    FLevelError Error;
    // Passed to each Define call to collect the classes, so that Load can undefine them when the
    // level is refused.
    std::vector<UClass*> CreatedClasses; // content classes this load defined
    std::vector<FTimedCall> Calls;       // the level's timed calls, checked

private:
    bool Fail(const FJsonPath& Path, std::string Message);
    bool CheckKeys(const FJson& Object, const FJsonPath& Path, const char* What, std::initializer_list<const char*> Allowed);
    bool RequireObject(const FJson& Value, const FJsonPath& Path, const char* What);
    bool ReadName(const FJson& Entry, const FJsonPath& Path, const char* What, std::string& OutName);
    UClass* ReadClass(const FJson& Entry, const FJsonPath& Path, UClass* BaseClass, const char* What);

    bool ReadWorldSettings(const FJson& Settings, const FJsonPath& Path);
    bool ReadPlayerPawn(const FJson& Settings, const FJsonPath& Path);
    bool ReadClassFiles(const FJson& Files, const FJsonPath& Path);
    bool DefineClasses(const FJson& Definitions, const FJsonDocument& Source, const FJsonPath& Path, const std::filesystem::path& Directory);
    bool ReadChannels(const FJson& Channels, const FJsonPath& Path);
    bool ReadCalls(const FJson& Entries, const FJsonPath& Path);
    bool ReadCall(const FJson& Entry, const FJsonPath& Path);
    bool SpawnActor(const FJson& Entry, const FJsonPath& Path);
    bool ReadTransform(const FJson& Entry, const FJsonPath& Path, FTransform& OutTransform);
    bool BuildActor(FPendingActor& Item);
    bool ApplyAllProperties(const FPendingActor& Item);
    bool ReadPlacement(FPendingActor& Item);
    bool CreateRoot(AActor& Actor, const FJson& Components, const FJsonPath& Path, std::vector<FCreatedComponent>& OutCreated);
    bool CreateComponent(AActor& Actor, const FJson& Entry, const FJsonPath& Path, std::vector<FCreatedComponent>& OutCreated);
    USceneComponent* FindAttachParent(AActor& Actor, const FJson& Entry, const FJsonPath& Path);
    USceneComponent* EnsureRoot(AActor& Actor);
    bool ApplyProperties(UObject& Object, const FJson& Entry, const FJsonPath& Path);

    const FJsonDocument& Document;
    UWorld& World;
    FObjectResolver& Resolver;
    FImportContext Context;
    // In file order. It grows only while Build spawns actors; the later passes hold references to
    // its elements and compare their addresses, so nothing may be added during them.
    std::vector<FPendingActor> Pending;
};

// Looks the path up in the level document and leaves the other parts of Error as the caller set
// them. The false result allows "return Fail(...)"; methods that return a pointer call it and then
// return null themselves. Faults inside a class file need their File and Line set separately,
// since the path would lead nowhere sensible here.
bool FLevelBuilder::Fail(const FJsonPath& Path, std::string Message)
{
    Error.Message = std::move(Message);
    Error.Line = Document.LineOf(Path);
    return false;
}

// Makes a misspelt key an error instead of a setting that silently does nothing. Callers put it
// after RequireObject in the same || chain, so it runs only on a JSON object.
bool FLevelBuilder::CheckKeys(const FJson& Object, const FJsonPath& Path, const char* What, std::initializer_list<const char*> Allowed)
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
            return Fail(Child(Path, Key), "unknown key '" + Key + "' in " + What + " (expected " + JoinKeys(Allowed) + ")");
        }
    }
    return true;
}

bool FLevelBuilder::RequireObject(const FJson& Value, const FJsonPath& Path, const char* What)
{
    return Value.is_object() || Fail(Path, std::string(What) + " must be a JSON object");
}

// OutName is written only on success. A missing name is reported at the entry itself, as there is
// no line for the key; a bad name is reported at its own line.
bool FLevelBuilder::ReadName(const FJson& Entry, const FJsonPath& Path, const char* What, std::string& OutName)
{
    const auto Found = Entry.find("name");
    if (Found == Entry.end())
    {
        return Fail(Path, std::string(What) + " needs a \"name\"");
    }
    if (!Found->is_string() || Found->get<std::string>().empty())
    {
        return Fail(Child(Path, "name"), std::string(What) + " name must be a non-empty string");
    }
    // A name is cut at a NUL when it becomes an FName, so two different texts could name one object.
    if (HasControlCharacter(Found->get<std::string>()))
    {
        return Fail(Child(Path, "name"), std::string(What) + " name must not hold control characters");
    }
    OutName = Found->get<std::string>();
    return true;
}

// Yields a class only if it exists, derives from BaseClass and is not abstract. On null the fault
// is already recorded, so callers return at once without calling Fail again and overwriting the
// message.
UClass* FLevelBuilder::ReadClass(const FJson& Entry, const FJsonPath& Path, UClass* BaseClass, const char* What)
{
    const auto Found = Entry.find("class");
    if (Found == Entry.end())
    {
        Fail(Path, std::string(What) + " needs a \"class\"");
        return nullptr;
    }
    const FJsonPath ClassPath = Child(Path, "class");
    if (!Found->is_string())
    {
        Fail(ClassPath, "\"class\" must be a class name");
        return nullptr;
    }
    const std::string Name = Found->get<std::string>();
    if (HasControlCharacter(Name))
    {
        Fail(ClassPath, "a class name must not hold control characters");
        return nullptr;
    }
    UClass* Class = UClass::FindClass(FName(Name.c_str()));
    if (!Class)
    {
        std::string Hint;
        // For "AActor" the lookup fails, but "Actor" without the first letter is found, so the
        // message can suggest it. The length test keeps a lone "A" from being looked up as an
        // empty name.
        if (Name.size() > 1 && (Name[0] == 'A' || Name[0] == 'U') && UClass::FindClass(FName(Name.substr(1).c_str())))
        {
            Hint = " (class names have no prefix: '" + Name.substr(1) + "')";
        }
        Fail(ClassPath, "unknown class '" + Name + "'" + Hint);
        return nullptr;
    }
    if (!Class->IsChildOf(BaseClass))
    {
        Fail(ClassPath, "class '" + Name + "' is not an " + BaseClass->GetName().ToStdString());
        return nullptr;
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        Fail(ClassPath, "class '" + Name + "' is abstract");
        return nullptr;
    }
    return Class;
}

// Runs the passes in order of dependence: world settings, class files, the level's own classes,
// the player pawn's class, then spawning, components, properties with placements, and timed calls.
// "world" is visited twice because its pawn class may be a content class defined in between.
// Actors stay unfinished in Pending until Finish; the first fault ends the build and leaves the
// clean-up to Load.
bool FLevelBuilder::Build()
{
    const FJson& Root = Document.GetRoot();
    if (!RequireObject(Root, {}, "the level") || !CheckKeys(Root, {}, "the level", {"world", "classFiles", "classes", "actors", "calls"}))
    {
        return false;
    }
    if (const auto Settings = Root.find("world"); Settings != Root.end() && !ReadWorldSettings(*Settings, {FImportPathStep{"world", -1}}))
    {
        return false;
    }
    if (const auto Files = Root.find("classFiles"); Files != Root.end() && !ReadClassFiles(*Files, {FImportPathStep{"classFiles", -1}}))
    {
        return false;
    }
    if (const auto Classes = Root.find("classes");
        Classes != Root.end() && !DefineClasses(*Classes, Document, {FImportPathStep{"classes", -1}}, Resolver.GetAssetRoot()))
    {
        return false;
    }
    if (const auto Settings = Root.find("world"); Settings != Root.end() && !ReadPlayerPawn(*Settings, {FImportPathStep{"world", -1}}))
    {
        return false;
    }
    const auto Actors = Root.find("actors");
    const FJsonPath ActorsPath{FImportPathStep{"actors", -1}};
    if (Actors != Root.end() && !Actors->is_array())
    {
        return Fail(ActorsPath, "\"actors\" must be an array");
    }
    // A level without "actors" is valid and simply has none. The empty array is a named local
    // because ActorList may refer to it throughout the loop.
    const FJson NoActors = FJson::array();
    const FJson& ActorList = Actors == Root.end() ? NoActors : *Actors;
    for (size_t Index = 0; Index < ActorList.size(); ++Index)
    {
        // SpawnActor leaves the actor's name in Error even when it succeeds, so each entry starts
        // from a fresh record.
        Error = FLevelError();
        if (!SpawnActor(ActorList[Index], Child(ActorsPath, Index)))
        {
            return false;
        }
    }
    for (FPendingActor& Item : Pending)
    {
        Error = FLevelError();
        Error.Actor = Item.Actor->GetName().ToStdString();
        if (!BuildActor(Item))
        {
            return false;
        }
    }
    // Properties and placements may name components, so every actor has its components (and its root) first.
    for (FPendingActor& Item : Pending)
    {
        Error = FLevelError();
        Error.Actor = Item.Actor->GetName().ToStdString();
        if (!ApplyAllProperties(Item) || !ReadPlacement(Item))
        {
            return false;
        }
    }
    Error = FLevelError();
    // Calls are checked against the level's actors, complete with their components.
    if (const auto Entries = Root.find("calls"); Entries != Root.end() && !ReadCalls(*Entries, {FImportPathStep{"calls", -1}}))
    {
        return false;
    }
    return true;
}

// Requires a successful Build, because the links it makes were looked up and checked there;
// nothing here can report a fault. All actors are completed in one loop before the next loop links
// them, so a link may point to an actor that stands later in the file.
void FLevelBuilder::Finish()
{
    for (const FPendingActor& Item : Pending)
    {
        Item.Actor->FinishSpawning(Item.Transform);
    }
    // Every actor is complete (a player controller has its camera) before the placements.
    for (const FPendingActor& Item : Pending)
    {
        if (Item.AttachParent)
        {
            // The level's location, rotation and scale are then relative to the parent.
            Item.Actor->AttachToComponent(Item.AttachParent, FAttachmentTransformRules::KeepRelativeTransform);
        }
        // Skipping actors that are not controllers loses nothing: ReadPlacement has already
        // refused "possess", "controlRotation" and "viewTarget" on them.
        APlayerController* Controller = Cast<APlayerController>(Item.Actor);
        if (!Controller)
        {
            continue;
        }
        if (Item.Possess)
        {
            Controller->Possess(Item.Possess);
        }
        // Set after possession, so the level's rotation is the one that stands even if possessing
        // the pawn changes it.
        if (Item.bHasControlRotation)
        {
            Controller->SetControlRotation(Item.ControlRotation);
        }
        // The view target is applied through the camera manager, so a controller without one goes
        // without it and no error is raised.
        if (Item.ViewTarget && Controller->PlayerCameraManager)
        {
            Controller->PlayerCameraManager->SetViewTarget(Item.ViewTarget);
        }
    }
}

// "attachTo": "Actor" or "Actor.Component"; a player controller's "possess", "controlRotation", "viewTarget".
bool FLevelBuilder::ReadPlacement(FPendingActor& Item)
{
    // Links are only looked up, checked and stored in Item here. Making them has to wait for
    // Finish, since the actors are still unfinished.
    const FJson& Entry = *Item.Entry;
    std::string Message;
    if (const auto Attach = Entry.find("attachTo"); Attach != Entry.end())
    {
        const FJsonPath AttachPath = Child(Item.Path, "attachTo");
        if (!Attach->is_string() || Attach->get<std::string>().empty())
        {
            return Fail(AttachPath, "\"attachTo\" names another actor, or one of its components as \"Actor.Component\"");
        }
        const std::string Target = Attach->get<std::string>();
        // The dot decides what is looked up: "Turret" means that actor's root component, while
        // "Turret.Barrel" means the named component.
        if (Target.find('.') == std::string::npos)
        {
            AActor* Parent = Resolver.FindActor(FString(Target));
            Item.AttachParent = Parent ? Parent->GetRootComponent() : nullptr;
            if (!Parent || !Item.AttachParent)
            {
                return Fail(AttachPath, Parent ? "actor '" + Target + "' has no root component" : "no actor named '" + Target + "'");
            }
        }
        else
        {
            Item.AttachParent = Cast<USceneComponent>(Resolver.FindComponent(FString(Target), USceneComponent::StaticClass(), Message));
            if (!Item.AttachParent)
            {
                return Fail(AttachPath, Message);
            }
        }
        // Catches the direct case, such as the Turret attaching to "Turret.Barrel". The test comes
        // after the lookup because only the component found shows which actor owns it.
        if (Item.AttachParent->GetOwner() == Item.Actor || !Item.Actor->GetRootComponent())
        {
            return Fail(AttachPath,
                Item.AttachParent->GetOwner() == Item.Actor ? "an actor cannot be attached to itself" : "the actor has no root component to attach");
        }
        // Up the parents, through the attachments this level makes at the end as well.
        const auto PendingParentOf = [this](const USceneComponent* Component) -> const USceneComponent* {
            // Matches on root components because Finish attaches an actor by its root. A component
            // inside an actor is first followed up to that root through its existing parents.
            for (const FPendingActor& Other : Pending)
            {
                if (Other.Actor->GetRootComponent() == Component)
                {
                    return Other.AttachParent;
                }
            }
            return nullptr;
        };
        // Say A attaches to B and B to A. When A is handled, B has no stored parent yet and the
        // walk ends. When B is handled, the walk goes from A's root through A's stored parent to
        // B's root, which B owns, so the loop is reported on B. The last link to close a loop is
        // thus the one refused, and the walk cannot go round for ever.
        for (const USceneComponent* Above = Item.AttachParent; Above;
             Above = Above->GetAttachParent() ? Above->GetAttachParent() : PendingParentOf(Above))
        {
            if (Above->GetOwner() == Item.Actor)
            {
                return Fail(AttachPath, "attaching to '" + Target + "' would make a loop");
            }
        }
    }
    const bool bController = Item.Actor->IsA(APlayerController::StaticClass());
    for (const char* Key : {"possess", "controlRotation", "viewTarget"})
    {
        if (Entry.contains(Key) && !bController)
        {
            return Fail(Child(Item.Path, Key), std::string("\"") + Key + "\" is for a player controller");
        }
    }
    if (const auto Pawn = Entry.find("possess"); Pawn != Entry.end())
    {
        // A value that is not a string and a name that matches no actor both give a null Target
        // and share one message; an actor that is found but is no pawn gets the other.
        AActor* Target = Pawn->is_string() ? Resolver.FindActor(FString(Pawn->get<std::string>())) : nullptr;
        Item.Possess = Cast<APawn>(Target);
        if (!Item.Possess)
        {
            return Fail(
                Child(Item.Path, "possess"), Target ? "'" + Pawn->get<std::string>() + "' is not a pawn" : "\"possess\" names a pawn of the level");
        }
        // Only controllers handled earlier in this pass have their pawn stored, so the later of
        // the two in the file gets the error.
        for (const FPendingActor& Other : Pending)
        {
            if (&Other != &Item && Other.Possess == Item.Possess)
            {
                return Fail(Child(Item.Path, "possess"), "pawn '" + Pawn->get<std::string>() + "' is possessed by two controllers");
            }
        }
    }
    if (const auto Rotation = Entry.find("controlRotation"); Rotation != Entry.end())
    {
        FImportError ImportError;
        // The importer's path starts inside the rotation, so it is joined to the key's path to
        // report the line of the faulty part.
        if (!ImportStructJson(TBaseStructure<FRotator>::Get(), &Item.ControlRotation, *Rotation, Context, ImportError))
        {
            return Fail(Join(Child(Item.Path, "controlRotation"), ImportError.Path), ImportError.ToString());
        }
        Item.bHasControlRotation = true;
    }
    if (const auto View = Entry.find("viewTarget"); View != Entry.end())
    {
        Item.ViewTarget = View->is_string() ? Resolver.FindActor(FString(View->get<std::string>())) : nullptr;
        if (!Item.ViewTarget)
        {
            return Fail(Child(Item.Path, "viewTarget"), "\"viewTarget\" names an actor of the level");
        }
    }
    return true;
}

// Values go straight into the world and the channel settings as they are read, with no undo; a
// failed load discards the whole world instead. "playerPawn" is accepted as a key here but read
// later by ReadPlayerPawn.
bool FLevelBuilder::ReadWorldSettings(const FJson& Settings, const FJsonPath& Path)
{
    if (!RequireObject(Settings, Path, "\"world\"") || !CheckKeys(Settings, Path, "\"world\"", {"gravityZ", "channels", "origin", "playerPawn"}))
    {
        return false;
    }
    // The world origin in the shared frame, cm, before any actor is placed.
    if (const auto Origin = Settings.find("origin"); Origin != Settings.end())
    {
        FImportError ImportError;
        // Imported into a local first, so a value that fails halfway never reaches the world's
        // origin.
        FIntVector Value;
        if (!ImportStructJson(TBaseStructure<FIntVector>::Get(), &Value, *Origin, Context, ImportError))
        {
            Error.Property = "origin";
            return Fail(Join(Child(Path, "origin"), ImportError.Path), ImportError.ToString());
        }
        World.OriginLocation = Value;
    }
    if (const auto Channels = Settings.find("channels"); Channels != Settings.end() && !ReadChannels(*Channels, Child(Path, "channels")))
    {
        return false;
    }
    if (const auto Gravity = Settings.find("gravityZ"); Gravity != Settings.end())
    {
        Error.Property = "gravityZ";
        const FJsonPath GravityPath = Child(Path, "gravityZ");
        if (!Gravity->is_number())
        {
            return Fail(GravityPath, "expected a number (cm/s², negative is down)");
        }
        const double GravityZ = Gravity->get<double>();
        // Both -980 and the limit -100000 pass, while 100000.5 does not. The test is written as a
        // negated <= so that a NaN, for which each comparison is false, is refused as well.
        if (!(std::fabs(GravityZ) <= MaxGravityZ))
        {
            return Fail(GravityPath, "gravity must lie within ±100000 cm/s²");
        }
        World.SetGravityZ(static_cast<float>(GravityZ));
        // Error lives on into the next steps; without this, a fault in a class file would be
        // reported as one of "gravityZ".
        Error.Property.clear();
    }
    return true;
}

// "playerPawn": the pawn class a server spawns per client; read once the content classes exist.
bool FLevelBuilder::ReadPlayerPawn(const FJson& Settings, const FJsonPath& Path)
{
    const auto Found = Settings.find("playerPawn");
    if (Found == Settings.end())
    {
        return true;
    }
    Error.Property = "playerPawn";
    const FJsonPath PawnPath = Child(Path, "playerPawn");
    if (!Found->is_string() || HasControlCharacter(Found->get<std::string>()))
    {
        return Fail(PawnPath, "\"playerPawn\" must be a class name");
    }
    const std::string Name = Found->get<std::string>();
    UClass* Class = UClass::FindClass(FName(Name.c_str()));
    // An unknown class, a class that is no pawn and an abstract class share one message. Checking
    // here means that a wrong name stops the load instead of surfacing when a player joins.
    if (!Class || !Class->IsChildOf(APawn::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        return Fail(PawnPath, "\"playerPawn\" must name a pawn class that can be spawned, not '" + Name + "'");
    }
    World.PlayerPawnClass = Class;
    Error.Property.clear();
    return true;
}

// "classFiles": [ "bullets.classes" ], each file { "classes": [ ... ] }, relative to the level.
bool FLevelBuilder::ReadClassFiles(const FJson& Files, const FJsonPath& Path)
{
    if (!Files.is_array())
    {
        return Fail(Path, "\"classFiles\" must be an array of paths");
    }
    for (size_t Index = 0; Index < Files.size(); ++Index)
    {
        const FJson& File = Files[Index];
        if (!File.is_string() || File.get<std::string>().empty())
        {
            return Fail(Child(Path, Index), "a class file is named by its path");
        }
        std::filesystem::path FilePath;
        std::string Message;
        if (!FContentPath::Resolve(Resolver.GetContentRoot(), Resolver.GetAssetRoot(), File.get<std::string>(), FilePath, Message))
        {
            return Fail(Child(Path, Index), Message);
        }
        FJsonDocument ClassFile;
        int Line = 0;
        if (!ClassFile.ParseFile(FilePath.string(), Message, Line))
        {
            // Two kinds of fault are told apart by the message. A file that cannot be read is the
            // fault of the level's entry, so the line Fail found in the level stands. Anything
            // else is a fault inside the class file, and its own name and line replace those of
            // the level.
            Fail(Child(Path, Index), Message == "cannot read the file" ? "cannot read class file " + FilePath.string() : Message);
            if (Message != "cannot read the file")
            {
                Error.File = FilePath.string();
                Error.Line = Line;
            }
            return false;
        }
        const FJson& Root = ClassFile.GetRoot();
        // Having "classes" and exactly one key together rule out any stray key beside it.
        if (!Root.is_object() || !Root.contains("classes") || Root.size() != 1)
        {
            Error.File = FilePath.string();
            Error.Message = "a class file is a JSON object with one key, \"classes\"";
            Error.Line = 1;
            return false;
        }
        // The class file's own folder is passed as the directory, whereas classes written in the
        // level get the asset root, which is the level's folder.
        if (!DefineClasses(Root["classes"], ClassFile, {FImportPathStep{"classes", -1}}, FilePath.parent_path()))
        {
            // DefineClasses has set the message and the line within the class file but does not
            // know the file's name.
            Error.File = FilePath.string();
            return false;
        }
    }
    return true;
}

// Shared by the level's own classes and by class files. Source must be the document that
// Definitions comes from, because line numbers are looked up in it and not in the level.
bool FLevelBuilder::DefineClasses(
    const FJson& Definitions, const FJsonDocument& Source, const FJsonPath& Path, const std::filesystem::path& Directory)
{
    FImportError ImportError;
    if (FContentClasses::Define(Definitions, Directory, CreatedClasses, ImportError, Resolver.GetContentRoot()))
    {
        return true;
    }
    // Taken before any step is erased below, since the lookup needs the full path.
    Error.Line = Source.LineOf(Join(Path, ImportError.Path));
    // "class 'Name': ..." in place of the element's index.
    if (!ImportError.Path.empty() && ImportError.Path.front().IsIndex())
    {
        const FJson& Entry = Definitions[static_cast<size_t>(ImportError.Path.front().Index)];
        ImportError.Path.erase(ImportError.Path.begin());
        // A fault at the steps 2, "properties", "Speed", "X" has lost its index by now. Here
        // "properties" goes too, "Speed" moves to Error.Property and "X" stays for the message. A
        // path that ends at "properties" names no single property, hence the size test.
        if (!ImportError.Path.empty() && ImportError.Path.front().Name == "properties" && ImportError.Path.size() > 1)
        {
            ImportError.Path.erase(ImportError.Path.begin());
            Error.Property = ImportError.Path.front().Name;
            ImportError.Path.erase(ImportError.Path.begin());
        }
        // The entry may itself be the malformed part, so its type and its name are tested before
        // they are read; without a usable name the message has no class prefix.
        const std::string Name = Entry.is_object() && Entry.contains("name") && Entry["name"].is_string() ? Entry["name"].get<std::string>() : "";
        Error.Message = (Name.empty() ? std::string() : "class '" + Name + "': ") + ImportError.ToString();
        return false;
    }
    Error.Message = ImportError.ToString();
    return false;
}

// "channels": { "ECC_GameTraceChannel4": { "name": "FishObstacle", "defaultResponse": "ECR_Ignore" } }
bool FLevelBuilder::ReadChannels(const FJson& Channels, const FJsonPath& Path)
{
    if (!RequireObject(Channels, Path, "\"channels\""))
    {
        return false;
    }
    for (const auto& [Key, Setting] : Channels.items())
    {
        const FJsonPath ChannelPath = Child(Path, Key);
        Error.Property = "channels." + Key;
        int64 Channel = 0;
        std::string Message;
        // The key is wrapped as a JSON string so that the importer for enum values can check it
        // too; an unknown channel name is then an error.
        if (!ImportEnumJson(StaticEnum<ECollisionChannel>(), FJson(Key), Channel, Message))
        {
            return Fail(ChannelPath, Message);
        }
        if (!RequireObject(Setting, ChannelPath, "a channel setting") ||
            !CheckKeys(Setting, ChannelPath, "a channel setting", {"name", "defaultResponse"}))
        {
            return false;
        }
        const ECollisionChannel Typed = static_cast<ECollisionChannel>(Channel);
        if (const auto Name = Setting.find("name"); Name != Setting.end())
        {
            if (!Name->is_string() || Name->get<std::string>().empty() || HasControlCharacter(Name->get<std::string>()))
            {
                return Fail(Child(ChannelPath, "name"), "a channel name must be a non-empty string without control characters");
            }
            // Settings are stored through static functions and not in the world, and take effect
            // at once. They outlast the world, which is why Load resets them before each level.
            // "name" and "defaultResponse" are independent, and one left out keeps the value from
            // that reset.
            FCollisionChannelSettings::SetDisplayName(Typed, FName(Name->get<std::string>().c_str()));
        }
        if (const auto Response = Setting.find("defaultResponse"); Response != Setting.end())
        {
            int64 Value = 0;
            if (!ImportEnumJson(StaticEnum<ECollisionResponse>(), *Response, Value, Message))
            {
                return Fail(Child(ChannelPath, "defaultResponse"), Message);
            }
            FCollisionChannelSettings::SetDefaultResponse(Typed, static_cast<ECollisionResponse>(Value));
        }
    }
    Error.Property.clear();
    return true;
}

// "calls": [ { "at": 2.0, "target": "Turret.Barrel", "function": "Shoot", "args": { "Trigger": true }, "on": "server" } ]
bool FLevelBuilder::ReadCalls(const FJson& Entries, const FJsonPath& Path)
{
    if (!Entries.is_array())
    {
        return Fail(Path, "\"calls\" must be an array");
    }
    for (size_t Index = 0; Index < Entries.size(); ++Index)
    {
        Error = FLevelError();
        if (!ReadCall(Entries[Index], Child(Path, Index)))
        {
            return false;
        }
    }
    return true;
}

// Checks one entry from its shape to its target, function and arguments, and adds it to Calls only
// at the end, so the list never holds a call that was refused.
bool FLevelBuilder::ReadCall(const FJson& Entry, const FJsonPath& Path)
{
    if (!RequireObject(Entry, Path, "a call") || !CheckKeys(Entry, Path, "a call", {"at", "target", "function", "args", "on"}))
    {
        return false;
    }
    FTimedCall Call;
    Call.Line = Document.LineOf(Path);
    const auto At = Entry.find("at");
    // The negated >= refuses negative times and NaN alike, and 0 is allowed. The number test has
    // to come first, as get<double> throws on a string. A missing "at" is reported at the call's
    // own line.
    if (At == Entry.end() || !At->is_number() || !(At->get<double>() >= 0.0))
    {
        return Fail(At == Entry.end() ? Path : Child(Path, "at"), "a call needs \"at\", its time in seconds from the start (0 or more)");
    }
    Call.At = At->get<double>();
    // Both names follow the same rules, so one loop reads them: each key is paired with the
    // address of the member of Call that receives its text.
    for (const auto& [Key, Out] : {std::pair<const char*, std::string*>{"target", &Call.Target}, {"function", &Call.Function}})
    {
        const auto Found = Entry.find(Key);
        if (Found == Entry.end() || !Found->is_string() || Found->get<std::string>().empty() || HasControlCharacter(Found->get<std::string>()))
        {
            return Fail(Found == Entry.end() ? Path : Child(Path, Key),
                std::string("a call needs \"") + Key + "\", a non-empty name without control characters");
        }
        *Out = Found->get<std::string>();
    }
    if (const auto On = Entry.find("on"); On != Entry.end())
    {
        // Comparing a JSON value with a text is simply false for other types, so a number or a
        // list ends in the same message and needs no type test of its own.
        if (*On != "server" && *On != "clients")
        {
            return Fail(Child(Path, "on"), "\"on\" is \"server\" or \"clients\"");
        }
        Call.On = *On == "server" ? ETimedCallSide::Server : ETimedCallSide::Clients;
    }
    if (const auto Args = Entry.find("args"); Args != Entry.end())
    {
        Call.Arguments = *Args;
    }
    const std::string What = "call of " + Call.Target + " " + Call.Function + ": ";
    // The player's pawn arrives during play; its calls are checked when they are made.
    FScriptCall::FFault Fault;
    if (!FScriptCall::NamesPlayerPawn(Call.Target) && !FScriptCall::Check(Resolver, Call.Target, Call.Function, Call.Arguments, Fault))
    {
        // The target is blamed unless the fault says otherwise. A bad parameter "Trigger" in the
        // first call leads to the steps "calls", 0, "args", "Trigger", and so to the exact line; a
        // fault of the arguments as a whole leads to "args".
        FJsonPath FaultPath = Child(Path, "target");
        if (Fault.Kind == FScriptCall::EFault::Function)
        {
            FaultPath = Child(Path, "function");
        }
        else if (Fault.Kind == FScriptCall::EFault::Arguments || Fault.Kind == FScriptCall::EFault::Parameter)
        {
            FaultPath = Fault.Kind == FScriptCall::EFault::Parameter ? Child(Child(Path, "args"), Fault.Parameter) : Child(Path, "args");
        }
        return Fail(FaultPath, What + Fault.Message);
    }
    // Still needed after the check above, because a call on the player's pawn skips it; without
    // this, "args" given as a list would get through for such a call.
    if (!Call.Arguments.is_object())
    {
        return Fail(Child(Path, "args"), What + "the arguments must be a JSON object of parameter names and values");
    }
    Calls.push_back(std::move(Call));
    return true;
}

// Everything that can be judged from the entry alone, and the uniqueness of the name, is checked
// before the world is asked to spawn. Success adds one record to Pending for the later passes.
bool FLevelBuilder::SpawnActor(const FJson& Entry, const FJsonPath& Path)
{
    if (!RequireObject(Entry, Path, "an actor"))
    {
        return false;
    }
    std::string Name;
    if (Entry.contains("name") && Entry["name"].is_string())
    {
        // Stored before the first real check, so that even a message about an unknown key says
        // which actor it concerns.
        Error.Actor = Entry["name"].get<std::string>();
    }
    if (!CheckKeys(Entry, Path, "an actor",
            {"class", "name", "location", "rotation", "scale", "properties", "components", "attachTo", "possess", "controlRotation", "viewTarget"}) ||
        !ReadName(Entry, Path, "an actor", Name))
    {
        return false;
    }
    UClass* Class = ReadClass(Entry, Path, AActor::StaticClass(), "an actor");
    FTransform Transform;
    if (!Class || !ReadTransform(Entry, Path, Transform))
    {
        return false;
    }
    // Actors are spawned in file order, so of two equal names the second entry is the one
    // reported. Uniqueness matters because attachments, possession, view targets and calls find
    // actors by name.
    if (Resolver.FindActor(FString(Name)))
    {
        return Fail(Child(Path, "name"), "a second actor named '" + Name + "' (names are unique in a level)");
    }
    FActorSpawnParameters Parameters;
    Parameters.Name = FName(Name.c_str());
    // Leaves the actor unfinished until Finish calls FinishSpawning, which gives the passes in
    // between time to add components and set properties.
    Parameters.bDeferConstruction = true;
    AActor* Actor = World.SpawnActor(Class, &Transform, Parameters);
    if (!Actor)
    {
        return Fail(Path, "cannot spawn an actor of class '" + Class->GetName().ToStdString() + "'");
    }
    FPendingActor& Item = Pending.emplace_back();
    Item.Actor = Actor;
    Item.Transform = Transform;
    Item.Entry = &Entry;
    Item.Path = Path;
    return true;
}

// Parts left out keep their defaults of zero location, zero rotation and unit scale, so an entry
// with only "location" is moved but neither turned nor resized.
bool FLevelBuilder::ReadTransform(const FJson& Entry, const FJsonPath& Path, FTransform& OutTransform)
{
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    FVector Scale = FVector::OneVector;
    // Ties each key to the struct type the importer needs and to the local it fills. The type must
    // match the variable behind the void pointer, as nothing checks it.
    const std::pair<const char*, std::pair<UScriptStruct*, void*>> Parts[] = {
        {"location", {TBaseStructure<FVector>::Get(), &Location}},
        {"rotation", {TBaseStructure<FRotator>::Get(), &Rotation}},
        {"scale", {TBaseStructure<FVector>::Get(), &Scale}},
    };
    for (const auto& [Key, Target] : Parts)
    {
        const auto Found = Entry.find(Key);
        FImportError ImportError;
        if (Found != Entry.end() && !ImportStructJson(Target.first, Target.second, *Found, Context, ImportError))
        {
            Error.Property = Key;
            return Fail(Join(Child(Path, Key), ImportError.Path), ImportError.ToString());
        }
    }
    OutTransform = FTransform(Rotation, Location, Scale);
    return true;
}

// Makes the components of one actor but sets no properties. The root is settled first, then the
// other entries follow in file order, so each can attach to the root or to a component listed
// before it.
bool FLevelBuilder::BuildActor(FPendingActor& Item)
{
    AActor& Actor = *Item.Actor;
    const FJson& Entry = *Item.Entry;
    std::vector<FCreatedComponent> Created;
    const auto Components = Entry.find("components");
    const FJsonPath ComponentsPath = Child(Item.Path, "components");
    if (Components != Entry.end())
    {
        if (!Components->is_array())
        {
            return Fail(ComponentsPath, "\"components\" must be an array");
        }
        // The entry marked "root" first, so the others can attach to it.
        if (!CreateRoot(Actor, *Components, ComponentsPath, Created))
        {
            return false;
        }
    }
    // A placement needs a root component to act on. This comes after CreateRoot so that a root
    // from the level is preferred and a default one is made only when the actor still has none.
    if ((Entry.contains("location") || Entry.contains("rotation") || Entry.contains("scale") || Entry.contains("attachTo")) &&
        !Actor.GetRootComponent())
    {
        EnsureRoot(Actor);
    }
    if (Components != Entry.end())
    {
        for (size_t Index = 0; Index < Components->size(); ++Index)
        {
            const FJson& Component = (*Components)[Index];
            // Already made by CreateRoot, which has also refused any "root" that is not true, so
            // having the key is enough to skip the entry.
            if (Component.is_object() && Component.contains("root"))
            {
                continue;
            }
            if (!CreateComponent(Actor, Component, Child(ComponentsPath, Index), Created))
            {
                return false;
            }
        }
    }
    Item.Components = std::move(Created);
    return true;
}

// The actor's own properties go first, then those of its components in the order they were made.
// The component's name is put in Error for each turn and cleared at the end, so that a later fault
// in ReadPlacement is not pinned on the last component.
bool FLevelBuilder::ApplyAllProperties(const FPendingActor& Item)
{
    if (!ApplyProperties(*Item.Actor, *Item.Entry, Item.Path))
    {
        return false;
    }
    for (const FCreatedComponent& Made : Item.Components)
    {
        Error.Component = Made.Component->GetName().ToStdString();
        if (!ApplyProperties(*Made.Component, *Made.Entry, Made.Path))
        {
            return false;
        }
    }
    Error.Component.clear();
    return true;
}

// { "class": "SphereComponent", "name": "Body", "root": true }: a scene component that replaces the
// actor's root; the class's own root, if any, attaches below it.
bool FLevelBuilder::CreateRoot(AActor& Actor, const FJson& Components, const FJsonPath& Path, std::vector<FCreatedComponent>& OutCreated)
{
    const FJson* RootEntry = nullptr;
    FJsonPath RootPath;
    // Looks at the whole list before anything is created, to find a second root wherever it
    // stands. Entries that are not objects are passed over here and refused later by
    // CreateComponent.
    for (size_t Index = 0; Index < Components.size(); ++Index)
    {
        const FJson& Entry = Components[Index];
        if (!Entry.is_object() || !Entry.contains("root"))
        {
            continue;
        }
        const FJsonPath EntryPath = Child(Path, Index);
        if (!Entry["root"].is_boolean() || !Entry["root"].get<bool>())
        {
            return Fail(Child(EntryPath, "root"), "\"root\" is true or left out");
        }
        if (RootEntry)
        {
            return Fail(Child(EntryPath, "root"), "only one component can be the root");
        }
        if (Entry.contains("attachTo"))
        {
            return Fail(Child(EntryPath, "attachTo"), "the root attaches to nothing");
        }
        RootEntry = &Entry;
        RootPath = EntryPath;
    }
    // No marked entry is the normal case: the class's root stays, or EnsureRoot makes one when it
    // is needed.
    if (!RootEntry)
    {
        return true;
    }
    const size_t Before = OutCreated.size();
    USceneComponent* Previous = Actor.GetRootComponent();
    if (!CreateComponent(Actor, *RootEntry, RootPath, OutCreated))
    {
        return false;
    }
    USceneComponent* Root = Cast<USceneComponent>(OutCreated.back().Component);
    // CreateComponent may return a component the class made itself. If that is already the root,
    // there is nothing to replace and attaching it below itself would be a loop. Another scene
    // component of the class is accepted and promoted to root.
    if (OutCreated.size() == Before || !Root || Root == Previous)
    {
        return Fail(Child(RootPath, "class"), "the root must be a new scene component");
    }
    // CreateComponent attached it to the old root; the old root goes below it instead.
    Root->SetupAttachment(nullptr);
    // The new root has just been detached, so attaching the old root to it below cannot close a
    // circle between the two.
    Actor.SetRootComponent(Root);
    if (Previous)
    {
        // The spawn placed the old root in the world; below the new root it sits at its origin.
        Previous->SetupAttachment(Root);
        Previous->SetRelativeTransform(FTransform::Identity);
    }
    return true;
}

// Makes one component, or takes over one that the actor's class made under the same name, and
// appends it to OutCreated with its entry for the property pass. Nothing is appended on failure.
// The component's name stays in Error after a fault and is cleared on success.
bool FLevelBuilder::CreateComponent(AActor& Actor, const FJson& Entry, const FJsonPath& Path, std::vector<FCreatedComponent>& OutCreated)
{
    if (!RequireObject(Entry, Path, "a component"))
    {
        return false;
    }
    if (Entry.contains("name") && Entry["name"].is_string())
    {
        Error.Component = Entry["name"].get<std::string>();
    }
    std::string Name;
    if (!CheckKeys(Entry, Path, "a component", {"class", "name", "attachTo", "root", "properties"}) || !ReadName(Entry, Path, "a component", Name))
    {
        return false;
    }
    UClass* Class = ReadClass(Entry, Path, UActorComponent::StaticClass(), "a component");
    if (!Class)
    {
        return false;
    }
    // The parent first: attaching to "root" may create the default root, whose name is then taken.
    USceneComponent* Parent = nullptr;
    const bool bScene = Class->IsChildOf(USceneComponent::StaticClass());
    if (Entry.contains("root") && !bScene)
    {
        Fail(Child(Path, "class"), "class '" + Class->GetName().ToStdString() + "' is not a scene component and cannot be the root");
        return false;
    }
    if (bScene && Entry.contains("root"))
    {
        // May be null when the actor has no root yet; the attachment further down is then skipped.
        // Looking for a parent in the usual way would make a default root that is about to be
        // replaced.
        Parent = Actor.GetRootComponent(); // moved below the new root by CreateRoot
    }
    else if (bScene)
    {
        Parent = FindAttachParent(Actor, Entry, Path);
        if (!Parent)
        {
            return false;
        }
    }
    else if (Entry.contains("attachTo"))
    {
        return Fail(Child(Path, "attachTo"), "class '" + Class->GetName().ToStdString() + "' is not a scene component and cannot be attached");
    }
    // A component with this name is reused only if the class made it as a default subobject, it is
    // of the entry's class and the entry asks for no attachment. An entry "Body" of class
    // SphereComponent thus configures the actor's own "Body" sphere, while two entries with one
    // new name are an error.
    for (UActorComponent* Existing : Actor.GetComponents())
    {
        if (Existing->GetFName() == FName(Name.c_str()))
        {
            // A component the actor's class made itself takes the entry's properties.
            if (Existing->HasAnyFlags(RF_DefaultSubObject) && Existing->IsA(Class) && !Entry.contains("attachTo"))
            {
                OutCreated.push_back({Existing, &Entry, Path});
                Error.Component.clear();
                return true;
            }
            return Fail(Child(Path, "name"), "the actor already has a component named '" + Name + "'");
        }
    }
    UActorComponent* Component = NewObject<UActorComponent>(&Actor, Class, FName(Name.c_str()));
    check(Component != nullptr);
    if (bScene && Parent)
    {
        static_cast<USceneComponent*>(Component)->SetupAttachment(Parent);
    }
    OutCreated.push_back({Component, &Entry, Path});
    Error.Component.clear();
    return true;
}

// Without "attachTo" the parent is the root, which is made if missing. On null the fault is
// already recorded.
USceneComponent* FLevelBuilder::FindAttachParent(AActor& Actor, const FJson& Entry, const FJsonPath& Path)
{
    const auto Found = Entry.find("attachTo");
    if (Found == Entry.end() || (Found->is_string() && Found->get<std::string>() == RootKeyword))
    {
        return EnsureRoot(Actor);
    }
    const FJsonPath AttachPath = Child(Path, "attachTo");
    if (!Found->is_string())
    {
        Fail(AttachPath, "\"attachTo\" must be \"root\" or the name of a scene component of the actor");
        return nullptr;
    }
    const FName ParentName(Found->get<std::string>().c_str());
    // Only components that exist by now are searched, which is why a parent must be listed before
    // its children.
    for (UActorComponent* Existing : Actor.GetComponents())
    {
        if (Existing->GetFName() == ParentName)
        {
            if (USceneComponent* Scene = Cast<USceneComponent>(Existing))
            {
                return Scene;
            }
            Fail(AttachPath, "component '" + Found->get<std::string>() + "' is not a scene component");
            return nullptr;
        }
    }
    Fail(AttachPath, "the actor has no component named '" + Found->get<std::string>() + "' (list a parent before its children)");
    return nullptr;
}

// Safe to call repeatedly, since an existing root is returned as it is. A new one gets no
// properties from the level, as it has no entry of its own.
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

// An entry without "properties" is fine and changes nothing. Names are resolved against the
// object's actual class, so properties of a derived or content class can be set through the
// UObject reference.
bool FLevelBuilder::ApplyProperties(UObject& Object, const FJson& Entry, const FJsonPath& Path)
{
    const auto Properties = Entry.find("properties");
    if (Properties == Entry.end())
    {
        return true;
    }
    const FJsonPath PropertiesPath = Child(Path, "properties");
    if (!RequireObject(*Properties, PropertiesPath, "\"properties\""))
    {
        return false;
    }
    UClass* Class = Object.GetClass();
    FPropertyImportOptions Options;
    // Adds the class to the message for an unknown property, so the reader sees where the name was
    // looked for.
    Options.DescribeUnknown = [Class](const std::string& Name) {
        return "unknown property '" + Name + "' of class '" + Class->GetName().ToStdString() + "'";
    };
    FImportError ImportError;
    if (!ImportProperties(*Class, &Object, *Properties, Context, ImportError, Options))
    {
        Error.Property = ImportError.Path.empty() ? std::string() : ImportError.Path.front().Name;
        // The message names the steps inside the property; the property itself is named apart.
        FImportError Inner = ImportError;
        Inner.Path.erase(Inner.Path.begin());
        return Fail(Join(PropertiesPath, ImportError.Path), Inner.ToString());
    }
    Error.Property.clear();
    return true;
}
} // namespace

FLevelLoader::~FLevelLoader()
{
    Release();
}

// Goes from the users to what they use: the call runner was built from the world and the timed
// calls, and the resolver from the world, so the world is destroyed last. Members are emptied as
// it goes, so a second call does nothing; Load relies on this when it starts with a release.
void FLevelLoader::Release()
{
    CallRunner.reset();
    TimedCalls.clear();
    Resolver.reset();
    if (World)
    {
        UWorld::DestroyWorld(World);
        World = nullptr;
    }
    NumLevelActors = 0;
}

// Whatever was loaded before is released first, so even a file that cannot be read leaves the
// loader empty. On success the world has begun play and the loader holds it until the next
// Release; on failure OutError holds the fault and no world remains.
bool FLevelLoader::Load(const std::string& Path, FLevelError& OutError)
{
    Release();
    std::string Text;
    if (!ReadFile(Path, Text))
    {
        OutError = FLevelError();
        OutError.Message = "cannot read the level file";
        return false;
    }
    FJsonDocument Document;
    std::string ParseError;
    int ParseLine = 0;
    if (!Document.Parse(Text, ParseError, ParseLine))
    {
        OutError = FLevelError();
        OutError.Message = "malformed JSON: " + ParseError;
        OutError.Line = ParseLine;
        return false;
    }
    // Channel settings are the project's; each level states its own, from the engine defaults.
    FCollisionChannelSettings::Reset();
    World = UWorld::CreateWorld(EWorldType::Game);
    // Made absolute before the parent is taken, since a bare file name has no parent folder of its
    // own. From the working directory /game, "levels/a.json" gives /game/levels. Without a content
    // root setting, this folder is the content root too.
    const std::filesystem::path AssetRoot = std::filesystem::absolute(std::filesystem::path(Path)).parent_path();
    Resolver = std::make_unique<FObjectResolver>(
        *World, AssetRoot, ContentRootSetting.empty() ? AssetRoot : std::filesystem::absolute(ContentRootSetting));
    FLevelBuilder Builder(Document, *World, *Resolver);
    if (!Builder.Build())
    {
        OutError = Builder.Error;
        // The world goes before the classes, because its actors may be instances of content
        // classes this load defined. The error is copied out first.
        Release();
        FContentClasses::Undefine(Builder.CreatedClasses);
        return false;
    }
    // Actors are completed and linked before the world is initialised, and play begins last, so no
    // actor begins play in a level that is still being put together.
    Builder.Finish();
    NumLevelActors = Builder.NumActors();
    World->InitWorld();
    if (BeforeBeginPlay)
    {
        std::string Message;
        // The hook sees the finished level before play starts and can refuse it with a message;
        // the load is then undone in the same order as after a failed build.
        if (!BeforeBeginPlay(*World, Message))
        {
            OutError = FLevelError();
            OutError.Message = Message;
            Release();
            FContentClasses::Undefine(Builder.CreatedClasses);
            return false;
        }
    }
    World->BeginPlay();
    // Moved into the loader before the runner is built from them, because the builder and its list
    // end with this function.
    TimedCalls = std::move(Builder.Calls);
    // A level without timed calls gets no runner, so CallRunner may be null after a successful
    // load.
    if (!TimedCalls.empty())
    {
        CallRunner = std::make_unique<FTimedCallRunner>(*World, TimedCalls, AssetRoot, Resolver->GetContentRoot(), Path);
    }
    return true;
}
