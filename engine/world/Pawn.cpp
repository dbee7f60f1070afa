#include "world/Pawn.h"

#include "object/Reflection.h"
#include "world/PlayerController.h"

UClass* APawn::StaticClass()
{
    static UClass* Class = DefineClass<APawn>("/Script/Engine", "Pawn", CLASS_None, [](TClassBuilder<APawn>& B) {
        B.Property("Controller", &APawn::Controller, CPF_BlueprintReadOnly);
        B.Function("GetController", &APawn::GetController, FUNC_BlueprintCallable | FUNC_BlueprintPure);
    });
    return Class;
}

APawn::APawn() = default;

void APawn::PossessedBy(AController* NewController)
{
    Controller = NewController;
    SetOwner(NewController);
}

void APawn::UnPossessed()
{
    Controller = nullptr;
    SetOwner(nullptr);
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
