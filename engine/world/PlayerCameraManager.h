#pragma once

// The camera of a player controller: it looks from its view target.

#include "world/Actor.h"

class APlayerController;

class APlayerCameraManager : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "PlayerCameraManager"

    APlayerCameraManager();

    /// Camera location (world space, cm) and rotation (degrees).
    void GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const;
    FVector GetCameraLocation() const;
    FRotator GetCameraRotation() const;
    /// Actor the camera looks from; the controller's pawn when null.
    void SetViewTarget(AActor* NewViewTarget) { ViewTarget = NewViewTarget; }
    AActor* GetViewTarget() const;

    APlayerController* PCOwner = nullptr; // controller owning the camera
    AActor* ViewTarget = nullptr;         // explicit view target
};
