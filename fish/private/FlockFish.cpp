/*
 * Steers one fish of a school. Overlap events of its sphere sort nearby actors into enemies, prey
 * and friends; each tick drops those that are gone, keeps the fish in its box, chooses a state
 * from the first enemy or prey, and lets that state call back into the steering methods. These do
 * not move the fish themselves: they leave a rotation in TargetRotation and a step in MoveOffset,
 * which Tick applies near its end. Setup has to run before any steering, because the seek box, the
 * separation distance and the trace length come from it.
 */
#include "FlockFish.h"

#include "FishManager.h"
#include "FishRandom.h"
#include "core/math/Color.h"
#include "core/math/RotationMatrix.h"
#include "object/Reflection.h"
#include "physics/CollisionQueryParams.h"
#include "physics/CollisionResponseParams.h"
#include "world/DebugDraw.h"
#include "world/GameplayStatics.h"
#include "world/HitResult.h"
#include "world/SphereComponent.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <cmath>

namespace
{
constexpr float InteractionRadius = 10.f;           // cm, the sphere's radius before scale
constexpr float CatchRadius = 1000.f;               // cm between fish and prey for a catch
constexpr float NormaliseThresholdSquared = 1.e-8f; // cm²; shorter vectors are left as they are
constexpr float MaxAvoidPush = 1.e6f;               // largest size of one avoidance component (normalised anyway)

/// V normalised when its squared length exceeds the threshold, else V unchanged.
FVector NormalisedIfLong(const FVector& V)
{
    const float SizeSquared = V.SizeSquared();
    // The threshold equals a length of 0.0001 cm, so a zero vector comes back as zero instead of
    // being divided by its own length.
    return SizeSquared > NormaliseThresholdSquared ? V * (1.f / FMath::Sqrt(SizeSquared)) : V;
}

/// −(mean offset to the taken neighbours), normalised, × Distance; zero when none is taken.
FVector SeparationFrom(const FVector& Sum, int32 Count, float Distance)
{
    if (Count == 0)
    {
        return FVector::ZeroVector;
    }
    // Neighbours at offsets (10, 0, 0) and (30, 0, 0) have the mean (20, 0, 0); with a Distance of
    // 50 the result is (-50, 0, 0). Only the direction of the mean counts, not how near the
    // neighbours are.
    return NormalisedIfLong(-(Sum / static_cast<float>(Count))) * Distance;
}

/// One component of the avoidance vector: away from the obstacle along the axis. Every
/// component has the size |Multiplier / Distance|, so above MaxAvoidPush only the direction
/// counts; at the obstacle itself (a zero distance) that size stands in for the infinite one.
float AvoidComponent(bool bObstacleAbove, bool bObstacleBelow, float Distance, float Multiplier)
{
    // This is Multiplier / Distance: a distance of 50 with a multiplier of 100 gives 2.
    const float Push = 1.f / (Distance / Multiplier);
    // A zero distance gives infinity, which the clamp brings down to MaxAvoidPush. Zero distance
    // with a zero multiplier gives a NaN, which the clamp could not handle, so it counts as no
    // push.
    const float Bounded = std::isnan(Push) ? 0.f : FMath::Clamp(Push, -MaxAvoidPush, MaxAvoidPush);
    if (bObstacleAbove)
    {
        return -Bounded;
    }
    if (bObstacleBelow)
    {
        return Bounded;
    }
    return 0.f;
}

/// Current moved toward Target by the fraction Rate of the gap; the fraction is kept in [0, 1],
/// so that a large or negative rate cannot overshoot or push the speed away without bound.
float ApproachSpeed(float Current, float Target, float Rate)
{
    // From 100 toward 200 at a rate of 0.25 the result is 125; a rate of 1 or more lands on the
    // target.
    return Current + FMath::Clamp(Rate, 0.f, 1.f) * (Target - Current);
}

/// Removes every entry of Actor (alive or being destroyed); true when there was one.
bool RemoveActor(TArray<TWeakObjectPtr<AActor>>& List, const AActor* Actor)
{
    return List.RemoveAll([Actor](const TWeakObjectPtr<AActor>& Entry) { return Entry.GetEvenIfPendingKill() == Actor; }) > 0;
}

void ForgetGone(TArray<TWeakObjectPtr<AActor>>& List)
{
    List.RemoveAll([](const TWeakObjectPtr<AActor>& Entry) { return !Entry.IsValid(); });
}
} // namespace

UClass* AFlockFish::StaticClass()
{
    static UClass* Class = DefineClass<AFlockFish>("/Script/FishPlugin", "FlockFish", CLASS_None, [](TClassBuilder<AFlockFish>& B) {
        using namespace Reflect;
        B.Property("FishInteractionSphere", &AFlockFish::FishInteractionSphere, Visible);
        B.Property("bIsLeader", &AFlockFish::bIsLeader, Edit);
        B.Property("EnemyTypes", &AFlockFish::EnemyTypes, Edit);
        B.Property("PreyTypes", &AFlockFish::PreyTypes, Edit);
        B.Property("NeighborType", &AFlockFish::NeighborType, Edit);
        B.Property("FollowDist", &AFlockFish::FollowDist, Edit);
        B.Property("Speed", &AFlockFish::Speed, Edit);
        B.Property("MaxSpeed", &AFlockFish::MaxSpeed, Edit);
        B.Property("TurnSpeed", &AFlockFish::TurnSpeed, Edit);
        B.Property("TurnFrequency", &AFlockFish::TurnFrequency, Edit);
        B.Property("HungerResetTime", &AFlockFish::HungerResetTime, Edit);
        B.Property("DistanceBehindSpeedUpRange", &AFlockFish::DistanceBehindSpeedUpRange, Edit);
        B.Property("SeparationDistanceMultiplier", &AFlockFish::SeparationDistanceMultiplier, Edit);
        B.Property("FleeDistanceMultiplier", &AFlockFish::FleeDistanceMultiplier, Edit);
        B.Property("FleeAccelerationMultiplier", &AFlockFish::FleeAccelerationMultiplier, Edit);
        B.Property("ChaseAccelerationMultiplier", &AFlockFish::ChaseAccelerationMultiplier, Edit);
        B.Property("SeekDecelerationMultiplier", &AFlockFish::SeekDecelerationMultiplier, Edit);
        B.Property("AvoidForceMultiplier", &AFlockFish::AvoidForceMultiplier, Edit);
        B.Property("AvoidanceForce", &AFlockFish::AvoidanceForce, Edit);
        B.Property("PlayerType", &AFlockFish::PlayerType, Edit);
        B.Property("UnderwaterMin", &AFlockFish::UnderwaterMin, Edit);
        B.Property("UnderwaterMax", &AFlockFish::UnderwaterMax, Edit);
        B.Property("CustomZSeekMin", &AFlockFish::CustomZSeekMin, Edit);
        B.Property("CustomZSeekMax", &AFlockFish::CustomZSeekMax, Edit);
        B.Property("NumNeighborsToEvaluate", &AFlockFish::NumNeighborsToEvaluate, Edit);
        B.Property("UpdateEveryTick", &AFlockFish::UpdateEveryTick, Edit);
        B.Property("DebugMode", &AFlockFish::DebugMode, Edit);
        B.Property("BaseMesh", &AFlockFish::BaseMesh, ReadWrite);
        B.Function("OnBeginOverlap", &AFlockFish::OnBeginOverlap, BindOnly,
            {"ActivatedComponent", "OtherActor", "OtherComponent", "OtherBodyIndex", "bFromSweep", "SweepResult"});
        B.Function("OnEndOverlap", &AFlockFish::OnEndOverlap, BindOnly, {"ActivatedComponent", "OtherActor", "OtherComponent", "OtherBodyIndex"});
    });
    return Class;
}

AFlockFish::AFlockFish()
{
    BaseMesh = CreateDefaultSubobject<UStaticMeshComponent>("FishMesh");
    SetRootComponent(BaseMesh);
    FishInteractionSphere = CreateDefaultSubobject<USphereComponent>("FishInteractionSphere");
    FishInteractionSphere->SetSphereRadius(InteractionRadius, true);
    FishInteractionSphere->SetupAttachment(BaseMesh);
    FishInteractionSphere->OnComponentBeginOverlap.AddDynamic(this, &AFlockFish::OnBeginOverlap);
    FishInteractionSphere->OnComponentEndOverlap.AddDynamic(this, &AFlockFish::OnEndOverlap);
}

AFlockFish::~AFlockFish() = default;

float AFlockFish::GetInteractionRadius() const
{
    return FishInteractionSphere ? FishInteractionSphere->GetScaledSphereRadius() : 0.f;
}

FVector AFlockFish::GetForward() const
{
    // Without a root component the fish counts as facing along +X, so callers still get a unit
    // vector.
    return RootComponent ? RootComponent->GetForwardVector() : FVector(1.f, 0.f, 0.f);
}

FRotator AFlockFish::GetCurrentRotation() const
{
    return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

// ---- Overlaps ----

void AFlockFish::OnBeginOverlap(UPrimitiveComponent* /*ActivatedComponent*/, AActor* OtherActor, UPrimitiveComponent* /*OtherComponent*/,
    int32 /*OtherBodyIndex*/, bool /*bFromSweep*/, const FHitResult& /*SweepResult*/)
{
    if (!OtherActor)
    {
        return;
    }
    UClass* OtherClass = OtherActor->GetClass();
    // The order of the tests decides where an actor goes, and it goes into one list at most: a
    // class named in both EnemyTypes and PreyTypes counts as an enemy. The class itself is
    // compared, so a subclass of a listed type does not match.
    if (EnemyTypes.Contains(OtherClass))
    {
        NearbyEnemies.Add(OtherActor);
    }
    else if (PreyTypes.Contains(OtherClass))
    {
        // A leader of our own kind is never prey.
        const AFlockFish* OtherFish = Cast<AFlockFish>(OtherActor);
        // This matters when PreyTypes names the fish's own class: its leaders then end up in no
        // list at all, and its other members become prey instead of friends.
        if (!(OtherClass == GetClass() && OtherFish && OtherFish->bIsLeader))
        {
            NearbyPrey.Add(OtherActor);
        }
    }
    else if (OtherClass == GetClass())
    {
        NearbyFriends.Add(OtherActor);
    }
}

void AFlockFish::OnEndOverlap(
    UPrimitiveComponent* /*ActivatedComponent*/, AActor* OtherActor, UPrimitiveComponent* /*OtherComponent*/, int32 /*OtherBodyIndex*/)
{
    if (!OtherActor)
    {
        return;
    }
    // Since OnBeginOverlap files an actor in one list at most, the search stops at the first list
    // that held it.
    if (!RemoveActor(NearbyEnemies, OtherActor) && !RemoveActor(NearbyPrey, OtherActor))
    {
        RemoveActor(NearbyFriends, OtherActor);
    }
}

void AFlockFish::ForgetDestroyedActors()
{
    ForgetGone(NearbyEnemies);
    ForgetGone(NearbyPrey);
    ForgetGone(NearbyFriends);
}

// ---- Tick ----

void AFlockFish::Setup()
{
    SeekMax.X = UnderwaterMax.X;
    SeekMax.Y = UnderwaterMax.Y;
    SeekMin.X = UnderwaterMin.X;
    SeekMin.Y = UnderwaterMin.Y;
    // A maximum of exactly 0 means no custom range, and CustomZSeekMin is then ignored too. The
    // custom range governs where targets are drawn and where caught prey is put; KeepInBounds
    // still clamps the fish to the underwater limits.
    if (CustomZSeekMax != 0.f)
    {
        SeekMin.Z = CustomZSeekMin;
        SeekMax.Z = CustomZSeekMax;
    }
    else
    {
        SeekMin.Z = UnderwaterMin.Z;
        SeekMax.Z = UnderwaterMax.Z;
    }
    const float Radius = GetInteractionRadius();
    // Both lengths use the scaled radius and are not updated by later ticks. A radius of 30 cm
    // with a multiplier of 5 gives a separation of 150 cm and a trace of 60 cm.
    SeparationDistance = Radius * SeparationDistanceMultiplier;
    AvoidTraceLength = 2.f * Radius;

    TArray<AActor*> Found;
    UGameplayStatics::GetAllActorsOfClass(this, AFishManager::StaticClass(), Found);
    // With a manager present, the leader is the one assigned at spawning and the box follows the
    // manager. Otherwise the fish looks through the actors of NeighborType and takes the first
    // leader among them.
    if (Found.Num() > 0)
    {
        bHasManager = true;
        Manager = Found[0];
    }
    else
    {
        UGameplayStatics::GetAllActorsOfClass(this, NeighborType, Found);
        for (AActor* Actor : Found)
        {
            NeighborSearchResults.Add(Actor);
        }
        for (AActor* Actor : Found)
        {
            if (AFlockFish* Fish = Cast<AFlockFish>(Actor); Fish && Fish->bIsLeader)
            {
                Leader = Fish;
                break;
            }
        }
    }
    bSetupDone = true;
}

void AFlockFish::Tick(float DeltaSeconds)
{
    // Waiting for the first tick lets the spawner set the limits that Setup reads; SpawnFlocks
    // writes them only after SpawnActor has returned.
    if (!bSetupDone)
    {
        Setup();
    }
    // Has to come before ChooseState, which takes entry 0 of the enemy or prey list as its target.
    ForgetDestroyedActors();
    if (DebugMode)
    {
        const FVector Location = GetActorLocation();
        DrawDebugLine(GetWorld(), Location, Location + GetForward() * AvoidTraceLength, FColor::Green);
    }
    // Recentres the seek box on the manager before a new target may be drawn from it below.
    KeepInBounds();
    // The timer runs only while the fish is full. Once it reaches HungerResetTime, ChooseState can
    // pick a chase again in this same tick.
    if (bIsFull)
    {
        HungerTimer += DeltaSeconds;
        if (HungerTimer >= HungerResetTime)
        {
            HungerTimer = 0.f;
            bIsFull = false;
        }
    }
    // TurnTimer also grows while PicksOwnTargets is false, so a fish for which it turns true after
    // TurnFrequency seconds or more draws a target at once.
    if (TurnTimer >= TurnFrequency && PicksOwnTargets())
    {
        PickRandomTarget();
        TurnTimer = 0.f;
    }
    TurnTimer += DeltaSeconds;
    UpdateTimer += DeltaSeconds;

    // The state object is made anew each tick, so it cannot carry anything over to the next one;
    // whatever must last, such as speed and timers, belongs in the fish.
    ChooseState();
    if (UpdateEveryTick == 0.f)
    {
        CurrentState->Update(DeltaSeconds);
    }
    else if (UpdateTimer >= UpdateEveryTick)
    {
        // With an interval of 0.1 s and frames of 0.04 s, a timer starting at zero gets here on
        // the third tick, at 0.12 s. The state receives the frame's own time step, not the time
        // gathered, because MoveOffset is one frame's movement and is applied again in each tick
        // until the next update.
        CurrentState->Update(DeltaSeconds);
        UpdateTimer = 0.f;
    }
    SetActorRotation(TargetRotation);
    // The offset is in world space, so the rotation set just before does not bend it.
    AddActorWorldOffset(MoveOffset);
    Super::Tick(DeltaSeconds);
}

void AFlockFish::ChooseState()
{
    // Enemies outrank prey, and prey counts only while the fish is hungry. The target is the first
    // entry of the list, not the nearest actor.
    if (NearbyEnemies.Num() > 0)
    {
        CurrentState = std::make_unique<FFishFleeState>(this, NearbyEnemies[0].Get());
    }
    else if (NearbyPrey.Num() > 0 && !bIsFull)
    {
        CurrentState = std::make_unique<FFishChaseState>(this, NearbyPrey[0].Get());
    }
    else
    {
        CurrentState = std::make_unique<FFishSeekState>(this);
    }
}

void AFlockFish::KeepInBounds()
{
    const AActor* TheManager = Manager.Get();
    // Without a live manager the fish is not confined, and the seek box keeps its last values.
    if (!bHasManager || !TheManager)
    {
        return;
    }
    const FVector M = TheManager->GetActorLocation();
    // Only X and Y follow the manager; the depth limits stay as they were set.
    SeekMax.X = M.X + BoxHalfSize;
    SeekMin.X = M.X - BoxHalfSize;
    SeekMax.Y = M.Y + BoxHalfSize;
    SeekMin.Y = M.Y - BoxHalfSize;

    // Out of the top or bottom: back to that face. Out of a side: in again at the opposite one.
    FVector P = GetActorLocation();
    if (P.Z > UnderwaterMax.Z)
    {
        P.Z = UnderwaterMax.Z;
    }
    else if (P.Z < UnderwaterMin.Z)
    {
        P.Z = UnderwaterMin.Z;
    }
    // With the manager at X = 0 and a half size of 1000, a fish at X = 1005 reappears at X =
    // -1000. Its rotation is untouched, so it swims on in the same direction.
    if (P.X > SeekMax.X)
    {
        P.X = SeekMin.X;
    }
    else if (P.X < SeekMin.X)
    {
        P.X = SeekMax.X;
    }
    if (P.Y > SeekMax.Y)
    {
        P.Y = SeekMin.Y;
    }
    else if (P.Y < SeekMin.Y)
    {
        P.Y = SeekMax.Y;
    }
    SetActorLocation(P);
}

void AFlockFish::PickRandomTarget()
{
    TargetLocation.Z = FishRandom::InRange(SeekMin.Z, SeekMax.Z);
    TargetLocation.Y = FishRandom::InRange(SeekMin.Y, SeekMax.Y);
    TargetLocation.X = FishRandom::InRange(SeekMin.X, SeekMax.X);
}

// ---- Steering ----

void AFlockFish::TurnToward(const FVector& D, float DeltaSeconds)
{
    // Only the direction of D matters here, so callers may pass a vector of whatever length their
    // sum gives.
    const FRotator Desired = FRotationMatrix::MakeFromX(D).Rotator();
    TargetRotation = FMath::RInterpTo(GetCurrentRotation(), Desired, DeltaSeconds, TurnSpeed);
}

void AFlockFish::MoveForward(float DeltaSeconds)
{
    // Uses the rotation the fish has now, not TargetRotation, which Tick applies later. The step
    // therefore trails the turn, and calling this before or after TurnToward makes no difference.
    // At a speed of 300 and a time step of 0.02 s the step is 6 cm.
    MoveOffset = GetForward() * (DeltaSeconds * CurrentSpeed);
}

void AFlockFish::SteerAsLeader(float DeltaSeconds)
{
    // Lets a fish that was fleeing or chasing slow down gradually: a time step of 0.02 s with a
    // multiplier of 1 closes 2% of the gap to Speed.
    CurrentSpeed = ApproachSpeed(CurrentSpeed, Speed, DeltaSeconds * SeekDecelerationMultiplier);
    // The way to the target is not normalised, so the same avoidance vector bends the course more
    // the nearer the target is.
    TurnToward(TargetLocation - GetActorLocation() + AvoidObstacles(), DeltaSeconds);
    MoveForward(DeltaSeconds);
}

void AFlockFish::SteerAsFollower(float DeltaSeconds)
{
    const AFlockFish* TheLeader = Leader.Get();
    // A follower whose leader is unset or gone swims toward its own TargetLocation.
    if (!TheLeader)
    {
        SteerAsLeader(DeltaSeconds);
        return;
    }
    const FVector S = FollowerSeparation();
    // The leader's last step shows its heading. For a step of (0, 5, 0) and a FollowDist of 200
    // this gives (0, -200, 0), a point 200 cm behind it; a leader that has not moved gives zero.
    const FVector Behind = NormalisedIfLong(-TheLeader->MoveOffset) * FollowDist;
    const FVector T = TheLeader->GetActorLocation() + Behind + S + AvoidObstacles();
    const FVector D = T - GetActorLocation();
    // A follower too far behind speeds up toward MaxSpeed and settles back to Speed once it is
    // within range.
    const float AimSpeed = GetDistanceTo(TheLeader) > DistanceBehindSpeedUpRange ? MaxSpeed : Speed;
    CurrentSpeed = ApproachSpeed(CurrentSpeed, AimSpeed, DeltaSeconds);
    MoveForward(DeltaSeconds);
    TurnToward(D, DeltaSeconds);
}

void AFlockFish::Catch(AActor* Prey)
{
    if (GetDistanceTo(Prey) < CatchRadius)
    {
        const float Y = FishRandom::InRange(SeekMin.Y, SeekMax.Y);
        const float X = FishRandom::InRange(SeekMin.X, SeekMax.X);
        const float Z = 0.5f * (SeekMin.Z + SeekMax.Z);
        // The prey is not destroyed but moved to a random X and Y in the seek box at middle depth:
        // limits of -500 and -100 put it at -300. The move can set off other code, so callers must
        // look the prey up again afterwards.
        Prey->SetActorLocation(FVector(X, Y, Z));
        // Keeps ChooseState from starting another chase until the hunger timer in Tick has run
        // out.
        bIsFull = true;
    }
}

void AFlockFish::Chase(AActor* Prey, float DeltaSeconds)
{
    CurrentSpeed = ApproachSpeed(CurrentSpeed, MaxSpeed, DeltaSeconds * ChaseAccelerationMultiplier);
    MoveForward(DeltaSeconds);
    const FVector S = ChaseSeparation();
    // The separation shifts the aim point away from nearby friends, so fish after the same prey do
    // not all head for one spot.
    TurnToward(Prey->GetActorLocation() + S - GetActorLocation() + AvoidObstacles(), DeltaSeconds);
}

void AFlockFish::Flee(AActor* Enemy, float DeltaSeconds)
{
    CurrentSpeed = ApproachSpeed(CurrentSpeed, MaxSpeed, DeltaSeconds * FleeAccelerationMultiplier);
    MoveForward(DeltaSeconds);
    // Fish minus enemy points straight away from the enemy: with the fish at X = 40 and the enemy
    // at X = 100, the X part is -60.
    TurnToward(GetActorLocation() - Enemy->GetActorLocation() + AvoidObstacles(), DeltaSeconds);
}

FVector AFlockFish::ChaseSeparation() const
{
    const FVector L = GetActorLocation();
    FVector Sum = FVector::ZeroVector;
    int32 Count = 0;
    // The limit applies to list positions, so 5 takes indices 0 to 4 and 0 takes none, which makes
    // the separation zero.
    for (int32 Index = 0; static_cast<float>(Index) < NumNeighborsToEvaluate && Index < NearbyFriends.Num(); ++Index)
    {
        if (const AActor* Neighbour = NearbyFriends[Index].Get())
        {
            Sum += Neighbour->GetActorLocation() - L;
            ++Count;
        }
    }
    return SeparationFrom(Sum, Count, SeparationDistance);
}

FVector AFlockFish::FollowerSeparation() const
{
    const FVector L = GetActorLocation();
    FVector Sum = FVector::ZeroVector;
    int32 Count = 0;
    for (int32 Index = 0; Index < NearbyFriends.Num(); ++Index)
    {
        if (const AActor* Neighbour = NearbyFriends[Index].Get())
        {
            Sum += Neighbour->GetActorLocation() - L;
            ++Count;
        }
        // The test comes after the entry has been used, so a limit of 5 takes indices 0 to 5, six
        // friends. Index 0 is exempt, so a limit of 0 takes the whole list.
        if (Index != 0 && static_cast<float>(Index) == NumNeighborsToEvaluate)
        {
            break;
        }
    }
    return SeparationFrom(Sum, Count, SeparationDistance);
}

FVector AFlockFish::AvoidObstacles() const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return FVector::ZeroVector;
    }
    static const FName TraceTag("Collision param");
    const FVector L = GetActorLocation();
    const FCollisionQueryParams Params(TraceTag, true, nullptr);
    FHitResult Hit;
    if (!World->LineTraceSingleByChannel(
            Hit, L, L + GetForward() * AvoidTraceLength, ECC_GameTraceChannel4, Params, FCollisionResponseParams::DefaultResponseParam))
    {
        return FVector::ZeroVector;
    }
    const FVector I = Hit.ImpactPoint;
    const float D = (L - I).Size();
    const float R = GetInteractionRadius();
    // X and Y react to whichever side the hit lies on, while Z reacts only when it is more than
    // the interaction radius above or below the fish, so an obstacle straight ahead causes no
    // climb or dive.
    const FVector V(AvoidComponent(I.X > L.X, I.X < L.X, D, AvoidForceMultiplier), AvoidComponent(I.Y > L.Y, I.Y < L.Y, D, AvoidForceMultiplier),
        AvoidComponent(I.Z > L.Z + R, I.Z < L.Z - R, D, AvoidForceMultiplier));
    // A hit at offset (30, -40, 0) is 50 cm away; with a multiplier of 100, V is (-2, 2, 0), and
    // an AvoidanceForce of 1000 turns that into about (-707, 707, 0).
    return NormalisedIfLong(V) * AvoidanceForce;
}
