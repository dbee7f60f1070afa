/*
 * Predicts where a barrel's shot would end and which direction meets a moving target, without
 * spawning a bullet. The barrel methods gather the component's state and a bullet class into a
 * plain struct, pass it to the stepping functions in the namespace and copy the results to their
 * output references. Nothing is kept between calls, and an unsuitable bullet class ends a call
 * with the outputs untouched.
 */
#include "LXBarrelPrediction.h"

#include "LXBarrel.h"
#include "LXBullet.h"
#include "core/math/Plane.h"
#include "core/math/Quat.h"
#include "physics/CollisionQueryParams.h"
#include "physics/CollisionResponseParams.h"
#include "world/HitResult.h"
#include "world/PrimitiveComponent.h"
#include "world/World.h"

namespace LXBarrelPrediction
{
// Null is the signal on which the barrel methods return early. Settings come from the class, so
// changes made to a spawned bullet do not show in a prediction.
const ALXBullet* BulletDefaults(UClass* BulletClass)
{
    if (!BulletClass || !BulletClass->IsChildOf(ALXBullet::StaticClass()))
    {
        return nullptr;
    }
    return BulletClass->GetDefaultObject<ALXBullet>();
}

// Both ranges are reduced to their midpoints before multiplying, so repeated predictions agree.
// Speeds of 800 to 1000 with multipliers of 0.9 to 1.2 give 900 * 1.05 = 945.
float MeanMuzzleSpeed(const ALXBullet& Bullet, float MultiplierMin, float MultiplierMax)
{
    const float Mean = Bullet.MuzzleVelocityMin + (Bullet.MuzzleVelocityMax - Bullet.MuzzleVelocityMin) * 0.5f;
    const float Multiplier = MultiplierMin + (MultiplierMax - MultiplierMin) * 0.5f;
    return Mean * Multiplier;
}

FVector BaseVelocity(const FVector& AdditionalVelocity, float InheritVelocity, const USceneComponent* Parent, const FVector& At)
{
    FVector Result = AdditionalVelocity;
    const UPrimitiveComponent* Body = Cast<UPrimitiveComponent>(Parent);
    // A null parent fails the cast, and a body moved without simulation adds nothing. The velocity
    // is taken at the point, so a spinning body contributes its rotation too: 200 units/s there
    // with InheritVelocity 0.5 adds 100.
    if (Body && Body->IsSimulatingPhysics())
    {
        Result += Body->GetPhysicsLinearVelocityAtPoint(At) * InheritVelocity;
    }
    return Result;
}

void PredictHit(const FFlight& Flight, const AActor* SafeOwner, const TArray<AActor*>& IgnoredActors, FPredictedHit& Out, TArray<FVector>& Trajectory)
{
    const ALXBullet& Bullet = *Flight.Bullet;
    Trajectory.Reset();
    FVector Location = Flight.Start;
    FVector Velocity = Flight.Velocity;

    // Without time to fly, or without a step that advances it, nothing is flown.
    if (Flight.MaxTime > 0.f && Flight.Step > 0.f)
    {
        FCollisionQueryParams Params;
        Params.bTraceComplex = Bullet.TraceComplex;
        Params.bReturnPhysicalMaterial = true;
        Params.bFindInitialOverlaps = true;
        if (Bullet.SafeLaunch)
        {
            Params.AddIgnoredActor(SafeOwner);
        }
        Params.AddIgnoredActors(IgnoredActors);
        const FCollisionResponseParams Responses(ECR_Block);
        const ECollisionChannel Channel = Bullet.TraceChannel;

        float Time = 0.f;
        for (;;)
        {
            const FVector NewVelocity = Bullet.UpdateVelocity(Flight.World, Location, Velocity, Flight.Step);
            // Averaging the two velocities keeps constant acceleration exact: from rest under -980
            // over 0.1 s the new velocity is -98, the mean -49 and the drop 4.9 cm, the same as
            // half g t squared.
            const FVector End = Location + ((Velocity + NewVelocity) * 0.5f) * Flight.Step;
            FHitResult Hit;
            if (Flight.World && Flight.World->LineTraceSingleByChannel(Hit, Location, End, Channel, Params, Responses))
            {
                Trajectory.Add(Hit.Location);
                Out.bHit = true;
                Out.Location = Hit.Location;
                // Hit.Time is the fraction of the traced segment: a hit halfway through a 0.1 s
                // step that began at 0.3 s is reported at 0.35 s.
                Out.Time = Time + Flight.Step * Hit.Time;
                Out.Actor = Hit.GetActor();
                return;
            }
            Trajectory.Add(Location);
            Location = End;
            Velocity = NewVelocity;
            const float Before = Time;
            Time += Flight.Step;
            // A step too small to move the summed time on would never reach MaxTime.
            if (Time >= Flight.MaxTime || Time == Before)
            {
                break;
            }
        }
    }
    Out.bHit = false;
    Out.Location = Location;
    Out.Time = Flight.MaxTime;
    Out.Actor = nullptr;
}

// Flies the current aim, finds where it crosses the plane through the target and turns the aim by
// the angle of the miss; each iteration repeats this with the corrected aim. Subtracting the
// target's velocity from each displacement lets the target stand still in the calculation.
void SolveAim(const FAimProblem& Problem, FAimSolution& InOut)
{
    const ALXBullet& Bullet = *Problem.Bullet;
    const FVector Start = Problem.Start;
    const FVector ToTarget = Problem.TargetLocation - Start;
    InOut.AimDirection = ToTarget.GetSafeNormal();
    if (Problem.NumIterations <= 0)
    {
        return;
    }

    // The flight is relative to the target, which stays on its plane.
    const FPlane TargetPlane(Problem.TargetLocation, InOut.AimDirection);
    for (int32 Iteration = 0; Iteration < Problem.NumIterations; ++Iteration)
    {
        // Written as negations so that NaN fails as well.
        if (!(Problem.MaxTime >= 0.f) || !(Problem.Step > 0.f))
        {
            InOut.Error = NoSolution;
            return;
        }
        FVector Position = Start;
        // The base velocity is added outside the aim, so the correction turns the muzzle part
        // alone and has to offset the rest.
        FVector Velocity = InOut.AimDirection * Problem.Speed + Problem.BaseVelocity;
        float Time = 0.f;
        FVector Crossing;
        FVector Delta;
        for (;;)
        {
            const FVector NewVelocity = Bullet.UpdateVelocity(Problem.World, Position, Velocity, Problem.Step);
            Delta = ((Velocity + NewVelocity) * 0.5f - Problem.TargetVelocity) * Problem.Step;
            // The segment reaches one step back as well as forward, so a plane at the joint of two
            // steps is still met.
            if (FMath::SegmentPlaneIntersection(Position - Delta, Position + Delta, TargetPlane, Crossing))
            {
                break;
            }
            Position += Delta;
            Velocity = NewVelocity;
            const float Before = Time;
            Time += Problem.Step;
            if (Time > Problem.MaxTime || Time == Before)
            {
                // A failure in a later iteration leaves the aim and predictions of the earlier one
                // in place, so Error must be checked before they are used.
                InOut.Error = NoSolution;
                return;
            }
        }

        InOut.PredictedIntersectionLocation = Crossing;
        // A crossing 50 cm below a target 1000 cm away turns the aim up by about 2.9 degrees.
        // Error and the predictions below describe the flight before this turn, not the corrected
        // aim.
        const FQuat Correction = FQuat::FindBetweenVectors(Crossing - Start, ToTarget);
        InOut.AimDirection = Correction.RotateVector(InOut.AimDirection).GetSafeNormal();
        InOut.Error = FVector::Dist(Crossing, Problem.TargetLocation);
        // Share of the step up to the crossing: 20 cm of an 80 cm displacement in a 0.1 s step
        // adds 0.025 s.
        const float InStep = Problem.Step * FVector::Dist(Position, Crossing) / Delta.Size();
        InOut.PredictedFlightTime = Time + InStep;
        // Where the target will be when the bullet arrives.
        InOut.PredictedTargetLocation = Problem.TargetLocation + Problem.TargetVelocity * InOut.PredictedFlightTime;
    }
}
} // namespace LXBarrelPrediction

void ULXBarrel::PredictHit(bool& Hit, FVector& HitLocation, float& HitTime, AActor*& HitActor, TArray<FVector>& Trajectory,
    TSubclassOf<ALXBullet> BulletClass, TArray<AActor*> IgnoredActors, float MaxTime, float Step) const
{
    PredictHitFromLocation(
        Hit, HitLocation, HitTime, HitActor, Trajectory, BulletClass, GetComponentLocation(), GetForwardVector(), IgnoredActors, MaxTime, Step);
}

void ULXBarrel::PredictHitFromLocation(bool& Hit, FVector& HitLocation, float& HitTime, AActor*& HitActor, TArray<FVector>& Trajectory,
    TSubclassOf<ALXBullet> BulletClass, FVector StartLocation, FVector AimDirection, TArray<AActor*> IgnoredActors, float MaxTime, float Step) const
{
    const ALXBullet* Bullet = LXBarrelPrediction::BulletDefaults(BulletClass);
    if (!Bullet)
    {
        return;
    }
    LXBarrelPrediction::FFlight Flight;
    Flight.Bullet = Bullet;
    Flight.World = GetWorld();
    Flight.Start = StartLocation;
    // Normalizing makes the length of AimDirection irrelevant to the speed; a zero direction
    // leaves just the base velocity.
    Flight.Velocity = AimDirection.GetSafeNormal() *
                          LXBarrelPrediction::MeanMuzzleSpeed(*Bullet, MuzzleVelocityMultiplierMin, MuzzleVelocityMultiplierMax) +
                      LXBarrelPrediction::BaseVelocity(AdditionalVelocity, InheritVelocity, GetAttachParent(), StartLocation);
    Flight.MaxTime = MaxTime;
    Flight.Step = Step;
    LXBarrelPrediction::FPredictedHit Result;
    LXBarrelPrediction::PredictHit(Flight, GetOwner(), IgnoredActors, Result, Trajectory);
    Hit = Result.bHit;
    HitLocation = Result.Location;
    HitTime = Result.Time;
    HitActor = Result.Actor;
}

void ULXBarrel::CalculateAimDirection(TSubclassOf<ALXBullet> BulletClass, FVector TargetLocation, FVector TargetVelocity, FVector& AimDirection,
    FVector& PredictedTargetLocation, FVector& PredictedIntersectionLocation, float& PredictedFlightTime, float& Error, float MaxTime, float Step,
    int32 NumIterations) const
{
    CalculateAimDirectionFromLocation(BulletClass, GetComponentLocation(), TargetLocation, TargetVelocity, AimDirection, PredictedTargetLocation,
        PredictedIntersectionLocation, PredictedFlightTime, Error, MaxTime, Step, NumIterations);
}

void ULXBarrel::CalculateAimDirectionFromLocation(TSubclassOf<ALXBullet> BulletClass, FVector StartLocation, FVector TargetLocation,
    FVector TargetVelocity, FVector& AimDirection, FVector& PredictedTargetLocation, FVector& PredictedIntersectionLocation,
    float& PredictedFlightTime, float& Error, float MaxTime, float Step, int32 NumIterations) const
{
    const ALXBullet* Bullet = LXBarrelPrediction::BulletDefaults(BulletClass);
    if (!Bullet)
    {
        return;
    }
    LXBarrelPrediction::FAimProblem Problem;
    Problem.Bullet = Bullet;
    Problem.World = GetWorld();
    Problem.Start = StartLocation;
    Problem.TargetLocation = TargetLocation;
    Problem.TargetVelocity = TargetVelocity;
    Problem.Speed = LXBarrelPrediction::MeanMuzzleSpeed(*Bullet, MuzzleVelocityMultiplierMin, MuzzleVelocityMultiplierMax);
    Problem.BaseVelocity = LXBarrelPrediction::BaseVelocity(AdditionalVelocity, InheritVelocity, GetAttachParent(), StartLocation);
    Problem.MaxTime = MaxTime;
    Problem.Step = Step;
    Problem.NumIterations = NumIterations;
    // The values must follow the order of the struct's fields. Starting from the caller's values
    // means the copy back changes nothing that the solver did not write.
    LXBarrelPrediction::FAimSolution Solution{AimDirection, PredictedTargetLocation, PredictedIntersectionLocation, PredictedFlightTime, Error};
    LXBarrelPrediction::SolveAim(Problem, Solution);
    AimDirection = Solution.AimDirection;
    PredictedTargetLocation = Solution.PredictedTargetLocation;
    PredictedIntersectionLocation = Solution.PredictedIntersectionLocation;
    PredictedFlightTime = Solution.PredictedFlightTime;
    Error = Solution.Error;
}
