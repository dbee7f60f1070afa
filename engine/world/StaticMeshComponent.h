#pragma once

// A component that shows a static mesh asset.

#include "world/PrimitiveComponent.h"

class UStaticMesh;

class UStaticMeshComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "StaticMeshComponent"

    UStaticMeshComponent();

    UStaticMesh* StaticMesh = nullptr; // mesh asset shown and collided with

    virtual bool SetStaticMesh(UStaticMesh* NewMesh);
    UStaticMesh* GetStaticMesh() const { return StaticMesh; }
    /// The mesh's bounds under LocalToWorld; a point without a mesh.
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
};
