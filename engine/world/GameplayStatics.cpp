/*
 * Gives scripts static helpers to find actors and players and to move locations between a world's
 * local frame and the shared one. Each query first gets a world from the context object and falls
 * back to a harmless result when there is none: an empty list, null or the location unchanged.
 * GetPlayerPawn builds on GetPlayerController, so both count players in the same way.
 */
#include "world/GameplayStatics.h"

#include "object/Reflection.h"
#include "world/ActorIterator.h"
#include "world/Pawn.h"
#include "world/PlayerController.h"
#include "world/World.h"

UClass* UGameplayStatics::StaticClass()
{
    static UClass* Class = DefineClass<UGameplayStatics>("/Script/Engine", "GameplayStatics", CLASS_None, [](TClassBuilder<UGameplayStatics>& B) {
        B.Function(
            "GetAllActorsOfClass", &UGameplayStatics::GetAllActorsOfClass, Reflect::Callable, {"WorldContextObject", "ActorClass", "OutActors"});
        B.Function("GetPlayerController", &UGameplayStatics::GetPlayerController, Reflect::Pure, {"WorldContextObject", "PlayerIndex"});
        B.Function("GetPlayerPawn", &UGameplayStatics::GetPlayerPawn, Reflect::Pure, {"WorldContextObject", "PlayerIndex"});
        B.Function("RebaseLocalOriginOntoZero", &UGameplayStatics::RebaseLocalOriginOntoZero, Reflect::Pure, {"WorldContextObject", "WorldLocation"});
        B.Function("RebaseZeroOriginOntoLocal", &UGameplayStatics::RebaseZeroOriginOntoLocal, Reflect::Pure, {"WorldContextObject", "WorldLocation"});
    });
    return Class;
}

AActor* UGameplayStatics::FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform)
{
    if (Actor)
    {
        Actor->FinishSpawning(SpawnTransform);
    }
    return Actor;
}

// The output is emptied before the null checks, so a missing world or class leaves an empty list
// and not the caller's earlier results.
void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, UClass* ActorClass, TArray<AActor*>& OutActors)
{
    OutActors.Reset();
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World || !ActorClass)
    {
        return;
    }
    for (TActorIterator<AActor> It(World, ActorClass); It; ++It)
    {
        OutActors.Add(*It);
    }
}

APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    int32 Index = 0;
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        // The index moves on only for valid controllers, because && skips the increment for the
        // others. With an invalid controller followed by A and B, index 0 gives A and index 1
        // gives B; a negative index matches nothing.
        if (IsValid(Controller) && Index++ == PlayerIndex)
        {
            return Controller;
        }
    }
    return nullptr;
}

APawn* UGameplayStatics::GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex)
{
    const APlayerController* Controller = GetPlayerController(WorldContextObject, PlayerIndex);
    return Controller ? Controller->GetPawn() : nullptr;
}

// With an origin of (1000, 0, 0), the local location (50, 0, 0) becomes (1050, 0, 0).
FVector UGameplayStatics::RebaseLocalOriginOntoZero(UObject* WorldContextObject, FVector WorldLocation)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? WorldLocation + World->OriginLocation.ToVector() : WorldLocation;
}

// Inverse of RebaseLocalOriginOntoZero: with the origin at (1000, 0, 0), the shared location
// (1050, 0, 0) becomes (50, 0, 0).
FVector UGameplayStatics::RebaseZeroOriginOntoLocal(UObject* WorldContextObject, FVector WorldLocation)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? WorldLocation - World->OriginLocation.ToVector() : WorldLocation;
}
