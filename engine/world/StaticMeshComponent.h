#pragma once

// A component that shows a static mesh asset and collides with its body setup.

#include "world/PrimitiveComponent.h"

class UStaticMesh;

/// Per-level-of-detail settings of a static mesh component. The engine keeps none of
/// its own yet; an entry stands for one level of detail the component was set up for.
struct FStaticMeshComponentLODInfo
{
};

class UStaticMeshComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "StaticMeshComponent"

    UStaticMeshComponent();

    UStaticMesh* StaticMesh = nullptr;           // mesh asset shown and collided with
    TArray<FStaticMeshComponentLODInfo> LODData; // one entry per level of detail set up

    /// Trims LODData to MaxSize entries when it holds more, then fills it up to MinSize.
    void SetLODDataCount(uint32 MinSize, uint32 MaxSize);

    /// Changes the mesh and rebuilds the body; false when it was already set.
    virtual bool SetStaticMesh(UStaticMesh* NewMesh);
    UStaticMesh* GetStaticMesh() const { return StaticMesh; } // may be null
    /// Corners of the mesh's bounding box in its own space (cm); zero without a mesh.
    void GetLocalBounds(FVector& Min, FVector& Max) const;
    /// The mesh's bounds under LocalToWorld; a point without a mesh.
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
    /// The mesh's collision; null without a mesh.
    UBodySetup* GetBodySetup() const override;
    void GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const override;
};
