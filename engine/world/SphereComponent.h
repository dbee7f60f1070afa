#pragma once

// A sphere shape.

#include "world/PrimitiveComponent.h"

class USphereComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "SphereComponent"

    /// By default: overlap events on, query collision only, a dynamic object overlapping every channel.
    USphereComponent();

    float SphereRadius = 32.f; // cm, before the component's scale

    /// Sets the radius (cm, before scale) and rebuilds the body and its overlaps.
    void SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps = true);
    float GetUnscaledSphereRadius() const { return SphereRadius; } // cm, before scale
    /// Radius times the smallest component of the world scale, cm.
    float GetScaledSphereRadius() const;
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
    void GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const override;
};
