#pragma once

// What of a class replicates: its replicated properties in handle order, and its remote
// functions in id order. One layout per class for the whole process, built on first use from
// the class default object's GetLifetimeReplicatedProps.

#include "core/Array.h"
#include "core/CoreTypes.h"
#include "object/Property.h"

#include <unordered_map>

class UClass;
class UFunction;

/// Handles of an actor's own replicated state, ahead of its properties.
enum ERepActorHandle : int32
{
    RepHandle_Role = 0,       // the actor's role on the receiver
    RepHandle_Attachment = 1, // attach parent, socket and relative transform
    RepHandle_Movement = 2,   // world transform, when the actor replicates movement
    RepHandle_FirstActorProperty = 3,
};

/// One replicated property of a layout.
struct FRepProperty
{
    const FProperty* Property = nullptr;      // the reflected property
    ELifetimeCondition Condition = COND_None; // when it is sent
    int32 SnapshotOffset = 0;                 // of its copy in a snapshot, bytes
    int32 Offset = 0;                         // of the value in its object, bytes
    int32 Size = 0;                           // of one value, bytes
    bool bPlainBytes = false;                 // changes are found by comparing bytes
};

class FRepLayout
{
public:
    /// The layout of an actor or component class (other classes have an empty one).
    static const FRepLayout& Get(const UClass* Class);

    /// Whether the layout belongs to an actor class (and so has the actor handles).
    bool IsActor() const { return bActor; }
    /// Whether the class is a pawn (whose role follows its controller).
    bool IsPawn() const { return bPawn; }
    /// Handle of the first property: RepHandle_FirstActorProperty for actors, 0 for components.
    int32 GetFirstPropertyHandle() const { return bActor ? RepHandle_FirstActorProperty : 0; }
    /// Number of handles, the actor handles included.
    int32 GetNumHandles() const { return GetFirstPropertyHandle() + Properties.Num(); }
    const TArray<FRepProperty>& GetProperties() const { return Properties; }
    /// The property of a handle, or null for an actor handle or one out of range.
    const FRepProperty* FindProperty(int32 Handle) const;

    /// Remote functions (server, client and multicast), parents' first; the index is the id.
    const TArray<const UFunction*>& GetFunctions() const { return Functions; }
    /// Id of a remote function of the class, or INDEX_NONE.
    int32 GetFunctionId(const UFunction* Function) const;
    /// Function of an id, or null when the class has none with that id.
    const UFunction* FindFunction(uint32 FunctionId) const;

    /// Size and alignment of a snapshot of the properties, bytes.
    int32 GetSnapshotSize() const { return SnapshotSize; }
    int32 GetSnapshotAlignment() const { return SnapshotAlignment; }

private:
    explicit FRepLayout(const UClass* Class);
    void AddProperty(const FProperty* Property, ELifetimeCondition Condition);
    void AddFunctions(const UClass* Class);

    TArray<FRepProperty> Properties;
    TArray<const UFunction*> Functions;
    std::unordered_map<const UFunction*, int32> FunctionIds;
    int32 SnapshotSize = 0;
    int32 SnapshotAlignment = 1;
    bool bActor = false;
    bool bPawn = false;
};
