// Traces, sweeps and overlaps of FPhysScene. Candidates come from the broadphase; each is
// filtered by the query's rules, then tested against its own shape.

#include "physics/BodyInstance.h"
#include "physics/BodyInstanceScene.h"
#include "physics/BodySetup.h"
#include "physics/CollisionQueryParams.h"
#include "physics/CollisionResponseParams.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicalMaterial.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsShapeBuilder.h"
#include "physics/PhysicsUnits.h"
#include "physics/SceneRaycast.h"
#include "world/Actor.h"
#include "world/HitResult.h"
#include "world/PrimitiveComponent.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace
{
/// Squared length below which a trace or sweep is empty, cm².
constexpr float MinTraceLengthSquared = 1.e-8f;

/// The rules one query applies to every candidate body.
struct FQueryFilter
{
    ECollisionChannel Channel = ECC_WorldStatic;
    // Stays null for a component trace; Evaluate returns from the OnlyComponent branch before
    // reading it.
    const FCollisionResponseContainer* Responses = nullptr;
    const FCollisionQueryParams* Params = nullptr;
    const UPrimitiveComponent* OnlyComponent = nullptr; // a component trace: this one, always blocking
    const AActor* IgnoreActor = nullptr;                // a component sweep: the mover's actor

    // OutBody is set before any test, so it can be null when the result is ignore. Any other
    // result guarantees a body with a valid component, which the visitors rely on when they
    // dereference it.
    ECollisionResponse Evaluate(const btCollisionObject* Object, const FBodyInstance*& OutBody) const
    {
        OutBody = static_cast<const FBodyInstance*>(Object->getUserPointer());
        const UPrimitiveComponent* Component = OutBody ? OutBody->GetOwnerComponent() : nullptr;
        if (!IsValid(Component) || !OutBody->HasQueryCollision())
        {
            return ECR_Ignore;
        }
        // A component trace skips responses and ignore lists, but the query collision test above
        // still applies to it.
        if (OnlyComponent)
        {
            return Component == OnlyComponent ? ECR_Block : ECR_Ignore;
        }
        const AActor* Owner = Component->GetOwner();
        if ((IgnoreActor && Owner == IgnoreActor) || Params->IsIgnored(Component, Owner))
        {
            return ECR_Ignore;
        }
        // The weaker of the two sides decides: a body that blocks the channel, met by a query that
        // only overlaps the body's object type, gives an overlap.
        return FMath::Min(OutBody->GetResponseToChannel(Channel), Responses->GetResponse(OutBody->ObjectType));
    }
};

/// The shape of a candidate a query tests, and where it is.
struct FQueryShape
{
    const btCollisionShape* Shape = nullptr;
    btTransform ToWorld;
    // Decides whether a line trace may start inside the shape, whether back faces are filtered and
    // whether the part and triangle numbers can name a face.
    bool bTriMesh = false;
};

// The complex mesh is placed by the component's transform and the object's own shape by the rigid
// body's, so shape and transform must be chosen together. A complex query on a body without a
// complex triangle mesh falls back to the object's own shape.
FQueryShape ChooseShape(const btCollisionObject* Object, const FBodyInstance& Body, bool bTraceComplex)
{
    if (bTraceComplex && FBodyInstanceScene::IsComplexShapeTriMesh(Body))
    {
        return {FBodyInstanceScene::GetComplexShape(Body), FBodyInstanceScene::GetComponentSceneTransform(Body), true};
    }
    return {Object->getCollisionShape(), Object->getWorldTransform(), FBodyInstanceScene::IsPrimaryShapeTriMesh(Body)};
}

/// One hit found during a query, before it becomes an FHitResult.
struct FCandidateHit
{
    const FBodyInstance* Body = nullptr;
    // Fraction of the way from Start to End: 0 at the start, 1 at the end.
    float Time = 1.f;
    FVector Normal = FVector::ZeroVector;      // world unit normal of the surface, facing the query
    FVector ImpactPoint = FVector::ZeroVector; // world, cm
    int32 Part = INDEX_NONE;                   // triangle mesh part and triangle, when on one
    int32 Triangle = INDEX_NONE;
    bool bTriMesh = false;
    bool bStartPenetrating = false;
};

void FillHit(
    FHitResult& Hit, const FCandidateHit& Candidate, const FVector& Start, const FVector& End, bool bBlocking, const FCollisionQueryParams& Params)
{
    Hit = FHitResult(Start, End);
    UPrimitiveComponent* Component = Candidate.Body->GetOwnerComponent();
    Hit.bBlockingHit = bBlocking;
    Hit.bStartPenetrating = Candidate.bStartPenetrating;
    Hit.Time = Candidate.Time;
    Hit.Distance = (End - Start).Size() * Candidate.Time;
    // On a path of 200 cm, a Time of 0.25 gives a Distance of 50 and a Location 50 cm from Start.
    // For a sweep this is where the moved shape has got to, while ImpactPoint is where it touches.
    Hit.Location = Start + (End - Start) * Candidate.Time;
    Hit.ImpactPoint = Candidate.ImpactPoint;
    Hit.Normal = Candidate.Normal;
    Hit.ImpactNormal = Candidate.Normal;
    Hit.Actor = Component->GetOwner();
    Hit.Component = Component;
    Hit.BoneName = Candidate.Body->BoneName;
    // Worked out even when the caller did not ask for it, because the material lookup below needs
    // the face too.
    int32 FaceIndex = INDEX_NONE;
    const UBodySetup* BodySetup = Component->GetBodySetup();
    // Part and triangle come from the collision library, so they are checked against the body
    // setup before they are used as indices.
    if (Candidate.bTriMesh && BodySetup && BodySetup->TriMeshes.IsValidIndex(Candidate.Part) && Candidate.Triangle >= 0)
    {
        FaceIndex = BodySetup->GetFaceIndex(Candidate.Part, Candidate.Triangle);
    }
    if (Params.bReturnFaceIndex)
    {
        Hit.FaceIndex = FaceIndex;
    }
    if (Params.bReturnPhysicalMaterial)
    {
        UPhysicalMaterial* Material = Candidate.Body->PhysMaterialOverride;
        if (!Material)
        {
            // The body's override beats the material of the triangle hit, which beats the body's
            // simple material. BodySetup is not null in the first branch, since FaceIndex is set
            // only after that was tested.
            Material = FaceIndex != INDEX_NONE ? BodySetup->GetFaceMaterial(FaceIndex) : Candidate.Body->GetSimplePhysicalMaterial();
        }
        Hit.PhysMaterial = Material;
    }
}

/// Keeps the nearest blocking hit and, for multi queries, the nearer overlapping ones.
class FHitCollector
{
public:
    // A null array makes this a single query that drops overlaps. A given array is emptied at
    // once, so results of an earlier query do not survive an early exit. Params is kept by
    // reference and must outlive the collector.
    FHitCollector(const FVector& InStart, const FVector& InEnd, const FCollisionQueryParams& InParams, TArray<FHitResult>* InOverlaps)
        : Start(InStart), End(InEnd), Params(InParams), Overlaps(InOverlaps)
    {
        if (Overlaps)
        {
            Overlaps->Reset();
        }
    }

    bool WantsOverlaps() const { return Overlaps != nullptr; }
    /// Hits beyond this fraction cannot matter.
    float Cutoff() const { return bHasBlock ? Block.Time : 1.f; }

    void Add(const FCandidateHit& Candidate, ECollisionResponse Response)
    {
        if (Response == ECR_Block)
        {
            // Of two blocking hits at the same time the first one found stays. The hit is kept as
            // a candidate and turned into an FHitResult only at the end, as a nearer one may still
            // replace it.
            if (!bHasBlock || Candidate.Time < Block.Time)
            {
                Block = Candidate;
                bHasBlock = true;
            }
        }
        else if (Overlaps && Candidate.Time <= Cutoff())
        {
            // This test uses the block known so far. An overlap at 0.6 is stored here if a block
            // at 0.4 turns up only later; FinishMulti then removes it.
            Overlaps->AddDefaulted();
            FillHit(Overlaps->Last(), Candidate, Start, End, false, Params);
        }
    }

    bool HasBlock() const { return bHasBlock; }
    // Without a block OutHit is left as it was, so what a miss looks like is up to the caller.
    void FinishSingle(FHitResult& OutHit) const
    {
        if (bHasBlock)
        {
            FillHit(OutHit, Block, Start, End, true, Params);
        }
    }
    /// Overlaps not beyond the blocking hit, nearest first, then the blocking hit.
    void FinishMulti() const
    {
        // Needs the array given to the constructor, so it must not be called on a collector made
        // for a single query.
        const float Limit = Cutoff();
        // An overlap at exactly the blocking time stays, as only later ones are removed.
        Overlaps->RemoveAll([Limit](const FHitResult& Hit) { return Hit.Time > Limit; });
        // Hits arrive in the order candidates were visited, which need not be the order of their
        // times. The stable sort keeps that order among equal times.
        std::stable_sort(
            Overlaps->GetData(), Overlaps->GetData() + Overlaps->Num(), [](const FHitResult& A, const FHitResult& B) { return A.Time < B.Time; });
        if (bHasBlock)
        {
            // Appended after the sort, so the block is last even when an overlap shares its time.
            Overlaps->AddDefaulted();
            FillHit(Overlaps->Last(), Block, Start, End, true, Params);
        }
    }

private:
    FVector Start;
    FVector End;
    const FCollisionQueryParams& Params;
    TArray<FHitResult>* Overlaps;
    // Means nothing until bHasBlock is set.
    FCandidateHit Block;
    bool bHasBlock = false;
};

// Lets a lambda serve as Bullet's bounds callback. The lambda is held by reference and must
// outlive the query.
template <typename TVisit>
struct TBroadphaseAabb final : public btBroadphaseAabbCallback
{
    explicit TBroadphaseAabb(TVisit& InVisit) : Visit(InVisit) {}
    bool process(const btBroadphaseProxy* Proxy) override { return Visit(static_cast<btCollisionObject*>(Proxy->m_clientObject)); }
    TVisit& Visit;
};

/// Nearest convex sweep hit on one shape.
struct FObjectSweepResult final : public btCollisionWorld::ConvexResultCallback
{
    btTransform ShapeToWorld;
    btVector3 Normal{0, 0, 0};
    btVector3 Point{0, 0, 0};
    int Part = -1;
    int Triangle = -1;
    bool bHit = false;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& Result, bool bNormalInWorldSpace) override
    {
        // Narrowing the fraction makes Bullet skip farther hits during the rest of the sweep, so
        // the values stored last belong to the nearest hit, even on a mesh that reports many
        // triangles.
        m_closestHitFraction = Result.m_hitFraction;
        // Only the rotation is applied to a local normal; a direction must not pick up the shape's
        // position.
        Normal = bNormalInWorldSpace ? Result.m_hitNormalLocal : ShapeToWorld.getBasis() * Result.m_hitNormalLocal;
        // Used as a world position despite the field's name: RunConvexSweep converts its units and
        // nothing else.
        Point = Result.m_hitPointLocal;
        // Bullet passes no shape info for shapes without parts, and -1 then keeps FillHit from
        // looking up a face.
        Part = Result.m_localShapeInfo ? Result.m_localShapeInfo->m_shapePart : -1;
        Triangle = Result.m_localShapeInfo ? Result.m_localShapeInfo->m_triangleIndex : -1;
        bHit = true;
        return Result.m_hitFraction;
    }
};

/// Whether a contact test finds the two objects penetrating.
struct FPenetrationResult final : public btCollisionWorld::ContactResultCallback
{
    bool bPenetrating = false;
    btScalar addSingleResult(btManifoldPoint& Point, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int, int) override
    {
        // Bullet also reports points that are near but apart, with a positive distance. One point
        // below zero is enough, and shapes that just touch at zero do not count.
        bPenetrating |= Point.getDistance() < 0;
        return 0;
    }
};

FVector FacingNormal(const btVector3& Normal, const FVector& Against)
{
    FVector Out = PhysicsUnits::DirFromScene(Normal).GetSafeNormal();
    // The operator is a dot product: a positive value means the normal points along the travel.
    // For a trace along +X, a normal of (1,0,0) becomes (-1,0,0).
    return (Out | Against) > 0.f ? -Out : Out;
}

int RayFlags(const FBodyInstance& Body, bool bTriMesh)
{
    int Flags = btTriangleRaycastCallback::kF_None;
    const UBodySetup* BodySetup = Body.GetOwnerComponent()->GetBodySetup();
    // Triangles of a one-sided mesh are hit from the front only, so a trace from behind passes
    // through. Other shapes, and meshes without a body setup, get no filtering.
    if (bTriMesh && BodySetup && !BodySetup->bDoubleSidedGeometry)
    {
        Flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    return Flags;
}

/// Tests one candidate of a line trace; false when it was ignored.
bool TraceCandidate(const btCollisionObject* Object, const FBodyInstance& Body, ECollisionResponse Response, const FVector& Start, const FVector& End,
    const FSceneSegment& Segment, const FCollisionQueryParams& Params, FHitCollector& Collector)
{
    const FQueryShape Shape = ChooseShape(Object, Body, Params.bTraceComplex);
    FCandidateHit Hit;
    Hit.Body = &Body;
    // Triangle meshes are left out because a surface of triangles has no inside to start in. No
    // surface is crossed in this case, so the hit is put at Start with a normal straight back
    // along the trace.
    if (!Shape.bTriMesh && Params.bFindInitialOverlaps && IsPointInsideShape(Shape.Shape, Shape.ToWorld, Segment.From))
    {
        Hit.Time = 0.f;
        Hit.Normal = -(End - Start).GetSafeNormal();
        Hit.ImpactPoint = Start;
        Hit.bStartPenetrating = true;
        Collector.Add(Hit, Response);
        return true;
    }
    FShapeRayHit Ray;
    // The cutoff is the time of the nearest block so far; a surface beyond it counts as no hit.
    if (!RaycastShape(
            Object, Shape.Shape, Shape.ToWorld, Segment, Collector.Cutoff(), static_cast<unsigned int>(RayFlags(Body, Shape.bTriMesh)), Ray))
    {
        return false;
    }
    Hit.Time = float(Ray.Fraction);
    Hit.Normal = FacingNormal(Ray.Normal, End - Start);
    Hit.ImpactPoint = Start + (End - Start) * Hit.Time;
    Hit.Part = Ray.Part;
    Hit.Triangle = Ray.Triangle;
    Hit.bTriMesh = Shape.bTriMesh;
    Collector.Add(Hit, Response);
    return true;
}

/// The shared line trace: every candidate along the segment, nearest first, filtered and tested.
void RunLineTrace(const FVector& Start, const FVector& End, const FQueryFilter& Filter, FHitCollector& Collector, const btDbvtBroadphase& Broadphase)
{
    // Compares squares: 1e-8 cm² stands for a length of 0.0001 cm. Below that the trace has no
    // usable direction and finds nothing, not even what it starts inside.
    if ((End - Start).SizeSquared() < MinTraceLengthSquared)
    {
        return;
    }
    const FSceneSegment Segment(PhysicsUnits::ToScene(Start), PhysicsUnits::ToScene(End));
    auto Visit = [&](btCollisionObject* Object) {
        const FBodyInstance* Body = nullptr;
        const ECollisionResponse Response = Filter.Evaluate(Object, Body);
        // Overlaps are not worth a shape test in a single query, since the collector would drop
        // them.
        if (Response == ECR_Block || (Response == ECR_Overlap && Collector.WantsOverlaps()))
        {
            TraceCandidate(Object, *Body, Response, Start, End, Segment, *Filter.Params, Collector);
        }
    };
    // The line has no thickness, so bounds are not widened. The cutoff is passed as a function
    // because it shrinks during the walk, and each block found can rule out candidates farther on.
    WalkSegment(
        Broadphase, Segment, btVector3(0, 0, 0), [&Collector] { return btScalar(Collector.Cutoff()); }, Visit);
}

/// Whether two shapes placed in the world penetrate.
bool ShapesPenetrate(
    btCollisionWorld& World, const btCollisionShape* ShapeA, const btTransform& ToWorldA, const btCollisionShape* ShapeB, const btTransform& ToWorldB)
{
    // Temporary objects let a shape be tested that is not the candidate's own, such as its complex
    // mesh or the cast shape, which has no object. They never join the world. The casts are needed
    // because setCollisionShape takes a non-const pointer.
    btCollisionObject A;
    A.setCollisionShape(const_cast<btCollisionShape*>(ShapeA));
    A.setWorldTransform(ToWorldA);
    btCollisionObject B;
    B.setCollisionShape(const_cast<btCollisionShape*>(ShapeB));
    B.setWorldTransform(ToWorldB);
    FPenetrationResult Result;
    World.contactPairTest(&A, &B, Result);
    return Result.bPenetrating;
}

/// The shared convex sweep of CastShape from FromT to ToT (scene units).
void RunConvexSweep(const btConvexShape& CastShape, const btTransform& FromT, const btTransform& ToT, const FVector& Start, const FVector& End,
    const FQueryFilter& Filter, FHitCollector& Collector, btCollisionWorld& World)
{
    // The callers reject near-zero moves first, so this direction is usable.
    const FVector Direction = (End - Start).GetSafeNormal();
    const bool bComplex = Filter.Params->bTraceComplex;
    auto Visit = [&](btCollisionObject* Object) {
        const FBodyInstance* Body = nullptr;
        const ECollisionResponse Response = Filter.Evaluate(Object, Body);
        if (Response == ECR_Ignore || (Response == ECR_Overlap && !Collector.WantsOverlaps()))
        {
            return;
        }
        const FQueryShape Shape = ChooseShape(Object, *Body, bComplex);
        // Tested before the cast, so a shape that starts in contact is reported at time 0 and not
        // swept any further. Unlike the line trace, this covers triangle meshes too, since a shape
        // with volume can cut through a surface.
        if (Filter.Params->bFindInitialOverlaps && ShapesPenetrate(World, &CastShape, FromT, Shape.Shape, Shape.ToWorld))
        {
            FCandidateHit Hit;
            Hit.Body = Body;
            Hit.Time = 0.f;
            Hit.Normal = -Direction;
            Hit.ImpactPoint = Start;
            Hit.bStartPenetrating = true;
            Collector.Add(Hit, Response);
            return;
        }
        FObjectSweepResult Result;
        // Starts at the nearest block's time, so Bullet reports nothing farther away than that.
        Result.m_closestHitFraction = Collector.Cutoff();
        Result.ShapeToWorld = Shape.ToWorld;
        // The chosen shape and its transform are passed explicitly, so a complex query sweeps
        // against the mesh and not against the object's own shape. The final 0 allows no
        // penetration.
        btCollisionWorld::objectQuerySingle(&CastShape, FromT, ToT, Object, Shape.Shape, Shape.ToWorld, Result, 0);
        if (Result.bHit)
        {
            FCandidateHit Hit;
            Hit.Body = Body;
            Hit.Time = float(Result.m_closestHitFraction);
            Hit.ImpactPoint = PhysicsUnits::FromScene(Result.Point);
            const FVector Centre = Start + (End - Start) * Hit.Time;
            Hit.Normal = PhysicsUnits::DirFromScene(Result.Normal).GetSafeNormal();
            // Turns the normal from the touch point toward the moving shape. With the centre at
            // (0,0,50) and the point at (0,0,0), a normal of (0,0,-1) gives a dot product of -50
            // and is flipped to (0,0,1).
            if ((Hit.Normal | (Centre - Hit.ImpactPoint)) < 0.f)
            {
                Hit.Normal = -Hit.Normal;
            }
            Hit.Part = Result.Part;
            Hit.Triangle = Result.Triangle;
            Hit.bTriMesh = Shape.bTriMesh;
            Collector.Add(Hit, Response);
        }
    };
    btVector3 AabbMin;
    btVector3 AabbMax;
    // Bounds are taken with the rotation alone, at the origin, so they are measured from the point
    // that travels along the segment.
    CastShape.getAabb(btTransform(FromT.getRotation()), AabbMin, AabbMax);
    // The walk widens bounds equally on both sides, so the larger reach on each axis counts. A
    // shape reaching from -1 to 3 on X needs 3; half its width, 2, would miss candidates on the
    // far side.
    btVector3 Expand = AabbMax.absolute();
    Expand.setMax(AabbMin.absolute());
    const FSceneSegment Segment(FromT.getOrigin(), ToT.getOrigin());
    // The cast holds because FPhysScene builds its dynamics world on a btDbvtBroadphase.
    WalkSegment(
        *static_cast<const btDbvtBroadphase*>(World.getBroadphase()), Segment, Expand, [&Collector] { return btScalar(Collector.Cutoff()); }, Visit);
}

// The filter points into the caller's arguments, so both must live until the query is done.
FQueryFilter MakeChannelFilter(ECollisionChannel Channel, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams)
{
    FQueryFilter Filter;
    Filter.Channel = Channel;
    Filter.Responses = &ResponseParams.CollisionResponse;
    Filter.Params = &Params;
    return Filter;
}
} // namespace

// ---- Line traces ----

bool FPhysScene::LineTraceSingle(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
    const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
    // Recorded before the trace runs, so misses and empty traces are included. Sweeps with a line
    // shape arrive here too and are recorded as line traces.
    if (LineTraceRecorder)
    {
        LineTraceRecorder->Add({Start, End, TraceChannel, false});
    }
    OutHit = FHitResult(Start, End);
    FHitCollector Collector(Start, End, Params, nullptr);
    RunLineTrace(Start, End, MakeChannelFilter(TraceChannel, Params, ResponseParams), Collector, *Broadphase);
    Collector.FinishSingle(OutHit);
    return Collector.HasBlock();
}

bool FPhysScene::LineTraceMulti(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
    const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
    if (LineTraceRecorder)
    {
        LineTraceRecorder->Add({Start, End, TraceChannel, true});
    }
    // The collector empties OutHits, so a trace that finds nothing leaves it empty.
    FHitCollector Collector(Start, End, Params, &OutHits);
    RunLineTrace(Start, End, MakeChannelFilter(TraceChannel, Params, ResponseParams), Collector, *Broadphase);
    Collector.FinishMulti();
    return Collector.HasBlock();
}

bool FPhysScene::LineTraceComponent(
    FHitResult& OutHit, const FVector& Start, const FVector& End, const UPrimitiveComponent* Component, const FCollisionQueryParams& Params) const
{
    OutHit = FHitResult(Start, End);
    const FBodyInstance* Body = Component ? Component->GetBodyInstance() : nullptr;
    // The body must be in this very scene; a component of another world counts as a miss.
    if (!Body || !Body->IsValidBodyInstance() || Body->GetPhysicsScene() != this || (End - Start).SizeSquared() < MinTraceLengthSquared)
    {
        return false;
    }
    FQueryFilter Filter;
    Filter.Params = &Params;
    Filter.OnlyComponent = Component;
    FHitCollector Collector(Start, End, Params, nullptr);
    const btCollisionObject* Object = FBodyInstanceScene::GetRigidBody(*Body);
    const FBodyInstance* Found = nullptr;
    // Tests the one body directly, without a broadphase walk. Evaluate still turns down a
    // component that is no longer valid or has no query collision.
    if (Filter.Evaluate(Object, Found) == ECR_Block)
    {
        const FSceneSegment Segment(PhysicsUnits::ToScene(Start), PhysicsUnits::ToScene(End));
        TraceCandidate(Object, *Body, ECR_Block, Start, End, Segment, Params, Collector);
    }
    Collector.FinishSingle(OutHit);
    return Collector.HasBlock();
}

// ---- Sweeps ----

bool FPhysScene::SweepSingle(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
    const FCollisionShape& Shape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
    // A line has no volume to cast, so it takes the line trace, which also gives it that path's
    // rule for back faces.
    if (Shape.IsLine())
    {
        return LineTraceSingle(OutHit, Start, End, TraceChannel, Params, ResponseParams);
    }
    OutHit = FHitResult(Start, End);
    if ((End - Start).SizeSquared() < MinTraceLengthSquared)
    {
        return false;
    }
    const btSphereShape Sphere(PhysicsUnits::LengthToScene(Shape.GetSphereRadius()));
    FHitCollector Collector(Start, End, Params, nullptr);
    // A sphere looks the same from every side, so both ends use the identity rotation and only the
    // position changes.
    RunConvexSweep(Sphere, btTransform(btQuaternion::getIdentity(), PhysicsUnits::ToScene(Start)),
        btTransform(btQuaternion::getIdentity(), PhysicsUnits::ToScene(End)), Start, End, MakeChannelFilter(TraceChannel, Params, ResponseParams),
        Collector, *DynamicsWorld);
    Collector.FinishSingle(OutHit);
    return Collector.HasBlock();
}

bool FPhysScene::SweepMulti(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
    const FCollisionShape& Shape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
    if (Shape.IsLine())
    {
        return LineTraceMulti(OutHits, Start, End, TraceChannel, Params, ResponseParams);
    }
    FHitCollector Collector(Start, End, Params, &OutHits);
    // An empty sweep skips the cast but still goes through FinishMulti, and leaves OutHits empty.
    if ((End - Start).SizeSquared() >= MinTraceLengthSquared)
    {
        const btSphereShape Sphere(PhysicsUnits::LengthToScene(Shape.GetSphereRadius()));
        RunConvexSweep(Sphere, btTransform(btQuaternion::getIdentity(), PhysicsUnits::ToScene(Start)),
            btTransform(btQuaternion::getIdentity(), PhysicsUnits::ToScene(End)), Start, End, MakeChannelFilter(TraceChannel, Params, ResponseParams),
            Collector, *DynamicsWorld);
    }
    Collector.FinishMulti();
    return Collector.HasBlock();
}

bool FPhysScene::ComponentSweep(FHitResult& OutHit, const UPrimitiveComponent* Component, const FVector& Delta, const FQuat& Rotation) const
{
    const FBodyInstance* Body = Component->GetBodyInstance();
    const btCollisionObject* Object = Body ? FBodyInstanceScene::GetRigidBody(*Body) : nullptr;
    if (!Object || !Body->HasQueryCollision() || Delta.SizeSquared() < MinTraceLengthSquared)
    {
        return false;
    }
    // The shape to move: a convex shape, or the only child of a compound.
    const btCollisionShape* Shape = Object->getCollisionShape();
    btTransform ChildToBody = btTransform::getIdentity();
    // A compound is not convex and cannot be cast as a whole. With one child, that child is cast
    // and its offset from the body kept; with two or more the function returns false below.
    if (Shape->isCompound() && static_cast<const btCompoundShape*>(Shape)->getNumChildShapes() == 1)
    {
        ChildToBody = static_cast<const btCompoundShape*>(Shape)->getChildTransform(0);
        Shape = static_cast<const btCompoundShape*>(Shape)->getChildShape(0);
    }
    if (!Shape->isConvex())
    {
        return false;
    }
    FTransform StartPose = Component->GetComponentTransform();
    // The new rotation applies from the start of the move, so a component that turns while moving
    // is swept as if it had turned first. Location and scale stay the component's own.
    StartPose.SetRotation(Rotation);
    const btTransform BodyStart = FBodyInstanceScene::GetBodySceneTransformFor(*Body, StartPose);
    // Read right to left: from the child's frame to the body's, then to the world.
    const btTransform FromT = BodyStart * ChildToBody;
    btTransform ToT = FromT;
    // Both ends share one rotation, so the shape slides without turning. A Delta of 100 cm moves
    // the origin by 1 m.
    ToT.setOrigin(FromT.getOrigin() + PhysicsUnits::ToScene(Delta));

    FCollisionQueryParams Params;
    // Otherwise a component already sunk slightly into a floor would be blocked at time 0 by it
    // and could not move away.
    Params.bFindInitialOverlaps = false;
    // Needed besides IgnoreActor, which is null for a component without an actor and would then
    // not exclude the component itself.
    Params.AddIgnoredComponent(Component);
    // The mover's own responses and object type stand in for the query's, so Evaluate applies the
    // same two-way rule as the contact filter: both sides must block.
    const FCollisionResponseParams Responses(Body->CollisionResponses);
    FQueryFilter Filter = MakeChannelFilter(Body->ObjectType, Params, Responses);
    Filter.IgnoreActor = Component->GetOwner();
    // Hits are measured along the component's path and not the shape's, so Location is where the
    // component itself would stop even if its shape is offset.
    const FVector Start = Component->GetComponentLocation();
    FHitCollector Collector(Start, Start + Delta, Params, nullptr);
    RunConvexSweep(*static_cast<const btConvexShape*>(Shape), FromT, ToT, Start, Start + Delta, Filter, Collector, *DynamicsWorld);
    Collector.FinishSingle(OutHit);
    // True says that the sweep ran, not that it hit anything.
    return true;
}

// ---- Overlaps ----

void FPhysScene::ComponentOverlaps(const UPrimitiveComponent* Component, TArray<UPrimitiveComponent*>& OutComponents) const
{
    OutComponents.Reset();
    const FBodyInstance* Body = Component->GetBodyInstance();
    btCollisionObject* Object = Body ? FBodyInstanceScene::GetRigidBody(*Body) : nullptr;
    if (!Object || !Body->HasQueryCollision())
    {
        return;
    }
    const AActor* Owner = Component->GetOwner();
    auto Visit = [&](btCollisionObject* Other) {
        const auto* OtherBody = static_cast<const FBodyInstance*>(Other->getUserPointer());
        UPrimitiveComponent* OtherComponent = OtherBody ? OtherBody->GetOwnerComponent() : nullptr;
        // The broadphase also finds the object itself, whose bounds overlap its own. The lambda
        // returns true from every branch, so one rejected candidate does not end the search.
        if (Other == Object || !IsValid(OtherComponent) || !OtherComponent->GetGenerateOverlapEvents() || !OtherBody->HasQueryCollision())
        {
            return true;
        }
        if (Owner && OtherComponent->GetOwner() == Owner)
        {
            return true;
        }
        const ECollisionResponse Response = FMath::Min(
            Body->GetResponseToChannel(OtherBody->ObjectType), OtherBody->GetResponseToChannel(Body->ObjectType));
        // Two bodies that block each other are not an overlap. If one blocks and the other
        // overlaps, the weaker response makes the pair count.
        if (Response != ECR_Overlap)
        {
            return true;
        }
        FPenetrationResult Result;
        // Overlapping bounds do not prove that the shapes meet, so the pair gets an exact test
        // with the objects' own shapes.
        DynamicsWorld->contactPairTest(Object, Other, Result);
        if (Result.bPenetrating)
        {
            OutComponents.Add(OtherComponent);
        }
        return true;
    };
    btVector3 AabbMin;
    btVector3 AabbMax;
    // Bounds are computed from the object's current transform instead of being read from the
    // broadphase.
    Object->getCollisionShape()->getAabb(Object->getWorldTransform(), AabbMin, AabbMax);
    TBroadphaseAabb<decltype(Visit)> Callback(Visit);
    Broadphase->aabbTest(AabbMin, AabbMax, Callback);
}
