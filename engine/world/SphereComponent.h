#pragma once

// A sphere shape.

#include "world/PrimitiveComponent.h"

class USphereComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "SphereComponent"

    USphereComponent();

    float SphereRadius = 32.f; // cm, before the component's scale

    void SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps = true);
    float GetUnscaledSphereRadius() const { return SphereRadius; }
    /// Radius times the smallest component of the world scale, cm.
    float GetScaledSphereRadius() const;
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
};
