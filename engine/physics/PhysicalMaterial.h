#pragma once

// Surface and bulk properties of a body or of a triangle of a mesh.

#include "object/Object.h"

class UPhysicalMaterial : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "PhysicalMaterial"

    UPhysicalMaterial();

    float Friction = 0.7f;    // Coulomb friction coefficient, unitless
    float Restitution = 0.3f; // share of the normal speed kept in a bounce, 0..1
    float Density = 1.f;      // g/cm³; gives the mass of bodies made of this material
};
