#pragma once

// A component: behaviour owned by an actor, registered with its world.

#include "core/Array.h"
#include "object/Object.h"
#include "world/EngineTypes.h"
#include "world/TickFunction.h"

class AActor;
class UWorld;
struct FLifetimeProperty;

class UActorComponent : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "ActorComponent"

    UActorComponent();
    ~UActorComponent() override;

    FActorComponentTickFunction PrimaryComponentTick; // the component's tick
    bool bWantsInitializeComponent = false;           // InitializeComponent runs at actor initialisation
    bool bAutoActivate = true;                        // activates when registered
    bool bAutoRegister = true;                        // registers with its actor

    /// The actor owning this component (its outer, or its outer component's owner), or null.
    AActor* GetOwner() const { return OwnerPrivate; }
    UWorld* GetWorld() const override;

    /// Registers with the owner's world: starts ticking and, by default, activates.
    void RegisterComponent();
    void UnregisterComponent();
    bool IsRegistered() const { return bRegistered; }
    /// Destroys the component: unregisters it and marks it pending kill.
    virtual void DestroyComponent(bool bPromoteChildren = false);

    virtual void InitializeComponent();
    virtual void UninitializeComponent();
    bool HasBeenInitialized() const { return bHasBeenInitialized; }
    virtual void BeginPlay();
    virtual void EndPlay(EEndPlayReason::Type Reason);
    bool HasBegunPlay() const { return bHasBegunPlay; }
    /// Per-frame work; DeltaTime in s.
    virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction);

    void SetComponentTickEnabled(bool bEnabled);
    bool IsComponentTickEnabled() const { return PrimaryComponentTick.IsTickFunctionEnabled(); }
    virtual void Activate(bool bReset = false);
    virtual void Deactivate();
    bool IsActive() const { return bIsActive; }
    void SetActive(bool bNewActive, bool bReset = false);

    /// Whether the component replicates with its actor.
    bool GetIsReplicated() const { return bReplicates; }
    void SetIsReplicated(bool bShouldReplicate) { bReplicates = bShouldReplicate; }
    /// Sets the default in a constructor.
    void SetIsReplicatedByDefault(bool bNewReplicates) { bReplicates = bNewReplicates; }
    /// Replicated properties and their conditions; overrides call Super first (net/LifetimeProperty.h).
    virtual void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const;

    bool HasScriptAuthority() const override;
    bool IsOnDedicatedServer() const override;
    /// Network role of the owning actor.
    ENetRole GetOwnerRole() const;

protected:
    /// Called when the component registers and unregisters with the world.
    virtual void OnRegister();
    virtual void OnUnregister();

private:
    friend class AActor;
    AActor* OwnerPrivate = nullptr;
    bool bRegistered = false;
    bool bHasBeenInitialized = false;
    bool bHasBegunPlay = false;
    bool bIsActive = false;
    bool bReplicates = false;
};
