/*
 * Gives an actor its place in the world, its components and its course from spawning to removal.
 * The transform lives in RootComponent: getters and setters forward to it, and without a root the
 * getters return neutral values and the setters move nothing. FinishSpawning places the root,
 * registers and initializes the components, then calls DispatchBeginPlay, which starts ticking and
 * play if the world has begun. Destroy hands the actor to its world, and RouteEndPlay ends play
 * and uninitializes components. Boolean flags keep these steps from running twice. Loops that
 * start or stop components walk a copy of OwnedComponents, since such calls may change it.
 */
#include "world/Actor.h"

#include "object/Reflection.h"
#include "object/ScriptEvent.h"
#include "world/ActorComponent.h"
#include "world/Level.h"
#include "world/Pawn.h"
#include "world/PrimitiveComponent.h"
#include "world/SceneComponent.h"
#include "world/World.h"

namespace
{
/// Calls Visit on each component of a copy of Components, as a visit may add or destroy some;
/// the copy lives on the stack for the usual handful, so pooled actors begin and end play
/// without allocating.
template <typename TVisit>
void ForEachComponentSnapshot(const TArray<UActorComponent*>& Components, TVisit Visit)
{
    // Up to 16 components are copied to the stack; a 17th makes the array copy above the limit
    // allocate. Either way a component added during the loop isn't visited, and one destroyed
    // meanwhile still is, so Visit has to test the state of what it gets.
    constexpr int32 InlineCount = 16;
    if (Components.Num() > InlineCount)
    {
        const TArray<UActorComponent*> Copy = Components;
        for (UActorComponent* Component : Copy)
        {
            Visit(Component);
        }
        return;
    }
    UActorComponent* Inline[InlineCount] = {};
    const int32 Count = Components.Num();
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Inline[Index] = Components[Index];
    }
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Visit(Inline[Index]);
    }
}
} // namespace

UClass* AActor::StaticClass()
{
    // Built once, on the first call. Location and rotation setters are bound to their K2_ wrappers
    // under the plain names, as scripts pass a bool for teleporting and a reference for the hit.
    // The names of the Receive events must match the strings given to CallImplementableEvent
    // further down.
    static UClass* Class = DefineClass<AActor>("/Script/Engine", "Actor", CLASS_None, [](TClassBuilder<AActor>& B) {
        B.Property("InitialLifeSpan", &AActor::InitialLifeSpan, Reflect::EditReadOnly);
        B.Property("bReplicates", &AActor::bReplicates, Reflect::EditReadOnly);
        B.Property("bReplicateMovement", &AActor::bReplicateMovement, Reflect::EditReadOnly);
        B.Property("bHidden", &AActor::bHidden, Reflect::EditReadOnly);
        B.Property("RootComponent", &AActor::RootComponent, Reflect::ReadOnly);
        B.Property("Owner", &AActor::Owner, Reflect::ReadOnly);
        B.Property("Instigator", &AActor::Instigator, Reflect::ReadOnly);
        B.Function("GetActorLocation", &AActor::GetActorLocation, Reflect::Pure);
        B.Function("GetActorRotation", &AActor::GetActorRotation, Reflect::Pure);
        B.Function("GetActorScale3D", &AActor::GetActorScale3D, Reflect::Pure);
        B.Function("GetVelocity", &AActor::GetVelocity, Reflect::Pure);
        B.Function("SetActorLocation", &AActor::K2_SetActorLocation, Reflect::Callable, {"NewLocation", "bSweep", "SweepHitResult", "bTeleport"});
        B.Function("SetActorRotation", &AActor::K2_SetActorRotation, Reflect::Callable, {"NewRotation", "bTeleportPhysics"});
        B.Function("Destroy", &AActor::K2_DestroyActor, Reflect::Callable);
        B.Function("GetActorTransform", &AActor::GetActorTransform, Reflect::Pure);
        B.Function("SetTickGroup", &AActor::SetTickGroup, Reflect::Callable, {"NewTickGroup"});
        B.Function("ReceiveBeginPlay", &AActor::ReceiveBeginPlay, Reflect::ImplementableEvent);
        B.Function("ReceiveTick", &AActor::ReceiveTick, Reflect::ImplementableEvent, {"DeltaSeconds"});
        B.Function("ReceiveEndPlay", &AActor::ReceiveEndPlay, Reflect::ImplementableEvent, {"EndPlayReason"});
    });
    return Class;
}

AActor::AActor()
{
    // This just prepares the tick function; it is registered with the world in DispatchBeginPlay,
    // and then only if bCanEverTick is set.
    PrimaryActorTick.Target = this;
    PrimaryActorTick.TickGroup = TG_PrePhysics;
}

AActor::~AActor() = default;

FVector AActor::GetActorLocation() const
{
    return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
}

FRotator AActor::GetActorRotation() const
{
    return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

FQuat AActor::GetActorQuat() const
{
    return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity;
}

FVector AActor::GetActorScale3D() const
{
    return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
}

FTransform AActor::GetActorTransform() const
{
    return RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
}

FVector AActor::GetActorForwardVector() const
{
    return RootComponent ? RootComponent->GetForwardVector() : FVector::ForwardVector;
}

FVector AActor::GetActorRightVector() const
{
    return RootComponent ? RootComponent->GetRightVector() : FVector::RightVector;
}

FVector AActor::GetActorUpVector() const
{
    return RootComponent ? RootComponent->GetUpVector() : FVector::UpVector;
}

// Returns what MoveComponent reports, or false without a root. In that case the hit result is
// reset, so the caller doesn't read a hit left from an earlier move.
bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        if (OutSweepHitResult)
        {
            OutSweepHitResult->Reset();
        }
        return false;
    }
    // MoveComponent takes an offset, not a target: with the root at X = 100 and a new location at
    // X = 250 it is asked to move by 150. The present rotation is passed along so that it stays as
    // it is.
    return RootComponent->MoveComponent(
        NewLocation - RootComponent->GetComponentLocation(), RootComponent->GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

bool AActor::SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    // The root keeps the angles as given; a move without a sweep is never blocked.
    RootComponent->SetWorldRotation(NewRotation, false, nullptr, Teleport);
    return true;
}

bool AActor::SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    // Unlike the rotator overload, which reports true once there is a root, this one turns the
    // root through a move of zero length and returns the result of that move.
    return RootComponent->MoveComponent(FVector::ZeroVector, NewRotation, false, nullptr, Teleport);
}

bool AActor::SetActorLocationAndRotation(
    const FVector& NewLocation, const FRotator& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    // Location and rotation go into one move, so a sweep is asked for once with the final rotation
    // rather than once per change.
    return RootComponent->MoveComponent(
        NewLocation - RootComponent->GetComponentLocation(), NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

bool AActor::SetActorScale3D(const FVector& NewScale3D)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldScale3D(NewScale3D);
    return true;
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldTransform(NewTransform, bSweep, OutSweepHitResult, Teleport);
    return true;
}

bool AActor::SetActorRelativeLocation(const FVector& NewRelativeLocation)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetRelativeLocation(NewRelativeLocation);
    return true;
}

void AActor::AddActorWorldOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (RootComponent)
    {
        RootComponent->AddWorldOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
    }
    else if (OutSweepHitResult)
    {
        // With no root nothing can move, so the hit is cleared to keep a stale one from being read
        // as the result of this call.
        OutSweepHitResult->Reset();
    }
}

void AActor::AddActorWorldRotation(const FRotator& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (RootComponent)
    {
        RootComponent->AddWorldRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
    }
}

FVector AActor::GetVelocity() const
{
    return RootComponent ? RootComponent->GetComponentVelocity() : FVector::ZeroVector;
}

float AActor::GetDistanceTo(const AActor* OtherActor) const
{
    // A null actor gives 0, the same as an actor at this very place; a caller that must tell them
    // apart has to test the pointer first.
    return OtherActor ? FVector::Dist(GetActorLocation(), OtherActor->GetActorLocation()) : 0.f;
}

// Joins the bounds of the registered, living primitives into one world box and returns its centre
// and half size. Boxes spanning X 0 to 100 and 300 to 400 give an origin at X = 200 and an extent
// of 200. With nothing to join, both outputs are zero.
void AActor::GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent, bool bIncludeFromChildActors) const
{
    FBox Box;
    for (UActorComponent* Component : OwnedComponents)
    {
        const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
        if (Primitive && Primitive->IsRegistered() && !Primitive->IsPendingKill() && (!bOnlyCollidingComponents || Primitive->IsCollisionEnabled()))
        {
            Box += Primitive->Bounds.GetBox();
        }
    }
    if (bIncludeFromChildActors)
    {
        TArray<AActor*> Children;
        GetAttachedActors(Children);
        for (AActor* Child : Children)
        {
            FVector ChildOrigin;
            FVector ChildExtent;
            // Passing true makes this recursive, so actors attached to the child are taken in as
            // well, down the whole attachment tree.
            Child->GetActorBounds(bOnlyCollidingComponents, ChildOrigin, ChildExtent, true);
            // Zero origin with zero extent is what a child without bounds reports; adding it would
            // stretch the box to the world origin.
            if (!ChildExtent.IsZero() || ChildOrigin != FVector::ZeroVector)
            {
                Box += FBox::BuildAABB(ChildOrigin, ChildExtent);
            }
        }
    }
    OutOrigin = Box.IsValid ? Box.GetCenter() : FVector::ZeroVector;
    OutBoxExtent = Box.IsValid ? Box.GetExtent() : FVector::ZeroVector;
}

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
    // Refuses a component owned by another actor, as moving this actor would then move that one's
    // component. Null is accepted and leaves the actor without a transform.
    if (NewRootComponent && NewRootComponent->GetOwner() != this)
    {
        return false;
    }
    RootComponent = NewRootComponent;
    return true;
}

UActorComponent* AActor::FindComponentByClass(const UClass* ComponentClass) const
{
    for (UActorComponent* Component : OwnedComponents)
    {
        // Returns the first match in the order of OwnedComponents; subclasses of ComponentClass
        // match as well.
        if (Component->IsA(ComponentClass) && !Component->IsPendingKill())
        {
            return Component;
        }
    }
    return nullptr;
}

void AActor::RegisterAllComponents()
{
    // Parents first, so children see their parent's world transform.
    if (RootComponent && RootComponent->bAutoRegister)
    {
        RootComponent->RegisterComponent();
    }
    // Registering a component may add others to the list, so the loop runs over a copy. The root
    // and whatever got registered meanwhile are skipped by the IsRegistered test.
    const TArray<UActorComponent*> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        if (Component->bAutoRegister && !Component->IsRegistered() && !Component->IsPendingKill())
        {
            Component->RegisterComponent();
        }
    }
}

void AActor::UnregisterAllComponents()
{
    const TArray<UActorComponent*> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        Component->UnregisterComponent();
    }
}

// Walks up the owners from NewOwner and refuses if it meets this actor, which would close a loop.
// The link count also ends the walk in a loop that doesn't contain this actor. If MaxOwnerChain
// were 3, a chain of two owners would pass and one of three would be refused. Null passes, which
// clears the owner.
bool AActor::CanBeOwnedBy(const AActor* NewOwner) const
{
    int32 Links = 0;
    for (const AActor* Check = NewOwner; Check; Check = Check->Owner)
    {
        if (Check == this || ++Links >= MaxOwnerChain)
        {
            return false; // a loop, or a chain too long to trust
        }
    }
    return true;
}

void AActor::SetOwner(AActor* NewOwner)
{
    // A refused owner leaves the present one in place without any report; call CanBeOwnedBy first
    // if the outcome matters.
    if (CanBeOwnedBy(NewOwner))
    {
        Owner = NewOwner;
    }
}

AActor* AActor::GetAttachParentActor() const
{
    const USceneComponent* Parent = RootComponent ? RootComponent->GetAttachParent() : nullptr;
    return Parent ? Parent->GetOwner() : nullptr;
}

// Replaces the contents of OutActors with the actors attached directly to a scene component of
// this one, not just to its root. Actors attached to those children aren't listed.
void AActor::GetAttachedActors(TArray<AActor*>& OutActors) const
{
    OutActors.Reset();
    for (UActorComponent* Component : OwnedComponents)
    {
        const USceneComponent* Scene = Cast<USceneComponent>(Component);
        if (!Scene)
        {
            continue;
        }
        for (USceneComponent* Child : Scene->GetAttachChildren())
        {
            AActor* ChildOwner = Child->GetOwner();
            // Children owned by this actor are its own component tree, not attached actors.
            if (ChildOwner && ChildOwner != this && !ChildOwner->IsPendingKill())
            {
                // An actor can have several components attached here but is to be listed once.
                OutActors.AddUnique(ChildOwner);
            }
        }
    }
}

void AActor::AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
    if (ParentActor && ParentActor->GetRootComponent())
    {
        AttachToComponent(ParentActor->GetRootComponent(), AttachmentRules, SocketName);
    }
}

void AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
    if (RootComponent && Parent)
    {
        RootComponent->AttachToComponent(Parent, AttachmentRules, SocketName);
    }
}

void AActor::DetachFromActor(const FDetachmentTransformRules& DetachmentRules)
{
    if (RootComponent)
    {
        RootComponent->DetachFromComponent(DetachmentRules);
    }
}

void AActor::ExchangeNetRoles(bool bRemoteOwned)
{
    if (bRemoteOwned)
    {
        // Roles are written from the sender's side, so the receiver swaps them: Role
        // ROLE_Authority with RemoteRole ROLE_SimulatedProxy becomes a simulated proxy here whose
        // remote side has authority.
        std::swap(Role, RemoteRole);
    }
}

void AActor::SetReplicates(bool bInReplicates)
{
    bReplicates = bInReplicates;
    // Without authority the roles stay untouched. With it, turning replication on changes
    // RemoteRole from ROLE_None to ROLE_SimulatedProxy but keeps a role already chosen, and
    // turning it off sets ROLE_None.
    if (Role == ROLE_Authority)
    {
        RemoteRole = bInReplicates ? (RemoteRole == ROLE_None ? ROLE_SimulatedProxy : RemoteRole) : ROLE_None;
    }
}

ENetMode AActor::GetNetMode() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetNetMode() : NM_Standalone;
}

void AActor::SetLifeSpan(float InLifespan)
{
    // Stored even when there is no world yet: BeginPlay passes the value back to this method,
    // which can then start the timer.
    InitialLifeSpan = InLifespan;
    UWorld* World = GetWorld();
    if (!World || IsPendingKill())
    {
        return;
    }
    // A copy without authority never expires on its own; its authority decides.
    if (InLifespan > 0.f && HasAuthority())
    {
        World->GetTimerManager().SetTimer(TimerHandle_LifeSpanExpired, this, &AActor::LifeSpanExpired, InLifespan);
    }
    else
    {
        // Zero or a negative span cancels a running timer, so SetLifeSpan(0) makes the actor last
        // until something else destroys it.
        World->GetTimerManager().ClearTimer(TimerHandle_LifeSpanExpired);
    }
}

float AActor::GetLifeSpan() const
{
    UWorld* World = GetWorld();
    const float Remaining = World ? World->GetTimerManager().GetTimerRemaining(TimerHandle_LifeSpanExpired) : -1.f;
    // A negative remaining time stands for no running timer and is reported as 0.
    return Remaining < 0.f ? 0.f : Remaining;
}

void AActor::LifeSpanExpired()
{
    Destroy();
}

void AActor::SetActorHiddenInGame(bool bNewHidden)
{
    // Leaving early when nothing changes spares the primitives a needless render state update.
    if (bHidden == bNewHidden)
    {
        return;
    }
    bHidden = bNewHidden;
    for (UActorComponent* Component : GetComponents())
    {
        if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
        {
            // The render side has to be told of the change, as setting bHidden alone doesn't reach
            // it.
            Primitive->MarkRenderStateDirty();
        }
    }
}

// Returns true if the actor is on its way out, also when an earlier call started that. A
// replicated actor without authority is refused unless bNetForce is set, since its removal is up
// to the side with authority.
bool AActor::Destroy(bool bNetForce, bool /*bShouldModifyLevel*/)
{
    if (IsPendingKill() || bActorIsBeingDestroyed)
    {
        return true;
    }
    if (bReplicates && !HasAuthority() && !bNetForce)
    {
        return false;
    }
    // Set before the world is called, so that a Destroy made while the actor is being removed
    // returns at once instead of removing it again.
    bActorIsBeingDestroyed = true;
    if (UWorld* World = GetWorld())
    {
        World->RemoveActor(this);
    }
    else
    {
        MarkPendingKill();
    }
    return true;
}

void AActor::InitializeComponents()
{
    const TArray<UActorComponent*> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // Components that aren't registered, or didn't ask for it through
        // bWantsInitializeComponent, are passed over. The HasBeenInitialized test makes a repeated
        // call harmless for those already done.
        if (Component->IsRegistered() && Component->bWantsInitializeComponent && !Component->HasBeenInitialized())
        {
            Component->InitializeComponent();
        }
    }
}

void AActor::PostInitializeComponents()
{
    // DispatchBeginPlay refuses to start play until this flag is set.
    bActorInitialized = true;
}

void AActor::BeginPlay()
{
    // Starts the life span timer from the stored value, now that the actor is in a world. The
    // components begin play next and the script event comes after them, so the script finds its
    // components already in play.
    SetLifeSpan(InitialLifeSpan);
    ForEachComponentSnapshot(OwnedComponents, [](UActorComponent* Component) {
        if (Component->IsRegistered() && !Component->HasBegunPlay() && !Component->IsPendingKill())
        {
            Component->BeginPlay();
        }
    });
    ReceiveBeginPlay();
    bActorHasBegunPlay = true;
}

void AActor::EndPlay(EEndPlayReason::Type EndPlayReason)
{
    // Cleared first, so an actor taken out of play and reused runs BeginPlay again.
    bActorHasBegunPlay = false;
    // The reverse order of BeginPlay: the script event runs while the components are still in
    // play, and they end afterwards.
    ReceiveEndPlay(EndPlayReason);
    ForEachComponentSnapshot(OwnedComponents, [EndPlayReason](UActorComponent* Component) {
        if (Component->HasBegunPlay())
        {
            Component->EndPlay(EndPlayReason);
        }
    });
}

void AActor::Tick(float DeltaSeconds)
{
    ReceiveTick(DeltaSeconds);
}

void AActor::TickActor(float DeltaTime, ELevelTick /*TickType*/, FActorTickFunction& /*ThisTickFunction*/)
{
    // A tick can still arrive for an actor destroyed earlier in the same frame, so it is dropped
    // here.
    if (!IsPendingKill())
    {
        Tick(DeltaTime);
    }
}

void AActor::ReceiveBeginPlay()
{
    CallImplementableEvent<void()>(this, "ReceiveBeginPlay");
}

void AActor::ReceiveTick(float DeltaSeconds)
{
    CallImplementableEvent<void(float)>(this, "ReceiveTick", DeltaSeconds);
}

void AActor::ReceiveEndPlay(EEndPlayReason::Type EndPlayReason)
{
    CallImplementableEvent<void(EEndPlayReason::Type)>(this, "ReceiveEndPlay", EndPlayReason);
}

// Starts play if the actor is initialized and alive and its world has begun play; otherwise it
// returns without a trace, so it can be called again later, for example once the world begins.
void AActor::DispatchBeginPlay()
{
    UWorld* World = GetWorld();
    if (bActorHasBegunPlay || bActorBeginningPlay || IsPendingKill() || !bActorInitialized || !World || !World->HasBegunPlay())
    {
        return;
    }
    // BeginPlay sets bActorHasBegunPlay at its very end, so this flag covers the time in between
    // and stops a nested call from beginning play twice.
    bActorBeginningPlay = true;
    RegisterActorTickFunctions();
    BeginPlay();
    bActorBeginningPlay = false;
}

void AActor::RegisterActorTickFunctions()
{
    if (PrimaryActorTick.bCanEverTick)
    {
        // The instance size of the actor's actual class, so a subclass reports its full size and
        // not that of AActor.
        PrimaryActorTick.TargetBytes = GetClass()->GetInstanceSize();
        PrimaryActorTick.RegisterTickFunction(GetWorld());
    }
}

void AActor::UnregisterActorTickFunctions()
{
    PrimaryActorTick.UnRegisterTickFunction();
}

void AActor::RouteEndPlay(EEndPlayReason::Type EndPlayReason)
{
    if (bRouteEndPlayDone)
    {
        return;
    }
    // Set before any callback runs, so a nested call from EndPlay returns at once.
    bRouteEndPlayDone = true;
    if (bActorHasBegunPlay)
    {
        EndPlay(EndPlayReason);
    }
    bActorHasBegunPlay = false;
    const TArray<UActorComponent*> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // Not tied to having begun play: an actor removed before BeginPlay still has its
        // initialized components uninitialized. Those that did play have ended it by now.
        if (Component->HasBeenInitialized())
        {
            Component->UninitializeComponent();
        }
    }
}

// Completes a spawn once. The flag is set before the steps run, so a nested call does nothing, and
// an actor destroyed before this point isn't started at all.
void AActor::FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform)
{
    if (bHasFinishedSpawning || IsPendingKill())
    {
        return;
    }
    bHasFinishedSpawning = true;
    if (RootComponent && !bIsDefaultTransform)
    {
        // Done before registration, so components register at their final place instead of being
        // moved there afterwards. A default transform leaves the root where it is.
        RootComponent->SetWorldTransform(Transform, false, nullptr, ETeleportType::TeleportPhysics);
    }
    RegisterAllComponents();
    PreInitializeComponents();
    InitializeComponents();
    PostInitializeComponents();
    DispatchBeginPlay();
    // Any of the steps above may have destroyed the actor, so listeners are told of it only if it
    // is still alive.
    if (UWorld* World = GetWorld(); World && !IsPendingKill())
    {
        World->OnActorSpawned.Broadcast(this);
    }
}

void AActor::ApplyWorldOffset(const FVector& InOffset, bool bWorldShift)
{
    // An attached root follows its parent, which gets the shift itself; applying it here too would
    // move this actor twice.
    if (RootComponent && !RootComponent->GetAttachParent())
    {
        RootComponent->ApplyWorldOffset(InOffset, bWorldShift);
    }
}

UObject* AActor::FindDefaultSubobjectByName(const FName& Name) const
{
    for (UActorComponent* Component : OwnedComponents)
    {
        // The name alone isn't enough: a component added later without RF_DefaultSubObject isn't
        // returned, even if its name matches.
        if (Component->GetFName() == Name && Component->HasAnyFlags(RF_DefaultSubObject))
        {
            return Component;
        }
    }
    return nullptr;
}

ULevel* AActor::GetLevel() const
{
    // Null when the actor's direct outer isn't a level.
    return Cast<ULevel>(GetOuter());
}

UWorld* AActor::GetWorld() const
{
    // The world is looked up through the outer and then remembered. A null result is not kept in
    // effect, as the next call tries again, so asking before the outer has a world does no harm.
    if (!CachedWorld)
    {
        const UObject* Outer = GetOuter();
        CachedWorld = Outer ? Outer->GetWorld() : nullptr;
    }
    return CachedWorld;
}

bool AActor::K2_SetActorLocation(FVector NewLocation, bool bSweep, FHitResult& SweepHitResult, bool bTeleport)
{
    // Scripts choose teleporting with a bool, turned here into ETeleportType. The hit is passed by
    // address, so it is filled by the move or reset when there is no root.
    return SetActorLocation(NewLocation, bSweep, &SweepHitResult, bTeleport ? ETeleportType::TeleportPhysics : ETeleportType::None);
}

bool AActor::K2_SetActorRotation(FRotator NewRotation, bool bTeleportPhysics)
{
    return SetActorRotation(NewRotation, bTeleportPhysics ? ETeleportType::TeleportPhysics : ETeleportType::None);
}

void AActor::K2_DestroyActor()
{
    Destroy();
}
