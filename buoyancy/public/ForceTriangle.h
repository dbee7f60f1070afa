#pragma once

// One triangle of the triangle-buoyancy model, in practice one submerged piece of a mesh
// triangle with a horizontal edge: its area, centroid, depth and centre of pressure.

#include "BuoyancyVertex.h"

class UScriptStruct;

struct FForceTriangle
{
    /// Reflected struct "ForceTriangle", with no reflected fields.
    static UScriptStruct* StaticStruct();

    FForceTriangle() = default;
    /// Stores the vertices and Normal and computes Area and CenterOfPressure. bApexBelow: the apex
    /// InH lies below the horizontal base InM–InL; otherwise above it.
    FForceTriangle(const FBuoyancyVertex& InH, const FBuoyancyVertex& InM, const FBuoyancyVertex& InL, const FVector& InNormal, bool bApexBelow);

    FBuoyancyVertex H;                              // apex of the piece
    FBuoyancyVertex M;                              // one end of the base
    FBuoyancyVertex L;                              // other end of the base
    float Area = 0.f;                               // cm²
    FVector Center = FVector::ZeroVector;           // world space, cm; centroid of the three vertices
    float Depth = 0.f;                              // cm, depth of Center (negative under water)
    FVector CenterOfPressure = FVector::ZeroVector; // world space, cm; where the hydrostatic force acts
    FVector Normal = FVector::ZeroVector;           // unit face normal of the mesh triangle the piece comes from
    bool bSubmerged = false;                        // the piece lies under water
    FVector Force = FVector::ZeroVector;            // cm³, the unscaled hydrostatic force: −(Area × |Depth|) × Normal
};
