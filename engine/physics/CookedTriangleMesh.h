#pragma once

// A triangle mesh ready for collision: vertices in the owner's space (cm, before scale)
// and three indices per triangle, stored 16-bit when every index fits.
//
// Winding: a triangle (A, B, C) in index order faces along (B − A) × (C − A). Every mesh
// this engine builds or loads keeps that normal pointing out of the solid, and traces
// against single-sided meshes hit only that front side.

#include "core/Array.h"
#include "core/math/Vector.h"

/// Mesh flags as stored with a cooked mesh.
enum ETriangleMeshFlag : uint32
{
    TMF_None = 0,
    TMF_16BitIndices = 2, // indices are uint16, else uint32
};

class FCookedTriangleMesh
{
public:
    /// Indices hold three vertex indices per triangle, each valid for Vertices; MaterialIndices
    /// is empty or holds one material slot per triangle.
    FCookedTriangleMesh(TArray<FVector> InVertices, const TArray<uint32>& Indices, TArray<uint16> InMaterialIndices = {});

    int32 GetNbVertices() const { return Vertices.Num(); } // vertex count
    /// cm, owner space before scale.
    const FVector* GetVertices() const { return Vertices.GetData(); }
    const TArray<FVector>& GetVertexArray() const { return Vertices; } // cm, owner space before scale
    int32 GetNbTriangles() const { return NumTriangles; }              // triangle count
    /// Three uint16 or uint32 per triangle, as GetTriangleMeshFlags says.
    const void* GetTriangles() const;
    uint32 GetTriangleMeshFlags() const { return b16BitIndices ? TMF_16BitIndices : TMF_None; }
    bool Has16BitIndices() const { return b16BitIndices; } // the index format
    /// Vertex index of one corner (0..2) of a triangle.
    uint32 GetIndex(int32 Triangle, int32 Corner) const;
    /// Material slot of a triangle; 0 when the mesh has none.
    uint16 GetMaterialIndex(int32 Triangle) const;
    /// Front-facing unit normal from the index order; zero for a degenerate triangle.
    FVector GetTriangleNormal(int32 Triangle) const;

private:
    TArray<FVector> Vertices;
    TArray<uint16> Indices16;
    TArray<uint32> Indices32;
    TArray<uint16> MaterialIndices;
    int32 NumTriangles = 0;
    bool b16BitIndices = false;
};
