/*
 * Works out where a player looks from, with nothing cached: each query picks the target again and
 * reads its current transform. The explicit view target comes first, then the controller's pawn,
 * then the controller itself, and last this actor. The location and rotation getters both run the
 * full query and drop one half.
 */
#include "world/PlayerCameraManager.h"

#include "object/Reflection.h"
#include "world/Pawn.h"
#include "world/PlayerController.h"

UClass* APlayerCameraManager::StaticClass()
{
    static UClass* Class = DefineClass<APlayerCameraManager>(
        "/Script/Engine", "PlayerCameraManager", CLASS_None, [](TClassBuilder<APlayerCameraManager>& B) {
            B.Function("GetCameraLocation", &APlayerCameraManager::GetCameraLocation, Reflect::Pure);
            B.Function("GetCameraRotation", &APlayerCameraManager::GetCameraRotation, Reflect::Pure);
        });
    return Class;
}

APlayerCameraManager::APlayerCameraManager() = default;

AActor* APlayerCameraManager::GetViewTarget() const
{
    // An explicit target that is no longer valid is passed over, so the view falls back to the
    // pawn.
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
        // The controller's own pawn is viewed along the control rotation, even when set as
        // explicit target; another actor is viewed along its own rotation.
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
