#pragma once

// Base of every reflected object. The engine owns objects: they are created with
// NewObject, marked for destruction with MarkPendingKill, and deleted by the
// collection that runs at the end of each world frame.

#include "core/CoreTypes.h"
#include "core/Name.h"
#include "core/String.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class UClass;
class UWorld;
class UObject;

/// Object state flags.
enum EObjectFlags : uint32
{
    RF_NoFlags = 0,
    RF_ClassDefaultObject = 1u << 0, // the class default object
    RF_DefaultSubObject = 1u << 1,   // created by CreateDefaultSubobject
    RF_Transient = 1u << 2,          // never saved
    RF_PendingKill = 1u << 3,        // destroyed; deleted at the next collection
    RF_BeginDestroyed = 1u << 4,     // being deleted by the collection
};
constexpr EObjectFlags operator|(EObjectFlags A, EObjectFlags B)
{
    return static_cast<EObjectFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}

class UObject
{
public:
    static UClass* StaticClass(); // reflected class "Object"

    UObject();
    virtual ~UObject();
    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;

    /// Class this object was created as.
    UClass* GetClass() const { return ClassPrivate; }
    FName GetFName() const { return NamePrivate; }
    FString GetName() const { return NamePrivate.ToString(); }
    /// Outer path joined with '.', for messages.
    FString GetPathName() const;
    UObject* GetOuter() const { return OuterPrivate; }
    /// World this object lives in, through its outers; null for class default objects.
    virtual UWorld* GetWorld() const;

    bool IsA(const UClass* SomeBase) const;
    template <typename T>
    bool IsA() const
    {
        return IsA(T::StaticClass());
    }

    bool HasAnyFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) != 0; }
    void SetFlags(EObjectFlags Flags) { ObjectFlags = ObjectFlags | Flags; }
    /// True once the object was destroyed; its memory stays valid until collection.
    bool IsPendingKill() const { return HasAnyFlags(RF_PendingKill); }
    /// Marks the object destroyed. Collection deletes it and clears reflected references to it.
    void MarkPendingKill();
    /// True for a class default object and the subobjects it owns.
    bool IsTemplate() const;
    /// Slot of this object in the object table.
    int32 GetUniqueID() const { return InternalIndex; }

    /// Finds the class's reflected function of that name, for calls from content.
    class UFunction* FindFunction(const FName& Name) const;

    /// Binds a content override for a script event of this object; Sig is the event's signature.
    template <typename Sig>
    void BindScriptEvent(const FName& EventName, std::function<Sig> Handler)
    {
        if (!ScriptEvents)
        {
            ScriptEvents = std::make_unique<std::unordered_map<FName, std::any>>();
        }
        (*ScriptEvents)[EventName] = std::move(Handler);
    }
    void UnbindScriptEvent(const FName& EventName);
    /// Whether any content override is bound on this object.
    bool HasScriptEventBindings() const { return ScriptEvents && !ScriptEvents->empty(); }
    /// The content override bound for EventName with signature Sig, or null.
    template <typename Sig>
    const std::function<Sig>* FindScriptEvent(const FName& EventName) const
    {
        if (!ScriptEvents)
        {
            return nullptr;
        }
        const auto Found = ScriptEvents->find(EventName);
        return Found == ScriptEvents->end() ? nullptr : std::any_cast<std::function<Sig>>(&Found->second);
    }

    /// Whether authority-only script functions run on this object.
    virtual bool HasScriptAuthority() const { return true; }
    /// Whether this object lives on a dedicated server, where cosmetic events are skipped.
    virtual bool IsOnDedicatedServer() const { return false; }

    /// Called after construction and the class defaults are in place.
    virtual void PostInitProperties() {}
    /// Called once an asset file's values are in place; false (with a message) refuses the file.
    virtual bool PostLoadAsset(std::string& /*OutError*/) { return true; }
    /// The subobject of that name created in the constructor (an actor's components), or null.
    virtual UObject* FindDefaultSubobjectByName(const FName& /*Name*/) const { return nullptr; }
    /// Called right before the collection deletes the object.
    virtual void BeginDestroy() {}

protected:
    /// Creates a subobject owned by this object; only valid inside a constructor.
    template <typename T>
    T* CreateDefaultSubobject(const FName& SubobjectName);

private:
    friend class FUObjectArray;
    friend UObject* StaticConstructObject(UClass*, UObject*, FName, EObjectFlags);

    UClass* ClassPrivate = nullptr;
    UObject* OuterPrivate = nullptr;
    FName NamePrivate;
    EObjectFlags ObjectFlags = RF_NoFlags;
    int32 InternalIndex = INDEX_NONE;
    std::unique_ptr<std::unordered_map<FName, std::any>> ScriptEvents;
};

/// Creates an object of Class (a subclass of T) inside Outer. Returns null for an
/// abstract class or one that is not a T. A None name gets a unique one.
UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags);

template <typename T>
T* NewObject(UObject* Outer = nullptr, UClass* Class = nullptr, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
    return static_cast<T*>(StaticConstructObject(Class ? Class : T::StaticClass(), Outer, Name, Flags));
}

template <typename T>
T* UObject::CreateDefaultSubobject(const FName& SubobjectName)
{
    return NewObject<T>(this, T::StaticClass(), SubobjectName, RF_DefaultSubObject);
}

/// True for a live object that is not pending kill.
inline bool IsValid(const UObject* Object)
{
    return Object && !Object->IsPendingKill();
}

template <typename To>
To* Cast(UObject* Object)
{
    return Object && Object->IsA(To::StaticClass()) ? static_cast<To*>(Object) : nullptr;
}
template <typename To>
const To* Cast(const UObject* Object)
{
    return Object && Object->IsA(To::StaticClass()) ? static_cast<const To*>(Object) : nullptr;
}
template <typename To>
To* CastChecked(UObject* Object)
{
    To* Result = Cast<To>(Object);
    check(Result != nullptr);
    return Result;
}

/// The object table: every live object by slot, with a serial per slot for weak pointers.
class FUObjectArray
{
public:
    struct FItem
    {
        UObject* Object = nullptr;
        int32 Serial = 0;
    };

    static FUObjectArray& Get();

    /// Object in a slot if its serial still matches, else null.
    UObject* Resolve(int32 Index, int32 Serial) const;
    int32 GetSerial(int32 Index) const;
    int32 Num() const { return static_cast<int32>(Items.size()); }
    UObject* GetObject(int32 Index) const { return Items[static_cast<size_t>(Index)].Object; }

    /// Deletes pending-kill objects and clears reflected references to them. Returns the count deleted.
    int32 CollectGarbage();
    /// Destroys every object, class default objects included; the engine does this when it exits.
    void DestroyAllObjects();

private:
    friend class UObject;
    int32 Allocate(UObject* Object);
    void Release(int32 Index);

    std::vector<FItem> Items;
    std::vector<int32> FreeSlots;
    int32 PendingKillCount = 0;
};

/// Runs a collection now: deletes destroyed objects and clears reflected references to them.
inline int32 CollectGarbage()
{
    return FUObjectArray::Get().CollectGarbage();
}
