// The point buoyancy tick of 1,000 floating bodies with 4 test points each, against the
// 4,000 wave queries that tick makes (the same points, the same query). The two also run
// in turn within each iteration of one benchmark, so that the machine's load meets both
// alike; the median over iterations of tick / queries is printed (target: at most 1.5).

#include "BuoyancyComponent.h"
#include "OceanManager.h"
#include "core/math/RandomStream.h"
#include "support/BenchWorld.h"
#include "world/Actor.h"
#include "world/BoxComponent.h"
#include "world/Engine.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr int32 NumBodies = 1000;
constexpr float Frame = 1.f / 60.f;

UWorld* GWorld = nullptr;
AOceanManager* GOcean = nullptr;
std::vector<UBuoyancyComponent*> GFloats;
std::vector<FVector> GPoints; // the world test points of every body, in tick order

void BuildScene()
{
    GOcean = GWorld->SpawnActor<AOceanManager>(AOceanManager::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    FRandomStream Random(77);
    for (int32 Index = 0; Index < NumBodies; ++Index)
    {
        // Floating at the rest height, tilted a little: some points wet, some dry.
        const FTransform Where(FRotator(Random.FRandRange(-10.f, 10.f), Random.FRandRange(0.f, 360.f), Random.FRandRange(-10.f, 10.f)),
            FVector(Random.FRandRange(-50000.f, 50000.f), Random.FRandRange(-50000.f, 50000.f), Random.FRandRange(-20.f, 20.f)));
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        AActor* Actor = GWorld->SpawnActor(AActor::StaticClass(), &Where, Params);
        UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
        Box->BoxExtent = FVector(50.f, 50.f, 30.f);
        Box->BodyInstance.CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
        Box->BodyInstance.ObjectType = ECC_PhysicsBody;
        Box->BodyInstance.CollisionResponses.SetAllChannels(ECR_Block);
        Box->BodyInstance.bSimulatePhysics = true;
        Box->bGenerateOverlapEvents = false;
        Actor->SetRootComponent(Box);
        UBuoyancyComponent* Buoyancy = NewObject<UBuoyancyComponent>(Actor);
        Buoyancy->TestPoints = {FVector(50.f, 50.f, -30.f), FVector(-50.f, 50.f, -30.f), FVector(50.f, -50.f, -30.f), FVector(-50.f, -50.f, -30.f)};
        Actor->FinishSpawning(Where);
        GFloats.push_back(Buoyancy);
        for (const FVector& Point : Buoyancy->TestPoints)
        {
            GPoints.push_back(Box->GetComponentTransform().TransformPosition(Point));
        }
    }
}

void TickAll()
{
    for (UBuoyancyComponent* Buoyancy : GFloats)
    {
        Buoyancy->TickComponent(Frame, LEVELTICK_All, nullptr);
    }
}

float QueryAll()
{
    float Sum = 0.f;
    for (const FVector& Point : GPoints)
    {
        Sum += GOcean->GetWaveHeightValue(Point, nullptr, true, false).Z;
    }
    return Sum;
}

void BM_BuoyancyTick(benchmark::State& State)
{
    for (auto _ : State)
    {
        TickAll();
    }
}

void BM_WaveQueries(benchmark::State& State)
{
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(QueryAll());
    }
}

std::vector<double> GTickSeconds;  // per iteration
std::vector<double> GQuerySeconds; // per iteration, right after the tick

void BM_TickThenQueries(benchmark::State& State)
{
    using FClock = std::chrono::steady_clock;
    for (auto _ : State)
    {
        const FClock::time_point Start = FClock::now();
        TickAll();
        const FClock::time_point Middle = FClock::now();
        benchmark::DoNotOptimize(QueryAll());
        const FClock::time_point End = FClock::now();
        GTickSeconds.push_back(std::chrono::duration<double>(Middle - Start).count());
        GQuerySeconds.push_back(std::chrono::duration<double>(End - Middle).count());
    }
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0.0 : Values[Values.size() / 2];
}

/// The median over iterations of tick / queries: a brief load spike on the machine moves
/// single iterations, not the median.
double MedianRatio()
{
    std::vector<double> Ratios;
    for (size_t Index = 0; Index < GTickSeconds.size(); ++Index)
    {
        Ratios.push_back(GTickSeconds[Index] / GQuerySeconds[Index]);
    }
    return Median(Ratios);
}

BENCHMARK(BM_BuoyancyTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickThenQueries)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    GWorld = CreatePlayingWorld();
    GWorld->TimeSeconds = 12.5f;
    BuildScene();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!GTickSeconds.empty())
    {
        std::printf(
            "buoyancy tick of %d bodies x 4 points: median %.1f us per tick, its %d wave queries %.1f us; median ratio %.3f (target at most 1.5)\n",
            NumBodies, 1e6 * Median(GTickSeconds), static_cast<int>(GPoints.size()), 1e6 * Median(GQuerySeconds), MedianRatio());
    }
    UWorld::DestroyWorld(GWorld);
    FEngineLoop::Exit();
    return 0;
}
