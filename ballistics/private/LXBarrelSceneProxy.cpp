/*
 * Creates the barrel's render proxy and draws its debug arrow into each view that can see it. The
 * arrow length is copied at construction, so a later change to DebugArrowSize shows once the proxy
 * is created again.
 */
#include "LXBarrelSceneProxy.h"

#include "LXBarrel.h"
#include "core/math/Color.h"
#include "render/SceneManagement.h"

namespace
{
constexpr uint8 ArrowDepthPriority = 16;
} // namespace

FLXBarrelSceneProxy::FLXBarrelSceneProxy(const ULXBarrel* Barrel) : FPrimitiveSceneProxy(Barrel), ArrowSize(Barrel->DebugArrowSize)
{
    bWillEverBeLit = false;
}

FLXBarrelSceneProxy::~FLXBarrelSceneProxy() = default;

void FLXBarrelSceneProxy::GetDynamicMeshElements(
    const TArray<const FSceneView*>& Views, const FSceneViewFamily& /*ViewFamily*/, uint32 VisibilityMap, FMeshElementCollector& Collector) const
{
    for (int32 ViewIndex = 0; ViewIndex < Views.Num(); ++ViewIndex)
    {
        // One bit per view: a map of 5 draws views 0 and 2 and skips view 1.
        if ((VisibilityMap & (1u << ViewIndex)) == 0)
        {
            continue;
        }
        const FLinearColor Color = GetViewSelectionColor(
            FColor(0, 255, 0), *Views[ViewIndex], IsSelected(), IsHovered(), true, IsIndividuallySelected());
        // Head size and line thickness follow the length: 100 gives 10 and 1.
        DrawDirectionalArrow(
            Collector.GetPDI(ViewIndex), GetLocalToWorld(), Color, ArrowSize, ArrowSize * 0.1f, ArrowDepthPriority, ArrowSize * 0.01f);
    }
}

FPrimitiveViewRelevance FLXBarrelSceneProxy::GetViewRelevance(const FSceneView* View) const
{
    FPrimitiveViewRelevance Result;
    Result.bDrawRelevance = IsShown(View);
    // Dynamic relevance is what makes the renderer call GetDynamicMeshElements.
    Result.bDynamicRelevance = true;
    Result.bShadowRelevance = false;
    return Result;
}

uint32 FLXBarrelSceneProxy::GetMemoryFootprint() const
{
    return sizeof(*this) + GetAllocatedSize();
}

FPrimitiveSceneProxy* ULXBarrel::CreateSceneProxy()
{
    return new FLXBarrelSceneProxy(this);
}
