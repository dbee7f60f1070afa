/*
 * Copies a component's transform, bounds, id, owner name and visibility when the proxy is
 * constructed, moves that copy later through SetTransform, and supplies base drawing behaviour
 * that adds nothing to a view.
 */
#include "world/PrimitiveSceneProxy.h"

#include "render/RenderingThread.h"
#include "render/SceneView.h"
#include "world/Actor.h"
#include "world/PrimitiveComponent.h"

FPrimitiveSceneProxy::FPrimitiveSceneProxy(const UPrimitiveComponent* InComponent, FName InResourceName)
    : LocalToWorld(InComponent->GetComponentTransform().ToMatrixWithScale()), Bounds(InComponent->Bounds), ResourceName(InResourceName),
      PrimitiveComponentId(InComponent->ComponentId)
{
    const AActor* Owner = InComponent->GetOwner();
    OwnerName = Owner ? Owner->GetFName() : NAME_None;
    const bool bOwnerHidden = Owner && Owner->IsHidden();
    // Both flags are sampled once here, so a later change of visibility needs a new proxy. A
    // component without an owner counts as not hidden by one.
    bDrawInEditor = InComponent->bVisible;
    bDrawInGame = InComponent->IsVisible() && !bOwnerHidden;
}

FPrimitiveSceneProxy::~FPrimitiveSceneProxy()
{
    check(IsInRenderingThread());
}

void FPrimitiveSceneProxy::GetDynamicMeshElements(const TArray<const FSceneView*>& /*Views*/, const FSceneViewFamily& /*ViewFamily*/,
    uint32 /*VisibilityMap*/, FMeshElementCollector& /*Collector*/) const
{
}

FPrimitiveViewRelevance FPrimitiveSceneProxy::GetViewRelevance(const FSceneView* /*View*/) const
{
    return FPrimitiveViewRelevance();
}

bool FPrimitiveSceneProxy::IsShown(const FSceneView* View) const
{
    // A null view, or one without a family, counts as a game view.
    const bool bGameView = !View || !View->Family || View->Family->EngineShowFlags.Game;
    return bGameView ? bDrawInGame : bDrawInEditor;
}

void FPrimitiveSceneProxy::SetTransform(const FMatrix& InLocalToWorld, const FBoxSphereBounds& InBounds)
{
    check(IsInRenderingThread());
    LocalToWorld = InLocalToWorld;
    Bounds = InBounds;
}
