#pragma once

// An actor that a controller can possess.

#include "world/Actor.h"

class AController;

class APawn : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "Pawn"

    APawn();

    /// Controller possessing this pawn, or null.
    AController* GetController() const { return Controller; }
    /// Called by the controller when it takes or releases the pawn.
    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed();
    /// On a copy, an owner other than the controller also drops the controller: only the
    /// owner learns it.
    void SetOwner(AActor* NewOwner) override;
    /// On a copy, after replication wrote Controller: that controller's pawn becomes this one.
    void OnRep_Controller();
    bool IsPlayerControlled() const;
    bool IsLocallyControlled() const;
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

    AController* Controller = nullptr; // possessing controller
};
