#include "world/PrimitiveComponent.h"

#include "object/Reflection.h"
#include "world/Actor.h"
#include "world/MovementComponent.h"
#include "world/SphereComponent.h"
#include "world/StaticMeshComponent.h"
#include "world/PhysicsVolume.h"
#include "world/World.h"

#include "world/StaticMesh.h"

UClass* UPrimitiveComponent::StaticClass()
{
    static UClass* Class = DefineClass<UPrimitiveComponent>("/Script/Engine", "PrimitiveComponent", CLASS_None, [](TClassBuilder<UPrimitiveComponent>& B) {
        B.Property("bGenerateOverlapEvents", &UPrimitiveComponent::bGenerateOverlapEvents, CPF_EditAnywhere | CPF_BlueprintReadWrite);
    });
    return Class;
}

UPrimitiveComponent::UPrimitiveComponent() = default;

FBoxSphereBounds UPrimitiveComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.f);
}

bool UPrimitiveComponent::IsCollisionEnabled() const
{
    const AActor* Owner = GetOwner();
    return CollisionEnabled != ECollisionEnabled::NoCollision && (!Owner || Owner->GetActorEnableCollision());
}

void UPrimitiveComponent::OnUpdateTransform(EUpdateTransformFlags Flags, ETeleportType Teleport)
{
    Super::OnUpdateTransform(Flags, Teleport);
    Bounds = CalcBounds(GetComponentTransform());
}

UClass* USphereComponent::StaticClass()
{
    static UClass* Class = DefineClass<USphereComponent>("/Script/Engine", "SphereComponent", CLASS_None, [](TClassBuilder<USphereComponent>& B) {
        B.Property("SphereRadius", &USphereComponent::SphereRadius, CPF_EditAnywhere | CPF_BlueprintReadOnly);
        B.Function("GetScaledSphereRadius", &USphereComponent::GetScaledSphereRadius, FUNC_BlueprintCallable | FUNC_BlueprintPure);
    });
    return Class;
}

USphereComponent::USphereComponent() = default;

void USphereComponent::SetSphereRadius(float InSphereRadius, bool /*bUpdateOverlaps*/)
{
    SphereRadius = InSphereRadius;
    Bounds = CalcBounds(GetComponentTransform());
}

float USphereComponent::GetScaledSphereRadius() const
{
    const FVector Scale = GetComponentScale();
    return SphereRadius * FMath::Min(FMath::Abs(Scale.X), FMath::Min(FMath::Abs(Scale.Y), FMath::Abs(Scale.Z)));
}

FBoxSphereBounds USphereComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    const FVector Scale = LocalToWorld.GetScale3D();
    const float Radius = SphereRadius * FMath::Max(FMath::Abs(Scale.X), FMath::Max(FMath::Abs(Scale.Y), FMath::Abs(Scale.Z)));
    return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector(Radius, Radius, Radius), Radius);
}

UClass* UStaticMeshComponent::StaticClass()
{
    static UClass* Class = DefineClass<UStaticMeshComponent>("/Script/Engine", "StaticMeshComponent", CLASS_None, [](TClassBuilder<UStaticMeshComponent>& B) {
        B.Property("StaticMesh", &UStaticMeshComponent::StaticMesh, CPF_EditAnywhere | CPF_BlueprintReadOnly);
    });
    return Class;
}

UStaticMeshComponent::UStaticMeshComponent() = default;

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    if (NewMesh == StaticMesh)
    {
        return false;
    }
    StaticMesh = NewMesh;
    Bounds = CalcBounds(GetComponentTransform());
    return true;
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    if (!StaticMesh)
    {
        return Super::CalcBounds(LocalToWorld);
    }
    return FBoxSphereBounds(StaticMesh->GetBounds().GetBox().TransformBy(LocalToWorld));
}

UClass* UMovementComponent::StaticClass()
{
    static UClass* Class = DefineClass<UMovementComponent>("/Script/Engine", "MovementComponent", CLASS_None, [](TClassBuilder<UMovementComponent>& B) {
        B.Property("UpdatedComponent", &UMovementComponent::UpdatedComponent, CPF_BlueprintReadOnly);
        B.Property("UpdatedPrimitive", &UMovementComponent::UpdatedPrimitive, CPF_BlueprintReadOnly);
        B.Property("Velocity", &UMovementComponent::Velocity, CPF_BlueprintReadWrite);
        B.Function("GetGravityZ", &UMovementComponent::GetGravityZ, FUNC_BlueprintCallable | FUNC_BlueprintPure);
    });
    return Class;
}

UMovementComponent::UMovementComponent()
{
    bWantsInitializeComponent = true;
}

void UMovementComponent::InitializeComponent()
{
    Super::InitializeComponent();
    if (bAutoRegisterUpdatedComponent && !UpdatedComponent && GetOwner())
    {
        SetUpdatedComponent(GetOwner()->GetRootComponent());
    }
}

void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    UpdatedComponent = NewUpdatedComponent;
    UpdatedPrimitive = Cast<UPrimitiveComponent>(NewUpdatedComponent);
}

float UMovementComponent::GetGravityZ() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetDefaultPhysicsVolume()->GetGravityZ() : 0.f;
}

UClass* UStaticMesh::StaticClass()
{
    static UClass* Class = DefineClass<UStaticMesh>("/Script/Engine", "StaticMesh", CLASS_None, [](TClassBuilder<UStaticMesh>&) {});
    return Class;
}

UStaticMesh::UStaticMesh() = default;
