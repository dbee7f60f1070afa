/*
 * Describes a box by one stored half size and derives bounds, scaled size and collision geometry
 * from it on request. Only the stored value has to change on a resize, followed by OnShapeChanged.
 */
#include "world/BoxComponent.h"

#include "object/Reflection.h"
#include "physics/AggregateGeom.h"

UClass* UBoxComponent::StaticClass()
{
    static UClass* Class = DefineClass<UBoxComponent>("/Script/Engine", "BoxComponent", CLASS_None, [](TClassBuilder<UBoxComponent>& B) {
        B.Property("BoxExtent", &UBoxComponent::BoxExtent, Reflect::EditReadOnly);
        B.Function("GetScaledBoxExtent", &UBoxComponent::GetScaledBoxExtent, Reflect::Pure);
        B.Function("SetBoxExtent", &UBoxComponent::SetBoxExtent, Reflect::Callable, {"InBoxExtent", "bUpdateOverlaps"});
    });
    return Class;
}

UBoxComponent::UBoxComponent()
{
    // Shapes sense by default: query only, a dynamic object that overlaps every channel.
    bGenerateOverlapEvents = true;
    BodyInstance.CollisionEnabled = ECollisionEnabled::QueryOnly;
    BodyInstance.ObjectType = ECC_WorldDynamic;
    BodyInstance.CollisionResponses.SetAllChannels(ECR_Overlap);
}

void UBoxComponent::SetBoxExtent(FVector InBoxExtent, bool /*bUpdateOverlaps*/)
{
    BoxExtent = InBoxExtent;
    OnShapeChanged(); // a registered component updates its overlaps with its new body
}

FVector UBoxComponent::GetScaledBoxExtent() const
{
    // The absolute scale keeps the result positive under mirroring: a half size of 32 at scale -2
    // gives 64.
    return BoxExtent * GetComponentScale().GetAbs();
}

FBoxSphereBounds UBoxComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // The local box is transformed as a whole, so location, rotation and scale all come from
    // LocalToWorld.
    return FBoxSphereBounds(FBox(-BoxExtent, BoxExtent).TransformBy(LocalToWorld));
}

void UBoxComponent::GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const
{
    FKBoxElem Box;
    // The element takes full edge lengths, so the default half size of 32 becomes 64. Component
    // scale is not applied here.
    Box.X = 2.f * BoxExtent.X;
    Box.Y = 2.f * BoxExtent.Y;
    Box.Z = 2.f * BoxExtent.Z;
    OutGeom.BoxElems.Add(Box);
}
