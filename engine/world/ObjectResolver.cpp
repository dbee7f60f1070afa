/*
 * Maps reference text to a live actor, a component or a loaded asset, choosing the route from the
 * class the reference expects. The public Resolve starts at the level's folder; the private one
 * carries the folder that asset paths are relative to. Loading an asset builds a new import
 * context for that file's folder, so references nested in files come back through the same
 * resolver with a different base. Failures return null and leave a message in Error.
 */
#include "world/ObjectResolver.h"

#include "object/Class.h"
#include "object/ContentPath.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/World.h"

FImportContext FObjectResolver::MakeImportContext(std::filesystem::path AssetDirectory)
{
    FImportContext Context;
    // The lambda owns its copy of the directory but holds only a raw pointer to this resolver,
    // which must therefore outlive the context.
    Context.ResolveObject = [this, Directory = AssetDirectory.empty() ? AssetRoot : std::move(AssetDirectory)](
                                const FString& Text, UClass* Class, std::string& Error) { return Resolve(Text, Class, Error, Directory); };
    return Context;
}

AActor* FObjectResolver::FindActor(const FString& Name) const
{
    const FName Wanted(Name);
    for (AActor* Actor : World.GetActors())
    {
        if (IsValid(Actor) && Actor->GetFName() == Wanted)
        {
            return Actor;
        }
    }
    return nullptr;
}

UActorComponent* FObjectResolver::FindComponent(const FString& Text, UClass* Class, std::string& Error) const
{
    const std::string Reference = Text.ToStdString();
    const size_t Dot = Reference.find('.');
    // Both sides of the first dot must be non-empty: "Door.Mesh" splits at 4 into "Door" and
    // "Mesh", while "Door", ".Mesh" and "Door." are refused. "A.B.C" means component "B.C" of
    // actor "A".
    if (Dot == std::string::npos || Dot == 0 || Dot + 1 == Reference.size())
    {
        Error = "a component is named as \"Actor.Component\", not '" + Reference + "'";
        return nullptr;
    }
    AActor* Actor = FindActor(FString(Reference.substr(0, Dot)));
    if (!Actor)
    {
        Error = "no actor named '" + Reference.substr(0, Dot) + "'";
        return nullptr;
    }
    const FName ComponentName(Reference.substr(Dot + 1).c_str());
    for (UActorComponent* Component : Actor->GetComponents())
    {
        if (Component->GetFName() == ComponentName && !Component->IsPendingKill())
        {
            // A live component with the right name but the wrong class ends the search, which
            // gives a more exact message than "no component named".
            if (!Component->IsA(Class))
            {
                Error = "component '" + Reference + "' is not a " + Class->GetName().ToStdString();
                return nullptr;
            }
            return Component;
        }
    }
    Error = "actor '" + Reference.substr(0, Dot) + "' has no component named '" + Reference.substr(Dot + 1) + "'";
    return nullptr;
}

UObject* FObjectResolver::Resolve(const FString& Text, UClass* Class, std::string& Error)
{
    return Resolve(Text, Class, Error, AssetRoot);
}

UObject* FObjectResolver::Resolve(const FString& Text, UClass* Class, std::string& Error, const std::filesystem::path& AssetDirectory)
{
    if (Class->IsChildOf(UActorComponent::StaticClass()))
    {
        return FindComponent(Text, Class, Error);
    }
    if (Class->IsChildOf(AActor::StaticClass()))
    {
        if (AActor* Actor = FindActor(Text))
        {
            return Actor;
        }
        Error = "no actor named '" + Text.ToStdString() + "'";
        return nullptr;
    }
    // True for classes above AActor, such as UObject, where the text may name either kind of
    // object. Actors are tried first, so an actor hides an asset of the same name.
    if (AActor::StaticClass()->IsChildOf(Class))
    {
        if (AActor* Actor = FindActor(Text))
        {
            return Actor;
        }
        // With no loader for the text it cannot be an asset either, so the message mentions both
        // possibilities instead of a path error.
        if (!FAssetLoaders::Get().FindLoader(Text))
        {
            Error = "no actor or asset named '" + Text.ToStdString() + "'";
            return nullptr;
        }
    }
    return ResolveAsset(Text, Class, Error, AssetDirectory);
}

UObject* FObjectResolver::ResolveAsset(const FString& Text, UClass* Class, std::string& Error, const std::filesystem::path& AssetDirectory)
{
    std::filesystem::path Path;
    if (!FContentPath::Resolve(ContentRoot, AssetDirectory, Text.ToStdString(), Path, Error))
    {
        return nullptr;
    }
    // The file's own references are relative to its folder.
    const FImportContext FileContext = MakeImportContext(Path.parent_path());
    FString LoadError;
    UObject* Asset = Assets.Load(FString(Path.string()), Class, LoadError, &FileContext);
    if (!Asset)
    {
        Error = LoadError.ToStdString();
    }
    return Asset;
}
