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
    const float Now = Shape.RecordedAt;
    while (!Records.empty() && !IsAlive(Records.front(), Now))
    {
        Records.pop_front();
    }
    if (Records.size() >= MaxRecords)
    {
        Records.pop_front();
    }
    Records.push_back(Shape);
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
}
