/*
 * Keeps debug shapes in one queue per world, guarded by a single mutex. The draw functions pack
 * their arguments into a record that is stamped with the world's time, while AddDebugDrawRecords
 * takes records already stamped; both end in Append, which also trims the queue. Readers get a
 * filtered copy, and a world's queue goes away on a flush or on world cleanup.
 */
#include "render/DebugDraw.h"

#include "world/World.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace
{
// Older shapes are dropped beyond this many per world.
constexpr size_t MaxRecordsPerWorld = 65536;

struct FDebugDrawStore
{
    std::mutex Mutex; // scene proxies add from the rendering thread
    std::unordered_map<const UWorld*, std::deque<FDebugDrawRecord>> Records;
    bool bSubscribed = false;
};

// The first call also subscribes to world cleanup, so that a later world at the same address does
// not inherit old shapes. The handler takes the store's mutex, which is not recursive, so cleanup
// must not be triggered while holding it.
FDebugDrawStore& Store()
{
    static FDebugDrawStore Instance;
    if (!Instance.bSubscribed)
    {
        Instance.bSubscribed = true;
        FWorldDelegates::OnWorldCleanup.AddLambda([](UWorld* World) {
            std::lock_guard Lock(Store().Mutex);
            Store().Records.erase(World);
        });
    }
    return Instance;
}

// A shape recorded at 10 s with a LifeTime of 2 lives through 12 s; with -1 it lives only while
// the time is still 10.
bool IsAlive(const FDebugDrawRecord& Record, float Now)
{
    if (Record.bPersistent)
    {
        return true;
    }
    // One-frame shapes live until time moves on.
    const float Life = Record.LifeTime > 0.f ? Record.LifeTime : 0.f;
    return Now - Record.RecordedAt <= Life;
}

/// Drops what died by Now, then appends Shape; the caller holds the store's lock.
void Append(std::deque<FDebugDrawRecord>& Records, const FDebugDrawRecord& Shape, float Now)
{
    // Stops at the first living record, so dead ones behind a persistent or longer-lived shape
    // stay queued for now.
    while (!Records.empty() && !IsAlive(Records.front(), Now))
    {
        Records.pop_front();
    }
    // At the cap the oldest record goes even if it is persistent or still alive.
    if (Records.size() >= MaxRecordsPerWorld)
    {
        Records.pop_front();
    }
    Records.push_back(Shape);
}

// Unused in shipping builds, where the draw functions that call it are compiled out.
[[maybe_unused]] void Record(const UWorld* World, FDebugDrawRecord Shape)
{
    if (!World)
    {
        return;
    }
    // Replaces the placeholder 0 that the draw functions pass for RecordedAt.
    Shape.RecordedAt = World->GetTimeSeconds();
    FDebugDrawStore& Instance = Store();
    std::lock_guard Lock(Instance.Mutex);
    Append(Instance.Records[World], Shape, Shape.RecordedAt);
}
} // namespace

#if !UE_BUILD_SHIPPING
void DrawDebugLine(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, const FColor& Color, bool bPersistentLines, float LifeTime,
    uint8 DepthPriority, float Thickness)
{
    // The initialiser is positional and must follow the field order of FDebugDrawRecord.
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
    std::lock_guard Lock(Instance.Mutex);
    std::deque<FDebugDrawRecord>& Records = Instance.Records[World];
    for (const FDebugDrawRecord& Shape : Shapes)
    {
        // Expiry is judged at each shape's own stamp, so the world's clock is not read here.
        Append(Records, Shape, Shape.RecordedAt);
    }
}

TArray<FDebugDrawRecord> GetDebugDrawRecords(const UWorld* World)
{
    TArray<FDebugDrawRecord> Out;
    // Held until the copy is complete, because other threads may append meanwhile.
    std::lock_guard Lock(Store().Mutex);
    const auto Found = Store().Records.find(World);
    if (Found == Store().Records.end() || !World)
    {
        return Out;
    }
    const float Now = World->GetTimeSeconds();
    for (const FDebugDrawRecord& Record : Found->second)
    {
        // Needed because Append removes expired records only from the front.
        if (IsAlive(Record, Now))
        {
            Out.Add(Record);
        }
    }
    return Out;
}

void FlushPersistentDebugLines(const UWorld* World)
{
    std::lock_guard Lock(Store().Mutex);
    // Drops timed shapes as well as persistent ones; World serves only as a key here.
    Store().Records.erase(World);
}
