/*
 * Keeps a pawn's controller and owner in step, both where possession is decided and on copies that
 * learn of it by replication. Possessing and releasing set the controller first and the owner
 * second. On a copy the two arrive separately, so SetOwner and OnRep_Controller each repair the
 * link between pawn and controller.
 */
#include "world/Pawn.h"

#include "object/Reflection.h"
#include "world/PlayerController.h"

UClass* APawn::StaticClass()
{
    static UClass* Class = DefineClass<APawn>("/Script/Engine", "Pawn", CLASS_None, [](TClassBuilder<APawn>& B) {
        B.Property("Controller", &APawn::Controller, Reflect::ReadOnly);
        B.Function("GetController", &APawn::GetController, Reflect::Pure);
    });
    return Class;
}

APawn::APawn()
{
    PrimaryActorTick.bCanEverTick = true;
}

void APawn::PossessedBy(AController* NewController)
{
    // Assigned before SetOwner, which would otherwise compare the new owner with the previous
    // controller.
    Controller = NewController;
    SetOwner(NewController);
}

void APawn::UnPossessed()
{
    Controller = nullptr;
    SetOwner(nullptr);
}

void APawn::SetOwner(AActor* NewOwner)
{
    Super::SetOwner(NewOwner);
    if (GetLocalRole() != ROLE_Authority && Controller && Controller != GetOwner())
    {
        // The controller may already have another pawn; its pointer is cleared only while it still
        // names this one.
        if (Controller->GetPawn() == this)
        {
            Controller->SetPawnFromReplication(nullptr);
        }
        Controller = nullptr;
    }
}

void APawn::OnRep_Controller()
{
    if (GetLocalRole() != ROLE_Authority && IsValid(Controller) && Controller->GetPawn() != this)
    {
        Controller->SetPawnFromReplication(this);
    }
}

bool APawn::IsPlayerControlled() const
{
    return Cast<APlayerController>(Controller) != nullptr;
}

bool APawn::IsLocallyControlled() const
{
    const APlayerController* PlayerController = Cast<APlayerController>(Controller);
    return PlayerController && PlayerController->IsLocalController();
}
