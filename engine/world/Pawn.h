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
    bool IsPlayerControlled() const;
    bool IsLocallyControlled() const;

    AController* Controller = nullptr; // possessing controller
};
