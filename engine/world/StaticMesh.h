#pragma once

// A static mesh asset: its bounds and its collision (simple shapes and cooked triangle
// meshes in the body setup). Triangles wind as FCookedTriangleMesh describes: outward
// normals along (B − A) × (C − A).

#include "core/math/Box.h"
#include "object/Object.h"

class UBodySetup;

class UStaticMesh : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "StaticMesh"

    UStaticMesh();

    /// Bounds of the mesh in its own space, cm.
    virtual FBoxSphereBounds GetBounds() const { return LocalBounds; }
    /// The collision data; never null.
    UBodySetup* GetBodySetup() const { return BodySetup; }

    FBoxSphereBounds LocalBounds;    // mesh space, cm
    UBodySetup* BodySetup = nullptr; // collision of the mesh
};
