#pragma once

// Small replicated actors and components for the networking tests.

#include "core/math/VectorNetQuantize.h"
#include "object/Reflection.h"
#include "object/SubclassOf.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/SceneComponent.h"

enum class ENetTestMode : uint8
{
    Idle,
    Busy,
    Broken,
};
template <>
UEnum* StaticEnum<ENetTestMode>();

/// A replicated component with a property, a server call and a multicast.
class UNetTestComponent : public UActorComponent
{
public:
    using Super = UActorComponent;
    static UClass* StaticClass(); // reflected class "NetTestComponent"

    UNetTestComponent();

    int32 Charge = 0;            // replicated
    TArray<int32> Flashes;       // multicast values received, in order
    TArray<int32> ServerCharges; // server call values received, in order

    void ServerAddCharge(int32 Amount);
    void ServerAddCharge_Implementation(int32 Amount);
    void MulticastFlash(int32 Value);
    void MulticastFlash_Implementation(int32 Value);
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
};

/// A replicated actor with one property of each kind, and remote calls of each direction.
class ANetTestActor : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "NetTestActor"

    ANetTestActor();

    int32 Counter = 0;                      // replicated
    float InitialValue = 0.f;               // replicated with the initial state only
    FVector_NetQuantize Spot;               // replicated, whole units
    FString Label;                          // replicated
    TArray<int32> Numbers;                  // replicated
    ENetTestMode Mode = ENetTestMode::Idle; // replicated
    AActor* Friend = nullptr;               // replicated reference
    TSubclassOf<AActor> Kind;               // replicated class reference
    float Heat = 0.f;                       // replicated
    int32 Unreplicated = 0;                 // reflected, not replicated

    USceneComponent* Root = nullptr;
    UNetTestComponent* Gadget = nullptr; // replicated default subobject

    // What BeginPlay saw.
    bool bBegunPlay = false;
    int32 CounterAtBeginPlay = -1;
    float InitialValueAtBeginPlay = -1.f;
    AActor* OwnerAtBeginPlay = nullptr;

    // Calls received, in order.
    TArray<int32> ServerValues;
    TArray<int32> MulticastValues;
    TArray<int32> UnreliableValues;
    TArray<int32> ClientValues;
    bool bBegunPlayAtFirstMulticast = false;
    AActor* MetActor = nullptr;
    FVector MetWhere;
    FVector MetAim;
    TArray<int32> ServerNumbers;
    TArray<float> Heats;

    void BeginPlay() override;
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

    void ServerSetCounter(int32 Value); // reliable; validation refuses negative values
    void ServerSetCounter_Implementation(int32 Value);
    bool ServerSetCounter_Validate(int32 Value);
    void ServerTakeNumbers(const TArray<int32>& Values); // reliable
    void ServerTakeNumbers_Implementation(const TArray<int32>& Values);
    void MulticastPing(int32 Value); // reliable
    void MulticastPing_Implementation(int32 Value);
    void MulticastPingUnreliable(int32 Value);
    void MulticastPingUnreliable_Implementation(int32 Value);
    void ClientNotify(int32 Value); // reliable
    void ClientNotify_Implementation(int32 Value);
    void MulticastMeet(AActor* Other, const FVector_NetQuantize& Where, const FVector_NetQuantizeNormal& Aim); // reliable
    void MulticastMeet_Implementation(AActor* Other, const FVector_NetQuantize& Where, const FVector_NetQuantizeNormal& Aim);
    void MulticastHeat(float Value); // reliable
    void MulticastHeat_Implementation(float Value);
};

/// A plain replicated actor whose movement replicates.
class ANetTestMover : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "NetTestMover"

    ANetTestMover();

    USceneComponent* Root = nullptr;
};
