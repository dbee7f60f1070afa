#pragma once

// A static mesh asset.

#include "core/math/Box.h"
#include "object/Object.h"

class UStaticMesh : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "StaticMesh"

    UStaticMesh();

    /// Bounds of the mesh in its own space, cm.
    virtual FBoxSphereBounds GetBounds() const { return LocalBounds; }

    FBoxSphereBounds LocalBounds; // mesh space, cm
};
