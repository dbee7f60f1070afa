#pragma once

// A box shape.

#include "world/PrimitiveComponent.h"

class UBoxComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "BoxComponent"

    /// By default: overlap events on, query collision only, a dynamic object overlapping every channel.
    UBoxComponent();

    FVector BoxExtent = FVector(32.f, 32.f, 32.f); // half size per local axis, cm, before scale

    /// Sets the half size (cm, before scale) and rebuilds the body and its overlaps.
    void SetBoxExtent(FVector InBoxExtent, bool bUpdateOverlaps = true);
    FVector GetUnscaledBoxExtent() const { return BoxExtent; } // cm, before scale
    /// Half size times the world scale, cm.
    FVector GetScaledBoxExtent() const;
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
    void GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const override;
};
