#pragma once

// A scene component with a shape: bounds and collision settings.

#include "core/math/Box.h"
#include "world/SceneComponent.h"

class UPrimitiveComponent : public USceneComponent
{
public:
    using Super = USceneComponent;
    static UClass* StaticClass(); // reflected class "PrimitiveComponent"

    UPrimitiveComponent();

    FBoxSphereBounds Bounds;            // world space, cm; updated with the transform
    bool bGenerateOverlapEvents = false; // raise begin and end overlap events

    /// Bounds of the shape under LocalToWorld; the base has none (a point at the origin).
    virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;
    /// Whether and how the component collides.
    ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
    virtual void SetCollisionEnabled(ECollisionEnabled::Type NewType) { CollisionEnabled = NewType; }
    /// True for query or physics collision, when the owner has collision enabled.
    bool IsCollisionEnabled() const;

protected:
    void OnUpdateTransform(EUpdateTransformFlags Flags, ETeleportType Teleport) override;

    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
};
