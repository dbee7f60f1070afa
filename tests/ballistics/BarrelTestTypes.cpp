/*
 * Supplies the rounds, the recording barrel, the gun and the ready-made world that barrel tests
 * run on. FBarrelRig spawns a gun, loads its barrel with one round class and hooks counters to the
 * barrel's events; a test then ticks the world and reads the counters and logs. Flights is static
 * and the bullet pools are reached through class default objects, so both outlast a world, and the
 * rig clears them when it goes.
 */
#include "BarrelTestTypes.h"

#include "object/Reflection.h"

namespace
{
constexpr const char* Package = "/Script/BallisticsTests";
} // namespace

std::vector<FFlightRecord> ABarrelTestRound::Flights;

UClass* ABarrelTestRound::StaticClass()
{
    // The class is defined on the first call and reused afterwards. The empty builder callback
    // registers no members of its own.
    static UClass* Class = DefineClass<ABarrelTestRound>(Package, "BarrelTestRound", CLASS_None, [](TClassBuilder<ABarrelTestRound>&) {});
    return Class;
}

ABarrelTestRound::ABarrelTestRound()
{
    DoFirstStepImmediately = false;
    MuzzleVelocityMin = 50000.f;
    MuzzleVelocityMax = 70000.f;
    Mass = 0.01f;
}

void ABarrelTestRound::BeginPlay()
{
    // Logged before the base class runs, so the record holds the state the round was given and not
    // what the base makes of it. GetClass() lets derived rounds log under their own class.
    Flights.push_back({GetClass(), GetActorLocation(), Velocity, GetOwner(), GetInstigator(), GetWorld()});
    Super::BeginPlay();
}

UClass* ABarrelTestRoundB::StaticClass()
{
    static UClass* Class = DefineClass<ABarrelTestRoundB>(Package, "BarrelTestRoundB", CLASS_None, [](TClassBuilder<ABarrelTestRoundB>&) {});
    return Class;
}

UClass* ABarrelTestPellets::StaticClass()
{
    static UClass* Class = DefineClass<ABarrelTestPellets>(Package, "BarrelTestPellets", CLASS_None, [](TClassBuilder<ABarrelTestPellets>&) {});
    return Class;
}

ABarrelTestPellets::ABarrelTestPellets()
{
    // The base constructor has already run, so mass, muzzle velocities and the delayed first step
    // are those of ABarrelTestRound.
    Shotgun = true;
    ShotCount = 4;
}

UClass* UBarrelProbe::StaticClass()
{
    static UClass* Class = DefineClass<UBarrelProbe>(Package, "BarrelProbe", CLASS_None, [](TClassBuilder<UBarrelProbe>&) {});
    return Class;
}

void UBarrelProbe::ApplyRecoil_Implementation(UPrimitiveComponent* Component, FVector InLocation, FVector Impulse)
{
    // Recorded ahead of the base call, which still applies, so the probe observes the recoil
    // without replacing it.
    Recoils.push_back({Component, InLocation, Impulse});
    Super::ApplyRecoil_Implementation(Component, InLocation, Impulse);
}

void UBarrelProbe::ClientAim_Implementation(FVector_NetQuantize NewLocation, FVector_NetQuantizeNormal NewAim)
{
    ++ClientAimsReceived;
    Super::ClientAim_Implementation(NewLocation, NewAim);
}

UClass* ABarrelTestGun::StaticClass()
{
    static UClass* Class = DefineClass<ABarrelTestGun>(Package, "BarrelTestGun", CLASS_None, [](TClassBuilder<ABarrelTestGun>&) {});
    return Class;
}

ABarrelTestGun::ABarrelTestGun()
{
    bReplicates = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Barrel = CreateDefaultSubobject<UBarrelProbe>("Barrel");
    Barrel->SetupAttachment(Root);
}

FBarrelRig::FBarrelRig()
{
    ABarrelTestRound::Flights.clear();
    World = UWorld::CreateWorld(EWorldType::Game);
    World->InitWorld();
    World->BeginPlay();
    World->SetGravityZ(0.f);
    // Spawned after the world has begun play and lost its gravity, so the gun never exists in a
    // half-prepared world.
    Gun = World->SpawnActor<ABarrelTestGun>(ABarrelTestGun::StaticClass(), FVector(0.f, 0.f, 100.f), FRotator::ZeroRotator);
    Barrel = Gun->Barrel;
    Barrel->Ammo = {ABarrelTestRound::StaticClass()};
    Count(Barrel);
}

FBarrelRig::~FBarrelRig()
{
    // The world goes first, then the pools and the flight log, which still refer to its actors.
    UWorld::DestroyWorld(World);
    ResetBarrelTestPools();
    ABarrelTestRound::Flights.clear();
}

void FBarrelRig::Tick(float DeltaSeconds, int32 Frames)
{
    for (int32 Frame = 0; Frame < Frames; ++Frame)
    {
        World->Tick(DeltaSeconds);
    }
}

void FBarrelRig::Count(ULXBarrel* Target)
{
    // The handlers capture this rig by pointer, so it must stay at its address for as long as
    // Target can fire events.
    Target->ShotFired.Add(Target, [this] { ++Shots; });
    Target->ReadyToShoot.Add(Target, [this] { ++Ready; });
    Target->AmmoDepleted.Add(Target, [this] { ++Depleted; });
}

void ResetBarrelTestPools()
{
    for (UClass* Class : {ABarrelTestRound::StaticClass(), ABarrelTestRoundB::StaticClass(), ABarrelTestPellets::StaticClass()})
    {
        // GetPool() hands out a const reference, hence the cast. Each class is emptied through its
        // own default object.
        const_cast<TArray<TWeakObjectPtr<ALXBullet>>&>(Class->GetDefaultObject<ALXBullet>()->GetPool()).Reset();
    }
}
