#pragma once

// A vertex of the triangle-buoyancy model: a world position and its depth below the water.

#include "core/math/Vector.h"

class UScriptStruct;

struct FBuoyancyVertex
{
    /// Reflected struct "BuoyancyVertex", with no reflected fields.
    static UScriptStruct* StaticStruct();

    FVector Position = FVector::ZeroVector; // world space, cm
    float Depth = 0.f;                      // cm, the point's Z minus the water height there: negative under water
};
