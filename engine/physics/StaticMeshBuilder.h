#pragma once

// Static meshes made in code. Every builder keeps the one winding of this engine: a
// triangle (A, B, C) faces along (B − A) × (C − A), and closed meshes face outward.

#include "core/Array.h"
#include "core/Name.h"
#include "core/math/Vector.h"
#include "core/math/Vector2D.h"

class UObject;
class UStaticMesh;

/// The simple collision a mesh built from triangles gets.
enum class EMeshSimpleCollision : uint8
{
    None,        // triangle mesh only; such a mesh cannot simulate unless made into a hull
    BoundingBox, // one box around the vertices
    ConvexHull,  // the hull of the vertices
};

namespace StaticMeshBuilder
{
/// A mesh from vertices (cm) and three indices per triangle; the triangles become its
/// cooked triangle mesh and its render data's one level of detail, and its bounds cover
/// the vertices. MaterialIndices, when given, hold each triangle's material slot.
UStaticMesh* CreateFromTriangles(UObject* Outer, TArray<FVector> Vertices, const TArray<uint32>& Indices, EMeshSimpleCollision Simple,
    FName Name = NAME_None, TArray<uint16> MaterialIndices = {});
/// Appends a less detailed level of detail to the mesh's render data (vertices in cm,
/// three indices per triangle, each naming a vertex); collision and bounds stay as they are.
void AddRenderLOD(UStaticMesh* Mesh, const TArray<FVector>& Vertices, const TArray<uint32>& Indices);
/// A closed box of HalfExtent (cm) around the origin: 12 outward triangles and a box shape.
UStaticMesh* CreateBox(UObject* Outer, const FVector& HalfExtent, FName Name = NAME_None);
/// A rectangle of HalfSize (cm) in the XY plane facing +Z: two triangles, no simple shape.
UStaticMesh* CreatePlane(UObject* Outer, const FVector2D& HalfSize, FName Name = NAME_None);
/// The convex hull of Points (cm): outward triangles and a convex shape.
UStaticMesh* CreateHull(UObject* Outer, const TArray<FVector>& Points, FName Name = NAME_None);
/// Outward triangles of the convex hull of Points, as vertices and indices.
void BuildHullTriangles(const TArray<FVector>& Points, TArray<FVector>& OutVertices, TArray<uint32>& OutIndices);
/// The enclosed volume of a closed mesh, cm³ (positive when it faces outward).
float SignedVolume(const TArray<FVector>& Vertices, const TArray<uint32>& Indices);
} // namespace StaticMeshBuilder
