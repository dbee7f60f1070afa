#include "world/Pawn.h"

#include "object/Reflection.h"
#include "world/PlayerCameraManager.h"
#include "world/PlayerController.h"
#include "world/World.h"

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

UClass* AController::StaticClass()
{
    static UClass* Class = DefineClass<AController>("/Script/Engine", "Controller", CLASS_None, [](TClassBuilder<AController>& B) {
        B.Function("Possess", &AController::Possess, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly, {"InPawn"});
        B.Function("GetPawn", &AController::GetPawn, FUNC_BlueprintCallable | FUNC_BlueprintPure);
    });
    return Class;
}

AController::AController() = default;

void AController::Possess(APawn* InPawn)
{
    if (InPawn == Pawn)
    {
        return;
    }
    UnPossess();
    if (InPawn)
    {
        if (InPawn->Controller)
        {
            InPawn->Controller->UnPossess();
        }
        Pawn = InPawn;
        ControlRotation = InPawn->GetActorRotation();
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

UClass* APlayerCameraManager::StaticClass()
{
    static UClass* Class = DefineClass<APlayerCameraManager>("/Script/Engine", "PlayerCameraManager", CLASS_None, [](TClassBuilder<APlayerCameraManager>& B) {
        B.Function("GetCameraLocation", &APlayerCameraManager::GetCameraLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure);
        B.Function("GetCameraRotation", &APlayerCameraManager::GetCameraRotation, FUNC_BlueprintCallable | FUNC_BlueprintPure);
    });
    return Class;
}

APlayerCameraManager::APlayerCameraManager() = default;

AActor* APlayerCameraManager::GetViewTarget() const
{
    if (IsValid(ViewTarget))
    {
        return ViewTarget;
    }
    return PCOwner ? static_cast<AActor*>(PCOwner->GetPawn()) : nullptr;
}

void APlayerCameraManager::GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const
{
    if (const AActor* Target = GetViewTarget())
    {
        OutCamLoc = Target->GetActorLocation();
        OutCamRot = PCOwner && Target == PCOwner->GetPawn() ? PCOwner->GetControlRotation() : Target->GetActorRotation();
        return;
    }
    OutCamLoc = PCOwner ? PCOwner->GetActorLocation() : GetActorLocation();
    OutCamRot = PCOwner ? PCOwner->GetControlRotation() : GetActorRotation();
}

FVector APlayerCameraManager::GetCameraLocation() const
{
    FVector Location;
    FRotator Rotation;
    GetCameraViewPoint(Location, Rotation);
    return Location;
}

FRotator APlayerCameraManager::GetCameraRotation() const
{
    FVector Location;
    FRotator Rotation;
    GetCameraViewPoint(Location, Rotation);
    return Rotation;
}

UClass* APlayerController::StaticClass()
{
    static UClass* Class = DefineClass<APlayerController>("/Script/Engine", "PlayerController", CLASS_None, [](TClassBuilder<APlayerController>& B) {
        B.Property("PlayerCameraManager", &APlayerController::PlayerCameraManager, CPF_BlueprintReadOnly);
    });
    return Class;
}

APlayerController::APlayerController() = default;

void APlayerController::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    World->AddController(this);
    FActorSpawnParameters Params;
    Params.Owner = this;
    PlayerCameraManager = Cast<APlayerCameraManager>(World->SpawnActor(APlayerCameraManager::StaticClass(), static_cast<const FTransform*>(nullptr), Params));
    if (PlayerCameraManager)
    {
        PlayerCameraManager->PCOwner = this;
    }
}

void APlayerController::EndPlay(EEndPlayReason::Type EndPlayReason)
{
    if (IsValid(PlayerCameraManager))
    {
        PlayerCameraManager->Destroy(true);
    }
    Super::EndPlay(EndPlayReason);
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (IsValid(PlayerCameraManager))
    {
        PlayerCameraManager->GetCameraViewPoint(OutLocation, OutRotation);
        return;
    }
    Super::GetPlayerViewPoint(OutLocation, OutRotation);
}

bool APlayerController::IsLocalController() const
{
    const ENetMode Mode = GetNetMode();
    return Mode == NM_Standalone || Mode == NM_ListenServer ? (GetRemoteRole() != ROLE_AutonomousProxy) : (Mode == NM_Client && GetLocalRole() == ROLE_AutonomousProxy);
}
