// 50 barrels firing FM_Auto at 20 rounds per second each, in a row across a field, at a wall
// 200 m away over a ground plane; each barrel starts at its own point of the interval. Each
// iteration is one 60 Hz frame: the barrels' ticks (which chamber, fire and take their bullets
// from the pool), then one step of every bullet in flight, timed in turn. A frame fires about
// 17 shots, but not the same number every frame, so the costs are summed over the run: prints
// the barrel ticks' mean cost per frame, the bullet steps', and the ratio of the two (target:
// the barrels cost at most 10% of their bullets).
//
// The bench round takes its first step in its own tick rather than inside the shot, so that
// every bullet step is counted on the bullets' side.

#include "LXBarrel.h"
#include "LXBullet.h"
#include "object/Reflection.h"
#include "world/BoxComponent.h"
#include "world/Engine.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include "support/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
std::vector<ALXBullet*> GInFlight; // every bullet whose flight began, until it ends
} // namespace

/// A round as content would make one; it lists itself when its flight begins.
class ABenchRound : public ALXBullet
{
public:
    using Super = ALXBullet;
    static UClass* StaticClass()
    {
        static UClass* Class = DefineClass<ABenchRound>("/Script/BarrelBench", "BenchRound", CLASS_None, [](TClassBuilder<ABenchRound>&) {});
        return Class;
    }
    ABenchRound() { DoFirstStepImmediately = false; }
    void BeginPlay() override
    {
        Super::BeginPlay();
        GInFlight.push_back(this);
    }
};

/// A gun: a root with a barrel.
class ABenchGun : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass()
    {
        static UClass* Class = DefineClass<ABenchGun>("/Script/BarrelBench", "BenchGun", CLASS_None, [](TClassBuilder<ABenchGun>&) {});
        return Class;
    }
    ABenchGun()
    {
        SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
        Barrel = CreateDefaultSubobject<ULXBarrel>("Barrel");
        Barrel->SetupAttachment(GetRootComponent());
    }
    ULXBarrel* Barrel = nullptr;
};

namespace
{
constexpr int32 NumBarrels = 50;
constexpr float RoundsPerSecond = 20.f;
constexpr float Frame = 1.f / 60.f;
constexpr float WallDistance = 20000.f; // cm

UWorld* GWorld = nullptr;
std::vector<ULXBarrel*> GBarrels;
double GBarrelSeconds = 0.0; // summed over the measured frames
double GBulletSeconds = 0.0;
int64 GShots = 0;
int64 GSteps = 0;
int64 GFrames = 0;

void AddBox(const FVector& Location, const FVector& Extent)
{
    const FTransform Where(Location);
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    AActor* Actor = GWorld->SpawnActor(AActor::StaticClass(), &Where, Params);
    UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
    Box->BoxExtent = Extent;
    Box->BodyInstance.CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    Box->BodyInstance.ObjectType = ECC_WorldStatic;
    Box->BodyInstance.CollisionResponses.SetAllChannels(ECR_Block);
    Actor->SetRootComponent(Box);
    Actor->FinishSpawning(Where);
}

void BuildScene()
{
    AddBox(FVector(0.f, 0.f, -500.f), FVector(40000.f, 40000.f, 500.f));                 // the ground, top at Z = 0
    AddBox(FVector(WallDistance + 100.f, 0.f, 1000.f), FVector(100.f, 10000.f, 1000.f)); // the wall
    for (int32 Index = 0; Index < NumBarrels; ++Index)
    {
        const FVector Where(0.f, (static_cast<float>(Index) - NumBarrels / 2.f) * 200.f, 200.f);
        ABenchGun* Gun = GWorld->SpawnActor<ABenchGun>(ABenchGun::StaticClass(), Where, FRotator::ZeroRotator);
        ULXBarrel* Barrel = Gun->Barrel;
        Barrel->FireMode = EFireMode::FM_Auto;
        Barrel->FireRateMin = Barrel->FireRateMax = RoundsPerSecond;
        Barrel->Spread = 0.01f;
        Barrel->Ammo = {ABenchRound::StaticClass()};
        Barrel->ShotFired.Add(Barrel, [] { ++GShots; });
        Barrel->Cooldown = static_cast<float>(Index) / NumBarrels / RoundsPerSecond; // spread over one interval
        Barrel->Shoot(true);
        GBarrels.push_back(Barrel);
    }
}

void TickBarrels()
{
    for (ULXBarrel* Barrel : GBarrels)
    {
        Barrel->TickComponent(Frame, LEVELTICK_All, nullptr);
    }
}

void StepBullets()
{
    for (ALXBullet* Bullet : GInFlight)
    {
        if (Bullet->IsFlying())
        {
            Bullet->Tick(Frame);
            ++GSteps;
        }
    }
}

/// Forgets the bullets whose flight ended (they are in the pool until a shot takes them again).
void Compact()
{
    std::erase_if(GInFlight, [](ALXBullet* Bullet) { return !Bullet->IsFlying(); });
}

void BM_BarrelsThenBullets(benchmark::State& State)
{
    const int64 ShotsBefore = GShots;
    const int64 StepsBefore = GSteps;
    const int64 FramesBefore = GFrames;
    using FClock = std::chrono::steady_clock;
    for (auto _ : State)
    {
        const FClock::time_point Start = FClock::now();
        TickBarrels();
        const FClock::time_point Middle = FClock::now();
        StepBullets();
        const FClock::time_point End = FClock::now();
        State.PauseTiming();
        GBarrelSeconds += std::chrono::duration<double>(Middle - Start).count();
        GBulletSeconds += std::chrono::duration<double>(End - Middle).count();
        Compact();
        ++GFrames;
        State.ResumeTiming();
    }
    const double Frames = static_cast<double>(GFrames - FramesBefore);
    State.counters["shots_per_frame"] = Frames > 0 ? static_cast<double>(GShots - ShotsBefore) / Frames : 0.0;
    State.counters["steps_per_frame"] = Frames > 0 ? static_cast<double>(GSteps - StepsBefore) / Frames : 0.0;
}

BENCHMARK(BM_BarrelsThenBullets)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    GWorld = CreatePlayingWorld();
    BuildScene();
    // Two seconds of fire: the first bullets have reached the wall and the pool is in use.
    for (int32 Warm = 0; Warm < 120; ++Warm)
    {
        TickBarrels();
        StepBullets();
        Compact();
    }
    GShots = GSteps = 0;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (GFrames > 0 && GBulletSeconds > 0.0)
    {
        const double Frames = static_cast<double>(GFrames);
        std::printf("%d barrels at %.0f rounds/s, %.1f shots and %.0f bullet steps per frame: barrel ticks %.1f us, bullet steps %.1f us per frame; "
                    "ratio %.3f (target at most 0.10)\n",
            NumBarrels, RoundsPerSecond, static_cast<double>(GShots) / Frames, static_cast<double>(GSteps) / Frames, 1e6 * GBarrelSeconds / Frames,
            1e6 * GBulletSeconds / Frames, GBarrelSeconds / GBulletSeconds);
    }
    UWorld::DestroyWorld(GWorld);
    FEngineLoop::Exit();
    return 0;
}
