#pragma once

// A component with a transform, attached in a hierarchy under its actor's root.

#include "core/Array.h"
#include "core/math/Quat.h"
#include "core/math/Rotator.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"
#include "world/ActorComponent.h"
#include "world/EngineTypes.h"
#include "world/HitResult.h"

/// What changed in a transform update, for OnUpdateTransform.
enum class EUpdateTransformFlags : uint8
{
    None = 0,
    SkipPhysicsUpdate = 1 << 0,
    PropagateFromParent = 1 << 1,
};

class APhysicsVolume;

class USceneComponent : public UActorComponent
{
public:
    using Super = UActorComponent;
    static UClass* StaticClass(); // reflected class "SceneComponent"

    USceneComponent();

    // ---- Relative transform (to the attach parent, or to the world without one) ----
    FVector GetRelativeLocation() const { return RelativeLocation; }  // cm
    FRotator GetRelativeRotation() const { return RelativeRotation; } // degrees
    FVector GetRelativeScale3D() const { return RelativeScale3D; }
    FTransform GetRelativeTransform() const { return FTransform(RotatorToQuat(RelativeRotation), RelativeLocation, RelativeScale3D); }
    void SetRelativeLocation(
        const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetRelativeRotation(
        const FRotator& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetRelativeLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep = false,
        FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetRelativeScale3D(const FVector& NewScale3D);
    void SetRelativeTransform(
        const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);

    // ---- World transform ----
    const FTransform& GetComponentTransform() const { return ComponentToWorld; }
    const FTransform& GetComponentToWorld() const { return ComponentToWorld; }
    FVector GetComponentLocation() const { return ComponentToWorld.GetLocation(); } // world space, cm
    FRotator GetComponentRotation() const { return ComponentToWorld.Rotator(); }    // world space, degrees
    FQuat GetComponentQuat() const { return ComponentToWorld.GetRotation(); }
    FVector GetComponentScale() const { return ComponentToWorld.GetScale3D(); }
    FVector GetForwardVector() const { return ComponentToWorld.GetUnitAxis(EAxis::X); } // world space unit
    FVector GetRightVector() const { return ComponentToWorld.GetUnitAxis(EAxis::Y); }   // world space unit
    FVector GetUpVector() const { return ComponentToWorld.GetUnitAxis(EAxis::Z); }      // world space unit
    /// The volume the component is in: the world's default physics volume; null outside a world.
    APhysicsVolume* GetPhysicsVolume() const;
    void SetWorldLocation(
        const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldRotation(
        const FRotator& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldRotation(
        const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    /// SetWorldRotation(NewRotation) for a caller that already has its quaternion: Quat must be
    /// NewRotation.Quaternion() to rounding. Saves the conversion on a hot path.
    void SetWorldRotation(const FRotator& NewRotation, const FQuat& Quat, ETeleportType Teleport = ETeleportType::None);
    void SetWorldLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep = false,
        FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldScale3D(const FVector& NewScale);
    void SetWorldTransform(
        const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddWorldOffset(
        const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddWorldRotation(
        const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    /// Moves the component by a world-space delta (cm) to a new world rotation; sweeps where
    /// the component supports it. Returns false when a sweep was blocked before the end.
    virtual bool MoveComponent(
        const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    /// Shifts the component for a world origin change (cm).
    virtual void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift);
    /// Velocity of the component, world space, cm/s.
    virtual FVector GetComponentVelocity() const { return ComponentVelocity; }

    // ---- Attachment ----
    /// Sets the parent before registration (in a constructor); no transform change.
    void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName InSocketName = NAME_None);
    void DetachFromComponent(const FDetachmentTransformRules& DetachmentRules);
    USceneComponent* GetAttachParent() const { return AttachParent; }
    const TArray<USceneComponent*>& GetAttachChildren() const { return AttachChildren; }
    FName GetAttachSocketName() const { return AttachSocketName; }
    /// Whether Other is this component or one of its ancestors.
    bool IsAttachedTo(const USceneComponent* Other) const;

    // ---- Visibility ----
    bool bHiddenInGame = false; // not drawn in game
    bool bVisible = true;       // drawn at all
    void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
    void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
    bool IsVisible() const { return bVisible && !bHiddenInGame; }
    /// Called when bVisible changes.
    virtual void OnVisibilityChanged() {}
    /// Called when bHiddenInGame changes.
    virtual void OnHiddenInGameChanged() {}

    FVector ComponentVelocity = FVector::ZeroVector; // world space, cm/s, set by movement code

    /// Recomputes the world transform from the parent and the relative transform, and the children's.
    void UpdateComponentToWorld(EUpdateTransformFlags Flags = EUpdateTransformFlags::None, ETeleportType Teleport = ETeleportType::None);

    void DestroyComponent(bool bPromoteChildren = false) override;

protected:
    /// Called after the world transform changed.
    virtual void OnUpdateTransform(EUpdateTransformFlags Flags, ETeleportType Teleport);
    void OnRegister() override;

    FVector RelativeLocation = FVector::ZeroVector;    // cm, in the parent's frame
    FRotator RelativeRotation = FRotator::ZeroRotator; // degrees, in the parent's frame
    FVector RelativeScale3D = FVector::OneVector;

private:
    void SetWorldTransformInternal(const FTransform& NewWorld, ETeleportType Teleport);
    /// True when Transform holds a NaN or an infinity; says so in the log the first time.
    bool RefuseNonFinite(const FTransform& Transform, const char* What);
    /// Conversions that remember their last pair, so that angles set on the component come
    /// back as given and are not converted again.
    FQuat RotatorToQuat(const FRotator& Rotator) const;
    FRotator QuatToRotator(const FQuat& Quat) const;

    mutable FRotator CachedRotator = FRotator::ZeroRotator; // degrees, the last pair converted
    mutable FQuat CachedQuat = FQuat::Identity;

    FTransform ComponentToWorld;
    USceneComponent* AttachParent = nullptr;
    FName AttachSocketName;
    TArray<USceneComponent*> AttachChildren;
    bool bReportedNonFinite = false; // a non-finite transform was refused and logged
};
