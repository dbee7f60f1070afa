/*
 * Builds a pawn from a scene root with a barrel attached, and exposes both components to
 * reflection.
 */
#include "TurretPawn.h"

#include "LXBarrel.h"
#include "object/Reflection.h"
#include "world/SceneComponent.h"

UClass* ATurretPawn::StaticClass()
{
    // The function-local static runs DefineClass on the first call only; later calls return the
    // same pointer.
    static UClass* Class = DefineClass<ATurretPawn>("/Script/Lorvex", "TurretPawn", CLASS_None, [](TClassBuilder<ATurretPawn>& B) {
        B.Property("Root", &ATurretPawn::Root, Reflect::Visible);
        B.Property("Barrel", &ATurretPawn::Barrel, Reflect::Visible);
    });
    return Class;
}

ATurretPawn::ATurretPawn()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Barrel = CreateDefaultSubobject<ULXBarrel>("Barrel");
    // Root must already exist here; the muzzle is the barrel's world transform, so it follows the
    // root.
    Barrel->SetupAttachment(Root);
}
