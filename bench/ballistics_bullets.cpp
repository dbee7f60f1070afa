// 5,000 bullets in flight with the default settings (so every step re-traces its last
// segment) through a world of 1,000 static boxes over a ground plane. Prints the cost of one
// frame of bullet steps, the cost of the bare line traces such a frame makes (every one the
// physics scene recorded: clear segments, segments that hit, and exit searches), and their
// ratio; and the same timed in turn, each frame then the traces of the frame before it, as the
// median over the frames (target: at most 1.5). Also fires pooled bullets in steady state and counts the heap
// allocations per shot through a hook on operator new (target: none).

#include "LXBullet.h"
#include "core/math/RandomStream.h"
#include "object/Reflection.h"
#include "physics/CollisionQueryParams.h"
#include "physics/PhysicsScene.h"
#include "world/BoxComponent.h"
#include "world/Engine.h"
#include "world/HitResult.h"
#include "world/SceneComponent.h"
#include "world/TickFunction.h"
#include "world/World.h"

#include "support/InTurn.h"
#include "support/RunReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

/// operator new calls so far (bench/ballistics_allocations.cpp).
int64 HeapAllocations();

/// A bullet class as content makes one, with the defaults.
class ABenchBullet : public ALXBullet
{
public:
    using Super = ALXBullet;
    static UClass* StaticClass()
    {
        static UClass* Class = DefineClass<ABenchBullet>("/Script/BallisticsBench", "BenchBullet", CLASS_None, [](TClassBuilder<ABenchBullet>&) {});
        return Class;
    }
    ABenchBullet() = default;
};

namespace
{
constexpr int32 NumBoxes = 1000;
constexpr int32 NumBullets = 5000;
constexpr float Field = 20000.f; // cm, side of the square the boxes stand in
constexpr float Frame = 1.f / 60.f;
constexpr float MuzzleSpeed = 80000.f; // cm/s

UWorld* GWorld = nullptr;
AActor* GShooter = nullptr;
FRandomStream GRandom(4321);
std::vector<ALXBullet*> GBullets;
TArray<FRecordedLineTrace> GTraces;
uint64 GTickFrame = 0; // frames the bench's tick manager runs count on from the world's

void AddBox(const FVector& Location, const FRotator& Rotation, const FVector& Extent)
{
    const FTransform Where(Rotation, Location);
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    AActor* Actor = GWorld->SpawnActor(AActor::StaticClass(), &Where, Params);
    UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
    Box->BoxExtent = Extent;
    Box->BodyInstance.CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    Box->BodyInstance.ObjectType = ECC_WorldStatic;
    Box->BodyInstance.CollisionResponses.SetAllChannels(ECR_Block);
    Box->bGenerateOverlapEvents = false;
    Actor->SetRootComponent(Box);
    Actor->FinishSpawning(Where);
}

void BuildScene()
{
    AddBox(FVector(0.f, 0.f, -500.f), FRotator::ZeroRotator, FVector(Field, Field, 500.f)); // the ground, top at Z = 0
    for (int32 Index = 0; Index < NumBoxes; ++Index)
    {
        const FVector Location(GRandom.FRandRange(-Field / 2, Field / 2), GRandom.FRandRange(-Field / 2, Field / 2), GRandom.FRandRange(0.f, 2000.f));
        AddBox(Location, FRotator(0.f, GRandom.FRandRange(0.f, 360.f), 0.f),
            FVector(GRandom.FRandRange(50.f, 200.f), GRandom.FRandRange(50.f, 200.f), GRandom.FRandRange(50.f, 200.f)));
    }
    GShooter = GWorld->SpawnActor<AActor>(AActor::StaticClass(), FVector(0.f, 0.f, -5000.f), FRotator::ZeroRotator);
}

/// One shot from a random point of the field in a random level direction.
ALXBullet* Shoot()
{
    const FVector Start(GRandom.FRandRange(-Field / 2, Field / 2), GRandom.FRandRange(-Field / 2, Field / 2), GRandom.FRandRange(100.f, 2000.f));
    const float Yaw = GRandom.FRandRange(0.f, 360.f);
    const FVector Velocity = FRotator(GRandom.FRandRange(-5.f, 5.f), Yaw, 0.f).Vector() * MuzzleSpeed;
    return ALXBullet::SpawnOrRecycle(GWorld, ABenchBullet::StaticClass(), FTransform(Start), Velocity, GShooter, nullptr);
}

/// Keeps NumBullets in flight: a bullet that stopped or left the field is replaced by a new shot.
/// Every ended flight is let go before any new shot, since a new shot may reuse a pooled bullet
/// that another entry still names.
void Refill()
{
    for (ALXBullet*& Bullet : GBullets)
    {
        const FVector Where = Bullet ? Bullet->GetActorLocation() : FVector::ZeroVector;
        const bool bInField = FMath::Abs(Where.X) < Field && FMath::Abs(Where.Y) < Field && Where.Z > -100.f && Where.Z < 10000.f;
        if (Bullet && Bullet->IsFlying() && bInField)
        {
            continue;
        }
        if (Bullet && Bullet->IsFlying())
        {
            Bullet->Deactivate();
        }
        Bullet = nullptr;
    }
    for (ALXBullet*& Bullet : GBullets)
    {
        // A shot whose immediate first step ended its flight is not in flight: shoot again.
        for (int32 Try = 0; Try < 100 && !(Bullet && Bullet->IsFlying()); ++Try)
        {
            Bullet = Shoot();
        }
        if (Bullet && !Bullet->IsFlying())
        {
            Bullet = nullptr; // pooled: a later shot may reuse it
        }
    }
}

/// One frame of the bullets' ticks, scheduled and run by the world's tick manager as a world
/// frame runs them (the world's other work, physics among it, is left out).
void BulletFrame()
{
    FTickTaskManager& Ticks = GWorld->GetTickTaskManager();
    Ticks.StartFrame(++GTickFrame, Frame);
    Ticks.RunTickGroup(TG_PrePhysics, LEVELTICK_All);
    Ticks.EndFrame();
}

/// Runs one frame with the scene's recorder on, keeping every line trace the steps made in Traces.
void RecordTraces(TArray<FRecordedLineTrace>& Traces)
{
    Traces.Reset();
    GWorld->GetPhysicsScene()->SetLineTraceRecorder(&Traces);
    BulletFrame();
    GWorld->GetPhysicsScene()->SetLineTraceRecorder(nullptr);
    Refill();
}

void BM_BulletFrame(benchmark::State& State)
{
    for (auto _ : State)
    {
        BulletFrame();
        State.PauseTiming();
        Refill();
        State.ResumeTiming();
    }
    State.counters["bullets"] = static_cast<double>(GBullets.size());
}

/// The recorded traces again, bare, as the bullets made them: multi traces for the flight,
/// single ones for exit searches.
class FBareTraces
{
public:
    explicit FBareTraces(const TArray<FRecordedLineTrace>& InTraces) : Traces(InTraces)
    {
        Params.bReturnPhysicalMaterial = true;
        Params.bReturnFaceIndex = true;
        Params.AddIgnoredActor(GBullets.front());
    }

    void Run()
    {
        for (const FRecordedLineTrace& Trace : Traces)
        {
            if (Trace.bMulti)
            {
                GWorld->LineTraceMultiByChannel(Hits, Trace.Start, Trace.End, Trace.Channel, Params, FCollisionResponseParams(ECR_Block));
            }
            else
            {
                GWorld->LineTraceSingleByChannel(
                    Hit, Trace.Start, Trace.End, Trace.Channel, ExitParams, FCollisionResponseParams::DefaultResponseParam);
            }
        }
        benchmark::DoNotOptimize(Hits);
        benchmark::DoNotOptimize(Hit);
    }

private:
    const TArray<FRecordedLineTrace>& Traces;
    TArray<FHitResult> Hits;
    FHitResult Hit;
    FCollisionQueryParams Params;
    const FCollisionQueryParams ExitParams;
};

void BM_BareTraces(benchmark::State& State)
{
    FBareTraces Bare(GTraces);
    for (auto _ : State)
    {
        Bare.Run();
    }
    State.counters["traces"] = static_cast<double>(GTraces.Num());
}

FInTurn GFrameThenTraces; // per iteration: a frame of bullet steps, then the bare traces of the frame before it

void BM_FrameThenBareTraces(benchmark::State& State)
{
    // Each timed frame is compared with the traces of the frame just before it, recorded untimed:
    // the recorder's own cost stays out, and both frames have the same mix of flights.
    TArray<FRecordedLineTrace> Previous;
    FBareTraces Bare(Previous);
    GFrameThenTraces = FInTurn(); // only the last run's frames count, not those of its trial runs
    for (auto _ : State)
    {
        State.PauseTiming();
        RecordTraces(Previous);
        State.ResumeTiming();
        GFrameThenTraces.Run([] { BulletFrame(); }, [&] { Bare.Run(); });
        State.PauseTiming();
        Refill();
        State.ResumeTiming();
    }
}

void BM_PooledShot(benchmark::State& State)
{
    const ALXBullet* Defaults = ABenchBullet::StaticClass()->GetDefaultObject<ALXBullet>();
    const FVector Muzzle(0.f, 0.f, 30000.f); // above everything: the shot flies clear
    const FVector Velocity(MuzzleSpeed, 0.f, 0.f);
    auto ShootAndEnd = [&] {
        // The shot reuses the pool's first bullet; its flight then ends, back into the pool.
        ALXBullet* Next = Defaults->GetPool().Num() > 0 ? Defaults->GetPool()[0].Get() : nullptr;
        ALXBullet::SpawnWithExactVelocity(ABenchBullet::StaticClass(), GShooter, nullptr, Muzzle, Velocity);
        if (Next)
        {
            Next->Deactivate();
        }
    };
    if (ALXBullet* Seed = ALXBullet::SpawnOrRecycle(GWorld, ABenchBullet::StaticClass(), FTransform(Muzzle), Velocity, GShooter, nullptr))
    {
        Seed->Deactivate();
    }
    for (int32 Warm = 0; Warm < 100; ++Warm)
    {
        ShootAndEnd();
    }
    const int64 Before = HeapAllocations();
    int64 Shots = 0;
    for (auto _ : State)
    {
        ShootAndEnd();
        ++Shots;
    }
    State.counters["allocations_per_shot"] = Shots ? static_cast<double>(HeapAllocations() - Before) / static_cast<double>(Shots) : 0.0;
}

BENCHMARK(BM_BulletFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTraces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameThenBareTraces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PooledShot)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    GWorld = UWorld::CreateWorld(EWorldType::Game);
    GWorld->InitWorld();
    GWorld->BeginPlay();
    BuildScene();
    for (int32 Settle = 0; Settle < 120; ++Settle)
    {
        GWorld->Tick(Frame);
    }
    GTickFrame = GWorld->GetFrameNumber();
    GBullets.assign(NumBullets, nullptr);
    Refill();
    // 200 frames (3.3 s): long enough for the flights' steady mix of ages, heights and hits.
    for (int32 Warm = 0; Warm < 200; ++Warm)
    {
        BulletFrame();
        Refill();
    }
    RecordTraces(GTraces);

    benchmark::Initialize(&argc, argv);
    FRunReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    const double Steps = Reporter.Nanoseconds("BM_BulletFrame") / 1e6;
    const double Traces = Reporter.Nanoseconds("BM_BareTraces") / 1e6;
    if (Steps > 0.0 && Traces > 0.0)
    {
        std::printf("one frame of %d bullets through %d boxes: %.2f ms; its %d bare line traces: %.2f ms; ratio %.3f\n", NumBullets, NumBoxes, Steps,
            GTraces.Num(), Traces, Steps / Traces);
    }
    if (GFrameThenTraces.Num() > 0)
    {
        std::printf("timed in turn over %d frames: median frame %.2f ms, median bare traces %.2f ms; median ratio %.3f (target at most 1.5)\n",
            GFrameThenTraces.Num(), 1e3 * GFrameThenTraces.MedianFirst(), 1e3 * GFrameThenTraces.MedianSecond(), GFrameThenTraces.MedianRatio());
    }
    if (Reporter.Nanoseconds("BM_PooledShot") > 0.0)
    {
        std::printf("steady pooled firing: %.3f heap allocations per shot (target 0)\n", Reporter.Counter("BM_PooledShot", "allocations_per_shot"));
    }
    UWorld::DestroyWorld(GWorld);
    FEngineLoop::Exit();
    return 0;
}
