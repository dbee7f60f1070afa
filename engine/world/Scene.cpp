/*
 * Keeps the render proxies of one world and turns each frame's views into debug draw records. The
 * game thread creates proxies and queues commands; those commands change the proxy list, move or
 * delete proxies and draw, so their order matters. Moves made during the end-of-frame pass are
 * gathered into one command, which is sent early when a primitive is added or removed. A fence
 * makes each new frame wait for the drawing of the one before.
 */
#include "world/Scene.h"

#include "render/SceneManagement.h"
#include "world/DebugDraw.h"
#include "world/PrimitiveComponent.h"
#include "world/PrimitiveSceneProxy.h"
#include "world/World.h"

#include <memory>

namespace
{
/// Draws into a frame's list of debug shapes, marked with the proxy and the view.
class FRecordingPDI final : public FPrimitiveDrawInterface
{
public:
    // InOut is kept by reference, so the list must outlive this object.
    FRecordingPDI(const FSceneView* InView, int32 InViewIndex, uint32 InProxyId, float InTime, TArray<FDebugDrawRecord>& InOut)
        : FPrimitiveDrawInterface(InView), ViewIndex(InViewIndex), ProxyId(InProxyId), Time(InTime), Out(InOut)
    {
    }

    void DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 DepthPriorityGroup, float Thickness) override
    {
        Add(EDebugShape::Line, Start, End, 0.f, Color, DepthPriorityGroup, Thickness);
    }
    void DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize, uint8 DepthPriorityGroup) override
    {
        Add(EDebugShape::Point, Position, Position, PointSize, Color, DepthPriorityGroup, 0.f);
    }
    void DrawArrow(
        const FVector& Start, const FVector& End, float ArrowSize, const FLinearColor& Color, uint8 DepthPriorityGroup, float Thickness) override
    {
        Add(EDebugShape::DirectionalArrow, Start, End, ArrowSize, Color, DepthPriorityGroup, Thickness);
    }

private:
    void Add(EDebugShape Shape, const FVector& Start, const FVector& End, float Size, const FLinearColor& Color, uint8 DepthPriority, float Thickness)
    {
        FDebugDrawRecord Record;
        Record.Shape = Shape;
        Record.Start = Start;
        Record.End = End;
        Record.Size = Size;
        Record.Color = Color.ToFColor(true);
        Record.DepthPriority = DepthPriority;
        Record.Thickness = Thickness;
        Record.RecordedAt = Time;
        Record.SceneProxyId = ProxyId;
        Record.ViewIndex = ViewIndex;
        Out.Add(Record);
    }

    int32 ViewIndex;
    uint32 ProxyId;
    float Time;
    TArray<FDebugDrawRecord>& Out;
};

constexpr int32 MaxViews = 32; // one bit per view in a visibility map
} // namespace

/// A proxy's new place.
struct FScene::FTransformUpdate
{
    FPrimitiveSceneProxy* Proxy;
    FMatrix LocalToWorld;
    FBoxSphereBounds Bounds;
};

/// The views of one frame, owned by the render command that draws them.
struct FScene::FFrame
{
    TArray<FSceneView> Views;
    FSceneViewFamily Family;
};

FScene::FScene(UWorld* InWorld) : World(InWorld)
{
    check(World != nullptr);
    // Sets the recorder up here, on the game thread, before the rendering thread adds to it.
    FlushPersistentDebugLines(World);
}

FScene::~FScene()
{
    // Queued commands capture this scene and use Proxies, so they must finish before the game
    // thread takes the array.
    FlushRenderingCommands();
    // Components remove their proxies when they unregister; these are what is left.
    TArray<FPrimitiveSceneProxy*> Remaining = std::move(Proxies);
    if (!Remaining.IsEmpty())
    {
        ENQUEUE_RENDER_COMMAND(DeleteRemainingProxies)
        ([Remaining] {
            for (FPrimitiveSceneProxy* Proxy : Remaining)
            {
                delete Proxy;
            }
        });
        // Proxy destructors check for the rendering thread, hence the command; this second wait
        // ensures the deletions are done before the destructor returns.
        FlushRenderingCommands();
    }
}

void FScene::AddPrimitive(UPrimitiveComponent* Primitive)
{
    check(Primitive != nullptr && Primitive->SceneProxy == nullptr);
    SendGatheredTransforms();
    FPrimitiveSceneProxy* Proxy = Primitive->CreateSceneProxy();
    Primitive->SceneProxy = Proxy;
    // A component that draws nothing leaves SceneProxy null, and later transform updates and
    // removal then return early.
    if (!Proxy)
    {
        return;
    }
    ENQUEUE_RENDER_COMMAND(AddPrimitive)([this, Proxy] { Proxies.Add(Proxy); });
}

void FScene::RemovePrimitive(UPrimitiveComponent* Primitive)
{
    check(Primitive != nullptr);
    // Moves gathered for the proxy reach it before it goes.
    SendGatheredTransforms();
    FPrimitiveSceneProxy* Proxy = Primitive->SceneProxy;
    // Cleared at once, so no later update can queue a move for a proxy that is about to be
    // deleted, and the component can be added again.
    Primitive->SceneProxy = nullptr;
    if (!Proxy)
    {
        return;
    }
    ENQUEUE_RENDER_COMMAND(RemovePrimitive)
    ([this, Proxy] {
        // Unlisting and deleting share one command, so no frame is drawn between them with a
        // dangling pointer in the list.
        Proxies.RemoveSingle(Proxy);
        delete Proxy;
    });
}

void FScene::UpdatePrimitiveTransform(UPrimitiveComponent* Primitive)
{
    check(Primitive != nullptr);
    FPrimitiveSceneProxy* Proxy = Primitive->SceneProxy;
    if (!Proxy)
    {
        return;
    }
    // The values are copied here on the game thread, so the command needs the proxy but never
    // reads the component.
    FTransformUpdate Update{Proxy, Primitive->GetComponentTransform().ToMatrixWithScale(), Primitive->Bounds};
    if (bGatheringTransforms)
    {
        GatheredTransforms.Add(Update);
        return;
    }
    ENQUEUE_RENDER_COMMAND(UpdatePrimitiveTransform)([Update] { Update.Proxy->SetTransform(Update.LocalToWorld, Update.Bounds); });
}

void FScene::SendGatheredTransforms()
{
    if (GatheredTransforms.IsEmpty())
    {
        return;
    }
    ENQUEUE_RENDER_COMMAND(UpdatePrimitiveTransforms)
    ([Updates = std::move(GatheredTransforms)] {
        for (const FTransformUpdate& Update : Updates)
        {
            Update.Proxy->SetTransform(Update.LocalToWorld, Update.Bounds);
        }
    });
    // Makes the list empty for the next gathering, whatever state the move left it in.
    GatheredTransforms = TArray<FTransformUpdate>();
}

void FScene::MarkForEndOfFrameUpdate(UPrimitiveComponent* Primitive)
{
    // The list takes duplicates but ClearEndOfFrameUpdate removes a single entry, so a component
    // must be added once at a time and cleared before it is destroyed.
    PendingUpdates.Add(Primitive);
}

void FScene::ClearEndOfFrameUpdate(UPrimitiveComponent* Primitive)
{
    PendingUpdates.RemoveSingle(Primitive);
}

void FScene::SendAllEndOfFrameUpdates()
{
    // An update may unregister a component, which takes it off the list.
    bGatheringTransforms = true;
    while (!PendingUpdates.IsEmpty())
    {
        // The entry is taken off before the call, because the update may change the list. With A,
        // B, C pending, C goes first; if its update unregisters A, the next pass finds only B.
        // Entries added meanwhile are handled in the same loop.
        UPrimitiveComponent* Primitive = PendingUpdates.Last();
        PendingUpdates.RemoveAt(PendingUpdates.Num() - 1);
        Primitive->DoDeferredRenderUpdates_Concurrent();
    }
    bGatheringTransforms = false;
    SendGatheredTransforms();
}

void FScene::RenderViews(const TArray<FSceneView>& Views, const FEngineShowFlags& ShowFlags)
{
    checkf(Views.Num() <= MaxViews, "a frame has at most 32 views");
    // Holds the game thread until the previous frame's fence has passed, so undrawn frames do not
    // pile up.
    FrameFence.Wait();
    auto Frame = std::make_unique<FFrame>();
    Frame->Views = Views;
    Frame->Family.EngineShowFlags = ShowFlags;
    Frame->Family.CurrentWorldTime = World->GetTimeSeconds();
    Frame->Family.FrameNumber = World->GetFrameNumber();
    for (FSceneView& View : Frame->Views)
    {
        // These pointers stay valid because Views is not resized after this and the frame lives on
        // the heap: moving the unique_ptr into the command does not move the frame.
        View.Family = &Frame->Family;
        Frame->Family.Views.Add(&View);
    }
    ENQUEUE_RENDER_COMMAND(RenderViews)([this, Frame = std::move(Frame)] { Render_RenderThread(*Frame); });
    FrameFence.BeginFence();
}

void FScene::Render_RenderThread(const FFrame& Frame) const
{
    const TArray<const FSceneView*>& Views = Frame.Family.Views;
    TArray<FDebugDrawRecord> Drawn;
    for (const FPrimitiveSceneProxy* Proxy : Proxies)
    {
        uint32 VisibilityMap = 0;
        for (int32 ViewIndex = 0; ViewIndex < Views.Num(); ++ViewIndex)
        {
            const FPrimitiveViewRelevance Relevance = Proxy->GetViewRelevance(Views[ViewIndex]);
            if (Relevance.bDrawRelevance && Relevance.bDynamicRelevance)
            {
                // Relevance in views 0 and 2 gives 1 | 4 = 5. The 32-view limit keeps the shift at
                // 31 or less.
                VisibilityMap |= 1u << ViewIndex;
            }
        }
        if (VisibilityMap == 0)
        {
            continue;
        }
        const uint32 ProxyId = Proxy->GetPrimitiveComponentId().PrimIDValue;
        // Owns the interfaces while the collector holds raw pointers to them; declared first, so
        // it is destroyed after the collector.
        std::vector<std::unique_ptr<FRecordingPDI>> PDIs;
        TArray<FPrimitiveDrawInterface*> ViewPDIs;
        // Views outside the visibility map get an interface too, so that index i in the collector
        // still matches Views[i].
        for (int32 ViewIndex = 0; ViewIndex < Views.Num(); ++ViewIndex)
        {
            PDIs.push_back(std::make_unique<FRecordingPDI>(Views[ViewIndex], ViewIndex, ProxyId, Frame.Family.CurrentWorldTime, Drawn));
            ViewPDIs.Add(PDIs.back().get());
        }
        FMeshElementCollector Collector(std::move(ViewPDIs));
        Proxy->GetDynamicMeshElements(Views, Frame.Family, VisibilityMap, Collector);
    }
    // Records of all proxies and views are handed over in one batch, in proxy list order.
    if (!Drawn.IsEmpty())
    {
        AddDebugDrawRecords(World, Drawn);
    }
}

int32 FScene::GetNumPrimitives_RenderThread() const
{
    // Render commands change Proxies, so a count taken on another thread could race with them.
    check(IsInRenderingThread());
    return Proxies.Num();
}
