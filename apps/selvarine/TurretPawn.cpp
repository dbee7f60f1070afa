/*
 * Defines a pawn made of a plain scene root with a gun barrel attached, and registers the module
 * that lists its class.
 */
#include "TurretPawn.h"

#include "LXBarrel.h"
#include "object/ModuleManager.h"
#include "object/Reflection.h"
#include "world/SceneComponent.h"

UClass* ATurretPawn::StaticClass()
{
    static UClass* Class = DefineClass<ATurretPawn>("/Script/Selvarine", "TurretPawn", CLASS_None, [](TClassBuilder<ATurretPawn>& B) {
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
    // The barrel aims along its own transform, so hung on the root it turns with the pawn.
    Barrel->SetupAttachment(Root);
}

namespace
{
/// The game's own module; its hooks have no work.
class FSelvarineModule final : public IModuleInterface
{
public:
    void StartupModule() override {}
    void ShutdownModule() override {}
    bool IsGameModule() const override { return true; }
};

// Constructed during static initialisation, so the module registers without a call from elsewhere.
const FModuleRegistration GSelvarineModule(
    "Selvarine", "/Script/Selvarine", [] { return std::make_unique<FSelvarineModule>(); }, {&ATurretPawn::StaticClass});
} // namespace
