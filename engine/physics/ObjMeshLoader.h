#pragma once

// Wavefront OBJ files as static meshes. Positions ("v x y z") are read in cm; faces ("f")
// may have three or more corners, each "v", "v/vt", "v//vn" or "v/vt/vn", with indices
// from 1 or negative from the end, and are fanned into triangles in their corner order.
// OBJ lists corners counter-clockwise seen from the front, which is this engine's
// winding: the triangle (A, B, C) faces along (B − A) × (C − A). "usemtl NAME" starts a
// material slot: the faces after it belong to it, slots numbered in order of first use
// (faces before the first "usemtl" go to a slot named None). Other statements are skipped.
// The asset loaders take ".obj" files through LoadStaticMesh.

#include "core/Array.h"
#include "core/Name.h"
#include "core/String.h"
#include "core/math/Vector.h"

#include <istream>

class UObject;
class UStaticMesh;

namespace ObjMeshLoader
{
/// Reads positions and triangle indices; false with a message naming the line on a fault.
/// With OutSlots, a file with "usemtl" also gives each triangle its slot (OutMaterialIndices)
/// and the slot names; a file without gives neither.
bool Parse(std::istream& Stream, TArray<FVector>& OutVertices, TArray<uint32>& OutIndices, FString& OutError,
    TArray<uint16>* OutMaterialIndices = nullptr, TArray<FName>* OutSlots = nullptr);
/// A mesh from an OBJ file: its triangles as the cooked triangle mesh and their hull as the
/// simple collision, so it can simulate. Null with OutError on a fault.
UStaticMesh* LoadStaticMesh(const FString& Path, UObject* Outer, FString& OutError);
} // namespace ObjMeshLoader
