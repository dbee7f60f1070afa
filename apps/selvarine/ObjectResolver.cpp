/*
 * Resolves references by the class they ask for: Resolve sends actor classes to FindActor and the
 * rest to ResolveAsset, which loads through one cache kept for the resolver's life. Failures come
 * back as null with a message in Error.
 */
#include "ObjectResolver.h"

#include "object/Class.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/World.h"

FImportContext FObjectResolver::MakeImportContext()
{
    FImportContext Context;
    Context.ResolveObject = [this](const FString& Text, UClass* Class, std::string& Error) { return Resolve(Text, Class, Error); };
    return Context;
}

AActor* FObjectResolver::FindActor(const FString& Name) const
{
    const FName Wanted(Name);
    for (AActor* Actor : World.GetActors())
    {
        // Skips actors that are no longer valid; among actors sharing a name, the first in the
        // world's list wins.
        if (IsValid(Actor) && Actor->GetFName() == Wanted)
        {
            return Actor;
        }
    }
    return nullptr;
}

UObject* FObjectResolver::Resolve(const FString& Text, UClass* Class, std::string& Error)
{
    if (Class->IsChildOf(UActorComponent::StaticClass()))
    {
        Error = "a reference to a " + Class->GetName().ToStdString() + " cannot be set here: levels name actors and assets, not components";
        return nullptr;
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
    // The test is reversed: it holds for classes AActor derives from, such as UObject, where
    // either kind fits. An actor therefore hides an asset of the same name.
    if (AActor::StaticClass()->IsChildOf(Class))
    {
        if (AActor* Actor = FindActor(Text))
        {
            return Actor;
        }
        if (!FAssetLoaders::Get().FindLoader(Text))
        {
            Error = "no actor or asset named '" + Text.ToStdString() + "'";
            return nullptr;
        }
    }
    return ResolveAsset(Text, Class, Error);
}

UObject* FObjectResolver::ResolveAsset(const FString& Text, UClass* Class, std::string& Error)
{
    // Joined to AssetRoot, an empty text would name the folder itself.
    if (Text.IsEmpty())
    {
        Error = "empty asset path";
        return nullptr;
    }
    const std::filesystem::path Path = AssetRoot / Text.ToStdString();
    FString LoadError;
    UObject* Asset = Assets.Load(FString(Path.string()), Class, LoadError);
    if (!Asset)
    {
        Error = LoadError.ToStdString();
    }
    return Asset;
}
