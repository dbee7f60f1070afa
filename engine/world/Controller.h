#pragma once

// An actor that possesses a pawn.

#include "world/Actor.h"

class APawn;

class AController : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "Controller"

    AController();

    /// Takes control of a pawn, releasing any earlier one.
    virtual void Possess(APawn* InPawn);
    virtual void UnPossess();
    APawn* GetPawn() const { return Pawn; }
    /// On a copy without authority: the pawn that names this controller as its own.
    void SetPawnFromReplication(APawn* InPawn);
    /// Point of view: the pawn's location and rotation, or the controller's own.
    virtual void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const;
    /// Rotation the controller aims with, degrees.
    FRotator GetControlRotation() const { return ControlRotation; }
    void SetControlRotation(const FRotator& NewRotation) { ControlRotation = NewRotation; }

protected:
    APawn* Pawn = nullptr;    // possessed pawn
    FRotator ControlRotation; // degrees
};
