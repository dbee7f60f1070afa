#pragma once

// Plain records of the buoyant mesh: the collision triangles it reads once, and the
// vertices, triangles, submerged pieces and forces of one frame.

#include "core/Array.h"
#include "core/math/Vector.h"

/// One cooked collision triangle mesh.
struct FBuoyantMeshSection
{
    TArray<FVector> Vertices; // cm, the component's space before its scale
    TArray<int32> Indices;    // three vertex indices per triangle
};

/// One vertex in the world this frame.
struct FBuoyantMeshVertex
{
    float Depth = 0.f;                      // cm, Z minus the water height at its X and Y; negative under water
    FVector Position = FVector::ZeroVector; // world space, cm
};

/// One collision triangle this frame.
struct FBuoyantMeshTriangle
{
    FVector Normal = FVector::ZeroVector; // world space unit normal from the index order; zero when degenerate
    FBuoyantMeshVertex H;                 // the vertex of highest Depth
    FBuoyantMeshVertex M;                 // the middle vertex
    FBuoyantMeshVertex L;                 // the vertex of lowest Depth
};

/// A submerged piece of a triangle.
struct FSubmergedTriangle
{
    FVector A = FVector::ZeroVector; // world space, cm
    FVector B = FVector::ZeroVector; // world space, cm
    FVector C = FVector::ZeroVector; // world space, cm
};

/// The force on one piece.
struct FTriangleForce
{
    FVector Force = FVector::ZeroVector;  // world space, kg·cm/s²
    FVector Center = FVector::ZeroVector; // world space point of application, cm
};
