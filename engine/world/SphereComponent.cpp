/*
 * Implements a collision sphere whose one stored value, the unscaled radius, feeds its reflection
 * data, its bounds and its collision shape. A new radius is stored before OnShapeChanged runs, so
 * whatever is rebuilt there reads the new value. World scale may be uneven, and it is resolved in
 * two ways: the radius query takes the smallest axis, the bounds take the largest.
 */
#include "world/SphereComponent.h"

#include "object/Reflection.h"
#include "physics/AggregateGeom.h"

UClass* USphereComponent::StaticClass()
{
    static UClass* Class = DefineClass<USphereComponent>("/Script/Engine", "SphereComponent", CLASS_None, [](TClassBuilder<USphereComponent>& B) {
        B.Property("SphereRadius", &USphereComponent::SphereRadius, Reflect::EditReadOnly);
        B.Function("GetScaledSphereRadius", &USphereComponent::GetScaledSphereRadius, Reflect::Pure);
        B.Function("SetSphereRadius", &USphereComponent::SetSphereRadius, Reflect::Callable, {"InSphereRadius", "bUpdateOverlaps"});
    });
    return Class;
}

USphereComponent::USphereComponent()
{
    // Shapes sense by default: query only, a dynamic object that overlaps every channel.
    bGenerateOverlapEvents = true;
    BodyInstance.CollisionEnabled = ECollisionEnabled::QueryOnly;
    BodyInstance.ObjectType = ECC_WorldDynamic;
    BodyInstance.CollisionResponses.SetAllChannels(ECR_Overlap);
}

void USphereComponent::SetSphereRadius(float InSphereRadius, bool /*bUpdateOverlaps*/)
{
    SphereRadius = InSphereRadius;
    OnShapeChanged(); // a registered component updates its overlaps with its new body
}

float USphereComponent::GetScaledSphereRadius() const
{
    // Signs are dropped, so a mirrored component gives no negative radius: radius 32 under scale
    // (-2, 1, 3) gives 32.
    const FVector Scale = GetComponentScale();
    return SphereRadius * FMath::Min(FMath::Abs(Scale.X), FMath::Min(FMath::Abs(Scale.Y), FMath::Abs(Scale.Z)));
}

FBoxSphereBounds USphereComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // The largest axis keeps the bounds from coming out too small: radius 32 under scale (-2, 1,
    // 3) gives 96.
    const FVector Scale = LocalToWorld.GetScale3D();
    const float Radius = SphereRadius * FMath::Max(FMath::Abs(Scale.X), FMath::Max(FMath::Abs(Scale.Y), FMath::Abs(Scale.Z)));
    return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector(Radius, Radius, Radius), Radius);
}

void USphereComponent::GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const
{
    // Left unscaled, and appended: shapes already in OutGeom stay.
    FKSphereElem Sphere;
    Sphere.Radius = SphereRadius;
    OutGeom.SphereElems.Add(Sphere);
}
