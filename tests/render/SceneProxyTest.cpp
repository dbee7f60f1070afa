// Scene proxies: created on register, rebuilt when the render state is dirty, moved with
// their component, deleted on the rendering thread after unregister; and the views each
// local player's camera gives, drawn into once per frame.

#include "TestWorld.h"

#include "object/Reflection.h"
#include "render/SceneManagement.h"
#include "world/DebugDraw.h"
#include "world/PlayerController.h"
#include "world/PlayerViews.h"
#include "world/PrimitiveComponent.h"
#include "world/PrimitiveSceneProxy.h"
#include "world/Scene.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Atomic because a proxy may be constructed on one thread and is destroyed on another, while the
// tests read the counts.
std::atomic<int32> GLiveProxies = 0;
std::atomic<int32> GProxiesCreated = 0;
std::atomic<int32> GDeletedOffTheRenderingThread = 0;

/// Draws a green arrow along its component's X axis, as a debug aim arrow does.
class FArrowTestProxy final : public FPrimitiveSceneProxy
{
public:
    // The settings are copied, so drawing does not read the component from the rendering thread.
    // The price is that a later change to the component shows only after its render state has been
    // rebuilt.
    FArrowTestProxy(const UPrimitiveComponent* Component, float InArrowLength, bool bInMarkers)
        : FPrimitiveSceneProxy(Component), ArrowLength(InArrowLength), bMarkers(bInMarkers)
    {
        bWillEverBeLit = false;
        ++GLiveProxies;
        ++GProxiesCreated;
    }
    ~FArrowTestProxy() override
    {
        // A deletion on the wrong thread is counted rather than asserted here, so that a test can
        // check the total after a flush.
        GDeletedOffTheRenderingThread += IsInRenderingThread() ? 0 : 1;
        --GLiveProxies;
    }

    std::size_t GetTypeHash() const override { return 0; }
    FPrimitiveViewRelevance GetViewRelevance(const FSceneView* View) const override
    {
        FPrimitiveViewRelevance Result;
        // IsShown decides per view, which is how a hidden component or actor drops out without its
        // proxy being removed.
        Result.bDrawRelevance = IsShown(View);
        // The dynamic flag asks for GetDynamicMeshElements to be called for each frame's views,
        // where the drawing is done.
        Result.bDynamicRelevance = true;
        return Result;
    }
    void GetDynamicMeshElements(
        const TArray<const FSceneView*>& Views, const FSceneViewFamily&, uint32 VisibilityMap, FMeshElementCollector& Collector) const override
    {
        for (int32 ViewIndex = 0; ViewIndex < Views.Num(); ++ViewIndex)
        {
            // Bit N of the map stands for view N: with two views that both see the proxy the map
            // is 3, and with a map of 2 only view 1 is drawn into. A 32-bit map has room for 32
            // views.
            if (VisibilityMap & (1u << ViewIndex))
            {
                // The overlay argument is true, so hovering would brighten the arrow. Neither
                // selected nor hovered, it stays plain green.
                const FLinearColor Color = GetViewSelectionColor(
                    FColor(0, 255, 0), *Views[ViewIndex], IsSelected(), IsHovered(), true, IsIndividuallySelected());
                // The head is a tenth of the length and the thickness a hundredth: 100 cm gives 10
                // and 1. The transform scales the length and the head but not the thickness, so an
                // actor at scale 2 draws 200, 20 and still 1.
                DrawDirectionalArrow(Collector.GetPDI(ViewIndex), GetLocalToWorld(), Color, ArrowLength, ArrowLength * 0.1f, 16, ArrowLength * 0.01f);
                if (bMarkers)
                {
                    // The markers are placed in world space from the origin alone, so the line
                    // goes straight up by ArrowLength whatever the component's rotation or scale.
                    const FVector Origin = GetLocalToWorld().GetOrigin();
                    Collector.GetPDI(ViewIndex)->DrawLine(Origin, Origin + FVector(0, 0, ArrowLength), FLinearColor(1, 0, 0), 2, 3.f);
                    Collector.GetPDI(ViewIndex)->DrawPoint(Origin, FLinearColor(0, 0, 1), 5.f, 1);
                }
            }
        }
    }
    uint32 GetMemoryFootprint() const override { return sizeof(*this) + GetAllocatedSize(); }

private:
    float ArrowLength;
    bool bMarkers;
};

class UArrowTestComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass();

    float ArrowLength = 100.f; // cm
    bool bMarkers = false;     // also a line and a point

    // The new proxy is handed over to the caller. The component does not delete it; that happens
    // on the rendering thread after unregistering or a rebuild.
    FPrimitiveSceneProxy* CreateSceneProxy() override { return new FArrowTestProxy(this, ArrowLength, bMarkers); }
};

UClass* UArrowTestComponent::StaticClass()
{
    // The class is defined once, on the first call, and later calls return the same pointer.
    // ArrowLength is registered as an editable property; bMarkers is not and can be set from code
    // alone.
    static UClass* Class = DefineClass<UArrowTestComponent>("/Script/RenderTests", "ArrowTestComponent", CLASS_None,
        [](TClassBuilder<UArrowTestComponent>& B) { B.Property("ArrowLength", &UArrowTestComponent::ArrowLength, Reflect::Edit); });
    return Class;
}

class AArrowTestActor : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass();

    AArrowTestActor()
    {
        Arrow = CreateDefaultSubobject<UArrowTestComponent>("Arrow");
        // With the arrow as root, moving, turning or scaling the actor acts on the arrow's own
        // transform.
        RootComponent = Arrow;
    }

    UArrowTestComponent* Arrow = nullptr;
};

UClass* AArrowTestActor::StaticClass()
{
    static UClass* Class = DefineClass<AArrowTestActor>("/Script/RenderTests", "ArrowTestActor", CLASS_None, [](TClassBuilder<AArrowTestActor>&) {});
    return Class;
}

/// The arrows drawn for Component's proxy at the world's current time.
TArray<FDebugDrawRecord> ArrowsOf(const UWorld* World, const UPrimitiveComponent* Component)
{
    TArray<FDebugDrawRecord> Out;
    for (const FDebugDrawRecord& Record : GetDebugDrawRecords(World))
    {
        // Records are matched by the component's id, not by its proxy pointer, so the search still
        // works after unregistering, when SceneProxy is null, and across a rebuild.
        if (Record.SceneProxyId == Component->ComponentId.PrimIDValue)
        {
            Out.Add(Record);
        }
    }
    return Out;
}

/// One frame as the host runs it: tick, render the views, and wait for the rendering thread.
int32 RunFrame(FTestWorld& World)
{
    // The order matters. The tick moves time on and rebuilds dirty render states, the render then
    // records shapes at the new time, and the flush waits until the queued drawing is done, so
    // that the caller can read the records. The result is the number of views, one per local
    // player in these tests.
    World.Tick();
    const int32 Views = RenderWorldViews(*World.Get());
    FlushRenderingCommands();
    return Views;
}

int32 NumPrimitivesInScene(const UWorld* World)
{
    // Starts at -1 so that a command that did not run cannot pass for an empty scene.
    int32 Count = -1;
    // The count belongs to the rendering thread, so it is read in a command. Capturing Count by
    // reference is valid because the flush below waits before the function returns.
    ENQUEUE_RENDER_COMMAND(CountPrimitives)([&Count, Scene = World->GetScene()] { Count = Scene->GetNumPrimitives_RenderThread(); });
    FlushRenderingCommands();
    return Count;
}

class SceneProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are globals shared by the tests of this fixture, so each test starts them
        // from zero.
        GLiveProxies = 0;
        GProxiesCreated = 0;
        GDeletedOffTheRenderingThread = 0;
    }
};
} // namespace

TEST_F(SceneProxyTest, AProxyLivesFromRegisterToUnregisterAndIsRebuiltWhenDirty)
{
    FTestWorld World;
    // The player controller supplies the one view; without it RunFrame would return 0 and no arrow
    // would be drawn.
    World.Get()->SpawnActor<APlayerController>();
    AArrowTestActor* Actor = World.Spawn<AArrowTestActor>();
    UArrowTestComponent* Arrow = Actor->Arrow;
    ASSERT_TRUE(Arrow->IsRegistered());
    // Spawning registers the component, and registering creates the proxy at once, before the
    // first frame.
    EXPECT_NE(Arrow->SceneProxy, nullptr);
    EXPECT_EQ(GProxiesCreated.load(), 1);
    EXPECT_EQ(NumPrimitivesInScene(World.Get()), 1);

    // A changed setting shows once the render state is rebuilt, at the end of the frame.
    Arrow->ArrowLength = 40.f;
    Arrow->MarkRenderStateDirty();
    // Marking dirty just notes the need: the second proxy is created during the frame that
    // follows, so several changes can share one rebuild.
    EXPECT_EQ(GProxiesCreated.load(), 1);
    ASSERT_EQ(RunFrame(World), 1);
    // Two created and one alive means the rebuild replaced the old proxy instead of adding a
    // second one to the scene.
    EXPECT_EQ(GProxiesCreated.load(), 2);
    EXPECT_EQ(GLiveProxies.load(), 1);
    EXPECT_EQ(NumPrimitivesInScene(World.Get()), 1);
    TArray<FDebugDrawRecord> Arrows = ArrowsOf(World.Get(), Arrow);
    ASSERT_EQ(Arrows.Num(), 1);
    EXPECT_NEAR(FVector::Dist(Arrows[0].Start, Arrows[0].End), 40.f, 1e-3f);

    // Unregistered: the proxy goes on the rendering thread and draws nothing more.
    Arrow->UnregisterComponent();
    // The pointer is cleared at once, while the deletion is certain only after the flush inside
    // RunFrame.
    EXPECT_EQ(Arrow->SceneProxy, nullptr);
    ASSERT_EQ(RunFrame(World), 1);
    EXPECT_EQ(GLiveProxies.load(), 0);
    EXPECT_EQ(GDeletedOffTheRenderingThread.load(), 0);
    EXPECT_EQ(NumPrimitivesInScene(World.Get()), 0);
    EXPECT_TRUE(ArrowsOf(World.Get(), Arrow).IsEmpty());

    // Registered again: a new proxy.
    Arrow->RegisterComponent();
    ASSERT_EQ(RunFrame(World), 1);
    // The third proxy: one from spawning, one from the rebuild and one from registering again.
    EXPECT_EQ(GProxiesCreated.load(), 3);
    EXPECT_EQ(ArrowsOf(World.Get(), Arrow).Num(), 1);
}

TEST_F(SceneProxyTest, ProxiesGoWithTheirActorAndTheirWorld)
{
    {
        // The inner block ends the world's life before the last checks, with one arrow still in
        // it.
        FTestWorld World;
        AArrowTestActor* Doomed = World.Spawn<AArrowTestActor>();
        World.Spawn<AArrowTestActor>();
        EXPECT_EQ(GLiveProxies.load(), 2);
        // The actor goes while a frame that draws it may still be queued.
        World.Get()->SpawnActor<APlayerController>();
        World.Tick();
        // RunFrame is not used here because its flush would empty the queue before the actor is
        // destroyed.
        RenderWorldViews(*World.Get());
        Doomed->Destroy();
        World.Tick();
        // The proxy count is read after the flush, since until then the deletion may still be
        // waiting behind the queued frame.
        FlushRenderingCommands();
        EXPECT_EQ(GLiveProxies.load(), 1);
    }
    // The world's end may leave deletions in the queue, so they are run before the count is read.
    FlushRenderingCommands();
    EXPECT_EQ(GLiveProxies.load(), 0);
    EXPECT_EQ(GDeletedOffTheRenderingThread.load(), 0);
}

TEST_F(SceneProxyTest, TheArrowIsDrawnOncePerViewPerFrameWhereTheComponentIs)
{
    FTestWorld World;
    // Two player controllers give two local views, so RunFrame returns 2 and each visible arrow is
    // recorded twice.
    World.Get()->SpawnActor<APlayerController>();
    World.Get()->SpawnActor<APlayerController>();
    AArrowTestActor* Actor = World.Spawn<AArrowTestActor>(FVector(100, 200, 300), FRotator(0, 90, 0));
    Actor->SetActorScale3D(FVector(2, 2, 2));
    AArrowTestActor* Hidden = World.Spawn<AArrowTestActor>();
    // This second arrow shares the scene and the views, which shows that hiding one component
    // leaves the other drawn.
    Hidden->Arrow->SetHiddenInGame(true);

    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        SCOPED_TRACE(Frame);
        // Two frames with the actor at rest come first, then a move. The new place has to show in
        // the same frame, without the test marking anything dirty.
        if (Frame == 2)
        {
            Actor->SetActorLocation(FVector(-50, 0, 10));
        }
        ASSERT_EQ(RunFrame(World), 2);
        const TArray<FDebugDrawRecord> Arrows = ArrowsOf(World.Get(), Actor->Arrow);
        // Two and not four or six: the arrows of earlier frames lived for one frame and are no
        // longer live at the new time.
        ASSERT_EQ(Arrows.Num(), 2);
        // Yaw 90 turns the X axis onto +Y; scale 2 doubles the 100 cm arrow and its 10 cm head.
        const FVector Start = Frame == 2 ? FVector(-50, 0, 10) : FVector(100, 200, 300);
        for (int32 View = 0; View < 2; ++View)
        {
            const FDebugDrawRecord& Arrow = Arrows[View];
            EXPECT_EQ(Arrow.Shape, EDebugShape::DirectionalArrow);
            EXPECT_EQ(Arrow.ViewIndex, View);
            EXPECT_TRUE(Arrow.Start.Equals(Start, 1e-3f));
            EXPECT_TRUE(Arrow.End.Equals(Start + FVector(0, 200, 0), 1e-3f));
            EXPECT_NEAR(Arrow.Size, 20.f, 1e-4f);
            EXPECT_NEAR(Arrow.Thickness, 1.f, 1e-6f);
            EXPECT_EQ(Arrow.DepthPriority, 16);
            EXPECT_EQ(Arrow.Color, FColor(0, 255, 0));
        }
        EXPECT_TRUE(ArrowsOf(World.Get(), Hidden->Arrow).IsEmpty());
    }

    // Shown again once its render state is rebuilt; hidden with its actor.
    Hidden->Arrow->SetHiddenInGame(false);
    ASSERT_EQ(RunFrame(World), 2);
    EXPECT_EQ(ArrowsOf(World.Get(), Hidden->Arrow).Num(), 2);
    // The arrow's own hidden flag stays off here; hiding the owning actor is enough to stop the
    // drawing.
    Hidden->SetActorHiddenInGame(true);
    ASSERT_EQ(RunFrame(World), 2);
    EXPECT_TRUE(ArrowsOf(World.Get(), Hidden->Arrow).IsEmpty());
}

TEST_F(SceneProxyTest, LinesAndPointsAreRecordedAsDrawnByTheProxy)
{
    FTestWorld World;
    World.Get()->SpawnActor<APlayerController>();
    AArrowTestActor* Actor = World.Spawn<AArrowTestActor>(FVector(10, 20, 30));
    Actor->Arrow->bMarkers = true;
    // The first proxy was created on spawning with bMarkers still false, so a rebuild is needed
    // before the markers show.
    Actor->Arrow->MarkRenderStateDirty();
    ASSERT_EQ(RunFrame(World), 1);
    const TArray<FDebugDrawRecord> Drawn = ArrowsOf(World.Get(), Actor->Arrow);
    // The records come in the order of the proxy's draw calls: arrow, line, point. The indices 1
    // and 2 below depend on it.
    ASSERT_EQ(Drawn.Num(), 3);
    const FDebugDrawRecord& Line = Drawn[1];
    EXPECT_EQ(Line.Shape, EDebugShape::Line);
    EXPECT_EQ(Line.Start, FVector(10, 20, 30));
    // The line rises by the default arrow length: 30 + 100 = 130 in Z.
    EXPECT_EQ(Line.End, FVector(10, 20, 130));
    EXPECT_EQ(Line.Color, FColor(255, 0, 0));
    EXPECT_EQ(Line.DepthPriority, 2);
    EXPECT_FLOAT_EQ(Line.Thickness, 3.f);
    const FDebugDrawRecord& Point = Drawn[2];
    EXPECT_EQ(Point.Shape, EDebugShape::Point);
    EXPECT_EQ(Point.Start, FVector(10, 20, 30));
    EXPECT_FLOAT_EQ(Point.Size, 5.f);
    EXPECT_EQ(Point.Color, FColor(0, 0, 255));
    EXPECT_EQ(Point.DepthPriority, 1);
    for (const FDebugDrawRecord& Record : Drawn)
    {
        EXPECT_EQ(Record.ViewIndex, 0);
        EXPECT_FALSE(Record.bPersistent);
        // The comparison is valid because time has not moved since the tick inside RunFrame.
        EXPECT_FLOAT_EQ(Record.RecordedAt, World->GetTimeSeconds());
    }
    // One-frame shapes: gone once time moves on without another render.
    World.Tick();
    EXPECT_TRUE(ArrowsOf(World.Get(), Actor->Arrow).IsEmpty());
}

TEST_F(SceneProxyTest, AWorldWithoutAPlayerHasNoViewsAndDrawsNothing)
{
    FTestWorld World;
    AArrowTestActor* Actor = World.Spawn<AArrowTestActor>();
    // The actor still has its proxy; what is missing is a view to draw it into.
    EXPECT_TRUE(GetLocalPlayerViews(*World.Get()).IsEmpty());
    EXPECT_EQ(RunFrame(World), 0);
    EXPECT_TRUE(ArrowsOf(World.Get(), Actor->Arrow).IsEmpty());
}

TEST(SceneViewSelectionColor, SelectionAndHoverChangeTheColour)
{
    // The view is filled in by hand, as the colour choice needs no world or scene. The subdued
    // colour is half the full one, so a mix-up of the two shows.
    FSceneView View;
    View.SelectionOutlineColor = FLinearColor(1.f, 0.5f, 0.f);
    View.SubduedSelectionOutlineColor = FLinearColor(0.5f, 0.25f, 0.f);
    View.HoverHighlightIntensity = 0.5f;
    const FLinearColor Green(0.f, 1.f, 0.f, 0.8f);
    struct FCase
    {
        bool bSelected, bHovered, bOverlay, bIndividually;
        FLinearColor Expected;
    };
    // Selection picks the base colour first: the full outline colour if individually selected,
    // else the subdued one. Hovering in an overlay then multiplies red, green and blue by 1 + 0.5:
    // green 1 becomes 1.5, and (1, 0.5, 0) becomes (1.5, 0.75, 0). Alpha stays as it was, here
    // 0.8. Outside an overlay hovering changes nothing.
    const FCase Cases[] = {
        {false, false, true, false, Green},
        {true, false, true, true, FLinearColor(1.f, 0.5f, 0.f)},
        {true, false, true, false, FLinearColor(0.5f, 0.25f, 0.f)},
        {false, true, true, false, FLinearColor(0.f, 1.5f, 0.f, 0.8f)},
        {false, true, false, false, Green},
        {true, true, true, true, FLinearColor(1.5f, 0.75f, 0.f)},
    };
    for (const FCase& Case : Cases)
    {
        const FLinearColor Color = GetViewSelectionColor(Green, View, Case.bSelected, Case.bHovered, Case.bOverlay, Case.bIndividually);
        // On failure the four flags are printed as digits in the order of the struct, so the
        // subdued case shows as 1010.
        EXPECT_TRUE(Color.Equals(Case.Expected, 1e-6f))
            << Case.bSelected << Case.bHovered << Case.bOverlay << Case.bIndividually << " gave " << Color.ToString().ToStdString();
    }
}
