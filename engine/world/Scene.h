#pragma once

// The render side of a world: the scene proxies of its primitive components and the
// rendering of a frame's views. The game-thread calls hand work to the rendering thread
// as render commands; the list of proxies is touched by the rendering thread only.

#include "core/Array.h"
#include "render/RenderingThread.h"
#include "render/SceneView.h"

class FPrimitiveSceneProxy;
class UPrimitiveComponent;
class UWorld;

class FScene
{
public:
    explicit FScene(UWorld* InWorld);
    /// Waits for the rendering thread, then deletes the proxies still in the scene.
    ~FScene();
    FScene(const FScene&) = delete;
    FScene& operator=(const FScene&) = delete;

    UWorld* GetWorld() const { return World; }

    // ---- Game thread ----
    /// Creates the component's proxy (CreateSceneProxy) and adds it to the scene on the
    /// rendering thread; a component without a proxy is left out.
    void AddPrimitive(UPrimitiveComponent* Primitive);
    /// Takes the component's proxy out of the scene and deletes it, on the rendering thread
    /// behind every command queued before.
    void RemovePrimitive(UPrimitiveComponent* Primitive);
    /// Sends the component's transform and bounds to its proxy (during
    /// SendAllEndOfFrameUpdates, in one command with the frame's other moves).
    void UpdatePrimitiveTransform(UPrimitiveComponent* Primitive);
    /// Remembers the component until SendAllEndOfFrameUpdates; the component asks once per frame.
    void MarkForEndOfFrameUpdate(UPrimitiveComponent* Primitive);
    /// Forgets a remembered component (it unregistered).
    void ClearEndOfFrameUpdate(UPrimitiveComponent* Primitive);
    /// Rebuilds the dirty render states and sends the moved transforms of the remembered
    /// components. The world does this at the end of each tick.
    void SendAllEndOfFrameUpdates();
    /// Renders one frame of Views (at most 32) on the rendering thread: each proxy relevant
    /// to a view draws into it, and what it draws goes to the world's debug recorder, marked
    /// with the proxy's component and the view. Waits first for the frame before, so at
    /// most one frame is in flight.
    void RenderViews(const TArray<FSceneView>& Views, const FEngineShowFlags& ShowFlags);

    // ---- Rendering thread ----
    /// Proxies in the scene.
    int32 GetNumPrimitives_RenderThread() const;

private:
    struct FFrame;
    struct FTransformUpdate;
    void Render_RenderThread(const FFrame& Frame) const;
    void SendGatheredTransforms();

    UWorld* World;
    TArray<UPrimitiveComponent*> PendingUpdates; // game thread
    TArray<FTransformUpdate> GatheredTransforms; // game thread, during SendAllEndOfFrameUpdates
    bool bGatheringTransforms = false;
    TArray<FPrimitiveSceneProxy*> Proxies; // rendering thread
    FRenderCommandFence FrameFence;        // behind the last frame rendered
};
