#include "world/DebugDraw.h"

#include "world/World.h"

#include <unordered_map>

namespace
{
struct FDebugDrawStore
{
    std::unordered_map<const UWorld*, FDebugDrawRecorder> Recorders;
    bool bSubscribed = false;
};

FDebugDrawStore& Store()
{
    static FDebugDrawStore Instance;
    if (!Instance.bSubscribed)
    {
        Instance.bSubscribed = true;
        FWorldDelegates::OnWorldCleanup.AddLambda([](UWorld* World) { Store().Recorders.erase(World); });
    }
    return Instance;
}

[[maybe_unused]] void Record(const UWorld* World, const FDebugDrawRecord& Shape)
{
    if (World)
    {
        GetDebugDrawRecorder(World).Record(Shape, World->GetTimeSeconds());
    }
}
} // namespace

#if !UE_BUILD_SHIPPING
void DrawDebugLine(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, const FColor& Color, bool bPersistentLines, float LifeTime,
    uint8 DepthPriority, float Thickness)
{
    Record(World, {EDebugShape::Line, LineStart, LineEnd, 0.f, 0, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, 0.f});
}

void DrawDebugPoint(
    const UWorld* World, const FVector& Position, float Size, const FColor& PointColor, bool bPersistentLines, float LifeTime, uint8 DepthPriority)
{
    Record(World, {EDebugShape::Point, Position, Position, Size, 0, PointColor, bPersistentLines, LifeTime, DepthPriority, 0.f, 0.f});
}

void DrawDebugSphere(const UWorld* World, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines,
    float LifeTime, uint8 DepthPriority, float Thickness)
{
    Record(World, {EDebugShape::Sphere, Center, Center, Radius, Segments, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, 0.f});
}

void DrawDebugDirectionalArrow(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, float ArrowSize, const FColor& Color,
    bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    Record(
        World, {EDebugShape::DirectionalArrow, LineStart, LineEnd, ArrowSize, 0, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, 0.f});
}
#endif

FDebugDrawRecorder& GetDebugDrawRecorder(const UWorld* World)
{
    check(World != nullptr);
    return Store().Recorders[World];
}

TArray<FDebugDrawRecord> GetDebugDrawRecords(const UWorld* World)
{
    if (!World)
    {
        return {};
    }
    const auto Found = Store().Recorders.find(World);
    return Found == Store().Recorders.end() ? TArray<FDebugDrawRecord>() : Found->second.GetLive(World->GetTimeSeconds());
}

void FlushPersistentDebugLines(const UWorld* World)
{
    Store().Recorders.erase(World);
}
