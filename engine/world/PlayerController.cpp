/*
 * Ties a player controller to its world and its camera. Once its components are initialised it
 * joins the world's controllers and spawns a camera manager that points back to it; at the end of
 * play it destroys that camera. View queries go to the camera while it is valid and to the base
 * class otherwise.
 */
#include "world/PlayerController.h"

#include "object/Reflection.h"
#include "world/PlayerCameraManager.h"
#include "world/World.h"

UClass* APlayerController::StaticClass()
{
    static UClass* Class = DefineClass<APlayerController>("/Script/Engine", "PlayerController", CLASS_None,
        [](TClassBuilder<APlayerController>& B) { B.Property("PlayerCameraManager", &APlayerController::PlayerCameraManager, Reflect::ReadOnly); });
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
    PlayerCameraManager = Cast<APlayerCameraManager>(
        World->SpawnActor(APlayerCameraManager::StaticClass(), static_cast<const FTransform*>(nullptr), Params));
    // The spawn or the cast can yield null; the controller then works without a camera.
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
    // In standalone or on a listen server, a controller is local unless its remote end is the
    // autonomous proxy, which means a client drives it. On a client, the local role must be the
    // autonomous proxy. In other modes, such as a dedicated server, the result is false.
    return Mode == NM_Standalone || Mode == NM_ListenServer ? (GetRemoteRole() != ROLE_AutonomousProxy)
                                                            : (Mode == NM_Client && GetLocalRole() == ROLE_AutonomousProxy);
}
