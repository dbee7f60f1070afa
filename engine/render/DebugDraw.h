#pragma once

// Debug drawing, recorded per world. With the shipping option the calls compile to nothing.

#include "core/Array.h"
#include "core/math/Color.h"
#include "core/math/Vector.h"

class UWorld;

enum class EDebugShape : uint8
{
    Line,
    Point,
    Sphere,
    DirectionalArrow,
};

/// One recorded debug shape.
struct FDebugDrawRecord
{
    EDebugShape Shape = EDebugShape::Line;
    FVector Start = FVector::ZeroVector; // world space, cm (centre of a sphere, position of a point)
    FVector End = FVector::ZeroVector;   // world space, cm (unused for points and spheres)
    float Size = 0.f;                    // cm: point size, sphere radius or arrow head size
    int32 Segments = 0;                  // sphere segments
    FColor Color;                        // colour
    bool bPersistent = false;            // stays until cleared
    float LifeTime = -1.f;               // s; negative or 0 for one frame
    uint8 DepthPriority = 0;
    float Thickness = 0.f;        // cm
    float RecordedAt = 0.f;       // world time when drawn, s
    uint32 SceneProxyId = 0;      // component id of the scene proxy that drew it; 0 when drawn on the game thread
    int32 ViewIndex = INDEX_NONE; // the view a scene proxy drew it for
};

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
/// Shapes recorded for World that are still alive at its current time, oldest first.
TArray<FDebugDrawRecord> GetDebugDrawRecords(const UWorld* World);
/// Forgets every shape recorded for World.
void FlushPersistentDebugLines(const UWorld* World);
