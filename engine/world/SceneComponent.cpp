/*
 * Keeps a component's transform in two forms, the relative fields and the cached ComponentToWorld,
 * and keeps them in step through the attachment tree. The location and rotation setters turn their
 * input into a world-space delta and a world rotation for the virtual MoveComponent, whose base
 * version goes on to SetWorldTransformInternal. Scale changes and attachment changes skip
 * MoveComponent. Either way, each new ComponentToWorld is followed by OnUpdateTransform and then
 * by an update of the children, which read their parent's finished transform. Non-finite values
 * are stopped before they reach ComponentToWorld, because the children would inherit them.
 */
#include "world/SceneComponent.h"

#include "core/Log.h"
#include "object/Reflection.h"
#include "world/Actor.h"
#include "world/PhysicsVolume.h"
#include "world/World.h"

UClass* USceneComponent::StaticClass()
{
    // The static is initialised on the first call, so the class is defined once and later calls
    // return the same pointer. Writing one of the Relative fields does not move the component by
    // itself: ComponentToWorld follows only at the next UpdateComponentToWorld.
    static UClass* Class = DefineClass<USceneComponent>("/Script/Engine", "SceneComponent", CLASS_None, [](TClassBuilder<USceneComponent>& B) {
        B.Property("RelativeLocation", &USceneComponent::RelativeLocation, Reflect::EditReadOnly);
        B.Property("RelativeRotation", &USceneComponent::RelativeRotation, Reflect::EditReadOnly);
        B.Property("RelativeScale3D", &USceneComponent::RelativeScale3D, Reflect::EditReadOnly);
        B.Property("bHiddenInGame", &USceneComponent::bHiddenInGame, Reflect::EditReadOnly);
        B.Property("bVisible", &USceneComponent::bVisible, Reflect::EditReadOnly);
        B.Function("GetComponentLocation", &USceneComponent::GetComponentLocation, Reflect::Pure);
        B.Function("GetForwardVector", &USceneComponent::GetForwardVector, Reflect::Pure);
    });
    return Class;
}

USceneComponent::USceneComponent() = default;

void USceneComponent::OnRegister()
{
    Super::OnRegister();
    // Turns the relative values and parent set before registration into a world transform. If the
    // parent gets its own transform later, its update reaches this component through
    // AttachChildren, so the result does not depend on which of them registers first.
    UpdateComponentToWorld();
}

// Callers test the result and drop or repair the value. The log flag is shared by all callers of
// one component, so a bad scale after a bad world transform is still refused but no longer logged.
bool USceneComponent::RefuseNonFinite(const FTransform& Transform, const char* What)
{
    if (!Transform.ContainsNaN())
    {
        return false;
    }
    if (!bReportedNonFinite)
    {
        bReportedNonFinite = true;
        const AActor* Owner = GetOwner();
        Logf(ELogLevel::Warning, "%s.%s: refused a non-finite %s (reported once)", Owner ? *Owner->GetName() : "(no actor)", *GetName(), What);
    }
    return true;
}

// Derives the world transform from the relative one, so the relative fields must be up to date
// before the call. It goes down the whole subtree, parent before child.
void USceneComponent::UpdateComponentToWorld(EUpdateTransformFlags Flags, ETeleportType Teleport)
{
    // The relative transform is applied first and the parent's second. With an unrotated parent at
    // X = 100 and scale 2, a relative X of 10 gives a world X of 100 + 2 * 10 = 120.
    FTransform NewWorld = AttachParent ? GetRelativeTransform() * AttachParent->GetComponentTransform() : GetRelativeTransform();
    if (RefuseNonFinite(NewWorld, "relative transform"))
    {
        // Non-finite relative values take their defaults; finite ones that still overflow all do.
        RelativeLocation = RelativeLocation.ContainsNaN() ? FVector::ZeroVector : RelativeLocation;
        RelativeRotation = RelativeRotation.ContainsNaN() ? FRotator::ZeroRotator : RelativeRotation;
        RelativeScale3D = RelativeScale3D.ContainsNaN() ? FVector::OneVector : RelativeScale3D;
        NewWorld = AttachParent ? GetRelativeTransform() * AttachParent->GetComponentTransform() : GetRelativeTransform();
        // Values that are finite one by one can still overflow when combined, for example a huge
        // relative location times a large parent scale. The component then falls back to sitting
        // exactly on its parent, or at the identity without one.
        if (NewWorld.ContainsNaN())
        {
            RelativeLocation = FVector::ZeroVector;
            RelativeRotation = FRotator::ZeroRotator;
            RelativeScale3D = FVector::OneVector;
            NewWorld = AttachParent ? AttachParent->GetComponentTransform() : FTransform::Identity;
        }
    }
    ComponentToWorld = NewWorld;
    // The hook runs after this component's world transform is stored but before the children are
    // updated, so an override that looks at a child still sees its old transform.
    OnUpdateTransform(Flags, Teleport);
    for (USceneComponent* Child : AttachChildren)
    {
        // The child multiplies its unchanged relative transform by the new ComponentToWorld stored
        // above. The flag tells its hook that the parent moved, not the child itself.
        Child->UpdateComponentToWorld(EUpdateTransformFlags::PropagateFromParent, Teleport);
    }
}

void USceneComponent::OnUpdateTransform(EUpdateTransformFlags /*Flags*/, ETeleportType /*Teleport*/) {}

// One pair of angles and quaternion is remembered and shared with QuatToRotator. It is const but
// writes the mutable pair, so GetRelativeTransform can change the cache too.
FQuat USceneComponent::RotatorToQuat(const FRotator& Rotator) const
{
    if (!(Rotator == CachedRotator))
    {
        CachedRotator = Rotator;
        CachedQuat = Rotator.Quaternion();
    }
    return CachedQuat;
}

// Looks up the same pair by its quaternion. After SetRelativeRotation with a yaw of 370 on an
// unattached component, the pair holds 370 and its quaternion; when that quaternion arrives here
// unchanged, 370 comes back rather than an equivalent angle computed from it.
FRotator USceneComponent::QuatToRotator(const FQuat& Quat) const
{
    if (!(Quat == CachedQuat))
    {
        CachedQuat = Quat;
        CachedRotator = Quat.Rotator();
    }
    return CachedRotator;
}

// Takes a world transform and works out the relative fields from it, the reverse of
// UpdateComponentToWorld. A refused transform leaves the component as it was.
void USceneComponent::SetWorldTransformInternal(const FTransform& NewWorld, ETeleportType Teleport)
{
    if (RefuseNonFinite(NewWorld, "world transform"))
    {
        return;
    }
    // An unattached component that keeps its scale takes the new world transform as it is: the
    // rotation is converted to angles once (only when it changes), not back again.
    if (!AttachParent && NewWorld.GetScale3D() == ComponentToWorld.GetScale3D())
    {
        RelativeLocation = NewWorld.GetLocation();
        // With an unchanged quaternion the stored angles stay untouched, so moving a component
        // does not let its rotation drift through repeated conversion.
        if (NewWorld.GetRotation() != ComponentToWorld.GetRotation())
        {
            RelativeRotation = QuatToRotator(NewWorld.GetRotation());
        }
        ComponentToWorld = NewWorld;
        OnUpdateTransform(EUpdateTransformFlags::None, Teleport);
        // This path does not go through UpdateComponentToWorld for the component itself, so it has
        // to pass the change on to the children here.
        for (USceneComponent* Child : AttachChildren)
        {
            Child->UpdateComponentToWorld(EUpdateTransformFlags::PropagateFromParent, Teleport);
        }
        return;
    }
    const FTransform Relative = AttachParent ? NewWorld.GetRelativeTransform(AttachParent->GetComponentTransform()) : NewWorld;
    // Taking the parent's transform out can produce a non-finite result from finite input. The
    // check comes before the first field is written, so no half-applied transform remains.
    if (RefuseNonFinite(Relative, "world transform"))
    {
        return;
    }
    RelativeLocation = Relative.GetLocation();
    RelativeRotation = QuatToRotator(Relative.GetRotation());
    RelativeScale3D = Relative.GetScale3D();
    // ComponentToWorld is computed again from the relative fields, so the two forms agree; it may
    // differ from NewWorld by rounding.
    UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
}

// The base version does not sweep: it adds Delta to the location, replaces the rotation, keeps the
// world scale and reports a completed move. Overrides can sweep, and the location and rotation
// setters reach them because they call this virtual method.
bool USceneComponent::MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool /*bSweep*/, FHitResult* OutHit, ETeleportType Teleport)
{
    if (OutHit)
    {
        // Clears what an earlier move left in the caller's result, so a stale hit is not read as
        // one from this move.
        OutHit->Reset(1.f);
    }
    FTransform NewWorld = ComponentToWorld;
    NewWorld.SetLocation(ComponentToWorld.GetLocation() + Delta);
    NewWorld.SetRotation(NewRotation);
    SetWorldTransformInternal(NewWorld, Teleport);
    return true;
}

void USceneComponent::SetRelativeLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    SetRelativeLocationAndRotation(NewLocation, RotatorToQuat(RelativeRotation), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    SetRelativeLocationAndRotation(RelativeLocation, RotatorToQuat(NewRotation), bSweep, OutSweepHitResult, Teleport);
}

// MoveComponent wants a world delta, so the relative target is first carried into world space.
// With an unrotated, unscaled parent at X = 100 and the component at relative 10, a new relative
// 25 gives world 125 and a delta of 125 - 110 = 15.
void USceneComponent::SetRelativeLocationAndRotation(
    const FVector& NewLocation, const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    const FTransform NewRelative(NewRotation, NewLocation, RelativeScale3D);
    const FTransform NewWorld = AttachParent ? NewRelative * AttachParent->GetComponentTransform() : NewRelative;
    MoveComponent(NewWorld.GetLocation() - GetComponentLocation(), NewWorld.GetRotation(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetRelativeScale3D(const FVector& NewScale3D)
{
    // The rotation and location are neutral, so only the scale can fail the check.
    if (RefuseNonFinite(FTransform(FQuat::Identity, FVector::ZeroVector, NewScale3D), "scale"))
    {
        return;
    }
    RelativeScale3D = NewScale3D;
    UpdateComponentToWorld();
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (RefuseNonFinite(NewTransform, "relative transform"))
    {
        return;
    }
    RelativeScale3D = NewTransform.GetScale3D();
    SetRelativeLocationAndRotation(NewTransform.GetLocation(), NewTransform.GetRotation(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    MoveComponent(NewLocation - GetComponentLocation(), GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    SetWorldRotation(RotatorToQuat(NewRotation), bSweep, OutSweepHitResult, Teleport);
}

// Stores the pair in the cache before the move, so that for an unattached component QuatToRotator
// finds Quat there and returns NewRotation without converting. Under a parent the relative
// quaternion is generally another one and is converted as usual.
void USceneComponent::SetWorldRotation(const FRotator& NewRotation, const FQuat& Quat, ETeleportType Teleport)
{
#ifndef NDEBUG
    const FQuat Expected = NewRotation.Quaternion();
    // A quaternion and its negation stand for the same rotation, so either sign is accepted, each
    // component within 1e-4.
    checkf(Quat.Equals(Expected, 1.e-4f) || Quat.Equals(FQuat(-Expected.X, -Expected.Y, -Expected.Z, -Expected.W), 1.e-4f),
        "a quaternion that is not the rotation's");
#endif
    CachedRotator = NewRotation;
    CachedQuat = Quat;
    SetWorldRotation(Quat, false, nullptr, Teleport);
}

void USceneComponent::SetWorldRotation(const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    MoveComponent(FVector::ZeroVector, NewRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldLocationAndRotation(
    const FVector& NewLocation, const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    MoveComponent(NewLocation - GetComponentLocation(), NewRotation, bSweep, OutSweepHitResult, Teleport);
}

// Goes straight to SetWorldTransformInternal, because MoveComponent has no scale argument. A scale
// change therefore does not sweep.
void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
    FTransform NewWorld = ComponentToWorld;
    NewWorld.SetScale3D(NewScale);
    SetWorldTransformInternal(NewWorld, ETeleportType::None);
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // The scale has to be set first: the move below starts from ComponentToWorld and keeps the
    // scale it finds there. When both parts change, OnUpdateTransform runs for each step.
    if (ComponentToWorld.GetScale3D() != NewTransform.GetScale3D())
    {
        SetWorldScale3D(NewTransform.GetScale3D());
    }
    SetWorldLocationAndRotation(NewTransform.GetLocation(), NewTransform.GetRotation(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    MoveComponent(DeltaLocation, GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldRotation(const FRotator& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // The delta is multiplied on the left of the current rotation, so it turns about the world's
    // axes rather than the component's own. It is converted directly, which leaves the cached pair
    // alone.
    MoveComponent(FVector::ZeroVector, DeltaRotation.Quaternion() * GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::ApplyWorldOffset(const FVector& InOffset, bool /*bWorldShift*/)
{
    // An attached component moves with its parent, so shifting it as well would count the offset
    // twice. With a root at X = 100 and a child at relative 10, an offset of -100 puts the root at
    // 0 and the child at 10.
    if (!AttachParent)
    {
        RelativeLocation += InOffset;
        UpdateComponentToWorld(EUpdateTransformFlags::None, ETeleportType::TeleportPhysics);
    }
}

// Keeps both sides of the link in step: AttachParent here and AttachChildren on the parent. A
// parent at or below this component is refused without a message, since a loop would make the
// recursive updates endless. A null parent just unlinks.
void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
    if (InParent == this || (InParent && InParent->IsAttachedTo(this)))
    {
        return;
    }
    if (AttachParent)
    {
        AttachParent->AttachChildren.RemoveSingle(this);
    }
    AttachParent = InParent;
    AttachSocketName = InSocketName;
    if (AttachParent)
    {
        AttachParent->AttachChildren.AddUnique(this);
    }
}

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName InSocketName)
{
    // SetupAttachment makes the same test but returns nothing, so it is repeated here to report
    // failure before the relative fields change.
    if (!Parent || Parent == this || Parent->IsAttachedTo(this))
    {
        return false;
    }
    const FTransform World = ComponentToWorld;
    SetupAttachment(Parent, InSocketName);
    // The old world transform expressed in the new parent's frame; the KeepWorld rules take their
    // parts from it. For an unattached component at X = 130 and a plain parent at X = 100,
    // KeepWorld stores 30, SnapToTarget stores 0, and KeepRelative leaves 130, which ends up at
    // world 230.
    const FTransform KeptWorld = World.GetRelativeTransform(Parent->GetComponentTransform());
    switch (AttachmentRules.LocationRule)
    {
    case EAttachmentRule::KeepWorld:
        RelativeLocation = KeptWorld.GetLocation();
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeLocation = FVector::ZeroVector;
        break;
    case EAttachmentRule::KeepRelative:
        break;
    }
    switch (AttachmentRules.RotationRule)
    {
    case EAttachmentRule::KeepWorld:
        RelativeRotation = KeptWorld.Rotator();
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeRotation = FRotator::ZeroRotator;
        break;
    case EAttachmentRule::KeepRelative:
        break;
    }
    switch (AttachmentRules.ScaleRule)
    {
    case EAttachmentRule::KeepWorld:
        RelativeScale3D = KeptWorld.GetScale3D();
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeScale3D = FVector::OneVector;
        break;
    case EAttachmentRule::KeepRelative:
        break;
    }
    // Location, rotation and scale each followed their own rule, so the world transform is rebuilt
    // from the mix.
    UpdateComponentToWorld(EUpdateTransformFlags::None, ETeleportType::TeleportPhysics);
    return true;
}

// Without a parent, relative values are world values. From a plain parent at X = 100 and a
// relative 10, KeepWorld stores 110, while any other rule leaves 10, now read as a world position.
void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& DetachmentRules)
{
    if (!AttachParent)
    {
        return;
    }
    const FTransform World = ComponentToWorld;
    AttachParent->AttachChildren.RemoveSingle(this);
    AttachParent = nullptr;
    AttachSocketName = NAME_None;
    if (DetachmentRules.LocationRule == EDetachmentRule::KeepWorld)
    {
        RelativeLocation = World.GetLocation();
    }
    if (DetachmentRules.RotationRule == EDetachmentRule::KeepWorld)
    {
        RelativeRotation = World.Rotator();
    }
    if (DetachmentRules.ScaleRule == EDetachmentRule::KeepWorld)
    {
        RelativeScale3D = World.GetScale3D();
    }
    UpdateComponentToWorld(EUpdateTransformFlags::None, ETeleportType::TeleportPhysics);
}

// Walks up from the component itself, so it counts as attached to itself. The walk ends because
// SetupAttachment refuses loops.
bool USceneComponent::IsAttachedTo(const USceneComponent* Other) const
{
    for (const USceneComponent* Component = this; Component; Component = Component->AttachParent)
    {
        if (Component == Other)
        {
            return true;
        }
    }
    return false;
}

void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
    if (bHiddenInGame != bNewHidden)
    {
        bHiddenInGame = bNewHidden;
        OnHiddenInGameChanged();
    }
    // Children are visited even when this component already had the value, since theirs may
    // differ. They get true as well, so the whole subtree is reached.
    if (bPropagateToChildren)
    {
        for (USceneComponent* Child : AttachChildren)
        {
            Child->SetHiddenInGame(bNewHidden, true);
        }
    }
}

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
    if (bVisible != bNewVisibility)
    {
        bVisible = bNewVisibility;
        OnVisibilityChanged();
    }
    // As in SetHiddenInGame, the callback depends on a change here but the walk down the subtree
    // does not.
    if (bPropagateToChildren)
    {
        for (USceneComponent* Child : AttachChildren)
        {
            Child->SetVisibility(bNewVisibility, true);
        }
    }
}

void USceneComponent::DestroyComponent(bool bPromoteChildren)
{
    if (IsPendingKill())
    {
        return;
    }
    // Children keep their world transform and move up to this component's parent.
    const TArray<USceneComponent*> Children = AttachChildren;
    // Detaching removes the child from AttachChildren, so the loop runs over a copy.
    for (USceneComponent* Child : Children)
    {
        Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
        if (AttachParent)
        {
            Child->AttachToComponent(AttachParent, FAttachmentTransformRules::KeepWorldTransform);
        }
    }
    if (AttachParent)
    {
        // Only the links are cut; the transform of a component being destroyed need not be
        // recomputed.
        AttachParent->AttachChildren.RemoveSingle(this);
        AttachParent = nullptr;
    }
    if (AActor* Owner = GetOwner(); Owner && Owner->GetRootComponent() == this)
    {
        // The copied list still names the former children, so the first of them can take over as
        // the actor's root; without children the root becomes null.
        Owner->SetRootComponent(Children.Num() > 0 ? Children[0] : nullptr);
    }
    Super::DestroyComponent(bPromoteChildren);
}

APhysicsVolume* USceneComponent::GetPhysicsVolume() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetDefaultPhysicsVolume() : nullptr;
}
