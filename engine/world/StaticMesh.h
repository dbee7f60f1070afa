#pragma once

// A static mesh asset: its bounds, its collision (simple shapes and cooked triangle
// meshes in the body setup) and its render data (buffers per level of detail).
// Triangles wind as FCookedTriangleMesh describes: outward normals along (B − A) × (C − A).

#include "core/math/Box.h"
#include "object/Object.h"
#include "render/StaticMeshResources.h"

#include <memory>

class UBodySetup;

class UStaticMesh : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "StaticMesh"

    UStaticMesh();
    ~UStaticMesh() override;

    /// Bounds of the mesh in its own space, cm.
    virtual FBoxSphereBounds GetBounds() const { return LocalBounds; }
    /// The collision data; never null.
    UBodySetup* GetBodySetup() const { return BodySetup; }

    /// Creates the render-side buffers of RenderData; call once RenderData is filled.
    void InitResources();
    /// Hands RenderData to the rendering thread, which deletes it after the commands
    /// queued before; RenderData is null after.
    void ReleaseResources();
    /// Levels of detail in RenderData; 0 without render data.
    int32 GetNumLODs() const { return RenderData ? RenderData->LODResources.Num() : 0; }
    void BeginDestroy() override;

    FBoxSphereBounds LocalBounds;                      // mesh space, cm
    UBodySetup* BodySetup = nullptr;                   // collision of the mesh
    std::unique_ptr<FStaticMeshRenderData> RenderData; // render buffers; null for a mesh without triangles
};
