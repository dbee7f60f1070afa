#pragma once

// Flights of a bullet class without a bullet: the hit prediction and the aim solver of a
// barrel, on explicit inputs. Both fly the class default object's UpdateVelocity with the
// mean of the velocities at the start and end of each step.

#include "core/Array.h"
#include "core/math/Vector.h"

class AActor;
class ALXBullet;
class UClass;
class USceneComponent;
class UWorld;

namespace LXBarrelPrediction
{
/// Miss distance the aim solver reports when the flight never reached the target plane.
inline constexpr float NoSolution = 1e17f;

/// The default object of BulletClass when it names a bullet class, else null.
const ALXBullet* BulletDefaults(UClass* BulletClass);

/// The mean muzzle speed of a shot, world units/s: the class's mean times the barrel's mean multiplier.
float MeanMuzzleSpeed(const ALXBullet& Bullet, float MultiplierMin, float MultiplierMax);

/// AdditionalVelocity plus InheritVelocity times the velocity at At (world space) of Parent,
/// when Parent is a primitive component that simulates physics; world units/s.
FVector BaseVelocity(const FVector& AdditionalVelocity, float InheritVelocity, const USceneComponent* Parent, const FVector& At);

/// What a prediction flies.
struct FFlight
{
    const ALXBullet* Bullet = nullptr; // class default object: velocity update and trace settings
    UWorld* World = nullptr;           // traced against and passed to UpdateVelocity; may be null
    FVector Start;                     // world space, cm
    FVector Velocity;                  // launch velocity, world units/s
    float MaxTime = 0.f;               // s
    float Step = 0.f;                  // s per step
};

/// Where a predicted flight ended.
struct FPredictedHit
{
    bool bHit = false;       // a trace blocked
    FVector Location;        // world space: the hit, or the end of the last step
    float Time = 0.f;        // s from the start; MaxTime without a hit
    AActor* Actor = nullptr; // the actor hit
};

/// Flies Flight step by step, tracing each step on the bullet's channel; SafeOwner is ignored
/// when the bullet launches safely, IgnoredActors always. Trajectory gets the start of every
/// step flown and, after a hit, the hit location.
void PredictHit(
    const FFlight& Flight, const AActor* SafeOwner, const TArray<AActor*>& IgnoredActors, FPredictedHit& Out, TArray<FVector>& Trajectory);

/// What the aim solver flies.
struct FAimProblem
{
    const ALXBullet* Bullet = nullptr; // class default object: velocity update
    UWorld* World = nullptr;           // passed to UpdateVelocity; may be null
    FVector Start;                     // world space, cm
    FVector TargetLocation;            // world space, cm
    FVector TargetVelocity;            // world units/s, constant
    float Speed = 0.f;                 // muzzle speed, world units/s
    FVector BaseVelocity;              // added to every launch, world units/s
    float MaxTime = 0.f;               // s per flight
    float Step = 0.f;                  // s per step
    int32 NumIterations = 0;           // flights, each correcting the aim
};

/// The solver's outputs; it writes only what it reaches, so they start as the caller's.
struct FAimSolution
{
    FVector AimDirection;                  // unit, world space
    FVector PredictedTargetLocation;       // the target after the flight time, world space
    FVector PredictedIntersectionLocation; // where the relative flight crossed the target plane
    float PredictedFlightTime = 0.f;       // s
    float Error = 0.f;                     // cm from the crossing to the target, NoSolution on failure
};

/// Solves for the aim that meets a target moving at a constant velocity.
void SolveAim(const FAimProblem& Problem, FAimSolution& InOut);
} // namespace LXBarrelPrediction
