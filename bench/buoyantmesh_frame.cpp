// One frame of a buoyant mesh of 2,000 collision triangles floating in waves of four
// clusters, with its water heights from a grid of 8 × 8 cells and from the ocean for every
// vertex and piece. The two also run in turn within each iteration of one benchmark, so
// that the machine's load meets both alike; the median over iterations of ocean / grid is
// printed (target: at least 3).

#include "BuoyantMeshComponent.h"
#include "OceanManager.h"
#include "WaterHeightmapComponent.h"
#include "physics/StaticMeshBuilder.h"
#include "support/BenchWorld.h"
#include "world/Actor.h"
#include "world/Engine.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include "support/InTurn.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
constexpr float Frame = 1.f / 60.f;
constexpr float HalfSize = 1200.f;  // cm; 2400 cm across in cells of 300: 8 × 8
constexpr float HalfHeight = 100.f; // cm

UWorld* GWorld = nullptr;
UBuoyantMeshComponent* GMesh = nullptr;
UWaterHeightmapComponent* GGrid = nullptr;

/// Adds a face from Origin along U and V (their cross product facing out) cut into Nu × Nv
/// squares of two triangles each.
void AddFace(TArray<FVector>& Vertices, TArray<uint32>& Indices, const FVector& Origin, const FVector& U, const FVector& V, int32 Nu, int32 Nv)
{
    const uint32 First = static_cast<uint32>(Vertices.Num());
    for (int32 I = 0; I <= Nu; ++I)
    {
        for (int32 J = 0; J <= Nv; ++J)
        {
            Vertices.Add(Origin + U * (static_cast<float>(I) / static_cast<float>(Nu)) + V * (static_cast<float>(J) / static_cast<float>(Nv)));
        }
    }
    for (int32 I = 0; I < Nu; ++I)
    {
        for (int32 J = 0; J < Nv; ++J)
        {
            const uint32 A = First + static_cast<uint32>(I * (Nv + 1) + J);
            const uint32 B = A + static_cast<uint32>(Nv + 1);
            Indices.Append({A, B, B + 1, A, B + 1, A + 1});
        }
    }
}

/// A closed pontoon: top and bottom of 20 × 20 squares, sides of 10 × 5: 2,000 triangles.
UStaticMesh* MakePontoon(UObject* Outer)
{
    TArray<FVector> Vertices;
    TArray<uint32> Indices;
    const float S = HalfSize;
    const float H = HalfHeight;
    AddFace(Vertices, Indices, FVector(-S, -S, -H), FVector(0.f, 2.f * S, 0.f), FVector(2.f * S, 0.f, 0.f), 20, 20); // bottom
    AddFace(Vertices, Indices, FVector(-S, -S, H), FVector(2.f * S, 0.f, 0.f), FVector(0.f, 2.f * S, 0.f), 20, 20);  // top
    AddFace(Vertices, Indices, FVector(-S, -S, -H), FVector(2.f * S, 0.f, 0.f), FVector(0.f, 0.f, 2.f * H), 10, 5);  // -Y
    AddFace(Vertices, Indices, FVector(-S, S, -H), FVector(0.f, 0.f, 2.f * H), FVector(2.f * S, 0.f, 0.f), 5, 10);   // +Y
    AddFace(Vertices, Indices, FVector(-S, -S, -H), FVector(0.f, 0.f, 2.f * H), FVector(0.f, 2.f * S, 0.f), 5, 10);  // -X
    AddFace(Vertices, Indices, FVector(S, -S, -H), FVector(0.f, 2.f * S, 0.f), FVector(0.f, 0.f, 2.f * H), 10, 5);   // +X
    return StaticMeshBuilder::CreateFromTriangles(Outer, Vertices, Indices, EMeshSimpleCollision::BoundingBox);
}

void BuildScene()
{
    AOceanManager* Ocean = GWorld->SpawnActor<AOceanManager>(AOceanManager::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // The four clusters of different rotations of the ocean benchmark.
    Ocean->WaveClusters = {FWaveParameter(0.45f, 1200.f, 100.f, 0.8f, 1.f), FWaveParameter(0.1f, 800.f, 40.f, 0.5f, 1.3f),
        FWaveParameter(-0.2f, 2500.f, 150.f, 1.f, 0.7f), FWaveParameter(0.3f, 600.f, 20.f, 0.3f, 2.f)};

    // Floating at the rest height, tilted a little: every face partly wet.
    const FTransform Where(FRotator(3.f, 0.f, -2.f), FVector(500.f, -300.f, 0.f));
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    AActor* Actor = GWorld->SpawnActor(AActor::StaticClass(), &Where, Params);
    GMesh = NewObject<UBuoyantMeshComponent>(Actor);
    GMesh->SetStaticMesh(MakePontoon(GMesh));
    GMesh->BodyInstance.ObjectType = ECC_PhysicsBody;
    GMesh->BodyInstance.bSimulatePhysics = true;
    GMesh->bGenerateOverlapEvents = false;
    Actor->SetRootComponent(GMesh);
    GGrid = NewObject<UWaterHeightmapComponent>(Actor);
    Actor->FinishSpawning(Where);
    // Moving, so that the pressure drag is worked out too.
    GMesh->SetPhysicsLinearVelocity(FVector(150.f, 40.f, -60.f));
    GMesh->SetPhysicsAngularVelocityInRadians(FVector(0.05f, -0.02f, 0.1f));
    GMesh->TickComponent(Frame, LEVELTICK_All, nullptr); // the first tick initialises
}

/// One frame: the grid's reset, then the mesh's pass.
void RunFrame(bool bUseGrid)
{
    GMesh->bUseWaterPatch = bUseGrid;
    GGrid->TickComponent(Frame, LEVELTICK_All, nullptr);
    GMesh->TickComponent(Frame, LEVELTICK_All, nullptr);
}

void BM_FrameWithGrid(benchmark::State& State)
{
    for (auto _ : State)
    {
        RunFrame(true);
    }
}

void BM_FrameWithOceanQueries(benchmark::State& State)
{
    for (auto _ : State)
    {
        RunFrame(false);
    }
}

FInTurn GOceanThenGrid; // per iteration: the frame querying the ocean, then the frame with the grid

void BM_OceanThenGrid(benchmark::State& State)
{
    for (auto _ : State)
    {
        GOceanThenGrid.Run([] { RunFrame(false); }, [] { RunFrame(true); });
    }
}

BENCHMARK(BM_FrameWithGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithOceanQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OceanThenGrid)->Unit(benchmark::kMicrosecond);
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
    if (GOceanThenGrid.Num() > 0)
    {
        int32 NumTriangles = 0;
        for (const FBuoyantMeshSection& Section : GMesh->GetSections())
        {
            NumTriangles += Section.Indices.Num() / 3;
        }
        std::printf("buoyant mesh of %d triangles over %d x %d cells: median frame %.1f us with the grid, %.1f us querying the ocean; "
                    "median ratio %.2f (target at least 3)\n",
            NumTriangles, GGrid->CellCount.X, GGrid->CellCount.Y, 1e6 * GOceanThenGrid.MedianSecond(), 1e6 * GOceanThenGrid.MedianFirst(),
            GOceanThenGrid.MedianRatio());
    }
    UWorld::DestroyWorld(GWorld);
    FEngineLoop::Exit();
    return 0;
}
