#pragma once

// The debug shapes drawn into one world. It keeps no world of its own: each shape carries
// the world time it was drawn at, and readers give the time they read at. Not thread-safe;
// world/DebugDraw.cpp guards the recorders it keeps.

#include "core/Array.h"
#include "core/math/Color.h"
#include "core/math/Vector.h"

#include <deque>
#include <functional>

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

/// Sees every shape as it is recorded, whether or not the recorder keeps it.
using FDebugDrawSink = std::function<void(const FDebugDrawRecord&)>;

/// The live shapes of one world, oldest first; the oldest are dropped beyond MaxRecords.
class FDebugDrawRecorder
{
public:
    static constexpr size_t MaxRecords = 65536;

    /// Records Shape, drawn at its RecordedAt (world time, s), after dropping the shapes that have
    /// expired by then, and hands it to the sink.
    void Record(const FDebugDrawRecord& Shape);
    /// Drops the shapes that have expired by world time Now (s).
    void Prune(float Now);
    /// Shapes still alive at world time Now (s), oldest first.
    TArray<FDebugDrawRecord> GetLive(float Now) const;
    /// Number of shapes kept, live or not yet pruned.
    size_t Num() const { return Records.size(); }
    /// Forgets every shape; the sink stays.
    void Clear();
    /// Sets the sink that sees each recorded shape; an empty one removes it.
    void SetSink(FDebugDrawSink InSink) { Sink = std::move(InSink); }

private:
    std::deque<FDebugDrawRecord> Records;
    FDebugDrawSink Sink;
    float PrunedAt = 0.f; // world time of the last prune, s
};
