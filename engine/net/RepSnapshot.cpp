#include "net/RepSnapshot.h"

#include "net/RepLayout.h"
#include "world/Actor.h"
#include "world/Pawn.h"
#include "world/SceneComponent.h"

#include <new>

namespace
{
bool IdenticalVector(const FVector& A, const FVector& B)
{
    return A.X == B.X && A.Y == B.Y && A.Z == B.Z;
}

bool IdenticalTransform(const FTransform& A, const FTransform& B)
{
    const FQuat QA = A.GetRotation();
    const FQuat QB = B.GetRotation();
    return IdenticalVector(A.GetLocation(), B.GetLocation()) && IdenticalVector(A.GetScale3D(), B.GetScale3D()) && QA.X == QB.X && QA.Y == QB.Y &&
           QA.Z == QB.Z && QA.W == QB.W;
}
} // namespace

FRepSnapshot::FRepSnapshot(const FRepLayout& InLayout, const UObject* Object) : Layout(InLayout)
{
    if (Layout.GetSnapshotSize() > 0)
    {
        Data = ::operator new(static_cast<size_t>(Layout.GetSnapshotSize()), std::align_val_t(static_cast<size_t>(Layout.GetSnapshotAlignment())));
    }
    for (const FRepProperty& Rep : Layout.GetProperties())
    {
        void* Copy = static_cast<char*>(Data) + Rep.SnapshotOffset;
        Rep.Property->InitializeValue(Copy);
        Rep.Property->CopyValue(Copy, Rep.Property->ContainerPtrToValuePtr(Object));
    }
    if (Layout.IsActor())
    {
        ActorState = CaptureActor(static_cast<const AActor*>(Object));
    }
}

FRepSnapshot::~FRepSnapshot()
{
    for (const FRepProperty& Rep : Layout.GetProperties())
    {
        Rep.Property->DestroyValue(static_cast<char*>(Data) + Rep.SnapshotOffset);
    }
    if (Data)
    {
        ::operator delete(Data, std::align_val_t(static_cast<size_t>(Layout.GetSnapshotAlignment())));
    }
}

void FRepSnapshot::Update(const UObject* Object, TArray<int32>& OutChangedHandles)
{
    if (Layout.IsActor())
    {
        CompareActor(static_cast<const AActor*>(Object), OutChangedHandles);
    }
    const TArray<FRepProperty>& Properties = Layout.GetProperties();
    const int32 FirstHandle = Layout.GetFirstPropertyHandle();
    for (int32 Index = 0; Index < Properties.Num(); ++Index)
    {
        const FRepProperty& Rep = Properties[Index];
        void* Copy = static_cast<char*>(Data) + Rep.SnapshotOffset;
        const void* Current = Rep.Property->ContainerPtrToValuePtr(Object);
        if (!Rep.Property->Identical(Copy, Current))
        {
            Rep.Property->CopyValue(Copy, Current);
            OutChangedHandles.Add(FirstHandle + Index);
        }
    }
}

FRepSnapshot::FActorState FRepSnapshot::CaptureActor(const AActor* Actor)
{
    FActorState State;
    if (const APawn* Pawn = Cast<APawn>(Actor))
    {
        State.Controller = Pawn->GetController();
    }
    const USceneComponent* Root = Actor->GetRootComponent();
    State.bReplicateMovement = Actor->IsReplicatingMovement();
    if (!Root)
    {
        return State;
    }
    State.AttachParent = Root->GetAttachParent();
    if (State.AttachParent)
    {
        State.AttachSocket = Root->GetAttachSocketName();
        State.Relative = Root->GetRelativeTransform();
    }
    if (State.bReplicateMovement)
    {
        State.World = Root->GetComponentTransform();
    }
    return State;
}

void FRepSnapshot::CompareActor(const AActor* Actor, TArray<int32>& OutChangedHandles)
{
    const FActorState Now = CaptureActor(Actor);
    if (Now.Controller != ActorState.Controller)
    {
        OutChangedHandles.Add(RepHandle_Role);
    }
    if (Now.AttachParent != ActorState.AttachParent || Now.AttachSocket != ActorState.AttachSocket ||
        (Now.AttachParent && !IdenticalTransform(Now.Relative, ActorState.Relative)))
    {
        OutChangedHandles.Add(RepHandle_Attachment);
    }
    if (Now.bReplicateMovement && (!ActorState.bReplicateMovement || !IdenticalTransform(Now.World, ActorState.World)))
    {
        OutChangedHandles.Add(RepHandle_Movement);
    }
    ActorState = Now;
}
