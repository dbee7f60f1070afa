#pragma once

// A pawn that carries a turret barrel, so that a player's pawn can fire: content derives its
// player pawn class from it and sets the barrel's ammunition, rates and placement.

#include "world/Pawn.h"

class ULXBarrel;
class USceneComponent;

class ATurretPawn : public APawn
{
public:
    using Super = APawn;
    static UClass* StaticClass(); // reflected class "TurretPawn"

    ATurretPawn();

    USceneComponent* Root = nullptr; // the pawn's location
    ULXBarrel* Barrel = nullptr;     // attached to Root
};
