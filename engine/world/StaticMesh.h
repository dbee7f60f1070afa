#pragma once

// A static mesh asset: its bounds, its collision (simple shapes and cooked triangle
// meshes in the body setup) and its render data (buffers per level of detail).
// Triangles wind as FCookedTriangleMesh describes: outward normals along (B − A) × (C − A).
//
// A mesh asset file takes its geometry from an OBJ file and sets its collision options:
//
//     { "class": "StaticMesh", "properties": { "Source": "rock.obj", "bDoubleSidedCollision": true,
//       "SlotMaterials": { "Stone": "stone.physmat" }, "PhysMaterial": "soil.physmat" } }

#include "core/Array.h"
#include "core/Map.h"
#include "core/math/Box.h"
#include "object/Object.h"
#include "render/StaticMeshResources.h"

#include <memory>
#include <string>

class UBodySetup;
class UPhysicalMaterial;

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
    TArray<FName> MaterialSlotNames;                   // material slots of the triangles, by index (an OBJ's usemtl groups)

    // ---- Set by a mesh asset file ----
    UStaticMesh* Source = nullptr;                 // the mesh (an OBJ file) whose geometry and slots this one takes
    bool bDoubleSidedCollision = false;            // its triangles are hit from both sides
    TMap<FName, UPhysicalMaterial*> SlotMaterials; // physical material per slot name
    UPhysicalMaterial* PhysMaterial = nullptr;     // material of the simple shapes and of faces without a slot material

    /// Takes the geometry of Source and applies the options; refuses a slot Source lacks.
    bool PostLoadAsset(std::string& OutError) override;
};
