/*
 * Carries a component through its life: the constructor links it to an actor, RegisterComponent
 * hooks its tick into the world and catches up on steps the actor has already passed, and
 * DestroyComponent ends play, uninitialises and unregisters in that order. Separate flags record
 * registered, initialised, begun play and active, and the register and destroy paths consult them
 * to decide which steps still apply. An override of InitializeComponent, BeginPlay or their
 * counterparts has to call the base version, since that is what updates the flag.
 */
#include "world/ActorComponent.h"

#include "object/Reflection.h"
#include "world/Actor.h"
#include "world/World.h"

UClass* UActorComponent::StaticClass()
{
    static UClass* Class = DefineClass<UActorComponent>("/Script/Engine", "ActorComponent", CLASS_None, [](TClassBuilder<UActorComponent>& B) {
        B.Property("bAutoActivate", &UActorComponent::bAutoActivate, Reflect::EditReadOnly);
        B.Function("IsActive", &UActorComponent::IsActive, Reflect::Pure);
        B.Function("GetOwner", &UActorComponent::GetOwner, Reflect::Pure);
    });
    return Class;
}

UActorComponent::UActorComponent()
{
    PrimaryComponentTick.Target = this;
    PrimaryComponentTick.TickGroup = TG_DuringPhysics;
    // A component made inside another component belongs to that component's actor.
    AActor* OuterActor = Cast<AActor>(GetOuter());
    if (const UActorComponent* OuterComponent = Cast<UActorComponent>(GetOuter()))
    {
        OuterActor = OuterComponent->GetOwner();
    }
    if (OuterActor)
    {
        OwnerPrivate = OuterActor;
        OuterActor->OwnedComponents.Add(this);
    }
}

UActorComponent::~UActorComponent() = default;

UWorld* UActorComponent::GetWorld() const
{
    return OwnerPrivate ? OwnerPrivate->GetWorld() : UObject::GetWorld();
}

void UActorComponent::RegisterComponent()
{
    UWorld* World = GetWorld();
    // Without a world, or on a template, the call returns quietly and registers nothing, so a
    // caller that depends on the result has to check IsRegistered.
    if (bRegistered || !World || IsPendingKill() || IsTemplate())
    {
        return;
    }
    // Set before OnRegister, so an override that calls RegisterComponent again returns at the
    // guard above.
    bRegistered = true;
    OnRegister();
    if (PrimaryComponentTick.bCanEverTick)
    {
        PrimaryComponentTick.RegisterTickFunction(World);
        // A component ticks after its actor in the same frame.
        if (OwnerPrivate && OwnerPrivate->PrimaryActorTick.bCanEverTick)
        {
            PrimaryComponentTick.AddPrerequisite(OwnerPrivate, OwnerPrivate->PrimaryActorTick);
        }
    }
    if (bAutoActivate && !bIsActive)
    {
        Activate(true);
    }
    // A component added to an actor that is already playing catches up.
    if (OwnerPrivate && OwnerPrivate->bActorInitialized && bWantsInitializeComponent && !bHasBeenInitialized)
    {
        InitializeComponent();
    }
    // Comes after InitializeComponent, so a late component is initialised before it begins play.
    // While the actor has not begun play this is skipped.
    if (OwnerPrivate && OwnerPrivate->HasActorBegunPlay() && !bHasBegunPlay)
    {
        BeginPlay();
    }
}

void UActorComponent::UnregisterComponent()
{
    if (!bRegistered)
    {
        return;
    }
    OnUnregister();
    PrimaryComponentTick.UnRegisterTickFunction();
    // bIsActive keeps its value, so a component that was active here is not activated a second
    // time when it registers again.
    bRegistered = false;
}

void UActorComponent::DestroyComponent(bool /*bPromoteChildren*/)
{
    if (IsPendingKill())
    {
        return;
    }
    if (bHasBegunPlay)
    {
        EndPlay(EEndPlayReason::Destroyed);
    }
    if (bHasBeenInitialized)
    {
        UninitializeComponent();
    }
    UnregisterComponent();
    if (UWorld* World = GetWorld())
    {
        World->GetTimerManager().ClearAllTimersForObject(this);
    }
    if (OwnerPrivate)
    {
        // Shrinks the actor's array, so a loop that destroys components must walk a copy of
        // OwnedComponents. OwnerPrivate stays set, and GetOwner still answers afterwards.
        OwnerPrivate->OwnedComponents.RemoveSingle(this);
    }
    MarkPendingKill();
}

void UActorComponent::InitializeComponent()
{
    bHasBeenInitialized = true;
}

void UActorComponent::UninitializeComponent()
{
    bHasBeenInitialized = false;
}

void UActorComponent::BeginPlay()
{
    bHasBegunPlay = true;
}

void UActorComponent::EndPlay(EEndPlayReason::Type /*Reason*/)
{
    bHasBegunPlay = false;
}

void UActorComponent::TickComponent(float /*DeltaTime*/, ELevelTick /*TickType*/, FActorComponentTickFunction* /*ThisTickFunction*/) {}

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
    // A component that can never tick had no tick function registered by RegisterComponent, so the
    // request is ignored.
    if (PrimaryComponentTick.bCanEverTick)
    {
        PrimaryComponentTick.SetTickFunctionEnable(bEnabled);
    }
}

void UActorComponent::Activate(bool bReset)
{
    // bReset runs the body even when already active, which turns a disabled tick back on.
    if (bReset || !bIsActive)
    {
        bIsActive = true;
        SetComponentTickEnabled(true);
    }
}

void UActorComponent::Deactivate()
{
    if (bIsActive)
    {
        bIsActive = false;
        SetComponentTickEnabled(false);
    }
}

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
    if (bNewActive)
    {
        Activate(bReset);
    }
    else
    {
        Deactivate();
    }
}

bool UActorComponent::HasScriptAuthority() const
{
    // A component without an owner counts as having authority, although GetOwnerRole reports
    // ROLE_None for it.
    return !OwnerPrivate || OwnerPrivate->HasAuthority();
}

bool UActorComponent::IsOnDedicatedServer() const
{
    const UWorld* World = GetWorld();
    return World && World->GetNetMode() == NM_DedicatedServer;
}

ENetRole UActorComponent::GetOwnerRole() const
{
    return OwnerPrivate ? OwnerPrivate->GetLocalRole() : ROLE_None;
}

void UActorComponent::OnRegister() {}

void UActorComponent::OnUnregister() {}
