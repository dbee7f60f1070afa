// The ocean manager's two height queries against a reference loop that evaluates
// the same Gerstner sum inline (same float arithmetic) with every wave direction
// worked out beforehand, with one and with four wave clusters. Prints the ratio
// query / reference of each pair at the end (target: at most 1.3). The four
// clusters have different rotations; a second reference that refreshes eight
// directions shared by all clusters shows what such a cache would cost. The height query
// and the reference also run in turn within each iteration of one benchmark, and the median
// of their per-iteration ratios is printed, which a brief load on the machine does not move.

#include "OceanManager.h"
#include "support/BenchWorld.h"
#include "world/Engine.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include "support/InTurn.h"
#include "support/RunReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr float RestHeight = 250.f;
constexpr int32 NumProbes = 64;

UWorld* GWorld = nullptr;
AOceanManager* GOcean = nullptr;
std::array<FVector, NumProbes> GProbes;

/// Clusters of different rotations, as content sets them.
TArray<FWaveParameter> MakeClusters(int32 Count)
{
    const TArray<FWaveParameter> Four = {FWaveParameter(0.45f, 1200.f, 100.f, 0.8f, 1.f), FWaveParameter(0.1f, 800.f, 40.f, 0.5f, 1.3f),
        FWaveParameter(-0.2f, 2500.f, 150.f, 1.f, 0.7f), FWaveParameter(0.3f, 600.f, 20.f, 0.3f, 2.f)};
    TArray<FWaveParameter> Clusters;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Clusters.Add(Four[Index % Four.Num()]);
    }
    return Clusters;
}

void UseClusters(int32 Count)
{
    GOcean->WaveClusters = MakeClusters(Count);
}

// ---- Reference: the same sum written inline ---------------------------------------------------

/// One wave of the reference: a cluster and the offsets of one of its slots.
struct FReferenceWave
{
    FWaveParameter Cluster;
    FWaveParameter Offset;
    int32 Slot = 0;
};

/// The last direction of a wave slot and the rotation and global direction it belongs to.
struct FReferenceDirection
{
    float Rotation = std::numeric_limits<float>::quiet_NaN();
    FVector2D Global;
    FVector Direction;
};

/// One fixed direction per wave worked out beforehand, or, without bHoisted, eight per-slot
/// directions shared by all clusters, refreshed on a change of rotation or global direction.
struct FReference
{
    std::vector<FReferenceWave> Waves;
    std::vector<FVector> Hoisted;
    std::array<FReferenceDirection, FWaveSetParameters::NumWaves> Slots;
    FVector2D Global;
    float Amplitude = 1.f;
    bool bHoisted = false;
};

/// Kept out of the loop, as the manager keeps its direction refresh.
[[gnu::cold, gnu::noinline]] FVector RotatedDirection(const FVector2D& Global, float Rotation)
{
    return FVector(Global.X, Global.Y, 0.f).RotateAngleAxis(360.f * Rotation, FVector(0.f, 0.f, 1.f)).GetSafeNormal();
}

FReference MakeReference(const AOceanManager& Ocean, bool bHoisted)
{
    const FWaveSetParameters BuiltIn;
    FReference Reference;
    Reference.Global = Ocean.GlobalWaveDirection;
    Reference.Amplitude = Ocean.GlobalWaveAmplitude;
    Reference.bHoisted = bHoisted;
    for (const FWaveParameter& Cluster : Ocean.WaveClusters)
    {
        for (int32 Slot = 0; Slot < FWaveSetParameters::NumWaves; ++Slot)
        {
            const FWaveParameter& Offset = BuiltIn.GetWave(Slot);
            Reference.Waves.push_back({Cluster, Offset, Slot});
            Reference.Hoisted.push_back(RotatedDirection(Ocean.GlobalWaveDirection, Offset.Rotation + Cluster.Rotation));
        }
    }
    return Reference;
}

/// The averaged sum at P for wave time T: displacement when bHorizontal, height always.
template <bool bHorizontal>
FVector ReferenceSum(FReference& Reference, const FVector& P, float T)
{
    float X = 0.f, Y = 0.f, Z = 0.f;
    for (size_t Index = 0; Index < Reference.Waves.size(); ++Index)
    {
        const FReferenceWave& W = Reference.Waves[Index];
        const float Rotation = W.Offset.Rotation + W.Cluster.Rotation;
        const FVector* D = &Reference.Hoisted[Index];
        if (!Reference.bHoisted)
        {
            FReferenceDirection& Slot = Reference.Slots[static_cast<size_t>(W.Slot)];
            if (!(Slot.Rotation == Rotation && Slot.Global == Reference.Global))
            {
                Slot = {Rotation, Reference.Global, RotatedDirection(Reference.Global, Rotation)};
            }
            D = &Slot.Direction;
        }
        const float A = W.Cluster.Amplitude * Reference.Amplitude * W.Offset.Amplitude;
        const float S = W.Offset.Steepness * W.Cluster.Steepness;
        const float Phase = (2.f * PI / (W.Offset.Length * W.Cluster.Length)) * (D->X * P.X + D->Y * P.Y + D->Z * P.Z) +
                            W.Offset.TimeScale * W.Cluster.TimeScale * T;
        if constexpr (bHorizontal)
        {
            const float C = std::cos(Phase);
            X += D->X * A * S * C;
            Y += D->Y * A * S * C;
        }
        Z += A * std::sin(Phase);
    }
    const float Scale = 1.f / static_cast<float>(Reference.Waves.size());
    return FVector(X * Scale, Y * Scale, Z * Scale);
}

float ReferenceWaveTime()
{
    return (GWorld->TimeSeconds + GOcean->NetWorkTimeOffset) * GOcean->GlobalWaveSpeed;
}

// ---- Benchmarks ------------------------------------------------------------------------------

void BM_GetWaveHeight(benchmark::State& State)
{
    UseClusters(static_cast<int32>(State.range(0)));
    int32 Probe = 0;
    for (auto _ : State)
    {
        float Height = GOcean->GetWaveHeight(GProbes[Probe], GWorld);
        benchmark::DoNotOptimize(Height);
        Probe = (Probe + 1) % NumProbes;
    }
}

void RunReferenceHeight(benchmark::State& State, bool bHoisted)
{
    UseClusters(static_cast<int32>(State.range(0)));
    FReference Reference = MakeReference(*GOcean, bHoisted);
    int32 Probe = 0;
    for (auto _ : State)
    {
        float Height = ReferenceSum<false>(Reference, GProbes[Probe], ReferenceWaveTime()).Z + RestHeight;
        benchmark::DoNotOptimize(Height);
        Probe = (Probe + 1) % NumProbes;
    }
}

void BM_ReferenceHeight(benchmark::State& State)
{
    RunReferenceHeight(State, false);
}

void BM_ReferenceHeightHoisted(benchmark::State& State)
{
    RunReferenceHeight(State, true);
}

void BM_GetWaveHeightValue(benchmark::State& State)
{
    UseClusters(static_cast<int32>(State.range(0)));
    int32 Probe = 0;
    for (auto _ : State)
    {
        FVector Wave = GOcean->GetWaveHeightValue(GProbes[Probe], GWorld, false, false);
        benchmark::DoNotOptimize(Wave);
        Probe = (Probe + 1) % NumProbes;
    }
}

void BM_ReferenceHeightValueHoisted(benchmark::State& State)
{
    UseClusters(static_cast<int32>(State.range(0)));
    FReference Reference = MakeReference(*GOcean, true);
    int32 Probe = 0;
    for (auto _ : State)
    {
        FVector Wave = ReferenceSum<true>(Reference, GProbes[Probe], ReferenceWaveTime());
        Wave.Z += RestHeight;
        benchmark::DoNotOptimize(Wave);
        Probe = (Probe + 1) % NumProbes;
    }
}

/// Per cluster count, the height query and the hoisted reference over every probe, in turn.
std::map<int32, FInTurn> GHeightInTurn;

void BM_HeightThenHoisted(benchmark::State& State)
{
    const int32 Clusters = static_cast<int32>(State.range(0));
    UseClusters(Clusters);
    FReference Reference = MakeReference(*GOcean, true);
    FInTurn& InTurn = GHeightInTurn[Clusters];
    for (auto _ : State)
    {
        InTurn.Run(
            [] {
                for (const FVector& P : GProbes)
                {
                    float Height = GOcean->GetWaveHeight(P, GWorld);
                    benchmark::DoNotOptimize(Height);
                }
            },
            [&Reference] {
                for (const FVector& P : GProbes)
                {
                    float Height = ReferenceSum<false>(Reference, P, ReferenceWaveTime()).Z + RestHeight;
                    benchmark::DoNotOptimize(Height);
                }
            });
    }
}

BENCHMARK(BM_GetWaveHeight)->Arg(1)->Arg(4);
BENCHMARK(BM_ReferenceHeight)->Arg(1)->Arg(4);
BENCHMARK(BM_ReferenceHeightHoisted)->Arg(1)->Arg(4);
BENCHMARK(BM_GetWaveHeightValue)->Arg(1)->Arg(4);
BENCHMARK(BM_ReferenceHeightValueHoisted)->Arg(1)->Arg(4);
BENCHMARK(BM_HeightThenHoisted)->Arg(1)->Arg(4);

void PrintRatio(const FRunReporter& Reporter, const char* Query, const char* Reference, int32 Clusters, bool bTarget)
{
    const auto Find = [&](const char* Name) { return Reporter.Nanoseconds(std::string(Name) + "/" + std::to_string(Clusters)); };
    const double Ours = Find(Query);
    const double Theirs = Find(Reference);
    if (Ours > 0.0 && Theirs > 0.0)
    {
        std::printf("%s against %s, %d cluster(s): %.1f ns, reference %.1f ns, ratio %.3f%s\n", Query + 3, Reference + 3, Clusters, Ours, Theirs,
            Ours / Theirs, bTarget ? " (target at most 1.3)" : "");
    }
}

/// Checks once that the reference computes what the queries compute.
bool ReferenceMatchesQueries()
{
    bool bSame = true;
    for (int32 Clusters : {1, 4})
    {
        UseClusters(Clusters);
        for (bool bHoisted : {false, true})
        {
            FReference Reference = MakeReference(*GOcean, bHoisted);
            for (const FVector& P : GProbes)
            {
                const FVector Sum = ReferenceSum<true>(Reference, P, ReferenceWaveTime());
                const FVector Query = GOcean->GetWaveHeightValue(P, GWorld, false, false);
                bSame &= Query == FVector(Sum.X, Sum.Y, Sum.Z + RestHeight);
                bSame &= GOcean->GetWaveHeight(P, GWorld) == Sum.Z + RestHeight;
            }
        }
    }
    return bSame;
}
} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    GWorld = CreatePlayingWorld();
    GWorld->TimeSeconds = 12.5f;
    GOcean = GWorld->SpawnActor<AOceanManager>(AOceanManager::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    auto* Root = NewObject<USceneComponent>(GOcean);
    GOcean->SetRootComponent(Root);
    Root->RegisterComponent();
    GOcean->SetActorLocation(FVector(0.f, 0.f, RestHeight));
    for (int32 Index = 0; Index < NumProbes; ++Index)
    {
        GProbes[static_cast<size_t>(Index)] = FVector(
            37.f * static_cast<float>(Index) - 900.f, 1500.f - 53.f * static_cast<float>(Index), RestHeight);
    }
    if (!ReferenceMatchesQueries())
    {
        std::printf("the reference loop does not match the queries\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    FRunReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    for (int32 Clusters : {1, 4})
    {
        PrintRatio(Reporter, "BM_GetWaveHeight", "BM_ReferenceHeightHoisted", Clusters, true);
        PrintRatio(Reporter, "BM_GetWaveHeightValue", "BM_ReferenceHeightValueHoisted", Clusters, true);
    }
    for (const auto& [Clusters, InTurn] : GHeightInTurn)
    {
        std::printf(
            "GetWaveHeight against ReferenceHeightHoisted in turn, %d cluster(s): median ratio %.3f over %d iterations (target at most 1.3)\n",
            Clusters, InTurn.MedianRatio(), InTurn.Num());
    }
    // For comparison: a reference whose eight directions are shared by all clusters.
    for (int32 Clusters : {1, 4})
    {
        PrintRatio(Reporter, "BM_GetWaveHeight", "BM_ReferenceHeight", Clusters, false);
    }

    UWorld::DestroyWorld(GWorld);
    FEngineLoop::Exit();
    return 0;
}
