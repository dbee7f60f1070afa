#include "render/DebugDrawRecorder.h"

namespace
{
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
} // namespace

void FDebugDrawRecorder::Record(const FDebugDrawRecord& Shape)
{
    // One sweep per step of time: shapes of one frame share their RecordedAt.
    if (Shape.RecordedAt > PrunedAt)
    {
        Prune(Shape.RecordedAt);
    }
    if (Records.size() >= MaxRecords)
    {
        Records.pop_front();
    }
    Records.push_back(Shape);
    if (Sink)
    {
        Sink(Shape);
    }
}

void FDebugDrawRecorder::Prune(float Now)
{
    // Lifetimes differ, so a dead shape can sit behind a live one.
    std::erase_if(Records, [Now](const FDebugDrawRecord& Record) { return !IsAlive(Record, Now); });
    PrunedAt = Now;
}

TArray<FDebugDrawRecord> FDebugDrawRecorder::GetLive(float Now) const
{
    TArray<FDebugDrawRecord> Out;
    for (const FDebugDrawRecord& Shape : Records)
    {
        if (IsAlive(Shape, Now))
        {
            Out.Add(Shape);
        }
    }
    return Out;
}

void FDebugDrawRecorder::Clear()
{
    Records.clear();
    PrunedAt = 0.f;
}
