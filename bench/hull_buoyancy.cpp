// One triangle-buoyancy tick of a hull of 10,000 triangles floating half submerged on the
// default sea, against the 20 wave queries of its water grid (the same points, the same
// query). The component reads the triangles from the mesh's render data once, at its
// initialisation, before timing. The two also run
// in turn within each iteration of one benchmark, so that the machine's load meets both
// alike; the medians of the tick, of the queries and of tick / queries are printed
// (targets: at most 1 ms per tick, at most 3 times the queries).

#include "AdvancedBuoyancyComponent.h"
#include "OceanManager.h"
#include "physics/StaticMeshBuilder.h"
#include "support/BenchWorld.h"
#include "world/Actor.h"
#include "world/Engine.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr float Frame = 1.f / 60.f;
constexpr int32 Segments = 100; // around the hull
constexpr int32 Rings = 51;     // from keel to deck: 2 × 100 × 49 quads' triangles + 2 × 100 at the poles = 10,000

UWorld* GWorld = nullptr;
AOceanManager* GOcean = nullptr;
UAdvancedBuoyancyComponent* GHull = nullptr;
std::vector<FVector> GGridPoints; // the world points of the water grid

/// A closed ellipsoid hull 1200 × 400 × 300 cm, facing outward.
void BuildEllipsoid(TArray<FVector>& Vertices, TArray<uint32>& Indices)
{
    const FVector Radii(600.f, 200.f, 150.f);
    Vertices.Add(FVector(0.f, 0.f, -Radii.Z)); // keel pole
    for (int32 Ring = 1; Ring < Rings; ++Ring)
    {
        const float Polar = PI * static_cast<float>(Ring) / static_cast<float>(Rings);
        for (int32 Segment = 0; Segment < Segments; ++Segment)
        {
            const float Azimuth = 2.f * PI * static_cast<float>(Segment) / static_cast<float>(Segments);
            Vertices.Add(
                FVector(Radii.X * std::sin(Polar) * std::cos(Azimuth), Radii.Y * std::sin(Polar) * std::sin(Azimuth), -Radii.Z * std::cos(Polar)));
        }
    }
    Vertices.Add(FVector(0.f, 0.f, Radii.Z)); // deck pole
    const auto At = [](int32 Ring, int32 Segment) { return static_cast<uint32>(1 + (Ring - 1) * Segments + Segment % Segments); };
    const uint32 Top = static_cast<uint32>(Vertices.Num() - 1);
    for (int32 Segment = 0; Segment < Segments; ++Segment)
    {
        Indices.Append({0u, At(1, Segment + 1), At(1, Segment)});
        for (int32 Ring = 1; Ring + 1 < Rings; ++Ring)
        {
            Indices.Append({At(Ring, Segment), At(Ring, Segment + 1), At(Ring + 1, Segment + 1)});
            Indices.Append({At(Ring, Segment), At(Ring + 1, Segment + 1), At(Ring + 1, Segment)});
        }
        Indices.Append({Top, At(Rings - 1, Segment), At(Rings - 1, Segment + 1)});
    }
}

void BuildScene()
{
    GOcean = GWorld->SpawnActor<AOceanManager>(AOceanManager::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    TArray<FVector> Vertices;
    TArray<uint32> Indices;
    BuildEllipsoid(Vertices, Indices);

    // Centred on the rest height, pitched and heeled a little: about half of it under water.
    const FTransform Where(FRotator(3.f, 30.f, 5.f), FVector(2500.f, -1800.f, 0.f));
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    AActor* Actor = GWorld->SpawnActor(AActor::StaticClass(), &Where, Params);
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Actor);
    Mesh->StaticMesh = StaticMeshBuilder::CreateFromTriangles(Actor, Vertices, Indices, EMeshSimpleCollision::BoundingBox);
    Mesh->BodyInstance.CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    Mesh->BodyInstance.ObjectType = ECC_PhysicsBody;
    Mesh->BodyInstance.bSimulatePhysics = true;
    Actor->SetRootComponent(Mesh);
    GHull = NewObject<UAdvancedBuoyancyComponent>(Actor);
    GHull->SetupAttachment(Mesh);
    Actor->FinishSpawning(Where);

    GHull->TickComponent(Frame, LEVELTICK_All, nullptr);
    for (const FVector& Point : GHull->AdvancedGridHeight)
    {
        GGridPoints.push_back(FVector(Point.X, Point.Y, 0.f));
    }
}

float QueryGrid()
{
    float Sum = 0.f;
    for (const FVector& Point : GGridPoints)
    {
        Sum += GOcean->GetWaveHeightValue(Point, GWorld, false, true).Z;
    }
    return Sum;
}

void BM_HullTick(benchmark::State& State)
{
    for (auto _ : State)
    {
        GHull->TickComponent(Frame, LEVELTICK_All, nullptr);
    }
    State.counters["pieces"] = static_cast<double>(GHull->SubmergedTris.Num());
}

void BM_GridQueries(benchmark::State& State)
{
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(QueryGrid());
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
        GHull->TickComponent(Frame, LEVELTICK_All, nullptr);
        const FClock::time_point Middle = FClock::now();
        benchmark::DoNotOptimize(QueryGrid());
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

double MedianRatio()
{
    std::vector<double> Ratios;
    for (size_t Index = 0; Index < GTickSeconds.size(); ++Index)
    {
        Ratios.push_back(GTickSeconds[Index] / GQuerySeconds[Index]);
    }
    return Median(Ratios);
}

BENCHMARK(BM_HullTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickThenQueries)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    GWorld = CreatePlayingWorld();
    GWorld->TimeSeconds = 12.5f;
    GWorld->DeltaTimeSeconds = Frame;
    BuildScene();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!GTickSeconds.empty())
    {
        std::printf("triangle buoyancy tick of %d triangles (%d submerged pieces): median %.1f us per tick (target at most 1000), "
                    "its %d wave queries %.2f us; median ratio %.1f (target at most 3)\n",
            GHull->MeshTriangles.Num(), GHull->SubmergedTris.Num(), 1e6 * Median(GTickSeconds), static_cast<int>(GGridPoints.size()),
            1e6 * Median(GQuerySeconds), MedianRatio());
    }
    UWorld::DestroyWorld(GWorld);
    FEngineLoop::Exit();
    return 0;
}
