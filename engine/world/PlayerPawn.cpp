/*
 * Creates and removes the pawn of one player, pairing each spawn with possession and each
 * destruction with release.
 */
#include "world/PlayerPawn.h"

#include "world/Pawn.h"
#include "world/PlayerController.h"
#include "world/World.h"

APawn* SpawnPlayerPawn(APlayerController& Controller)
{
    UWorld* World = Controller.GetWorld();
    if (!World || !World->PlayerPawnClass)
    {
        return nullptr;
    }
    FActorSpawnParameters Params;
    Params.bNoFail = true;
    // Whatever stands at the spawn point must not prevent the spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    APawn* Pawn = Cast<APawn>(World->SpawnActor(World->PlayerPawnClass, static_cast<const FTransform*>(nullptr), Params));
    if (!Pawn)
    {
        return nullptr;
    }
    Pawn->SetReplicates(true);
    Controller.Possess(Pawn);
    return Pawn;
}

void DestroyPlayerPawn(APlayerController& Controller)
{
    if (APawn* Pawn = Controller.GetPawn(); IsValid(Pawn))
    {
        // Released first, so the controller does not keep pointing at a destroyed pawn; the local
        // pointer still reaches it afterwards.
        Controller.UnPossess();
        Pawn->Destroy();
    }
}
