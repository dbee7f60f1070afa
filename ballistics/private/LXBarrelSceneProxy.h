#pragma once

// The render side of a barrel: a green arrow along its firing axis in every view that shows it.

#include "world/PrimitiveSceneProxy.h"

class ULXBarrel;

class FLXBarrelSceneProxy final : public FPrimitiveSceneProxy
{
public:
    /// Copies the arrow length from the barrel (game thread).
    explicit FLXBarrelSceneProxy(const ULXBarrel* Barrel);
    ~FLXBarrelSceneProxy() override;

    std::size_t GetTypeHash() const override { return 0; }
    void GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap,
        FMeshElementCollector& Collector) const override;
    FPrimitiveViewRelevance GetViewRelevance(const FSceneView* View) const override;
    uint32 GetMemoryFootprint() const override;

private:
    float ArrowSize; // cm along the barrel's X axis, before its scale
};
