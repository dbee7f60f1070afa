/*
 * Gives each replicated property of a class a handle and a place in the snapshot, and each remote
 * function an id. The constructor appends the properties that the default object lists, then
 * flagged ones that list left out, then functions from the root class down. Handles and ids are
 * positions in these arrays, so changing the order of the steps renumbers them. The Find methods
 * turn a number back into its entry.
 */
#include "net/RepLayout.h"

#include "net/LifetimeProperty.h"
#include "object/Class.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/Pawn.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr uint32 RemoteFunctionFlags = FUNC_NetServer | FUNC_NetClient | FUNC_NetMulticast;
} // namespace

const FRepLayout& FRepLayout::Get(const UClass* Class)
{
    // Entries are never erased, so a returned reference stays good for the life of the table;
    // snapshots hold on to one.
    static std::unordered_map<const UClass*, std::unique_ptr<FRepLayout>> Layouts;
    check(Class != nullptr);
    auto Found = Layouts.find(Class);
    if (Found == Layouts.end())
    {
        Found = Layouts.emplace(Class, std::unique_ptr<FRepLayout>(new FRepLayout(Class))).first;
    }
    return *Found->second;
}

FRepLayout::FRepLayout(const UClass* Class)
{
    TArray<FLifetimeProperty> Lifetime;
    const UObject* Default = Class->GetDefaultObject();
    if (const AActor* Actor = Cast<AActor>(Default))
    {
        bActor = true;
        bPawn = Class->IsChildOf(APawn::StaticClass());
        Actor->GetLifetimeReplicatedProps(Lifetime);
    }
    else if (const UActorComponent* Component = Cast<UActorComponent>(Default))
    {
        Component->GetLifetimeReplicatedProps(Lifetime);
    }
    for (const FLifetimeProperty& Entry : Lifetime)
    {
        AddProperty(Entry.Property, Entry.Condition);
    }
    // Properties flagged replicated at registration but listed by no override.
    for (const FProperty* Property : Class->GetProperties())
    {
        // A property that the lifetime list already named must not be added again, or it would get
        // two handles and two snapshot slots.
        const bool bListed = std::any_of(
            Properties.begin(), Properties.end(), [Property](const FRepProperty& Rep) { return Rep.Property == Property; });
        if (Property->HasAnyPropertyFlags(CPF_Replicated) && !bListed)
        {
            AddProperty(Property, Property->GetRepCondition());
        }
    }
    AddFunctions(Class);
}

void FRepLayout::AddProperty(const FProperty* Property, ELifetimeCondition Condition)
{
    check(Property != nullptr);
    const int32 Align = Property->GetAlignment();
    // Rounds the running size up to the property's alignment: 5 bytes used and Align 4 give (5 +
    // 3) / 4 * 4 = 8.
    SnapshotSize = (SnapshotSize + Align - 1) / Align * Align;
    Properties.Add(FRepProperty{Property, Condition, SnapshotSize, Property->GetOffset(), Property->GetSize(), Property->HasPlainBytes()});
    SnapshotSize += Property->GetSize();
    SnapshotAlignment = std::max(SnapshotAlignment, Align);
}

void FRepLayout::AddFunctions(const UClass* Class)
{
    if (const UClass* Super = Class->GetSuperClass())
    {
        // Recursing first gives parents the low ids: with two remote functions in the parent, the
        // child's first one gets id 2.
        AddFunctions(Super);
    }
    for (const auto& Function : Class->GetOwnFunctions())
    {
        if (Function->HasAnyFunctionFlags(RemoteFunctionFlags))
        {
            // The id is the count before the Add below, which is the index the function is about
            // to take.
            FunctionIds.emplace(Function.get(), Functions.Num());
            Functions.Add(Function.get());
        }
    }
}

const FRepProperty* FRepLayout::FindProperty(int32 Handle) const
{
    // For an actor, handle 3 gives index 0, while handle 1 gives -2 and so null.
    const int32 Index = Handle - GetFirstPropertyHandle();
    return Index >= 0 && Index < Properties.Num() ? &Properties[Index] : nullptr;
}

int32 FRepLayout::GetFunctionId(const UFunction* Function) const
{
    const auto Found = FunctionIds.find(Function);
    return Found == FunctionIds.end() ? INDEX_NONE : Found->second;
}

const UFunction* FRepLayout::FindFunction(uint32 FunctionId) const
{
    return FunctionId < static_cast<uint32>(Functions.Num()) ? Functions[static_cast<int32>(FunctionId)] : nullptr;
}
