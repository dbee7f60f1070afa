/*
 * Connects a component to a mesh asset: bounds, body setup and simple shapes are read from the
 * current StaticMesh on demand, each with a fallback for when none is set. Swapping the mesh
 * therefore takes only the new pointer, followed by OnShapeChanged.
 */
#include "world/StaticMeshComponent.h"

#include "object/Reflection.h"
#include "physics/BodySetup.h"
#include "world/StaticMesh.h"

UClass* UStaticMeshComponent::StaticClass()
{
    static UClass* Class = DefineClass<UStaticMeshComponent>(
        "/Script/Engine", "StaticMeshComponent", CLASS_None, [](TClassBuilder<UStaticMeshComponent>& B) {
            B.Property("StaticMesh", &UStaticMeshComponent::StaticMesh, Reflect::EditReadOnly);
            B.Function("SetStaticMesh", &UStaticMeshComponent::SetStaticMesh, Reflect::Callable, {"NewMesh"});
        });
    return Class;
}

UStaticMeshComponent::UStaticMeshComponent() = default;

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    // Only the pointer is compared, so setting the same mesh again does not rebuild the body, even
    // if the asset's contents have changed.
    if (NewMesh == StaticMesh)
    {
        return false;
    }
    StaticMesh = NewMesh;
    OnShapeChanged();
    return true;
}

void UStaticMeshComponent::SetLODDataCount(uint32 MinSize, uint32 MaxSize)
{
    const int32 Min = static_cast<int32>(MinSize);
    const int32 Max = static_cast<int32>(MaxSize);
    // Trimming comes first, so MinSize wins if it is the larger: 5 entries with (4, 2) shrink to
    // 2, then grow to 4.
    if (Max < LODData.Num())
    {
        LODData.RemoveAt(Max, LODData.Num() - Max);
    }
    if (Min > LODData.Num())
    {
        LODData.AddDefaulted(Min - LODData.Num());
    }
}

void UStaticMeshComponent::GetLocalBounds(FVector& Min, FVector& Max) const
{
    const FBox Box = StaticMesh ? StaticMesh->GetBounds().GetBox() : FBox(FVector::ZeroVector, FVector::ZeroVector);
    Min = Box.Min;
    Max = Box.Max;
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    if (!StaticMesh)
    {
        return Super::CalcBounds(LocalToWorld);
    }
    return FBoxSphereBounds(StaticMesh->GetBounds().GetBox().TransformBy(LocalToWorld));
}

UBodySetup* UStaticMeshComponent::GetBodySetup() const
{
    return StaticMesh ? StaticMesh->GetBodySetup() : nullptr;
}

void UStaticMeshComponent::GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const
{
    // Assigned, not appended: a body setup replaces the shapes already in OutGeom; without one
    // they stay.
    if (const UBodySetup* BodySetup = GetBodySetup())
    {
        OutGeom = BodySetup->AggGeom;
    }
}
