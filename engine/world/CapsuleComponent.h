#pragma once

// A capsule along the component's Z axis.

#include "world/PrimitiveComponent.h"

class UCapsuleComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "CapsuleComponent"

    /// By default: overlap events on, query collision only, a dynamic object overlapping every channel.
    UCapsuleComponent();

    float CapsuleHalfHeight = 44.f; // cm from the centre to either tip, before scale
    float CapsuleRadius = 22.f;     // cm, before scale

    /// Sets both sizes (cm, before scale); the half height is at least the radius.
    void SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps = true);
    /// Radius times the larger horizontal scale, cm.
    float GetScaledCapsuleRadius() const;
    /// Half height times the Z scale, at least the scaled radius, cm.
    float GetScaledCapsuleHalfHeight() const;
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
    void GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const override;
};
