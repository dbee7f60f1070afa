/*
 * Keeps one shape recorder per world and routes debug shapes into it. The DrawDebug functions pack
 * their arguments into a record, Record stamps it with the world's time, and readers get back what
 * is still alive at that time. The recorder map is reached under one mutex, because game and
 * rendering threads both add to it. A world's recorder, sink included, is erased when the world is
 * cleaned up.
 */
#include "world/DebugDraw.h"

#include "world/World.h"

#include <mutex>
#include <unordered_map>

namespace
{
struct FDebugDrawStore
{
    std::mutex Mutex; // scene proxies add from the rendering thread
    // Keyed by address alone, so an entry must not outlive its world: a new world at the same
    // address would inherit the old shapes and sink.
    std::unordered_map<const UWorld*, FDebugDrawRecorder> Recorders;
    bool bSubscribed = false;
};

FDebugDrawStore& Store()
{
    static FDebugDrawStore Instance;
    if (!Instance.bSubscribed)
    {
        Instance.bSubscribed = true;
        FWorldDelegates::OnWorldCleanup.AddLambda([](UWorld* World) {
            std::lock_guard Lock(Store().Mutex);
            Store().Recorders.erase(World);
        });
    }
    return Instance;
}

// Overwrites RecordedAt with the world's current time, so a shape's age counts from the draw call.
// In shipping builds its callers are compiled out, hence maybe_unused.
[[maybe_unused]] void Record(const UWorld* World, FDebugDrawRecord Shape)
{
    if (!World)
    {
        return;
    }
    Shape.RecordedAt = World->GetTimeSeconds();
    FDebugDrawStore& Instance = Store();
    std::lock_guard Lock(Instance.Mutex);
    Instance.Recorders[World].Record(Shape);
}
} // namespace

#if !UE_BUILD_SHIPPING
void DrawDebugLine(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, const FColor& Color, bool bPersistentLines, float LifeTime,
    uint8 DepthPriority, float Thickness)
{
    Record(World, {EDebugShape::Line, LineStart, LineEnd, 0.f, 0, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, 0.f, 0, INDEX_NONE});
}

void DrawDebugPoint(
    const UWorld* World, const FVector& Position, float Size, const FColor& PointColor, bool bPersistentLines, float LifeTime, uint8 DepthPriority)
{
    Record(World, {EDebugShape::Point, Position, Position, Size, 0, PointColor, bPersistentLines, LifeTime, DepthPriority, 0.f, 0.f, 0, INDEX_NONE});
}

void DrawDebugSphere(const UWorld* World, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines,
    float LifeTime, uint8 DepthPriority, float Thickness)
{
    Record(World,
        {EDebugShape::Sphere, Center, Center, Radius, Segments, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, 0.f, 0, INDEX_NONE});
}

void DrawDebugDirectionalArrow(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, float ArrowSize, const FColor& Color,
    bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    Record(World, {EDebugShape::DirectionalArrow, LineStart, LineEnd, ArrowSize, 0, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, 0.f,
                      0, INDEX_NONE});
}
#endif

void AddDebugDrawRecords(const UWorld* World, const TArray<FDebugDrawRecord>& Shapes)
{
    if (!World)
    {
        return;
    }
    FDebugDrawStore& Instance = Store();
    // One lock covers the whole batch, so another thread's shapes cannot land in the middle of it.
    std::lock_guard Lock(Instance.Mutex);
    FDebugDrawRecorder& Recorder = Instance.Recorders[World];
    for (const FDebugDrawRecord& Shape : Shapes)
    {
        Recorder.Record(Shape);
    }
}

TArray<FDebugDrawRecord> GetDebugDrawRecords(const UWorld* World)
{
    if (!World)
    {
        return {};
    }
    std::lock_guard Lock(Store().Mutex);
    // Uses find rather than operator[], so that asking about a world that has drawn nothing
    // creates no recorder.
    const auto Found = Store().Recorders.find(World);
    if (Found == Store().Recorders.end())
    {
        return {};
    }
    Found->second.Prune(World->GetTimeSeconds());
    return Found->second.GetLive(World->GetTimeSeconds());
}

void FlushPersistentDebugLines(const UWorld* World)
{
    std::lock_guard Lock(Store().Mutex);
    // Null needs no check: the functions that add entries turn a null World away, so the lookup
    // finds nothing.
    const auto Found = Store().Recorders.find(World);
    if (Found != Store().Recorders.end())
    {
        Found->second.Clear();
    }
}

void SetDebugDrawSink(const UWorld* World, FDebugDrawSink Sink)
{
    if (!World)
    {
        return;
    }
    std::lock_guard Lock(Store().Mutex);
    // operator[] makes the recorder if needed, so a sink can be set before the world's first
    // shape.
    Store().Recorders[World].SetSink(std::move(Sink));
}
