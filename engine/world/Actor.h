#pragma once

// An actor: an object placed in a world, with components, a tick, a network role and a lifetime.

#include "core/Array.h"
#include "core/math/Rotator.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"
#include "object/Object.h"
#include "world/ActorComponent.h"
#include "world/EngineTypes.h"
#include "world/HitResult.h"
#include "world/TickFunction.h"
#include "world/TimerManager.h"

class UActorComponent;
class USceneComponent;
class APawn;
class ULevel;
class UWorld;
struct FLifetimeProperty;

class AActor : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "Actor"

    AActor();
    ~AActor() override;

    FActorTickFunction PrimaryActorTick; // the actor's tick
    float InitialLifeSpan = 0.f;         // s; 0 lives forever; applied at BeginPlay, set by SetLifeSpan
    bool bReplicates = false;            // replicated to clients
    bool bReplicateMovement = false;     // the transform replicates after the initial one
    bool bHidden = false;                // hidden in game

    // ---- Transform (of the root component; identity without one) ----
    FVector GetActorLocation() const;  // world space, cm
    FRotator GetActorRotation() const; // world space, degrees
    FQuat GetActorQuat() const;
    FVector GetActorScale3D() const;
    FTransform GetActorTransform() const;
    FVector GetActorForwardVector() const; // world space unit
    FVector GetActorRightVector() const;   // world space unit
    FVector GetActorUpVector() const;      // world space unit
    /// Each setter returns false without a root component.
    bool SetActorLocation(
        const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    bool SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport = ETeleportType::None);
    bool SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport = ETeleportType::None);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
        FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    bool SetActorScale3D(const FVector& NewScale3D);
    bool SetActorTransform(
        const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    bool SetActorRelativeLocation(const FVector& NewRelativeLocation);
    void AddActorWorldOffset(
        const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddActorWorldRotation(
        const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    /// Velocity of the root component, world space, cm/s.
    virtual FVector GetVelocity() const;
    /// Distance between the actors' locations, cm; 0 for a null actor.
    float GetDistanceTo(const AActor* OtherActor) const;
    /// Box around the actor's primitive components (only colliding ones when asked), world space, cm.
    void GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent, bool bIncludeFromChildActors = false) const;

    // ---- Components ----
    USceneComponent* GetRootComponent() const { return RootComponent; }
    bool SetRootComponent(USceneComponent* NewRootComponent);
    /// Every component the actor owns, in creation order.
    const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }
    template <typename T>
    void GetComponents(TArray<T*>& OutComponents) const
    {
        OutComponents.Reset();
        for (UActorComponent* Component : OwnedComponents)
        {
            if (T* Typed = Cast<T>(Component); Typed && !Component->IsPendingKill())
            {
                OutComponents.Add(Typed);
            }
        }
    }
    template <typename T>
    T* FindComponentByClass() const
    {
        for (UActorComponent* Component : OwnedComponents)
        {
            if (T* Typed = Cast<T>(Component); Typed && !Component->IsPendingKill())
            {
                return Typed;
            }
        }
        return nullptr;
    }
    UActorComponent* FindComponentByClass(const UClass* ComponentClass) const;
    /// Registers every component that is not registered yet.
    void RegisterAllComponents();
    void UnregisterAllComponents();

    // ---- Ownership and attachment ----
    /// Most links an owner chain may have; longer chains are refused like loops.
    static constexpr int32 MaxOwnerChain = 64;
    AActor* GetOwner() const { return Owner; }
    /// Sets the owner unless NewOwner cannot own this actor (see CanBeOwnedBy).
    virtual void SetOwner(AActor* NewOwner);
    /// Whether NewOwner's owner chain is shorter than MaxOwnerChain and does not reach this actor.
    bool CanBeOwnedBy(const AActor* NewOwner) const;
    APawn* GetInstigator() const { return Instigator; }
    void SetInstigator(APawn* InInstigator) { Instigator = InInstigator; }
    /// Actor of the root component's attach parent, or null.
    AActor* GetAttachParentActor() const;
    void GetAttachedActors(TArray<AActor*>& OutActors) const;
    void AttachToActor(AActor* ParentActor, const struct FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
    void AttachToComponent(USceneComponent* Parent, const struct FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
    void DetachFromActor(const struct FDetachmentTransformRules& DetachmentRules);

    // ---- Visibility and collision ----
    /// Hides or shows the actor's components in game.
    void SetActorHiddenInGame(bool bNewHidden);
    bool IsHidden() const { return bHidden; }
    void SetActorEnableCollision(bool bNewActorEnableCollision) { bActorEnableCollision = bNewActorEnableCollision; }
    bool GetActorEnableCollision() const { return bActorEnableCollision; }

    // ---- Network ----
    ENetRole GetLocalRole() const { return Role; }
    ENetRole GetRemoteRole() const { return RemoteRole; }
    void SetRole(ENetRole InRole) { Role = InRole; }
    void SetRemoteRoleForBackwardsCompat(ENetRole InRemoteRole) { RemoteRole = InRemoteRole; }
    /// Swaps local and remote role; used when a copy is created on a client.
    void ExchangeNetRoles(bool bRemoteOwned);
    bool HasAuthority() const { return Role == ROLE_Authority; }
    virtual void SetReplicates(bool bInReplicates);
    bool GetIsReplicated() const { return bReplicates; }
    void SetReplicateMovement(bool bInReplicateMovement) { bReplicateMovement = bInReplicateMovement; }
    bool IsReplicatingMovement() const { return bReplicateMovement; }
    /// Replicated properties and their conditions; overrides call Super first (net/LifetimeProperty.h).
    virtual void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const;
    ENetMode GetNetMode() const;
    bool HasScriptAuthority() const override { return HasAuthority(); }
    bool IsOnDedicatedServer() const override { return GetNetMode() == NM_DedicatedServer; }

    // ---- Lifetime ----
    /// Stores InLifespan (s) as InitialLifeSpan and, with authority, (re)starts the timer that
    /// calls LifeSpanExpired after it; 0 clears the timer.
    virtual void SetLifeSpan(float InLifespan);
    /// Remaining life span, s; 0 when none is set.
    float GetLifeSpan() const;
    /// Called when the life span runs out; destroys the actor by default.
    virtual void LifeSpanExpired();
    /// Marks the actor and its components for destruction; refused (false) on a replicated
    /// copy without authority, unless bNetForce.
    bool Destroy(bool bNetForce = false, bool bShouldModifyLevel = true);
    /// Whether Destroy has run.
    bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }

    // ---- Play ----
    virtual void PreInitializeComponents() {}
    /// Calls InitializeComponent on components that want it.
    void InitializeComponents();
    virtual void PostInitializeComponents();
    /// Begins play of the components and raises the content event; the actor has then begun play.
    virtual void BeginPlay();
    /// Ends play of the components and raises the content event; the actor has then not begun play,
    /// so a reused actor can begin again.
    virtual void EndPlay(EEndPlayReason::Type EndPlayReason);
    /// Per-frame work; DeltaSeconds in s.
    virtual void Tick(float DeltaSeconds);
    /// Runs Tick and the content hook; called by the actor's tick function.
    virtual void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction);
    bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
    /// BeginPlay once, when the world has begun play; registers ticks.
    void DispatchBeginPlay();
    void SetActorTickEnabled(bool bEnabled) { PrimaryActorTick.SetTickFunctionEnable(bEnabled); }
    bool IsActorTickEnabled() const { return PrimaryActorTick.IsTickFunctionEnabled(); }
    void SetActorTickInterval(float TickInterval) { PrimaryActorTick.TickInterval = TickInterval; }
    /// Group the actor's tick runs in, from the next frame.
    void SetTickGroup(ETickingGroup NewTickGroup) { PrimaryActorTick.TickGroup = NewTickGroup; }
    /// Finishes a deferred spawn: sets the transform, registers and initialises components,
    /// and runs BeginPlay when the world has begun play.
    void FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform = false);
    /// Shifts the actor for a world origin change (cm).
    virtual void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift);

    ULevel* GetLevel() const;
    UWorld* GetWorld() const override;
    UObject* FindDefaultSubobjectByName(const FName& Name) const override;

    // ---- Script-callable wrappers ----
    bool K2_SetActorLocation(FVector NewLocation, bool bSweep, FHitResult& SweepHitResult, bool bTeleport);
    bool K2_SetActorRotation(FRotator NewRotation, bool bTeleportPhysics);
    void K2_DestroyActor();
    /// Content hooks: implementable events, called by BeginPlay, Tick and EndPlay.
    void ReceiveBeginPlay();
    void ReceiveTick(float DeltaSeconds);
    void ReceiveEndPlay(EEndPlayReason::Type EndPlayReason);

protected:
    USceneComponent* RootComponent = nullptr; // transform of the actor
    AActor* Owner = nullptr;                  // owning actor (network ownership, attachment)
    APawn* Instigator = nullptr;              // pawn responsible for this actor
    ENetRole Role = ROLE_Authority;           // role on this machine
    ENetRole RemoteRole = ROLE_None;          // role on the other side
    bool bActorEnableCollision = true;        // master switch of component collision

private:
    friend class UActorComponent;
    friend class UWorld;

    void RegisterActorTickFunctions();
    void UnregisterActorTickFunctions();
    /// Called by the world when the actor leaves it.
    void RouteEndPlay(EEndPlayReason::Type EndPlayReason);

    TArray<UActorComponent*> OwnedComponents;
    bool bActorHasBegunPlay = false;
    bool bActorBeginningPlay = false;
    bool bActorInitialized = false;
    bool bActorIsBeingDestroyed = false;
    bool bHasFinishedSpawning = false;
    bool bRouteEndPlayDone = false;
    FTimerHandle TimerHandle_LifeSpanExpired;
    mutable UWorld* CachedWorld = nullptr; // GetWorld's answer once known; an outer never changes
};
