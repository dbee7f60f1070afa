/*
 * Describes an upright capsule by radius and half height, where the half height includes the round
 * cap. SetCapsuleSize keeps it no smaller than the radius, but both fields are public, so the
 * bounds and geometry code clamp again.
 */
#include "world/CapsuleComponent.h"

#include "object/Reflection.h"
#include "physics/AggregateGeom.h"

UClass* UCapsuleComponent::StaticClass()
{
    static UClass* Class = DefineClass<UCapsuleComponent>("/Script/Engine", "CapsuleComponent", CLASS_None, [](TClassBuilder<UCapsuleComponent>& B) {
        B.Property("CapsuleHalfHeight", &UCapsuleComponent::CapsuleHalfHeight, Reflect::EditReadOnly);
        B.Property("CapsuleRadius", &UCapsuleComponent::CapsuleRadius, Reflect::EditReadOnly);
        B.Function("SetCapsuleSize", &UCapsuleComponent::SetCapsuleSize, Reflect::Callable, {"InRadius", "InHalfHeight", "bUpdateOverlaps"});
    });
    return Class;
}

UCapsuleComponent::UCapsuleComponent()
{
    // Shapes sense by default: query only, a dynamic object that overlaps every channel.
    bGenerateOverlapEvents = true;
    BodyInstance.CollisionEnabled = ECollisionEnabled::QueryOnly;
    BodyInstance.ObjectType = ECC_WorldDynamic;
    BodyInstance.CollisionResponses.SetAllChannels(ECR_Overlap);
}

void UCapsuleComponent::SetCapsuleSize(float InRadius, float InHalfHeight, bool /*bUpdateOverlaps*/)
{
    CapsuleRadius = FMath::Max(InRadius, 0.f);
    // Uses the radius already clamped above: radius 50 with half height 30 stores 50 for both,
    // which is a sphere.
    CapsuleHalfHeight = FMath::Max(InHalfHeight, CapsuleRadius);
    OnShapeChanged(); // a registered component updates its overlaps with its new body
}

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
    const FVector Scale = GetComponentScale().GetAbs();
    // A capsule stays round, so uneven scale takes the larger axis: radius 22 at X 1, Y 2 gives
    // 44.
    return CapsuleRadius * FMath::Max(Scale.X, Scale.Y);
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
    // At scale (3, 3, 1) the half height stays 44 but the radius grows to 66, so 66 is returned.
    return FMath::Max(CapsuleHalfHeight * FMath::Abs(GetComponentScale().Z), GetScaledCapsuleRadius());
}

FBoxSphereBounds UCapsuleComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    const FVector Extent(CapsuleRadius, CapsuleRadius, FMath::Max(CapsuleHalfHeight, CapsuleRadius));
    return FBoxSphereBounds(FBox(-Extent, Extent).TransformBy(LocalToWorld));
}

void UCapsuleComponent::GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const
{
    FKSphylElem Capsule;
    Capsule.Radius = CapsuleRadius;
    // Length covers only the straight middle part: the defaults give 2 * (44 - 22) = 44, and the
    // two caps bring the full height to 88.
    Capsule.Length = 2.f * FMath::Max(CapsuleHalfHeight - CapsuleRadius, 0.f);
    OutGeom.SphylElems.Add(Capsule);
}
