#pragma once

// Script helpers for finding actors and players and for origin rebasing.

#include "core/Array.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"
#include "world/BlueprintFunctionLibrary.h"

class AActor;
class APawn;
class APlayerController;

class UGameplayStatics : public UBlueprintFunctionLibrary
{
public:
    using Super = UBlueprintFunctionLibrary;
    static UClass* StaticClass(); // reflected class "GameplayStatics"

    /// Every actor of ActorClass in the context's world, in iteration order.
    static void GetAllActorsOfClass(const UObject* WorldContextObject, UClass* ActorClass, TArray<AActor*>& OutActors);
    /// The player controller at PlayerIndex (in creation order), or null.
    static APlayerController* GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex);
    /// The pawn of that player controller, or null.
    static APawn* GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex);
    /// Finishes a deferred spawn at SpawnTransform and returns the actor (null for null).
    static AActor* FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform);
    /// A location relative to the world origin, as a location in the shared frame (cm).
    static FVector RebaseLocalOriginOntoZero(UObject* WorldContextObject, FVector WorldLocation);
    /// A location in the shared frame, relative to the world origin (cm).
    static FVector RebaseZeroOriginOntoLocal(UObject* WorldContextObject, FVector WorldLocation);
};
