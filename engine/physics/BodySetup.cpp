/*
 * Answers questions about an asset's triangle collision and turns its cooked meshes into one
 * Bullet shape. Triangles of all meshes share a single numbering in TriMeshes order, which the
 * count, face index and material lookups all follow. The Bullet shape is built on the first
 * request and then handed out from TriMeshShape until that is reset, so edits to the meshes show
 * only after InvalidatePhysicsData.
 */
#include "physics/BodySetup.h"

#include "object/Reflection.h"
#include "physics/PhysicalMaterial.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

UClass* UBodySetup::StaticClass()
{
    static UClass* Class = DefineClass<UBodySetup>("/Script/Engine", "BodySetup", CLASS_None, [](TClassBuilder<UBodySetup>& B) {
        B.Property("PhysMaterial", &UBodySetup::PhysMaterial, Reflect::EditReadOnly);
        B.Property("PhysicalMaterials", &UBodySetup::PhysicalMaterials, Reflect::EditReadOnly);
        B.Property("bDoubleSidedGeometry", &UBodySetup::bDoubleSidedGeometry, Reflect::EditReadOnly);
    });
    return Class;
}

UBodySetup::UBodySetup() = default;

UBodySetup::~UBodySetup() = default;

bool UBodySetup::HasComplexCollision() const
{
    return GetNumFaces() > 0;
}

int32 UBodySetup::GetNumFaces() const
{
    int32 Count = 0;
    for (const FCookedTriangleMesh& Mesh : TriMeshes)
    {
        Count += Mesh.GetNbTriangles();
    }
    return Count;
}

int32 UBodySetup::GetFaceIndex(int32 Part, int32 Triangle) const
{
    check(TriMeshes.IsValidIndex(Part));
    int32 Offset = 0;
    for (int32 Index = 0; Index < Part; ++Index)
    {
        Offset += TriMeshes[Index].GetNbTriangles();
    }
    // With meshes of 10 and 5 triangles, triangle 2 of part 1 is face 10 + 2 = 12; GetFaceMaterial
    // undoes this sum.
    return Offset + Triangle;
}

UPhysicalMaterial* UBodySetup::GetFaceMaterial(int32 FaceIndex) const
{
    for (const FCookedTriangleMesh& Mesh : TriMeshes)
    {
        // Face 12 of meshes with 10 and 5 triangles fails here once, becomes 2, and is then looked
        // up in the second mesh. An index past the last triangle leaves the loop and gets
        // PhysMaterial.
        if (FaceIndex < Mesh.GetNbTriangles())
        {
            const int32 Slot = Mesh.GetMaterialIndex(FaceIndex);
            return PhysicalMaterials.IsValidIndex(Slot) && PhysicalMaterials[Slot] ? PhysicalMaterials[Slot] : PhysMaterial;
        }
        FaceIndex -= Mesh.GetNbTriangles();
    }
    return PhysMaterial;
}

namespace
{
/// A scene triangle mesh with the data it reads.
struct FTriMeshSceneData
{
    TArray<FCookedTriangleMesh> Meshes;
    btTriangleIndexVertexArray Interface;
    // Declared last so that it is destroyed first: the shape points to Interface, which points
    // into Meshes.
    std::unique_ptr<btBvhTriangleMeshShape> Shape;
};
} // namespace

std::shared_ptr<btBvhTriangleMeshShape> UBodySetup::GetTriMeshShape()
{
    if (TriMeshShape || !HasComplexCollision())
    {
        return TriMeshShape;
    }
    auto Data = std::make_shared<FTriMeshSceneData>();
    // Bullet keeps raw pointers to indices and vertices, so they are taken from this copy, which
    // must not change once the loop below has run.
    Data->Meshes = TriMeshes;
    for (const FCookedTriangleMesh& Mesh : Data->Meshes)
    {
        btIndexedMesh Part;
        Part.m_numTriangles = Mesh.GetNbTriangles();
        Part.m_triangleIndexBase = static_cast<const unsigned char*>(Mesh.GetTriangles());
        // Bytes per triangle, not per index: 6 with 16-bit indices, 12 with 32-bit ones.
        Part.m_triangleIndexStride = Mesh.Has16BitIndices() ? 3 * static_cast<int>(sizeof(uint16)) : 3 * static_cast<int>(sizeof(uint32));
        Part.m_numVertices = Mesh.GetNbVertices();
        Part.m_vertexBase = reinterpret_cast<const unsigned char*>(Mesh.GetVertices());
        Part.m_vertexStride = static_cast<int>(sizeof(FVector));
        Part.m_indexType = Mesh.Has16BitIndices() ? PHY_SHORT : PHY_INTEGER;
        Part.m_vertexType = PHY_FLOAT;
        Data->Interface.addIndexedMesh(Part, Part.m_indexType);
    }
    // The constructor builds the bounding tree from the triangles, so every part has to be in
    // Interface by now. The flags ask for quantized bounds and for the tree to be built at once.
    Data->Shape = std::make_unique<btBvhTriangleMeshShape>(&Data->Interface, true, true);
    // The returned pointer addresses the shape but shares ownership of Data, so the triangles live
    // as long as any holder of the shape.
    TriMeshShape = std::shared_ptr<btBvhTriangleMeshShape>(Data, Data->Shape.get());
    return TriMeshShape;
}
