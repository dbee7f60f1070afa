#include "LXBarrel.h"

// Hit prediction, aim solving and the debug arrow's proxy.

void ULXBarrel::PredictHit(bool& /*Hit*/, FVector& /*HitLocation*/, float& /*HitTime*/, AActor*& /*HitActor*/, TArray<FVector>& /*Trajectory*/,
    TSubclassOf<ALXBullet> /*BulletClass*/, TArray<AActor*> /*IgnoredActors*/, float /*MaxTime*/, float /*Step*/) const
{
}

void ULXBarrel::PredictHitFromLocation(bool& /*Hit*/, FVector& /*HitLocation*/, float& /*HitTime*/, AActor*& /*HitActor*/,
    TArray<FVector>& /*Trajectory*/, TSubclassOf<ALXBullet> /*BulletClass*/, FVector /*StartLocation*/, FVector /*AimDirection*/,
    TArray<AActor*> /*IgnoredActors*/, float /*MaxTime*/, float /*Step*/) const
{
}

void ULXBarrel::CalculateAimDirection(TSubclassOf<ALXBullet> /*BulletClass*/, FVector /*TargetLocation*/, FVector /*TargetVelocity*/,
    FVector& /*AimDirection*/, FVector& /*PredictedTargetLocation*/, FVector& /*PredictedIntersectionLocation*/, float& /*PredictedFlightTime*/,
    float& /*Error*/, float /*MaxTime*/, float /*Step*/, int32 /*NumIterations*/) const
{
}

void ULXBarrel::CalculateAimDirectionFromLocation(TSubclassOf<ALXBullet> /*BulletClass*/, FVector /*StartLocation*/, FVector /*TargetLocation*/,
    FVector /*TargetVelocity*/, FVector& /*AimDirection*/, FVector& /*PredictedTargetLocation*/, FVector& /*PredictedIntersectionLocation*/,
    float& /*PredictedFlightTime*/, float& /*Error*/, float /*MaxTime*/, float /*Step*/, int32 /*NumIterations*/) const
{
}

FPrimitiveSceneProxy* ULXBarrel::CreateSceneProxy()
{
    return Super::CreateSceneProxy();
}
