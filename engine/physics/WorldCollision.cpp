// The world's collision queries, answered by its physics scene.

#include "physics/PhysicsScene.h"
#include "world/HitResult.h"
#include "world/World.h"

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
    const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    // A world without a physics scene reports no hit. OutHit is still rebuilt from this segment,
    // so a caller that reuses the variable does not read the result of an earlier trace.
    if (!PhysicsScene)
    {
        OutHit = FHitResult(Start, End);
        return false;
    }
    return PhysicsScene->LineTraceSingle(OutHit, Start, End, TraceChannel, Params, ResponseParam);
}

bool UWorld::LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
    const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    // The list is emptied before returning, so hits from an earlier call cannot pass for results
    // of this one. When there is a scene, OutHits is handed over as it came and filling it is up
    // to the scene.
    if (!PhysicsScene)
    {
        OutHits.Reset();
        return false;
    }
    return PhysicsScene->LineTraceMulti(OutHits, Start, End, TraceChannel, Params, ResponseParam);
}

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& /*Rot*/, ECollisionChannel TraceChannel,
    const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    // Same answer as for a line trace without a scene: false, with OutHit describing this sweep's
    // start and end.
    if (!PhysicsScene)
    {
        OutHit = FHitResult(Start, End);
        return false;
    }
    return PhysicsScene->SweepSingle(OutHit, Start, End, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& /*Rot*/,
    ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
    const FCollisionResponseParams& ResponseParam) const
{
    // As with the multi trace, no scene means an empty list and false.
    if (!PhysicsScene)
    {
        OutHits.Reset();
        return false;
    }
    return PhysicsScene->SweepMulti(OutHits, Start, End, TraceChannel, CollisionShape, Params, ResponseParam);
}
