#pragma once

// Debug drawing, recorded per world (see render/DebugDrawRecorder.h). With the shipping option the calls compile to nothing.

#include "render/DebugDrawRecorder.h"

class UWorld;

#if UE_BUILD_SHIPPING
inline void DrawDebugLine(const UWorld*, const FVector&, const FVector&, const FColor&, bool = false, float = -1.f, uint8 = 0, float = 0.f) {}
inline void DrawDebugPoint(const UWorld*, const FVector&, float, const FColor&, bool = false, float = -1.f, uint8 = 0) {}
inline void DrawDebugSphere(const UWorld*, const FVector&, float, int32, const FColor&, bool = false, float = -1.f, uint8 = 0, float = 0.f) {}
inline void DrawDebugDirectionalArrow(
    const UWorld*, const FVector&, const FVector&, float, const FColor&, bool = false, float = -1.f, uint8 = 0, float = 0.f)
{
}
#else
void DrawDebugLine(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, const FColor& Color, bool bPersistentLines = false,
    float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
void DrawDebugPoint(const UWorld* World, const FVector& Position, float Size, const FColor& PointColor, bool bPersistentLines = false,
    float LifeTime = -1.f, uint8 DepthPriority = 0);
void DrawDebugSphere(const UWorld* World, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines = false,
    float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
void DrawDebugDirectionalArrow(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, float ArrowSize, const FColor& Color,
    bool bPersistentLines = false, float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
#endif

/// Adds shapes drawn on the render side, each stamped with its own RecordedAt; any thread.
/// Kept in shipping builds, where proxies still draw.
void AddDebugDrawRecords(const UWorld* World, const TArray<FDebugDrawRecord>& Shapes);
/// Shapes recorded for World that are still alive at its current time, oldest first; drops the rest.
TArray<FDebugDrawRecord> GetDebugDrawRecords(const UWorld* World);
/// Forgets every shape recorded for World; its sink stays.
void FlushPersistentDebugLines(const UWorld* World);
/// Hands every shape recorded for World from now on to Sink (an empty one removes it), until
/// the world is cleaned up. The sink runs under the recorders' lock, on the thread that drew
/// (scene proxies draw on the rendering thread), and must not draw.
void SetDebugDrawSink(const UWorld* World, FDebugDrawSink Sink);
