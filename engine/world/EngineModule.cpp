// Registers the engine's own reflected types as the module "Engine".

#include "object/CurveFloat.h"
#include "object/DataAsset.h"
#include "object/ModuleManager.h"
#include "object/Reflection.h"
#include "object/RichCurve.h"
#include "physics/BodyInstance.h"
#include "physics/BodySetup.h"
#include "physics/ConstraintInstance.h"
#include "physics/PhysicalMaterial.h"
#include "physics/PhysicsConstraintComponent.h"
#include "render/Texture2D.h"
#include "world/Actor.h"
#include "world/BlueprintFunctionLibrary.h"
#include "world/BoxComponent.h"
#include "world/CapsuleComponent.h"
#include "world/Controller.h"
#include "world/DestructibleComponent.h"
#include "world/DestructibleMesh.h"
#include "world/Engine.h"
#include "world/GameplayStatics.h"
#include "world/HitResult.h"
#include "world/Landscape.h"
#include "world/LandscapeHeightfieldCollisionComponent.h"
#include "world/Level.h"
#include "world/MovementComponent.h"
#include "world/Pawn.h"
#include "world/PhysicsVolume.h"
#include "world/PlayerCameraManager.h"
#include "world/PlayerController.h"
#include "world/PrimitiveComponent.h"
#include "world/SceneComponent.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/SkinnedMeshComponent.h"
#include "world/SphereComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

// The enum sits inside an outer scope, so the template is keyed on EEndPlayReason::Type while the
// registered name is the outer one. The name and value pairs are written by hand: a new enumerator
// stays unknown to reflection until it is added here.
template <>
UEnum* StaticEnum<EEndPlayReason::Type>()
{
    // A function-local static is initialized once, on the first call, even when several threads
    // call together; later calls return the same pointer.
    static UEnum* Enum = DefineEnum<EEndPlayReason::Type>("/Script/Engine", "EEndPlayReason",
        {{"Destroyed", EEndPlayReason::Destroyed}, {"LevelTransition", EEndPlayReason::LevelTransition},
            {"EndPlayInEditor", EEndPlayReason::EndPlayInEditor}, {"RemovedFromWorld", EEndPlayReason::RemovedFromWorld},
            {"Quit", EEndPlayReason::Quit}});
    return Enum;
}

// This is a plain enum whose enumerators carry the TG_ prefix, and the registered names keep it.
// UDestructibleComponent, for example, sets its tick group to TG_PrePhysics, which reflection
// knows by that same text.
template <>
UEnum* StaticEnum<ETickingGroup>()
{
    static UEnum* Enum = DefineEnum<ETickingGroup>("/Script/Engine", "ETickingGroup",
        {{"TG_PrePhysics", TG_PrePhysics}, {"TG_StartPhysics", TG_StartPhysics}, {"TG_DuringPhysics", TG_DuringPhysics},
            {"TG_EndPhysics", TG_EndPhysics}, {"TG_PostPhysics", TG_PostPhysics}, {"TG_PostUpdateWork", TG_PostUpdateWork},
            {"TG_LastDemotable", TG_LastDemotable}, {"TG_NewlySpawned", TG_NewlySpawned}});
    return Enum;
}

// The registered strings match the enumerators letter for letter, prefix included. The compiler
// checks the values but not the strings, so a renamed enumerator needs its string changed by hand.
template <>
UEnum* StaticEnum<ENetRole>()
{
    static UEnum* Enum = DefineEnum<ENetRole>("/Script/Engine", "ENetRole",
        {{"ROLE_None", ROLE_None}, {"ROLE_SimulatedProxy", ROLE_SimulatedProxy}, {"ROLE_AutonomousProxy", ROLE_AutonomousProxy},
            {"ROLE_Authority", ROLE_Authority}});
    return Enum;
}

// Follows the same pattern as EEndPlayReason: the key is the inner Type, the registered name is
// the outer scope, and the value names have no prefix.
template <>
UEnum* StaticEnum<ECollisionEnabled::Type>()
{
    static UEnum* Enum = DefineEnum<ECollisionEnabled::Type>("/Script/Engine", "ECollisionEnabled",
        {{"NoCollision", ECollisionEnabled::NoCollision}, {"QueryOnly", ECollisionEnabled::QueryOnly},
            {"PhysicsOnly", ECollisionEnabled::PhysicsOnly}, {"QueryAndPhysics", ECollisionEnabled::QueryAndPhysics}});
    return Enum;
}

// Registered as "HitResult", without the F of the C++ type, as the other structs and classes here
// drop their prefix letter. Each property pairs a name with a member pointer, so removing a member
// breaks the build, whereas a wrong string would go unnoticed by the compiler.
UScriptStruct* FHitResult::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FHitResult>("/Script/Engine", "HitResult", [](TStructBuilder<FHitResult>& B) {
        // Every field is ReadOnly, unlike the Edit properties of FDestructibleChunk: a hit is a
        // result to be read, not data to be authored.
        B.Property("bBlockingHit", &FHitResult::bBlockingHit, Reflect::ReadOnly);
        B.Property("bStartPenetrating", &FHitResult::bStartPenetrating, Reflect::ReadOnly);
        B.Property("FaceIndex", &FHitResult::FaceIndex, Reflect::ReadOnly);
        B.Property("Time", &FHitResult::Time, Reflect::ReadOnly);
        B.Property("Distance", &FHitResult::Distance, Reflect::ReadOnly);
        B.Property("Location", &FHitResult::Location, Reflect::ReadOnly);
        B.Property("ImpactPoint", &FHitResult::ImpactPoint, Reflect::ReadOnly);
        B.Property("Normal", &FHitResult::Normal, Reflect::ReadOnly);
        B.Property("ImpactNormal", &FHitResult::ImpactNormal, Reflect::ReadOnly);
        B.Property("TraceStart", &FHitResult::TraceStart, Reflect::ReadOnly);
        B.Property("TraceEnd", &FHitResult::TraceEnd, Reflect::ReadOnly);
        B.Property("PenetrationDepth", &FHitResult::PenetrationDepth, Reflect::ReadOnly);
        B.Property("Actor", &FHitResult::Actor, Reflect::ReadOnly);
        B.Property("Component", &FHitResult::Component, Reflect::ReadOnly);
        B.Property("BoneName", &FHitResult::BoneName, Reflect::ReadOnly);
        B.Property("PhysMaterial", &FHitResult::PhysMaterial, Reflect::ReadOnly);
    });
    return Struct;
}

// Unwraps the stored handle to a plain pointer, which the caller does not own.
AActor* FHitResult::GetActor() const
{
    return Actor.Get();
}

UPrimitiveComponent* FHitResult::GetComponent() const
{
    return Component.Get();
}

// Marked CLASS_Abstract because a function library is a base to derive from and is not meant to be
// instantiated. The empty builder registers no properties or functions of its own.
UClass* UBlueprintFunctionLibrary::StaticClass()
{
    static UClass* Class = DefineClass<UBlueprintFunctionLibrary>(
        "/Script/Engine", "BlueprintFunctionLibrary", CLASS_Abstract, [](TClassBuilder<UBlueprintFunctionLibrary>&) {});
    return Class;
}

namespace
{
// Adds nothing to IModuleInterface: the module exists to carry the type lists below, and has no
// startup or shutdown work of its own.
class FEngineModule final : public IModuleInterface
{
};

// Constructing this object during static initialization registers the module, so it matters
// although nothing here refers to it by name. FEngineLoop::Init later starts it with the other
// registered modules. The lists hold function addresses, not results, so naming a type here does
// not build it; the function-local statics build each on its first call. The lists cover classes,
// then structs, then enums. A new engine type has to be added to the matching list by hand, and
// its package string should be the "/Script/Engine" given here.
const FModuleRegistration GEngineModule("Engine", "/Script/Engine", [] { return std::make_unique<FEngineModule>(); },
    {&UObject::StaticClass, &UEngine::StaticClass, &UWorld::StaticClass, &ULevel::StaticClass, &AActor::StaticClass, &APawn::StaticClass,
        &AController::StaticClass, &APlayerController::StaticClass, &APlayerCameraManager::StaticClass, &APhysicsVolume::StaticClass,
        &ALandscape::StaticClass, &UActorComponent::StaticClass, &USceneComponent::StaticClass, &UPrimitiveComponent::StaticClass,
        &USphereComponent::StaticClass, &UStaticMeshComponent::StaticClass, &UMovementComponent::StaticClass, &UStaticMesh::StaticClass,
        &UBlueprintFunctionLibrary::StaticClass, &UGameplayStatics::StaticClass, &UTexture2D::StaticClass, &UBoxComponent::StaticClass,
        &UCapsuleComponent::StaticClass, &ULandscapeHeightfieldCollisionComponent::StaticClass, &UPhysicsConstraintComponent::StaticClass,
        &UPhysicalMaterial::StaticClass, &UBodySetup::StaticClass, &UCurveFloat::StaticClass, &AStaticMeshActor::StaticClass,
        &USkinnedMeshComponent::StaticClass, &USkeletalMeshComponent::StaticClass, &USkeletalMesh::StaticClass, &ASkeletalMeshActor::StaticClass,
        &UDestructibleComponent::StaticClass, &UDestructibleMesh::StaticClass, &UDataAsset::StaticClass},
    {&TBaseStructure<FVector>::Get, &TBaseStructure<FVector2D>::Get, &TBaseStructure<FRotator>::Get, &TBaseStructure<FQuat>::Get,
        &TBaseStructure<FColor>::Get, &TBaseStructure<FLinearColor>::Get, &TBaseStructure<FIntPoint>::Get, &TBaseStructure<FIntVector>::Get,
        &TBaseStructure<FRandomStream>::Get, &TBaseStructure<FTransform>::Get, &FHitResult::StaticStruct, &FBodyInstance::StaticStruct,
        &FConstraintInstance::StaticStruct, &FRichCurveKey::StaticStruct, &FRichCurve::StaticStruct, &FSkeletalMeshBone::StaticStruct,
        &FDestructibleChunk::StaticStruct, &FCollisionResponseContainer::StaticStruct},
    {&StaticEnum<EEndPlayReason::Type>, &StaticEnum<ENetRole>, &StaticEnum<ECollisionEnabled::Type>, &StaticEnum<ECollisionChannel>,
        &StaticEnum<ECollisionResponse>, &StaticEnum<ELinearConstraintMotion>, &StaticEnum<EAngularConstraintMotion>,
        &StaticEnum<ERichCurveInterpMode>, &StaticEnum<ESkinnedBodyShape>, &StaticEnum<ETickingGroup>});
} // namespace
