/*
 * Turns a grid of terrain heights into bounds and a Bullet heightfield shape. SetHeights stores
 * the grid and signals the shape change; CalcBounds and CreateCustomCollisionShape then both test
 * HasValidGrid before they use the box from GetLocalBox. An unusable grid gives the base class's
 * bounds and no shape.
 */
#include "world/LandscapeHeightfieldCollisionComponent.h"

#include "object/Reflection.h"
#include "physics/PhysicsShapeBuilder.h"
#include "physics/PhysicsUnits.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

UClass* ULandscapeHeightfieldCollisionComponent::StaticClass()
{
    static UClass* Class = DefineClass<ULandscapeHeightfieldCollisionComponent>(
        "/Script/Engine", "LandscapeHeightfieldCollisionComponent", CLASS_None, [](TClassBuilder<ULandscapeHeightfieldCollisionComponent>& B) {
            B.Property("SizeX", &ULandscapeHeightfieldCollisionComponent::SizeX, Reflect::EditReadOnly);
            B.Property("SizeY", &ULandscapeHeightfieldCollisionComponent::SizeY, Reflect::EditReadOnly);
            B.Property("SampleSpacing", &ULandscapeHeightfieldCollisionComponent::SampleSpacing, Reflect::EditReadOnly);
            B.Property("Heights", &ULandscapeHeightfieldCollisionComponent::Heights, Reflect::EditReadOnly);
        });
    return Class;
}

ULandscapeHeightfieldCollisionComponent::ULandscapeHeightfieldCollisionComponent()
{
    BodyInstance.ObjectType = ECC_WorldStatic;
}

void ULandscapeHeightfieldCollisionComponent::SetHeights(int32 InSizeX, int32 InSizeY, float InSampleSpacing, TArray<float> InHeights)
{
    // The product is taken in 64 bits so that it cannot overflow. A grid of 0 × 0 with no heights
    // passes, and is the way to clear the terrain: HasValidGrid then refuses it.
    check(InSizeX >= 0 && InSizeY >= 0 && InHeights.Num() == static_cast<int64>(InSizeX) * InSizeY && InSampleSpacing > 0.f);
    SizeX = InSizeX;
    SizeY = InSizeY;
    SampleSpacing = InSampleSpacing;
    Heights = std::move(InHeights);
    OnShapeChanged();
}

bool ULandscapeHeightfieldCollisionComponent::HasValidGrid() const
{
    // The product in 64 bits: content can give sizes whose product an int32 cannot hold.
    return SizeX >= 2 && SizeY >= 2 && Heights.Num() == static_cast<int64>(SizeX) * SizeY && SampleSpacing > 0.f;
}

FBox ULandscapeHeightfieldCollisionComponent::GetLocalBox() const
{
    float MinHeight = 0.f;
    float MaxHeight = 0.f;
    // The first sample seeds both limits, so terrain lying wholly above or below zero gets a tight
    // box. With heights 200 and 300 the minimum is 200, not the initial 0.
    for (int32 Index = 0; Index < Heights.Num(); ++Index)
    {
        MinHeight = Index == 0 ? Heights[Index] : FMath::Min(MinHeight, Heights[Index]);
        MaxHeight = Index == 0 ? Heights[Index] : FMath::Max(MaxHeight, Heights[Index]);
    }
    // A row of N samples spans N - 1 gaps: 3 samples at 100 cm are 200 cm wide. The clamp keeps an
    // empty grid at width 0.
    const float Width = static_cast<float>(FMath::Max(SizeX - 1, 0)) * SampleSpacing;
    const float Length = static_cast<float>(FMath::Max(SizeY - 1, 0)) * SampleSpacing;
    return FBox(FVector(0.f, 0.f, MinHeight), FVector(Width, Length, MaxHeight));
}

FBoxSphereBounds ULandscapeHeightfieldCollisionComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    return HasValidGrid() ? FBoxSphereBounds(GetLocalBox().TransformBy(LocalToWorld)) : Super::CalcBounds(LocalToWorld);
}

std::unique_ptr<btCollisionShape> ULandscapeHeightfieldCollisionComponent::CreateCustomCollisionShape(FTransform& OutShapeOffset) const
{
    if (!HasValidGrid())
    {
        return nullptr;
    }
    // Z scale is multiplied into every height here, whereas X and Y scale go through
    // setLocalScaling below. That is why the shape's own Z scaling stays at 1.
    const FVector Scale = SanitizeShapeScale(GetComponentScale());
    SceneHeights.Reset();
    for (const float Height : Heights)
    {
        SceneHeights.Add(PhysicsUnits::LengthToScene(Height * Scale.Z));
    }
    const FBox Box = GetLocalBox();
    // Bullet keeps the pointer to the heights and does not copy them, so SceneHeights has to stay
    // alive and unmoved for as long as the shape is in use. The argument 2 makes Z the up axis.
    auto Shape = std::make_unique<btHeightfieldTerrainShape>(SizeX, SizeY, SceneHeights.GetData(), PhysicsUnits::LengthToScene(Box.Min.Z * Scale.Z),
        PhysicsUnits::LengthToScene(Box.Max.Z * Scale.Z), 2, false);
    // Bullet's grid has a spacing of one unit, so scaling by the sample spacing in metres gives
    // the real size.
    Shape->setLocalScaling(btVector3(PhysicsUnits::LengthToScene(SampleSpacing * Scale.X), PhysicsUnits::LengthToScene(SampleSpacing * Scale.Y), 1));
    // The library centres the grid on its bounds; the offset puts sample (0, 0) at the origin.
    OutShapeOffset = FTransform(Box.GetCenter() * Scale);
    return Shape;
}
