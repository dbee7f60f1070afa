#pragma once

// Small reflected classes for the engine's own tests.

#include "core/math/Vector.h"
#include "object/DataAsset.h"
#include "object/Reflection.h"
#include "object/ScriptEvent.h"
#include "world/Actor.h"
#include "world/SceneComponent.h"

#include <string>
#include <vector>

enum class ETestMood : uint8
{
    TM_Calm,
    TM_Angry,
};
template <>
UEnum* StaticEnum<ETestMood>();

struct FTestRecord
{
    static UScriptStruct* StaticStruct();
    float Weight = 2.5f;
    TArray<int32> Counts;
    ETestMood Mood = ETestMood::TM_Calm;
};

class UTestDataAsset;

/// An actor with a root, reflected properties, functions and events, that logs what happens to it.
class ATestActor : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass();

    ATestActor();

    float Speed = 10.f; // cm/s
    bool bFlag = false;
    FVector Offset = FVector(1.f, 2.f, 3.f); // cm
    FTestRecord Record;
    ATestActor* Friend = nullptr;
    ATestActor* PlainFriend = nullptr; // not reflected
    UTestDataAsset* Table = nullptr;
    USceneComponent* Anchor = nullptr; // a component of any actor
    std::vector<std::string>* Log = nullptr;

    float AddSpeed(float Amount, FVector& OutScaled);
    void Accelerate(float Amount) { Speed += Amount; }
    int32 OnHit(int32 Damage) { return CallNativeEvent(this, "OnHit", &ATestActor::OnHit_Implementation, Damage); }
    virtual int32 OnHit_Implementation(int32 Damage) { return Damage * 2; }
    void OnNoticed(int32 Level) { CallImplementableEvent<void(int32)>(this, "OnNoticed", Level); }
    void ServerOnly() { CallNativeEvent(this, "ServerOnly", &ATestActor::ServerOnly_Implementation); }
    void ServerOnly_Implementation() { Note("ServerOnly"); }
    void Cosmetic() { CallNativeEvent(this, "Cosmetic", &ATestActor::Cosmetic_Implementation); }
    void Cosmetic_Implementation() { Note("Cosmetic"); }

    void BeginPlay() override;
    void EndPlay(EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;
    void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift) override;
    void Note(const std::string& Entry) const
    {
        if (Log)
        {
            Log->push_back(GetName().ToStdString() + ":" + Entry);
        }
    }

    int32 TickCount = 0;
    FVector LastWorldOffset = FVector::ZeroVector;
};

/// A subclass standing in for content that overrides a native event in C++.
class ATestActorChild : public ATestActor
{
public:
    using Super = ATestActor;
    static UClass* StaticClass();
    int32 OnHit_Implementation(int32 Damage) override { return Damage + 1; }
};

/// An abstract class: never spawned.
class ATestAbstractActor : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass();
};

/// A data asset with maps, a delegate and a saved property, for the reflection types.
class UTestDataAsset : public UDataAsset
{
public:
    using Super = UDataAsset;
    static UClass* StaticClass();

    TMap<FName, int32> Counts;
    TMap<UObject*, float> Weights;
    TMap<FName, UObject*> Targets;
    TSubclassOf<ATestActor> ActorClass;
    float Saved = 1.f;
    TDynamicMulticastDelegate<int32, float> OnChanged;
};

/// A component that ticks and logs.
class UTestComponent : public USceneComponent
{
public:
    using Super = USceneComponent;
    static UClass* StaticClass();

    UTestComponent();
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void InitializeComponent() override;
    void BeginPlay() override;

    std::vector<std::string>* Log = nullptr;
};
