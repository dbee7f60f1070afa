/*
 * Moves a bullet along one straight segment and settles the first hit on it. TraceStepWith either
 * reaches the end and returns zero, or decides between passing through, ricochet and stopping,
 * places the bullet, reports the impact and returns the time left, which the step's loop feeds
 * into the next trace. ExitTrace finds the far side of what was hit. The trace query is leased and
 * reused, and is rebuilt once marked stale, which must happen whenever the ignored actors may have
 * changed. Random draws come from the bullet's own stream, so their order is part of the result.
 */
#include "LXBullet.h"
#include "LXTraceQuery.h"

#include "core/math/Color.h"
#include "physics/CollisionQueryParams.h"
#include "physics/CollisionResponseParams.h"
#include "physics/PhysicalMaterial.h"
#include "world/DebugDraw.h"
#include "world/PrimitiveComponent.h"
#include "world/World.h"

namespace
{
constexpr float NoExit = 0.999999f;        // an exit share at or above this is no exit
constexpr float ImpactDebugSize = 10.f;    // pixels
constexpr float ImpactDebugLifeTime = 5.f; // s

void AppendAllAttached(AActor* Actor, TArray<AActor*>& Out)
{
    if (!Actor)
    {
        return;
    }
    // Kept apart from Out because the recursion grows Out while the loop below is still walking
    // this list.
    TArray<AActor*> Direct;
    Actor->GetAttachedActors(Direct);
    Out.Append(Direct);
    for (AActor* Child : Direct)
    {
        AppendAllAttached(Child, Out);
    }
}
} // namespace

// One query for all steps, so its arrays can keep their memory from one step to the next.
FLXTraceQuery& FLXTraceQueryLease::Shared()
{
    static FLXTraceQuery Query;
    return Query;
}

// The first lease gets the shared query. A lease taken while that one is held, such as when an
// impact event spawns a bullet that steps at once, gets its own and leaves the outer trace's hits
// alone.
FLXTraceQueryLease::FLXTraceQueryLease() : bShared(!Shared().bInUse)
{
    if (bShared)
    {
        Shared().bInUse = true;
    }
    else
    {
        Own = std::make_unique<FLXTraceQuery>();
    }
    // The query may still hold the ignored actors of the bullet that used it last.
    Get().bStale = true;
}

FLXTraceQueryLease::~FLXTraceQueryLease()
{
    // Only the lease that set the flag clears it; a nested one would otherwise release the query
    // under its holder.
    if (bShared)
    {
        Shared().bInUse = false;
    }
}

TArray<AActor*> ALXBullet::GetAllAttachedActors(AActor* Actor)
{
    TArray<AActor*> Result;
    AppendAllAttached(Actor, Result);
    return Result;
}

TArray<AActor*> ALXBullet::GetSafeLaunchIgnoredActors(AActor* Actor) const
{
    TArray<AActor*> Result;
    AppendSafeLaunchIgnoredActors(Actor, Result);
    return Result;
}

// For a gun attached to a pawn attached to a vehicle this appends the configured list, then gun,
// pawn, vehicle and vehicle again. Duplicates can occur, and a null Actor is appended as it is.
void ALXBullet::AppendSafeLaunchIgnoredActors(AActor* Actor, TArray<AActor*>& Out) const
{
    Out.Append(SafeLaunchIgnoredActors);
    Out.Add(Actor);
    if (!SafeLaunchIgnoreAttachParent || !Actor)
    {
        return;
    }
    // For an unattached actor the loop does not run and Top stays the actor itself.
    AActor* Top = Actor;
    while (AActor* Parent = Top->GetAttachParentActor())
    {
        Out.Add(Parent);
        Top = Parent;
    }
    Out.Add(Top);
    // Takes effect only together with SafeLaunchIgnoreAttachParent, because of the return above.
    if (SafeLaunchIgnoreAllAttached)
    {
        AppendAllAttached(Top, Out);
    }
}

// Returns how far along the way from EntryPoint to DeepPoint the exit lies, as a share, or 1 when
// there is none. ExitLocation and ExitNormal are written only when an exit is found.
float ALXBullet::ExitTrace(const FVector& EntryPoint, const FVector& DeepPoint, const TWeakObjectPtr<UPrimitiveComponent>& Component,
    EPenTraceType PenTraceType, ECollisionChannel Channel, FVector& ExitLocation, FVector& ExitNormal) const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return 1.f;
    }
    FCollisionQueryParams Params;
    Params.bTraceComplex = TraceComplex;
    FHitResult Hit;
    bool bHit = false;
    switch (PenTraceType)
    {
    case EPenTraceType::PT_BackTrace:
        // Runs backwards, so the first surface met from the deep end is taken as the exit,
        // whichever object it belongs to.
        bHit = World->LineTraceSingleByChannel(Hit, DeepPoint, EntryPoint, Channel, Params, FCollisionResponseParams::DefaultResponseParam);
        break;
    case EPenTraceType::PT_ByComponent:
        // Tests only the component that was hit. If it is gone by now, no exit is found.
        if (UPrimitiveComponent* Target = Component.Get())
        {
            bHit = Target->LineTraceComponent(Hit, DeepPoint, EntryPoint, Params);
        }
        break;
    case EPenTraceType::PT_TwoSidedGeometry:
        // Runs forwards from just below the surface and relies on geometry that can be hit from
        // its inner side.
        bHit = World->LineTraceSingleByChannel(Hit, EntryPoint, DeepPoint, Channel, Params, FCollisionResponseParams::DefaultResponseParam);
        break;
    default:
        break;
    }
    // A search that starts inside a solid has found no way out of it.
    if (!bHit || Hit.bStartPenetrating)
    {
        return 1.f;
    }
    ExitLocation = Hit.Location;
    if (PenTraceType == EPenTraceType::PT_TwoSidedGeometry)
    {
        // The surface was hit from within, so its normal is turned round to point out of the
        // solid.
        ExitNormal = -Hit.Normal;
        return Hit.Time;
    }
    ExitNormal = Hit.Normal;
    // The backward trace measures from the deep end: a hit at 0.25 means the exit lies at 0.75 of
    // the depth.
    return 1.f - Hit.Time;
}

void ALXBullet::BuildTraceQuery(FLXTraceQuery& Query) const
{
    FCollisionQueryParams& Params = Query.Params;
    Params.ClearIgnoredActors();
    Params.bTraceComplex = TraceComplex;
    Params.bReturnPhysicalMaterial = true;
    Params.bReturnFaceIndex = true;
    Params.AddIgnoredActor(this);
    Params.AddIgnoredActors(IgnoredActors);
    if (OwnerSafe)
    {
        // While OwnerSafe holds, the owner and its relations are collected anew at each rebuild,
        // so changed attachments count from then on.
        Query.SafeActors.Reset();
        AppendSafeLaunchIgnoredActors(GetOwner(), Query.SafeActors);
        Params.AddIgnoredActors(Query.SafeActors);
    }
    Query.bStale = false;
}

float ALXBullet::TraceStep(const FVector& Start, const FVector& PreviousVelocity, float Time, ECollisionChannel Channel)
{
    FLXTraceQueryLease Lease;
    return TraceStepWith(Lease.Get(), Start, PreviousVelocity, Time, Channel);
}

// Expects Velocity to hold the speed at the end of the segment already and PreviousVelocity the
// one at its start.
float ALXBullet::TraceStepWith(FLXTraceQuery& Query, const FVector& Start, const FVector& PreviousVelocity, float Time, ECollisionChannel Channel)
{
    UWorld* World = GetWorld();
    // Uses the mean of both velocities: slowing from 100 to 80 over 0.5 s covers 45 units.
    const FVector End = Start + ((PreviousVelocity + Velocity) * 0.5f) * Time;
    if (Query.bStale)
    {
        BuildTraceQuery(Query);
    }
    const FCollisionQueryParams& Params = Query.Params;
    TArray<FHitResult>& Hits = Query.Hits;
    Hits.Reset();
    if (World)
    {
        World->LineTraceMultiByChannel(Hits, Start, End, Channel, Params, FCollisionResponseParams(ECR_Block));
    }
    int32 Chosen = INDEX_NONE;
    for (int32 Index = 0; Index < Hits.Num(); ++Index)
    {
        // The first entry that blocks or passes CollisionFilter wins; later ones are ignored,
        // since the bullet's path changes here.
        if (Hits[Index].bBlockingHit || CollisionFilter(Hits[Index]))
        {
            Chosen = Index;
            break;
        }
    }

    // This is the sum of the two limits, not their mean; the factor 2 where it is used makes up
    // for that.
    const float MeanMuzzle = MuzzleVelocityMin + MuzzleVelocityMax;
    if (Chosen == INDEX_NONE)
    {
        // Keeps the segment so that the next step can trace it once more before the bullet moves
        // on.
        if (Retrace)
        {
            RetraceStart = Start;
            RetraceTime = Time;
            RetracePreviousVelocity = PreviousVelocity;
            RetraceVelocity = Velocity;
            bRetracePending = true;
        }
        // Moving only when needed also spares a rebuild of the query.
        if (GetActorLocation() != End)
        {
            SetActorLocation(End, false, nullptr, ETeleportType::None);
            Query.bStale = true; // what a move sets off may change what the next trace ignores
        }
        OnTrace(Start, GetActorLocation());
        // Content may change what the next trace ignores.
        Query.bStale = Query.bStale || HasScriptEventBindings();
        if (DebugEnabled)
        {
            const float Alpha = MeanMuzzle != 0.f ? Velocity.Size() * 2.f / MeanMuzzle : 0.f;
            const FLinearColor Trail = DebugTrailColorSlow + (DebugTrailColorFast - DebugTrailColorSlow) * Alpha;
            DrawDebugLine(World, Start, End, Trail.ToFColor(true), false, DebugTrailTime, 0, DebugTrailWidth);
        }
        return 0.f;
    }

    const FHitResult Hit = Hits[Chosen];
    // The outcome and the impact event can change what the next trace ignores.
    Query.bStale = true;
    // Velocity at the moment of impact: a hit at 0.25 between 100 and 80 gives 95.
    const FVector Incoming = PreviousVelocity + (Velocity - PreviousVelocity) * Hit.Time;
    // Content reading Velocity during the impact event sees the incoming value; the outgoing one
    // replaces it afterwards.
    Velocity = Incoming;
    const float Speed = Incoming.Size();

    // The bullet's settings come first, then the material's map entry, then density and
    // restitution, which scale what the entry left.
    FLXImpactResponse Response = FLXImpactResponse::FromBullet(*this);
    UPhysicalMaterial* Material = Hit.PhysMaterial.Get();
    if (Material)
    {
        if (MaterialResponseMap)
        {
            if (const FLXMaterialResponseMapEntry* Entry = MaterialResponseMap->Map.Find(Material))
            {
                Entry->ApplyTo(Response);
            }
        }
        // A weightless material would make the depth infinite: its density is not used.
        if (MaterialDensityControlsPenetrationDepth && Material->Density != 0.f)
        {
            Response.DepthMultiplier /= Material->Density;
        }
        if (MaterialRestitutionControlsRicochet)
        {
            Response.Restitution *= Material->Restitution;
        }
    }

    const FVector N = Hit.Normal;
    const FVector D = Incoming.GetSafeNormal();
    // 0 head-on, 1 along the surface; clamped so that rounding cannot take powf below zero.
    const float Grazing = FMath::Clamp((N.Y * D.Y + N.X * D.X) + (N.Z * D.Z + 1.f), 0.f, 1.f);
    // The part of the direction that lies in the surface. It is not normalized, and is zero
    // head-on.
    const FVector Tangent = D - N * (N | D);
    if (DebugEnabled)
    {
        const float Scalar = MuzzleVelocityMax != 0.f ? Speed / MuzzleVelocityMax : 0.f;
        DrawDebugPoint(World, Hit.Location, ImpactDebugSize, FColor::MakeRedToGreenColorFromScalar(Scalar), false, ImpactDebugLifeTime);
    }
    // An exponent above 1 holds the grazing values back for flat angles: 0.5 with exponent 2
    // counts as 0.25.
    const float GrazingFactor = powf(Grazing, GrazingAngleExponent);

    const FVector Entry = Response.EntrySpread > 0.f ? RandomStream.VRandCone(Incoming, Response.EntrySpread) : Incoming.GetSafeNormal();
    const float Normalization = Response.Normalization + (Response.NormalizationGrazing - Response.Normalization) * GrazingFactor;
    // Bends the path towards straight in: 0 keeps the entry direction, 1 follows the inward
    // normal.
    const FVector Path = Entry + (-N - Entry) * Normalization;

    // Drawn even when penetration is ruled out, so the draws after it do not shift.
    const float DepthRoll = RandomStream.GetFraction();
    // Without a mean muzzle speed there is no speed to scale the depth by: no penetration.
    const float SpeedScale = MeanMuzzle != 0.f ? 2.f / MeanMuzzle : 0.f;
    // Grows with the square of speed over mean muzzle speed. With a mean of 900 and a rolled
    // penetration of 15, a bullet at 450 reaches 3.75 before the material's multiplier.
    const float Depth = (Speed * Speed * SpeedScale) * ((MinPenetration + (MaxPenetration - MinPenetration) * DepthRoll) * SpeedScale) *
                        Response.DepthMultiplier;
    const float PenetrationDepth = -(N | Path) * Depth;

    FVector ExitLocation = FVector::ZeroVector;
    FVector ExitNormal = FVector::ZeroVector;
    float ExitShare = 1.f;
    // Without a search ExitShare stays 1, which leads into the ricochet branch.
    if (Depth > 0.f && !Response.bNeverPenetrate)
    {
        ExitShare = ExitTrace(
            Hit.Location - N * CollisionMargin, Hit.Location + Path * Depth, Hit.Component, Response.PenTraceType, Channel, ExitLocation, ExitNormal);
    }

    bool bRicochet = false;
    bool bPassedThrough = false;
    FVector Outgoing = FVector::ZeroVector;
    if (ExitShare >= NoExit)
    {
        // Set off the surface by the margin, so that the next trace does not begin in it.
        SetActorLocation(Hit.Location + N * CollisionMargin, false, nullptr, ETeleportType::None);
        float SpeedFactor = 1.f;
        if (SpeedControlsRicochetProbability && MuzzleVelocityMax != 0.f)
        {
            SpeedFactor = Speed / MuzzleVelocityMax;
        }
        if (!Response.bNeverRicochet)
        {
            const float Roll = RandomStream.GetFraction();
            const float M = Response.ProbabilityMultiplier;
            const float Probability = M * RicochetProbability + (M * RicochetProbabilityGrazing - M * RicochetProbability) * GrazingFactor;
            // The speed factor scales the roll, so slower bullets ricochet more often: at half the
            // maximum speed a roll of 0.6 counts as 0.3 and passes a probability of 0.4.
            bRicochet = Roll * SpeedFactor < Probability;
        }
        if (bRicochet)
        {
            // Shares of the normal speed kept and of the tangential speed lost: outside [0, 1] a
            // ricochet would leave faster than it came, and a few of them overflow.
            const float Restitution = FMath::Clamp(Response.Restitution, 0.f, 1.f);
            const float Friction = FMath::Clamp(Response.Friction, 0.f, 1.f);
            // Head-on at speed 400 with restitution 0.3 the bullet comes straight back at 120.
            const FVector Bounce = N * ((1.f - Grazing) * Restitution) + Tangent * (Grazing * (1.f - Friction));
            const FVector Direction = Response.RicochetSpread > 0.f ? RandomStream.VRandCone(Bounce, Response.RicochetSpread)
                                                                    : Bounce.GetSafeNormal();
            // The direction has unit length, so the size of Bounce brings the losses back in.
            Outgoing = Direction * Bounce.Size() * Speed;
            // After a ricochet the bullet may come back and hit its owner.
            OwnerSafe = false;
        }
    }
    else
    {
        // An exit halfway through the reachable depth keeps a quarter of the speed.
        const float Kept = (1.f - ExitShare) * (1.f - ExitShare);
        SetActorLocation(ExitLocation + ExitNormal * CollisionMargin, false, nullptr, ETeleportType::None);
        const float ExitSpread = Response.ExitSpread * (1.f - Kept);
        const FVector Exit = ExitSpread > 0.f ? RandomStream.VRandCone(Path, ExitSpread) : Path.GetSafeNormal();
        // The less speed is lost, the closer the bullet stays to its incoming direction.
        Outgoing = (Exit + (D - Exit) * Kept) * (Speed * Kept);
        bPassedThrough = true;
        OwnerSafe = false;
    }

    // The momentum the bullet lost, scaled; when it stops, Outgoing is zero and all of it counts.
    const FVector Impulse = (Incoming - Outgoing) * Mass * ImpulseMultiplier;
    UPrimitiveComponent* HitComponent = Hit.Component.Get();
    if (AddImpulse && HitComponent && HitComponent->IsSimulatingPhysics())
    {
        HitComponent->AddImpulseAtLocation(Impulse, Hit.Location, Hit.BoneName);
    }

    const FVector BulletLocation = GetActorLocation();
    if (GetLocalRole() == ROLE_Authority)
    {
        OnImpact(bRicochet, bPassedThrough, Hit.Location, Incoming, N, BulletLocation, Outgoing, Impulse, PenetrationDepth, Hit.GetActor(),
            HitComponent, Hit.BoneName, Material, Hit);
    }
    else
    {
        OnNetPredictedImpact(bRicochet, bPassedThrough, Hit.Location, Incoming, N, BulletLocation, Outgoing, Impulse, PenetrationDepth,
            Hit.GetActor(), HitComponent, Hit.BoneName, Material, Hit);
    }
    Velocity = Outgoing;

    // Content may have ended the flight inside the event; it is then not ended twice.
    const bool bStopped = (!bRicochet && !bPassedThrough) || Velocity.Size() < DespawnVelocity;
    // A client does not end the flight itself but leaves that to the server.
    if (bStopped && IsFlying() && GetLocalRole() == ROLE_Authority)
    {
        ReturnToPool();
        DeactivationBroadcast();
    }
    // A segment that ended in a hit is not traced again.
    bRetracePending = false;
    // A hit at 0.25 of a 0.02 s step leaves 0.015 s for the next trace.
    return (1.f - Hit.Time) * Time;
}
