/*
 * Builds the list of replicated properties for a class, together with the engine's own entries for
 * actors, pawns and components. Each override adds to the list it is given, parent first, through
 * DoRepLifetime, which resolves a name to its reflected property and refuses unknown names and
 * duplicates.
 */
#include "net/LifetimeProperty.h"

#include "object/Class.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/Pawn.h"

void DoRepLifetime(TArray<FLifetimeProperty>& OutLifetimeProps, const UClass* Class, const char* PropertyName)
{
    check(Class != nullptr);
    const FProperty* Property = Class->FindPropertyByName(FName(PropertyName));
    checkf(Property != nullptr, "replicated property is not a reflected property of the class");
    // The other overload looks the name up again and does the duplicate check, so both ways of
    // registering share it.
    DoRepLifetime(OutLifetimeProps, Class, PropertyName, Property->GetRepCondition());
}

void DoRepLifetime(TArray<FLifetimeProperty>& OutLifetimeProps, const UClass* Class, const char* PropertyName, ELifetimeCondition Condition)
{
    check(Class != nullptr);
    const FProperty* Property = Class->FindPropertyByName(FName(PropertyName));
    checkf(Property != nullptr, "replicated property is not a reflected property of the class");
    // Compares property pointers, not names, so listing a property again that a parent's override
    // has already added fails here.
    for (const FLifetimeProperty& Existing : OutLifetimeProps)
    {
        checkf(Existing.Property != Property, "replicated property registered twice");
    }
    OutLifetimeProps.Add(FLifetimeProperty{Property, Condition});
}

// The engine's own replicated properties. Role, attachment and movement travel separately,
// with the actor's channel.
void AActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    DoRepLifetime(OutLifetimeProps, AActor::StaticClass(), "bHidden");
    DoRepLifetime(OutLifetimeProps, AActor::StaticClass(), "Owner");
    DoRepLifetime(OutLifetimeProps, AActor::StaticClass(), "Instigator");
}

// The owning client learns its controller, so it can tell its own pawn.
void APawn::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
    DoRepLifetime(OutLifetimeProps, APawn::StaticClass(), "Controller", COND_OwnerOnly);
}

void UActorComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& /*OutLifetimeProps*/) const {}
