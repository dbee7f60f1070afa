// 100,000 line traces of 50 m through a world of 1,000 static boxes, once through the
// world's trace and once through the physics library's own ray test on the same scene.
// Prints the time of the whole batch (target: under 100 ms on one core) and the ratio
// of the two. Also: a frame of 1,000 overlap spheres that all move, in a world of their own.

#include "core/math/RandomStream.h"
#include "physics/PhysicsScene.h"
#include "support/BenchWorld.h"
#include "world/Actor.h"
#include "world/BoxComponent.h"
#include "world/Engine.h"
#include "world/HitResult.h"
#include "world/SphereComponent.h"
#include "world/World.h"

#include "support/RunReporter.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int32 NumBoxes = 1000;
constexpr int32 NumTraces = 100000;
// Traces work in cm and the library in m, so 5000 here becomes the 50 m that BM_LibraryRayTest
// passes on and the 50 that main prints.
constexpr float TraceLength = 5000.f; // cm
constexpr float Field = 20000.f;      // cm, side of the square the boxes stand in

UWorld* GWorld = nullptr;
// Entry i of GStarts and of GEnds is one ray. BuildScene fills both once, so the two trace
// benchmarks cast exactly the same rays.
std::vector<FVector> GStarts;
std::vector<FVector> GEnds;

// Boxes and rays come from one stream with a fixed seed, which repeats the scene from run to run.
// The rays are drawn after the boxes, so another NumBoxes, or one more draw per box, changes every
// ray too and makes the hit counts incomparable with earlier ones.
void BuildScene()
{
    FRandomStream Random(1234);
    for (int32 Index = 0; Index < NumBoxes; ++Index)
    {
        const FVector Location(Random.FRandRange(-Field / 2, Field / 2), Random.FRandRange(-Field / 2, Field / 2), Random.FRandRange(0.f, 2000.f));
        const FTransform Where(FRotator(0.f, Random.FRandRange(0.f, 360.f), 0.f), Location);
        FActorSpawnParameters Params;
        // Deferred so that the box has its extent, its collision settings and its place as root
        // before FinishSpawning completes the actor.
        Params.bDeferConstruction = true;
        AActor* Actor = GWorld->SpawnActor(AActor::StaticClass(), &Where, Params);
        UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
        Box->BoxExtent = FVector(Random.FRandRange(50.f, 200.f), Random.FRandRange(50.f, 200.f), Random.FRandRange(50.f, 200.f));
        Box->BodyInstance.CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
        Box->BodyInstance.ObjectType = ECC_WorldStatic;
        Box->BodyInstance.CollisionResponses.SetAllChannels(ECR_Block);
        Box->bGenerateOverlapEvents = false;
        Actor->SetRootComponent(Box);
        Actor->FinishSpawning(Where);
    }
    for (int32 Index = 0; Index < NumTraces; ++Index)
    {
        const FVector Start(Random.FRandRange(-Field / 2, Field / 2), Random.FRandRange(-Field / 2, Field / 2), Random.FRandRange(0.f, 2000.f));
        const FVector Direction = Random.VRand();
        GStarts.push_back(Start);
        // Only the start is kept within the field. A ray that starts at height 0 and points
        // straight down ends at -5000.
        GEnds.push_back(Start + Direction * TraceLength);
    }
}

// One iteration is the whole batch, so the reported time covers 100,000 traces: 50 ms would be 500
// ns a trace.
void BM_WorldLineTrace(benchmark::State& State)
{
    FHitResult Hit;
    int64 Hits = 0;
    for (auto _ : State)
    {
        for (int32 Index = 0; Index < NumTraces; ++Index)
        {
            Hits += GWorld->LineTraceSingleByChannel(Hit, GStarts[Index], GEnds[Index], ECC_Visibility) ? 1 : 0;
        }
        benchmark::DoNotOptimize(Hit);
    }
    // Divided by the iterations to give hits per batch, a figure that can be held against the same
    // counter of BM_LibraryRayTest.
    State.counters["hits"] = static_cast<double>(Hits) / static_cast<double>(State.iterations());
}

void BM_LibraryRayTest(benchmark::State& State)
{
    btDiscreteDynamicsWorld* Dynamics = GWorld->GetPhysicsScene()->GetDynamicsWorld();
    int64 Hits = 0;
    for (auto _ : State)
    {
        for (int32 Index = 0; Index < NumTraces; ++Index)
        {
            // From cm to m. The conversion sits inside the timed loop and is part of the library's
            // measured time.
            const btVector3 From(GStarts[Index].X * 0.01f, GStarts[Index].Y * 0.01f, GStarts[Index].Z * 0.01f);
            const btVector3 To(GEnds[Index].X * 0.01f, GEnds[Index].Y * 0.01f, GEnds[Index].Z * 0.01f);
            // A new callback for each ray: it holds the closest hit fraction found so far, and one
            // carried over would cut the next ray short.
            btCollisionWorld::ClosestRayResultCallback Result(From, To);
            Dynamics->rayTest(From, To, Result);
            Hits += Result.hasHit() ? 1 : 0;
            benchmark::DoNotOptimize(Result.m_hitPointWorld);
        }
    }
    State.counters["hits"] = static_cast<double>(Hits) / static_cast<double>(State.iterations());
}

/// 1,000 spheres of 50 cm in 100 m × 100 m × 10 m, each moved by a few cm per frame.
UWorld* GSwarmWorld = nullptr;
std::vector<USphereComponent*> GSwarm;

// The swarm has its own world, so its spheres never stand in the way of the line traces. NumBoxes
// also sets the number of spheres.
void BuildSwarm()
{
    GSwarmWorld = CreatePlayingWorld();
    FRandomStream Random(99);
    for (int32 Index = 0; Index < NumBoxes; ++Index)
    {
        const FTransform Where(FVector(Random.FRandRange(-5000.f, 5000.f), Random.FRandRange(-5000.f, 5000.f), Random.FRandRange(0.f, 1000.f)));
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        AActor* Actor = GSwarmWorld->SpawnActor(AActor::StaticClass(), &Where, Params);
        USphereComponent* Sphere = NewObject<USphereComponent>(Actor);
        Sphere->SphereRadius = 50.f;
        Actor->SetRootComponent(Sphere);
        Actor->FinishSpawning(Where);
        GSwarm.push_back(Sphere);
    }
}

void BM_MovingSpheresOverlaps(benchmark::State& State)
{
    int64 Frames = 0;
    int64 Overlaps = 0;
    for (auto _ : State)
    {
        // Every sphere gets the same offset, (7, 3.5, 0) or its opposite, so distances between
        // spheres change only while a pass is under way, between those already moved and those
        // still waiting.
        const float Step = (Frames++ % 2 == 0) ? 7.f : -7.f; // back and forth, so the swarm stays put
        for (USphereComponent* Sphere : GSwarm)
        {
            Sphere->AddWorldOffset(FVector(Step, 0.5f * Step, 0.f));
        }
    }
    // Counted after the timed loop, so the queries cost the benchmark nothing. The counter is the
    // mean number of overlaps per sphere.
    TArray<UPrimitiveComponent*> Found;
    for (USphereComponent* Sphere : GSwarm)
    {
        Sphere->GetOverlappingComponents(Found);
        Overlaps += Found.Num();
    }
    State.counters["overlaps"] = static_cast<double>(Overlaps) / static_cast<double>(GSwarm.size());
}

BENCHMARK(BM_WorldLineTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingSpheresOverlaps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryRayTest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    GWorld = CreatePlayingWorld();
    // The scene must stand before the ticks that settle it. The swarm is built after them and is
    // not ticked here.
    BuildScene();
    // A few frames, as a running world has had: the broadphase settles its trees.
    for (int32 Frame = 0; Frame < 120; ++Frame)
    {
        GWorld->Tick(1.f / 60.f);
    }

    BuildSwarm();

    benchmark::Initialize(&argc, argv);
    FRunReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    const double Ours = Reporter.Nanoseconds("BM_WorldLineTrace") / 1e6;
    const double Library = Reporter.Nanoseconds("BM_LibraryRayTest") / 1e6;
    // A benchmark left out by a filter on the command line reads as 0. Nothing is printed then,
    // and the ratio never divides by zero.
    if (Ours > 0.0 && Library > 0.0)
    {
        std::printf("%d line traces of %.0f m through %d boxes: %.1f ms (target under 100 ms); library ray test %.1f ms; ratio %.3f\n", NumTraces,
            TraceLength / 100.f, NumBoxes, Ours, Library, Ours / Library);
    }
    UWorld::DestroyWorld(GSwarmWorld);
    UWorld::DestroyWorld(GWorld);
    FEngineLoop::Exit();
    return 0;
}
