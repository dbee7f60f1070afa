#pragma once

// Collision data shared by every component that shows one asset: simple shapes and
// cooked triangle meshes, in the asset's space (cm, before a component's scale).

#include "core/Array.h"
#include "object/Object.h"
#include "physics/AggregateGeom.h"
#include "physics/CookedTriangleMesh.h"

#include <memory>

class UPhysicalMaterial;
class btBvhTriangleMeshShape;

class UBodySetup : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "BodySetup"

    UBodySetup();
    ~UBodySetup() override;

    FKAggregateGeom AggGeom;                      // simple shapes, for simulation and simple queries
    TArray<FCookedTriangleMesh> TriMeshes;        // complex collision, for complex queries
    UPhysicalMaterial* PhysMaterial = nullptr;    // material of the simple shapes and of meshes without slots
    TArray<UPhysicalMaterial*> PhysicalMaterials; // per material slot of the triangle meshes
    bool bDoubleSidedGeometry = false;            // triangle meshes are hit from both sides

    bool HasSimpleCollision() const { return AggGeom.GetElementCount() > 0; } // any simple shape
    bool HasComplexCollision() const;                                         // any triangle
    /// Triangles of all meshes; face indices run over them in mesh order.
    int32 GetNumFaces() const;
    /// The material of a face: its slot's material, else PhysMaterial; null when neither is set.
    UPhysicalMaterial* GetFaceMaterial(int32 FaceIndex) const;
    /// The face index of triangle Triangle of mesh Part.
    int32 GetFaceIndex(int32 Part, int32 Triangle) const;

    /// The triangle meshes as one scene shape in asset space (cm), built on first use; null
    /// without triangles. The shape owns a copy of the triangles, so bodies that hold it
    /// outlive edits and the asset itself.
    std::shared_ptr<btBvhTriangleMeshShape> GetTriMeshShape();
    /// Drops the scene shape after the geometry changed; bodies built later use the new one.
    void InvalidatePhysicsData() { TriMeshShape.reset(); }

private:
    std::shared_ptr<btBvhTriangleMeshShape> TriMeshShape;
};
