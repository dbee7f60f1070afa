#pragma once

// The render-side copy of a primitive component. The component creates it on the game
// thread (CreateSceneProxy) when its render state is created; from then on the rendering
// thread owns it: it is used only there and deleted there once the component's render
// state is destroyed. A proxy reads only what it copied at creation and what the scene
// sends it (its transform), never the component.

#include "core/CoreTypes.h"
#include "core/Name.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "render/PrimitiveViewRelevance.h"
#include "render/SceneTypes.h"

#include <cstddef>

class FMeshElementCollector;
class FSceneView;
class FSceneViewFamily;
class UPrimitiveComponent;

class FPrimitiveSceneProxy
{
public:
    /// Copies what the render side needs from the component (game thread).
    explicit FPrimitiveSceneProxy(const UPrimitiveComponent* InComponent, FName InResourceName = NAME_None);
    virtual ~FPrimitiveSceneProxy();
    FPrimitiveSceneProxy(const FPrimitiveSceneProxy&) = delete;
    FPrimitiveSceneProxy& operator=(const FPrimitiveSceneProxy&) = delete;

    /// Tells proxy types apart; equal for proxies of one type.
    virtual std::size_t GetTypeHash() const = 0;
    /// Draws for every view whose bit is set in VisibilityMap (bit i for Views[i]); the base draws nothing.
    virtual void GetDynamicMeshElements(
        const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap, FMeshElementCollector& Collector) const;
    /// How the proxy takes part in View; the base's default relevance is never drawn.
    virtual FPrimitiveViewRelevance GetViewRelevance(const FSceneView* View) const;
    /// Bytes the proxy takes: usually sizeof(*this) + GetAllocatedSize().
    virtual uint32 GetMemoryFootprint() const = 0;
    /// Heap bytes the base proxy holds beyond its own size.
    uint32 GetAllocatedSize() const { return 0; }

    /// Whether the component shows in View: visible, and in a game view not hidden in game
    /// (by itself or its owner).
    bool IsShown(const FSceneView* View) const;
    const FMatrix& GetLocalToWorld() const { return LocalToWorld; }       // component to world, with scale
    const FBoxSphereBounds& GetBounds() const { return Bounds; }          // world space, cm
    bool IsSelected() const { return bSelected; }                         // selected with its owner
    bool IsHovered() const { return bHovered; }                           // under the cursor
    bool IsIndividuallySelected() const { return bIndividuallySelected; } // selected itself
    bool WillEverBeLit() const { return bWillEverBeLit; }                 // takes part in lighting
    FName GetResourceName() const { return ResourceName; }                // the resource it draws, if any
    FName GetOwnerName() const { return OwnerName; }                      // the owning actor's name
    FPrimitiveComponentId GetPrimitiveComponentId() const { return PrimitiveComponentId; }

    /// Moves the proxy with its component (rendering thread; the scene calls it).
    void SetTransform(const FMatrix& InLocalToWorld, const FBoxSphereBounds& InBounds);

protected:
    bool bWillEverBeLit = true; // set false by proxies that are never lit

private:
    FMatrix LocalToWorld;
    FBoxSphereBounds Bounds;
    FName ResourceName;
    FName OwnerName;
    FPrimitiveComponentId PrimitiveComponentId;
    bool bDrawInGame = true;
    bool bDrawInEditor = true;
    bool bSelected = false;
    bool bHovered = false;
    bool bIndividuallySelected = false;
};
