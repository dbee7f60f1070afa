/*
 * Creates, names, tracks and deletes reflected objects. StaticConstructObject fills a per-thread
 * context, and the UObject constructor takes it over and claims a slot in the object table.
 * Destruction is deferred: MarkPendingKill sets a flag and raises a count, and CollectGarbage
 * later does the deleting. Deleting an object hands back its slot with a raised serial, so an old
 * index and serial pair stops resolving.
 */
#include "object/Object.h"

#include "object/Class.h"
#include "object/Reflection.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// The object being built by StaticConstructObject; UObject's constructor takes it over.
struct FConstructionContext
{
    UClass* Class = nullptr;
    UObject* Outer = nullptr;
    FName Name;
    EObjectFlags Flags = RF_NoFlags;
    bool bActive = false;
};

thread_local FConstructionContext GConstruction;

FName MakeUniqueObjectName(UClass* Class)
{
    // Numbers are counted per class name and only go up, so a number is not handed out again after
    // its object is deleted. The first unnamed object of a class gets 1.
    static std::unordered_map<FName, int32> Counters;
    int32& Counter = Counters[Class->GetFName()];
    return FName(*Class->GetName(), ++Counter);
}
} // namespace

UClass* UObject::StaticClass()
{
    static UClass* Class = DefineClass<UObject>("/Script/CoreUObject", "Object", CLASS_None, [](TClassBuilder<UObject>&) {});
    return Class;
}

UObject::UObject()
{
    checkf(GConstruction.bActive, "objects are created with NewObject");
    ClassPrivate = GConstruction.Class;
    OuterPrivate = GConstruction.Outer;
    NamePrivate = GConstruction.Name;
    ObjectFlags = GConstruction.Flags;
    // Cleared here because derived constructors run after this one and may call
    // CreateDefaultSubobject, which enters StaticConstructObject again and needs an inactive
    // context.
    GConstruction = FConstructionContext();
    InternalIndex = FUObjectArray::Get().Allocate(this);
}

UObject::~UObject()
{
    FUObjectArray::Get().Release(InternalIndex);
}

FString UObject::GetPathName() const
{
    return OuterPrivate ? OuterPrivate->GetPathName() + FString(".") + GetName() : GetName();
}

UWorld* UObject::GetWorld() const
{
    return OuterPrivate ? OuterPrivate->GetWorld() : nullptr;
}

bool UObject::IsA(const UClass* SomeBase) const
{
    return ClassPrivate && ClassPrivate->IsChildOf(SomeBase);
}

void UObject::MarkPendingKill()
{
    // The test makes each object count once, however often it is marked. CollectGarbage relies on
    // the count to skip its work.
    if (!IsPendingKill())
    {
        SetFlags(RF_PendingKill);
        ++FUObjectArray::Get().PendingKillCount;
    }
}

bool UObject::IsTemplate() const
{
    // Starts at the object itself and climbs, because a default object's subobjects do not carry
    // its flag.
    for (const UObject* Object = this; Object; Object = Object->OuterPrivate)
    {
        if (Object->HasAnyFlags(RF_ClassDefaultObject))
        {
            return true;
        }
    }
    return false;
}

UFunction* UObject::FindFunction(const FName& Name) const
{
    return ClassPrivate ? ClassPrivate->FindFunctionByName(Name) : nullptr;
}

void UObject::UnbindScriptEvent(const FName& EventName)
{
    if (ScriptEvents)
    {
        ScriptEvents->erase(EventName);
    }
}

UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags)
{
    // An abstract class may still be built as its own class default object.
    if (!Class || (Class->HasAnyClassFlags(CLASS_Abstract) && !(Flags & RF_ClassDefaultObject)))
    {
        return nullptr;
    }
    check(!GConstruction.bActive);
    GConstruction.Class = Class;
    GConstruction.Outer = Outer;
    GConstruction.Name = Name.IsNone() ? MakeUniqueObjectName(Class) : Name;
    GConstruction.Flags = Flags;
    GConstruction.bActive = true;
    UObject* Object = Class->ConstructInstance();
    // Instances of a content class start from its class default object's values.
    if (!(Flags & RF_ClassDefaultObject))
    {
        // Runs after the native constructor, so content values win over it, and before
        // PostInitProperties, which therefore sees the final values.
        Class->ApplyContentDefaults(Object);
    }
    Object->PostInitProperties();
    return Object;
}

FUObjectArray& FUObjectArray::Get()
{
    static FUObjectArray Instance;
    return Instance;
}

int32 FUObjectArray::Allocate(UObject* Object)
{
    if (!FreeSlots.empty())
    {
        const int32 Index = FreeSlots.back();
        FreeSlots.pop_back();
        Items[static_cast<size_t>(Index)].Object = Object;
        return Index;
    }
    // A new slot starts at serial 1, so it differs from the 0 that GetSerial returns for an index
    // outside the table.
    Items.push_back({Object, 1});
    return static_cast<int32>(Items.size() - 1);
}

void FUObjectArray::Release(int32 Index)
{
    FItem& Item = Items[static_cast<size_t>(Index)];
    Item.Object = nullptr;
    // If slot 5 had serial 1, it now has 2, so Resolve(5, 1) gives null even after a new object
    // moves in.
    ++Item.Serial;
    FreeSlots.push_back(Index);
}

UObject* FUObjectArray::Resolve(int32 Index, int32 Serial) const
{
    if (Index < 0 || Index >= Num())
    {
        return nullptr;
    }
    const FItem& Item = Items[static_cast<size_t>(Index)];
    // A pending-kill object still resolves until the collection deletes it.
    return Item.Serial == Serial ? Item.Object : nullptr;
}

int32 FUObjectArray::GetSerial(int32 Index) const
{
    return Index >= 0 && Index < Num() ? Items[static_cast<size_t>(Index)].Serial : 0;
}

void FUObjectArray::DestroyAllObjects()
{
    for (UClass* Class : FTypeRegistry::Get().GetClasses())
    {
        Class->ForgetDefaultObject();
    }
    for (const FItem& Item : Items)
    {
        if (Item.Object)
        {
            Item.Object->MarkPendingKill();
        }
    }
    CollectGarbage();
}

int32 FUObjectArray::CollectGarbage()
{
    if (PendingKillCount == 0)
    {
        return 0;
    }
    // An object inside a destroyed outer goes with it.
    for (const FItem& Item : Items)
    {
        if (Item.Object && !Item.Object->IsPendingKill())
        {
            // The whole chain is climbed, so an object under a marked grandparent is found even
            // when its direct outer has not been visited yet.
            for (UObject* Outer = Item.Object->GetOuter(); Outer; Outer = Outer->GetOuter())
            {
                if (Outer->IsPendingKill())
                {
                    Item.Object->MarkPendingKill();
                    break;
                }
            }
        }
    }
    std::vector<UObject*> Doomed;
    for (const FItem& Item : Items)
    {
        if (!Item.Object)
        {
            continue;
        }
        if (Item.Object->IsPendingKill())
        {
            Doomed.push_back(Item.Object);
            continue;
        }
        // Only survivors are cleaned. This needs the marks from the pass above to be complete, and
        // the targets still in memory so their flags can be read.
        for (FProperty* Property : Item.Object->GetClass()->GetReferenceProperties())
        {
            Property->ClearDestroyedReferences(Property->ContainerPtrToValuePtr(Item.Object));
        }
    }
    // BeginDestroy runs on the whole batch before the first delete, so it can still reach other
    // doomed objects.
    for (UObject* Object : Doomed)
    {
        Object->SetFlags(RF_BeginDestroyed);
        Object->BeginDestroy();
    }
    for (UObject* Object : Doomed)
    {
        delete Object;
    }
    // Subtracts instead of zeroing: if 3 objects are deleted and a BeginDestroy marked a fourth, 1
    // remains and the next collection runs.
    PendingKillCount = std::max(0, PendingKillCount - static_cast<int32>(Doomed.size()));
    return static_cast<int32>(Doomed.size());
}
