/*
 * Turns vertex and index arrays into static meshes that carry bounds, render data and collision.
 * CreateFromTriangles does the assembly; the box, plane and hull builders prepare geometry in the
 * engine's winding and hand it over. AddRenderLOD extends the render data of an existing mesh,
 * while SignedVolume only measures triangles. Both paths that fill render data go through AddLOD
 * and then call InitResources, so the arrays are complete before resources are made from them.
 */
#include "physics/StaticMeshBuilder.h"

#include "core/math/Box.h"
#include "physics/BodySetup.h"
#include "physics/ConvexHullFaces.h"
#include "world/StaticMesh.h"

#include <vector>

namespace
{
void AddLOD(FStaticMeshRenderData& RenderData, const TArray<FVector>& Vertices, const TArray<uint32>& Indices)
{
    // AddDefaulted yields the index of the new last entry, so levels keep the order in which they
    // are added.
    FStaticMeshLODResources& LOD = RenderData.LODResources[RenderData.LODResources.AddDefaulted()];
    LOD.VertexBuffers.PositionVertexBuffer.Init(Vertices);
    LOD.IndexBuffer.SetIndices(Indices);
}

// True when each index names an existing vertex and the indices form whole triangles. With 4
// vertices, {0, 1, 4} fails on the 4 and {0, 1} fails on the count; an empty index list passes.
bool IndicesFit(const TArray<FVector>& Vertices, const TArray<uint32>& Indices)
{
    for (const uint32 Index : Indices)
    {
        if (Index >= static_cast<uint32>(Vertices.Num()))
        {
            return false;
        }
    }
    return Indices.Num() % 3 == 0;
}
} // namespace

namespace StaticMeshBuilder
{
UStaticMesh* CreateFromTriangles(
    UObject* Outer, TArray<FVector> Vertices, const TArray<uint32>& Indices, EMeshSimpleCollision Simple, FName Name, TArray<uint16> MaterialIndices)
{
    check(Indices.Num() % 3 == 0);
    UStaticMesh* Mesh = NewObject<UStaticMesh>(Outer, UStaticMesh::StaticClass(), Name);
    FBox Box;
    for (const FVector& Vertex : Vertices)
    {
        Box += Vertex;
    }
    // Without vertices the box never becomes valid, so the mesh gets default bounds instead.
    Mesh->LocalBounds = Box.IsValid ? FBoxSphereBounds(Box) : FBoxSphereBounds();
    UBodySetup* BodySetup = Mesh->GetBodySetup();
    switch (Simple)
    {
    case EMeshSimpleCollision::BoundingBox:
        if (Box.IsValid)
        {
            // Box elements take full edge lengths, not half extents: vertices spanning X from -50
            // to 150 give a centre of 50 and an X of 200.
            FKBoxElem Elem;
            Elem.Center = Box.GetCenter();
            Elem.X = Box.GetSize().X;
            Elem.Y = Box.GetSize().Y;
            Elem.Z = Box.GetSize().Z;
            BodySetup->AggGeom.BoxElems.Add(Elem);
        }
        break;
    case EMeshSimpleCollision::ConvexHull:
        // The hull element takes a copy, because Vertices is still needed for the render data and
        // the triangle mesh below.
        BodySetup->AggGeom.ConvexElems.Add(FKConvexElem{Vertices});
        break;
    case EMeshSimpleCollision::None:
        break;
    }
    // An empty index list leaves the mesh without render data or a triangle mesh, but its bounds
    // and simple shape are already set.
    if (!Indices.IsEmpty())
    {
        Mesh->RenderData = std::make_unique<FStaticMeshRenderData>();
        AddLOD(*Mesh->RenderData, Vertices, Indices);
        Mesh->InitResources();
        // This has to come after AddLOD, since moving Vertices gives up its contents.
        BodySetup->TriMeshes.Add(FCookedTriangleMesh(std::move(Vertices), Indices, std::move(MaterialIndices)));
    }
    return Mesh;
}

void AddRenderLOD(UStaticMesh* Mesh, const TArray<FVector>& Vertices, const TArray<uint32>& Indices)
{
    check(Mesh && IndicesFit(Vertices, Indices));
    // Nothing to append; the existing render data and resources stay untouched.
    if (Indices.IsEmpty())
    {
        return;
    }
    // A new copy, so commands still reading the old data keep it until they are done.
    auto RenderData = std::make_unique<FStaticMeshRenderData>();
    // Existing levels are copied first so that the new one lands behind them; on a mesh without
    // render data it becomes level 0.
    if (Mesh->RenderData)
    {
        RenderData->LODResources = Mesh->RenderData->LODResources;
    }
    AddLOD(*RenderData, Vertices, Indices);
    // The release runs while the mesh still holds the old data, and the initialisation only once
    // the new data is in place; keep this order around the swap.
    Mesh->ReleaseResources();
    Mesh->RenderData = std::move(RenderData);
    Mesh->InitResources();
}

UStaticMesh* CreateBox(UObject* Outer, const FVector& HalfExtent, FName Name)
{
    // Absolute values keep the corner numbering true: a negative extent would mirror the box and
    // could turn its triangles inward.
    const FVector E = HalfExtent.GetAbs();
    // Corner i has X = ±E.X by bit 0, Y by bit 1, Z by bit 2.
    TArray<FVector> Vertices;
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        // For example, corner 5 (binary 101) is (E.X, -E.Y, E.Z).
        Vertices.Add(FVector((Corner & 1) ? E.X : -E.X, (Corner & 2) ? E.Y : -E.Y, (Corner & 4) ? E.Z : -E.Z));
    }
    // Two triangles per face, each counter-clockwise seen from outside.
    const TArray<uint32> Indices = {
        0, 2, 3, 0, 3, 1, // -Z
        4, 5, 7, 4, 7, 6, // +Z
        0, 1, 5, 0, 5, 4, // -Y
        2, 6, 7, 2, 7, 3, // +Y
        0, 4, 6, 0, 6, 2, // -X
        1, 3, 7, 1, 7, 5, // +X
    };
    // None is passed because the box element is added below straight from the extents.
    UStaticMesh* Mesh = CreateFromTriangles(Outer, Vertices, Indices, EMeshSimpleCollision::None, Name);
    FKBoxElem Elem;
    Elem.X = 2.f * E.X;
    Elem.Y = 2.f * E.Y;
    Elem.Z = 2.f * E.Z;
    Mesh->GetBodySetup()->AggGeom.BoxElems.Add(Elem);
    return Mesh;
}

UStaticMesh* CreatePlane(UObject* Outer, const FVector2D& HalfSize, FName Name)
{
    // The absolute sizes hold the facing: if just one of them were negative, the rectangle would
    // be mirrored and face -Z.
    const float X = FMath::Abs(HalfSize.X);
    const float Y = FMath::Abs(HalfSize.Y);
    TArray<FVector> Vertices = {FVector(-X, -Y, 0.f), FVector(X, -Y, 0.f), FVector(X, Y, 0.f), FVector(-X, Y, 0.f)};
    const TArray<uint32> Indices = {0, 1, 2, 0, 2, 3};
    return CreateFromTriangles(Outer, std::move(Vertices), Indices, EMeshSimpleCollision::None, Name);
}

// OutIndices refer to OutVertices, not to Points, because the hull has its own vertex list without
// the interior points. Points must not be the same array as OutVertices, which is emptied before
// Points is read.
void BuildHullTriangles(const TArray<FVector>& Points, TArray<FVector>& OutVertices, TArray<uint32>& OutIndices)
{
    OutVertices.Reset();
    OutIndices.Reset();
    // Fewer than four points cannot enclose a volume, so both outputs stay empty.
    if (Points.Num() < 4)
    {
        return;
    }
    btConvexHullComputer Hull;
    // The stride lets the library read the coordinates in place from the FVector array; the two
    // zeros ask for no shrinking of the hull.
    Hull.compute(&Points.GetData()->X, static_cast<int>(sizeof(FVector)), Points.Num(), 0, 0);
    for (int Vertex = 0; Vertex < Hull.vertices.size(); ++Vertex)
    {
        OutVertices.Add(FVector(float(Hull.vertices[Vertex].x()), float(Hull.vertices[Vertex].y()), float(Hull.vertices[Vertex].z())));
    }
    ForEachHullTriangle(Hull, [&](int V0, int V1, int V2) {
        OutIndices.Add(static_cast<uint32>(V0));
        OutIndices.Add(static_cast<uint32>(V1));
        OutIndices.Add(static_cast<uint32>(V2));
    });
}

UStaticMesh* CreateHull(UObject* Outer, const TArray<FVector>& Points, FName Name)
{
    TArray<FVector> Vertices;
    TArray<uint32> Indices;
    BuildHullTriangles(Points, Vertices, Indices);
    // The convex shape is made from the hull's vertices rather than from all input points.
    return CreateFromTriangles(Outer, std::move(Vertices), Indices, EMeshSimpleCollision::ConvexHull, Name);
}

// Sums the signed tetrahedra spanned by the origin and each triangle; on a closed mesh the parts
// outside it cancel. The triangle (1,0,0), (0,1,0), (0,0,1) adds 1/6, which is the whole volume of
// the tetrahedron it forms with the origin, as the other three faces pass through the origin and
// add 0.
float SignedVolume(const TArray<FVector>& Vertices, const TArray<uint32>& Indices)
{
    check(Indices.Num() % 3 == 0);
    float Volume = 0.f;
    for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
    {
        const FVector& A = Vertices[static_cast<int32>(Indices[Index])];
        const FVector& B = Vertices[static_cast<int32>(Indices[Index + 1])];
        const FVector& C = Vertices[static_cast<int32>(Indices[Index + 2])];
        Volume += (A | (B ^ C)) / 6.f;
    }
    return Volume;
}
} // namespace StaticMeshBuilder
