// One frame of a world of flocking fish in schools of 50: 250, 500 and 1,000 fish, each
// frame the manager's and every fish's tick with their traces and the overlap updates of
// their moves, and the physics step. Prints the cost per frame and the ratio of 1,000 fish
// to 250 (target: at most 5; overlap tests of all pairs would make it 16).

#include "FishManager.h"
#include "FlockFish.h"
#include "world/Engine.h"
#include "world/Level.h"
#include "world/SceneComponent.h"
#include "world/SphereComponent.h"
#include "world/World.h"

#include "support/RunReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
constexpr int32 SchoolSize = 50;
constexpr float Frame = 1.f / 60.f;
// The schools form before measuring: followers start anywhere in the box and need up to
// about 25 s to reach their leaders; coarse steps get there sooner, fine ones settle.
constexpr int32 GatherSteps = 300;
constexpr float GatherStep = 0.1f; // s
constexpr int32 SettleFrames = 60;

UWorld* MakeWorld(int32 NumFish)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game);
    World->InitWorld();
    World->BeginPlay();
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    const FTransform Where(FVector(0.f, 0.f, 0.f));
    AFishManager* Manager = Cast<AFishManager>(World->SpawnActor(AFishManager::StaticClass(), &Where, Params));
    Manager->SetRootComponent(NewObject<USceneComponent>(Manager, USceneComponent::StaticClass(), FName("Root")));
    for (int32 School = 0; School < NumFish / SchoolSize; ++School)
    {
        Manager->FlockTypes.Add(AFlockFish::StaticClass());
        Manager->NumInFlock.Add(static_cast<float>(SchoolSize));
    }
    Manager->FinishSpawning(Where);
    for (int32 Index = 0; Index < GatherSteps; ++Index)
    {
        World->Tick(GatherStep);
    }
    for (int32 Index = 0; Index < SettleFrames; ++Index)
    {
        World->Tick(Frame);
    }
    return World;
}

/// Overlapping pairs seen by the fish spheres, per fish.
double OverlapsPerFish(UWorld* World)
{
    int64 Overlaps = 0;
    int64 Fish = 0;
    TArray<UPrimitiveComponent*> Found;
    for (AActor* Actor : World->GetPersistentLevel()->Actors)
    {
        if (const AFlockFish* Flocking = Cast<AFlockFish>(Actor))
        {
            Flocking->FishInteractionSphere->GetOverlappingComponents(Found);
            Overlaps += Found.Num();
            ++Fish;
        }
    }
    return Fish > 0 ? static_cast<double>(Overlaps) / static_cast<double>(Fish) : 0.0;
}

void BM_FishFrame(benchmark::State& State)
{
    const int32 NumFish = static_cast<int32>(State.range(0));
    UWorld* World = MakeWorld(NumFish);
    for (auto _ : State)
    {
        World->Tick(Frame);
    }
    State.counters["overlaps_per_fish"] = OverlapsPerFish(World);
    UWorld::DestroyWorld(World);
}

BENCHMARK(BM_FishFrame)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    benchmark::Initialize(&argc, argv);
    FRunReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    const double Small = Reporter.Nanoseconds("BM_FishFrame/250") / 1e6;
    const double Middle = Reporter.Nanoseconds("BM_FishFrame/500") / 1e6;
    const double Large = Reporter.Nanoseconds("BM_FishFrame/1000") / 1e6;
    if (Small > 0.0 && Large > 0.0)
    {
        std::printf("fish frame, schools of %d: 250 fish %.3f ms, 500 fish %.3f ms, 1000 fish %.3f ms; 1000 / 250 = %.2f (target at most 5)\n",
            SchoolSize, Small, Middle, Large, Large / Small);
    }
    FEngineLoop::Exit();
    return 0;
}
