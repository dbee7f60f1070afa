/*
 * Pairs a controller with one pawn and keeps both sides in step: Possess and UnPossess change Pawn
 * here and notify the pawn through PossessedBy and UnPossessed. Copies without authority only have
 * the pointer set.
 */
#include "world/Controller.h"

#include "object/Reflection.h"
#include "world/Pawn.h"

UClass* AController::StaticClass()
{
    static UClass* Class = DefineClass<AController>("/Script/Engine", "Controller", CLASS_None, [](TClassBuilder<AController>& B) {
        B.Property("Pawn", &AController::Pawn, Reflect::ReadOnly);
        B.Function("Possess", &AController::Possess, Reflect::CallableAuthorityOnly, {"InPawn"});
        B.Function("GetPawn", &AController::GetPawn, Reflect::Pure);
    });
    return Class;
}

AController::AController() = default;

void AController::SetPawnFromReplication(APawn* InPawn)
{
    if (GetLocalRole() != ROLE_Authority)
    {
        Pawn = InPawn;
    }
}

void AController::Possess(APawn* InPawn)
{
    if (InPawn == Pawn)
    {
        return;
    }
    // Runs before the null test, so Possess(nullptr) simply releases the current pawn.
    UnPossess();
    if (InPawn)
    {
        if (InPawn->Controller)
        {
            // Makes the previous controller drop its pointer before this one takes the pawn.
            InPawn->Controller->UnPossess();
        }
        Pawn = InPawn;
        ControlRotation = InPawn->GetActorRotation();
        // Called last, so the pawn's handler already sees Pawn and ControlRotation set.
        InPawn->PossessedBy(this);
    }
}

void AController::UnPossess()
{
    if (Pawn)
    {
        Pawn->UnPossessed();
        Pawn = nullptr;
    }
}

void AController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (IsValid(Pawn))
    {
        OutLocation = Pawn->GetActorLocation();
        OutRotation = Pawn->GetActorRotation();
        return;
    }
    OutLocation = GetActorLocation();
    OutRotation = ControlRotation;
}
