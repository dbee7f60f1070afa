// The debug shape recorder keeps only live shapes, at most MaxRecords of them, and hands
// every shape it records to its sink.

#include "TestWorld.h"

#include "render/DebugDrawRecorder.h"
#include "world/DebugDraw.h"

#include <gtest/gtest.h>

namespace
{
// The defaults give a shape of one frame: a negative life time and not persistent. Each test then
// passes just the values its case turns on, and Size doubles as a label where records must be told
// apart.
FDebugDrawRecord Shape(float RecordedAt, float LifeTime = -1.f, bool bPersistent = false, float Size = 0.f)
{
    FDebugDrawRecord Out;
    Out.RecordedAt = RecordedAt;
    Out.LifeTime = LifeTime;
    Out.bPersistent = bPersistent;
    Out.Size = Size;
    return Out;
}

constexpr float Frame = 1.f / 60.f;
} // namespace

TEST(DebugDrawRecorderTest, ShapesLiveForTheirLifeTime)
{
    struct FCase
    {
        const char* Name;
        float LifeTime;
        bool bPersistent;
        float ReadAt; // the shape is drawn at t = 1 s
        bool bAlive;
    };
    // The one-second shape drawn at t = 1 s ends at t = 2 s, so it is read 0.01 s to either side
    // of that. The exact end is left out, as float rounding could tip it either way.
    const FCase Cases[] = {
        {"one frame, same frame", -1.f, false, 1.f, true},
        {"one frame, next frame", -1.f, false, 1.f + Frame, false},
        {"zero life, next frame", 0.f, false, 1.f + Frame, false},
        {"1 s, just before its end", 1.f, false, 1.99f, true},
        {"1 s, after its end", 1.f, false, 2.01f, false},
        {"persistent, much later", -1.f, true, 1000.f, true},
    };
    for (const FCase& Case : Cases)
    {
        FDebugDrawRecorder Recorder;
        Recorder.Record(Shape(1.f, Case.LifeTime, Case.bPersistent));
        // GetLive is asked before Prune, so it has to leave out a dead shape that is still stored.
        // Num counts what is stored, so it is checked after Prune has dropped the dead.
        EXPECT_EQ(Recorder.GetLive(Case.ReadAt).Num(), Case.bAlive ? 1 : 0) << Case.Name;
        Recorder.Prune(Case.ReadAt);
        EXPECT_EQ(Recorder.Num(), Case.bAlive ? 1u : 0u) << Case.Name;
    }
}

TEST(DebugDrawRecorderTest, DeadShapesBehindALiveOneAreDropped)
{
    FDebugDrawRecorder Recorder;
    // A live record at the front is the hard case: a prune that stops at the first live record
    // would keep the dead ones behind it.
    Recorder.Record(Shape(0.f, -1.f, true)); // oldest, stays
    Recorder.Record(Shape(0.f, 10.f));       // lives 10 s
    for (int32 Index = 0; Index < 100; ++Index)
    {
        Recorder.Record(Shape(0.f)); // one frame
    }
    // Nothing has died yet, as all were recorded at time 0: 1 persistent + 1 of ten seconds + 100
    // of one frame = 102.
    EXPECT_EQ(Recorder.Num(), 102u);
    // The next frame's first shape clears the last frame's one-frame shapes.
    Recorder.Record(Shape(Frame));
    // 102 - 100 dead + 1 new = 3. Prune is not called here, so Record has to do the dropping
    // itself.
    EXPECT_EQ(Recorder.Num(), 3u);
    const TArray<FDebugDrawRecord> Live = Recorder.GetLive(Frame);
    ASSERT_EQ(Live.Num(), 3);
    // The survivors keep the order in which they were recorded, oldest first, which the indices
    // below rely on.
    EXPECT_TRUE(Live[0].bPersistent);
    EXPECT_FLOAT_EQ(Live[1].LifeTime, 10.f);
    EXPECT_FLOAT_EQ(Live[2].RecordedAt, Frame);
}

TEST(DebugDrawRecorderTest, CapsAtMaxRecordsDroppingTheOldestAndTheSinkSeesAll)
{
    FDebugDrawRecorder Recorder;
    size_t Seen = 0;
    float LastSeenSize = -1.f;
    // The sink holds references to both locals, so they must stay in scope for as long as shapes
    // are recorded.
    Recorder.SetSink([&](const FDebugDrawRecord& Record) {
        ++Seen;
        LastSeenSize = Record.Size;
    });
    const size_t Extra = 5;
    const size_t Total = FDebugDrawRecorder::MaxRecords + Extra;
    for (size_t Index = 0; Index < Total; ++Index)
    {
        // Persistent shapes do not die of age, so the cap alone can drop them. Size carries the
        // index, which shows below which ones went.
        Recorder.Record(Shape(0.f, -1.f, true, static_cast<float>(Index)));
    }
    EXPECT_EQ(Recorder.Num(), FDebugDrawRecorder::MaxRecords);
    const TArray<FDebugDrawRecord> Live = Recorder.GetLive(0.f);
    ASSERT_EQ(static_cast<size_t>(Live.Num()), FDebugDrawRecorder::MaxRecords);
    // With 5 shapes too many, those numbered 0 to 4 are dropped and number 5 is now the oldest.
    EXPECT_FLOAT_EQ(Live[0].Size, static_cast<float>(Extra));
    EXPECT_FLOAT_EQ(Live[Live.Num() - 1].Size, static_cast<float>(Total - 1));
    EXPECT_EQ(Seen, Total);
    EXPECT_FLOAT_EQ(LastSeenSize, static_cast<float>(Total - 1));

    Recorder.Clear();
    EXPECT_EQ(Recorder.Num(), 0u);
    Recorder.Record(Shape(1.f));
    EXPECT_EQ(Seen, Total + 1); // the sink outlives a clear
}

TEST(DebugDrawRecorderTest, WorldSinkSeesEveryShapeWithItsTime)
{
    FTestWorld World;
    TArray<FDebugDrawRecord> Seen;
    SetDebugDrawSink(World.Get(), [&Seen](const FDebugDrawRecord& Record) { Seen.Add(Record); });
    // Time is moved off zero first, so that a record stamped with the world's time differs from
    // one left at 0.
    World.Tick(0.25f);
    FDebugDrawRecord Proxy = Shape(World->GetTimeSeconds());
    Proxy.Shape = EDebugShape::DirectionalArrow;
    Proxy.SceneProxyId = 7;
    // The same record is passed twice and must reach the sink twice: equal shapes are not merged.
    AddDebugDrawRecords(World.Get(), {Proxy, Proxy});
#if UE_BUILD_SHIPPING
    ASSERT_EQ(Seen.Num(), 2);
#else
    DrawDebugLine(World.Get(), FVector::ZeroVector, FVector(100.f, 0.f, 0.f), FColor::Red);
    // This point has a life of 2 s from t = 0.25 s, so at 0.5 s it is the flush below, not its
    // age, that removes it.
    DrawDebugPoint(World.Get(), FVector(1.f, 2.f, 3.f), 4.f, FColor::Green, false, 2.f);
    World.Tick(0.25f);
    // The flush comes before the sphere is drawn, so the sphere stays. It sends nothing to the
    // sink, which sees 2 + 3 = 5 shapes.
    FlushPersistentDebugLines(World.Get());
    DrawDebugSphere(World.Get(), FVector::ZeroVector, 50.f, 8, FColor::Blue, true);
    ASSERT_EQ(Seen.Num(), 5);
    const EDebugShape Kinds[] = {
        EDebugShape::DirectionalArrow, EDebugShape::DirectionalArrow, EDebugShape::Line, EDebugShape::Point, EDebugShape::Sphere};
    const float Times[] = {0.25f, 0.25f, 0.25f, 0.25f, 0.5f};
    for (int32 Index = 0; Index < Seen.Num(); ++Index)
    {
        EXPECT_EQ(Seen[Index].Shape, Kinds[Index]) << Index;
        EXPECT_FLOAT_EQ(Seen[Index].RecordedAt, Times[Index]) << Index;
    }
    EXPECT_EQ(Seen[0].SceneProxyId, 7u);
    // The one-frame shapes of the first frame are gone; the persistent sphere is all there is.
    const TArray<FDebugDrawRecord> Live = GetDebugDrawRecords(World.Get());
    ASSERT_EQ(Live.Num(), 1);
    EXPECT_EQ(Live[0].Shape, EDebugShape::Sphere);
#endif
    // An empty function takes the sink off. Its lambda refers to Seen, which is declared after
    // World and so is destroyed before it.
    SetDebugDrawSink(World.Get(), {});
    AddDebugDrawRecords(World.Get(), {Proxy});
    EXPECT_EQ(Seen.Num(), UE_BUILD_SHIPPING ? 2 : 5);
}
