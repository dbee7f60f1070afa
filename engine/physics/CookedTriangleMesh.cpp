/*
 * Checks a triangle list once on construction and stores its indices in the narrower format that
 * fits, so the accessors can read corners, materials and normals without checking vertex indices
 * again. Just one of the two index arrays is filled, and b16BitIndices says which.
 */
#include "physics/CookedTriangleMesh.h"

FCookedTriangleMesh::FCookedTriangleMesh(TArray<FVector> InVertices, const TArray<uint32>& Indices, TArray<uint16> InMaterialIndices)
    : Vertices(std::move(InVertices)), MaterialIndices(std::move(InMaterialIndices))
{
    check(Indices.Num() % 3 == 0);
    NumTriangles = Indices.Num() / 3;
    check(MaterialIndices.IsEmpty() || MaterialIndices.Num() == NumTriangles);
    for (const uint32 Index : Indices)
    {
        check(Index < static_cast<uint32>(Vertices.Num()));
    }
    // At 65535 vertices the highest index is 65534, which fits in 16 bits; one more vertex
    // switches to 32-bit storage.
    b16BitIndices = Vertices.Num() <= 0xFFFF;
    if (b16BitIndices)
    {
        Indices16.Reserve(Indices.Num());
        for (const uint32 Index : Indices)
        {
            Indices16.Add(static_cast<uint16>(Index));
        }
    }
    else
    {
        Indices32 = Indices;
    }
}

const void* FCookedTriangleMesh::GetTriangles() const
{
    return b16BitIndices ? static_cast<const void*>(Indices16.GetData()) : static_cast<const void*>(Indices32.GetData());
}

uint32 FCookedTriangleMesh::GetIndex(int32 Triangle, int32 Corner) const
{
    check(Triangle >= 0 && Triangle < NumTriangles && Corner >= 0 && Corner < 3);
    // Corner 1 of triangle 2 is slot 7.
    const int32 Slot = Triangle * 3 + Corner;
    return b16BitIndices ? Indices16[Slot] : Indices32[Slot];
}

uint16 FCookedTriangleMesh::GetMaterialIndex(int32 Triangle) const
{
    return MaterialIndices.IsValidIndex(Triangle) ? MaterialIndices[Triangle] : 0;
}

// Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping two corners flips the normal.
FVector FCookedTriangleMesh::GetTriangleNormal(int32 Triangle) const
{
    const FVector& A = Vertices[static_cast<int32>(GetIndex(Triangle, 0))];
    const FVector& B = Vertices[static_cast<int32>(GetIndex(Triangle, 1))];
    const FVector& C = Vertices[static_cast<int32>(GetIndex(Triangle, 2))];
    return ((B - A) ^ (C - A)).GetSafeNormal();
}
