#pragma once

// The values an object's replicated state had when the server last looked: found changes are
// the handles whose current value differs from the snapshot. One snapshot per replicated object
// serves every connection; each connection then keeps its own shadow of what it was sent.

#include "core/Array.h"
#include "core/CoreTypes.h"
#include "core/Name.h"
#include "core/math/Rotator.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"

class AActor;
class AController;
class FRepLayout;
class UObject;
class USceneComponent;

class FRepSnapshot
{
public:
    /// Takes the current values of Object, laid out by Layout (the layout of Object's class).
    FRepSnapshot(const FRepLayout& InLayout, const UObject* Object);
    ~FRepSnapshot();
    FRepSnapshot(const FRepSnapshot&) = delete;
    FRepSnapshot& operator=(const FRepSnapshot&) = delete;

    /// Appends the handles whose values changed since the last look, and takes the new values.
    void Update(const UObject* Object, TArray<int32>& OutChangedHandles);

private:
    /// The actor handles' inputs, compared exactly.
    struct FActorState
    {
        const AController* Controller = nullptr;       // possessing controller of a pawn (decides the role)
        const USceneComponent* AttachParent = nullptr; // root component's attach parent
        bool bReplicateMovement = false;
        FName AttachSocket;       // socket of that attachment
        FVector RelativeLocation; // root's relative transform while attached
        FRotator RelativeRotation;
        FVector RelativeScale;
        FTransform World; // root's world transform while movement replicates
    };
    /// Appends the actor handles whose inputs changed, and takes the new inputs.
    void UpdateActor(const AActor* Actor, TArray<int32>* OutChangedHandles);

    static constexpr int32 InlineBytes = 64;

    const FRepLayout& Layout;
    void* Data = nullptr; // InlineData, or a heap block for larger snapshots
    FActorState ActorState;
    alignas(16) uint8 InlineData[InlineBytes];
};
