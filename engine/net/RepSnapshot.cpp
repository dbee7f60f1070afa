/*
 * Holds a private copy of an object's replicated values and reports the handles whose current
 * value differs from it. The constructor fills a buffer at the offsets the layout assigns; Update
 * then compares value by value, refreshing a copy only where it differs. Actor state that is not a
 * reflected property goes through UpdateActor, which the constructor also calls, with no output
 * list, to set the baseline. The layout is held by reference and must outlive the snapshot.
 */
#include "net/RepSnapshot.h"

#include "net/RepLayout.h"
#include "world/Actor.h"
#include "world/Pawn.h"
#include "world/SceneComponent.h"

#include <cstring>
#include <new>

namespace
{
bool IdenticalVector(const FVector& A, const FVector& B)
{
    // Exact, with no tolerance, so the smallest move counts as a change.
    return A.X == B.X && A.Y == B.Y && A.Z == B.Z;
}

template <typename T>
bool SameWord(const void* A, const void* B)
{
    // Copying into locals makes the read valid for any alignment and type of the source; the casts
    // it replaces would not be.
    T Left;
    T Right;
    std::memcpy(&Left, A, sizeof(T));
    std::memcpy(&Right, B, sizeof(T));
    return Left == Right;
}

// Bytewise equality, without a call for the common sizes.
bool SameBytes(const void* A, const void* B, int32 Size)
{
    switch (Size)
    {
    case 1:
        return SameWord<uint8>(A, B);
    case 2:
        return SameWord<uint16>(A, B);
    case 4:
        return SameWord<uint32>(A, B);
    case 8:
        return SameWord<uint64>(A, B);
    default:
        // Odd sizes, such as a 12-byte value, end up here.
        return std::memcmp(A, B, static_cast<size_t>(Size)) == 0;
    }
}

bool IdenticalTransform(const FTransform& A, const FTransform& B)
{
    // Components are compared, not rotations: a quaternion and its negation turn things the same
    // way but count as different, which costs at most one extra report.
    const FQuat QA = A.GetRotation();
    const FQuat QB = B.GetRotation();
    return IdenticalVector(A.GetLocation(), B.GetLocation()) && IdenticalVector(A.GetScale3D(), B.GetScale3D()) && QA.X == QB.X && QA.Y == QB.Y &&
           QA.Z == QB.Z && QA.W == QB.W;
}
} // namespace

FRepSnapshot::FRepSnapshot(const FRepLayout& InLayout, const UObject* Object) : Layout(InLayout)
{
    // The bound of 16 matches the alignas of InlineData. A layout with no properties has size 0
    // and also stays inline.
    const bool bInline = Layout.GetSnapshotSize() <= InlineBytes && Layout.GetSnapshotAlignment() <= 16;
    Data = bInline
               ? static_cast<void*>(InlineData)
               : ::operator new(static_cast<size_t>(Layout.GetSnapshotSize()), std::align_val_t(static_cast<size_t>(Layout.GetSnapshotAlignment())));
    for (const FRepProperty& Rep : Layout.GetProperties())
    {
        void* Copy = static_cast<char*>(Data) + Rep.SnapshotOffset;
        // The buffer is raw memory, so each value must be initialised before CopyValue writes over
        // it.
        Rep.Property->InitializeValue(Copy);
        Rep.Property->CopyValue(Copy, Rep.Property->ContainerPtrToValuePtr(Object));
    }
    if (Layout.IsActor())
    {
        // ActorState starts out with defaults; this call takes the real inputs, so the first
        // Update does not report them as changes.
        UpdateActor(static_cast<const AActor*>(Object), nullptr);
    }
}

FRepSnapshot::~FRepSnapshot()
{
    for (const FRepProperty& Rep : Layout.GetProperties())
    {
        // The values may own memory of their own, so they are destroyed while the buffer still
        // exists.
        Rep.Property->DestroyValue(static_cast<char*>(Data) + Rep.SnapshotOffset);
    }
    // Only a heap block is freed, and with the same alignment it was allocated with, as aligned
    // delete requires.
    if (Data != InlineData)
    {
        ::operator delete(Data, std::align_val_t(static_cast<size_t>(Layout.GetSnapshotAlignment())));
    }
}

void FRepSnapshot::Update(const UObject* Object, TArray<int32>& OutChangedHandles)
{
    if (Layout.IsActor())
    {
        // Actor handles are lower than property handles, so running this first appends the handles
        // in ascending order.
        UpdateActor(static_cast<const AActor*>(Object), &OutChangedHandles);
    }
    const TArray<FRepProperty>& Properties = Layout.GetProperties();
    const int32 FirstHandle = Layout.GetFirstPropertyHandle();
    for (int32 Index = 0; Index < Properties.Num(); ++Index)
    {
        const FRepProperty& Rep = Properties[Index];
        void* Copy = static_cast<char*>(Data) + Rep.SnapshotOffset;
        const void* Current = reinterpret_cast<const char*>(Object) + Rep.Offset;
        if (Rep.bPlainBytes)
        {
            if (!SameBytes(Copy, Current, Rep.Size))
            {
                std::memcpy(Copy, Current, static_cast<size_t>(Rep.Size));
                // The property at index 2 is handle 5 on an actor (3 + 2) and handle 2 on a
                // component.
                OutChangedHandles.Add(FirstHandle + Index);
            }
        }
        else if (!Rep.Property->Identical(Copy, Current))
        {
            // Values that are not plain bytes are compared and copied through the property, since
            // equal values may differ in their bytes.
            Rep.Property->CopyValue(Copy, Current);
            OutChangedHandles.Add(FirstHandle + Index);
        }
    }
}

void FRepSnapshot::UpdateActor(const AActor* Actor, TArray<int32>* OutChangedHandles)
{
    bool bRole = false;
    if (Layout.IsPawn())
    {
        const AController* Controller = static_cast<const APawn*>(Actor)->GetController();
        // For a pawn, a new, lost or swapped controller reports the role; for other actors the
        // role is never reported here.
        bRole = Controller != ActorState.Controller;
        ActorState.Controller = Controller;
    }
    const USceneComponent* Root = Actor->GetRootComponent();
    const USceneComponent* Parent = Root ? Root->GetAttachParent() : nullptr;
    // Attaching, detaching and changing parent all show up as a different pointer, with null
    // standing for no root or no parent.
    bool bAttachment = Parent != ActorState.AttachParent;
    ActorState.AttachParent = Parent;
    // The stored relative values go stale while detached. That does no harm, because attaching
    // again changes the parent and reports anyway.
    if (Parent)
    {
        const FName Socket = Root->GetAttachSocketName();
        const FVector Location = Root->GetRelativeLocation();
        const FRotator Rotation = Root->GetRelativeRotation();
        const FVector Scale = Root->GetRelativeScale3D();
        bAttachment = bAttachment || Socket != ActorState.AttachSocket || !IdenticalVector(Location, ActorState.RelativeLocation) ||
                      Rotation.Pitch != ActorState.RelativeRotation.Pitch || Rotation.Yaw != ActorState.RelativeRotation.Yaw ||
                      Rotation.Roll != ActorState.RelativeRotation.Roll || !IdenticalVector(Scale, ActorState.RelativeScale);
        ActorState.AttachSocket = Socket;
        ActorState.RelativeLocation = Location;
        ActorState.RelativeRotation = Rotation;
        ActorState.RelativeScale = Scale;
    }
    const bool bMovement = Root && Actor->IsReplicatingMovement();
    // Turning movement replication on counts as a move even if the transform is the same; turning
    // it off reports nothing.
    const bool bMoved = bMovement && (!ActorState.bReplicateMovement || !IdenticalTransform(Root->GetComponentTransform(), ActorState.World));
    if (bMoved)
    {
        ActorState.World = Root->GetComponentTransform();
    }
    // Must come after bMoved is worked out, which needs the flag from the previous look.
    ActorState.bReplicateMovement = bMovement;
    if (OutChangedHandles)
    {
        if (bRole)
        {
            OutChangedHandles->Add(RepHandle_Role);
        }
        if (bAttachment)
        {
            OutChangedHandles->Add(RepHandle_Attachment);
        }
        if (bMoved)
        {
            OutChangedHandles->Add(RepHandle_Movement);
        }
    }
}
