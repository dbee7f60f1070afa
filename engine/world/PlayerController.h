#pragma once

// The controller of a player, with its camera.

#include "world/Controller.h"

class APlayerCameraManager;

class APlayerController : public AController
{
public:
    using Super = AController;
    static UClass* StaticClass(); // reflected class "PlayerController"

    APlayerController();

    APlayerCameraManager* PlayerCameraManager = nullptr; // camera, spawned with the controller

    void PostInitializeComponents() override;
    void EndPlay(EEndPlayReason::Type EndPlayReason) override;
    void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;
    /// Whether this controller belongs to a player on this machine.
    bool IsLocalController() const;
};
