/*
 * Casts a segment against one collision shape and reports where it enters the surface, as a
 * fraction of the segment with a world-space normal. Spheres, boxes, capsules and convex hulls are
 * solved directly in the shape's own frame. Compounds recurse into their children, lowering the
 * fraction limit after each hit so that the nearest one remains, and other shapes go to Bullet's
 * ray test. The direction is never normalised, so a fraction means the same in local and world
 * space.
 */
#include "physics/SceneRaycast.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cmath>
#include <initializer_list>

FSceneSegment::FSceneSegment(const btVector3& InFrom, const btVector3& InTo) : From(InFrom), Delta(InTo - InFrom)
{
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        // A large finite value stands for the reciprocal of zero: multiplied by zero it gives 0,
        // where infinity would give NaN.
        InvDelta[Axis] = Delta[Axis] == 0 ? btScalar(1e30) : btScalar(1) / Delta[Axis];
    }
    InvDelta.setW(0);
}

namespace
{
/// The segment in a shape's own frame.
struct FLocalSegment
{
    btVector3 From;
    btVector3 Delta;
};

// The start takes the full inverse transform, the delta just the rotation. Transposing inverts a
// pure rotation, so ShapeToWorld must carry no scale.
FLocalSegment ToLocal(const FSceneSegment& Segment, const btTransform& ShapeToWorld)
{
    return {ShapeToWorld.invXform(Segment.From), ShapeToWorld.getBasis().transpose() * Segment.Delta};
}

/// Smallest root in [0, MaxT] of |From + t Delta − Centre|² = Radius².
bool RaySphere(const btVector3& From, const btVector3& Delta, const btVector3& Centre, btScalar Radius, btScalar MaxT, btScalar& OutT)
{
    const btVector3 M = From - Centre;
    const btScalar A = Delta.length2();
    const btScalar B = M.dot(Delta);
    const btScalar C = M.length2() - Radius * Radius;
    const btScalar Discriminant = B * B - A * C;
    // A is zero for a segment without length, and also when RayCapsule passes a segment parallel
    // to its axis; the division below needs it positive.
    if (A <= 0 || Discriminant < 0)
    {
        return false;
    }
    // The smaller root is the entry point. From x = -3 with delta 10 and radius 1: A = 100, B =
    // -30, C = 8, so T = (30 - 10) / 100 = 0.2. Starting inside makes it negative, hence no hit.
    const btScalar T = (-B - btSqrt(Discriminant)) / A;
    if (T < 0 || T > MaxT)
    {
        return false;
    }
    OutT = T;
    return true;
}

// Intersects the spans in which the segment lies between each pair of faces: the latest entry is
// the hit, provided it comes before the earliest exit. With half extent 1, start x = -3 and delta
// 10, entry is 0.2 and exit 0.4.
bool RayBox(const btBoxShape& Box, const FLocalSegment& Ray, btScalar MaxT, btScalar& OutT, btVector3& OutNormal)
{
    const btVector3 Half = Box.getHalfExtentsWithMargin();
    btScalar Near = -BT_LARGE_FLOAT;
    btScalar Far = MaxT;
    int NearAxis = -1;
    btScalar NearSign = 0;
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        const btScalar D = Ray.Delta[Axis];
        // Parallel to this pair of faces: the segment is between them for its whole length or not
        // at all.
        if (D == 0)
        {
            if (btFabs(Ray.From[Axis]) > Half[Axis])
            {
                return false;
            }
            continue;
        }
        // Entering through the face that looks back along the segment.
        const btScalar Sign = D > 0 ? btScalar(-1) : btScalar(1);
        const btScalar TEnter = (Sign * Half[Axis] - Ray.From[Axis]) / D;
        const btScalar TExit = (-Sign * Half[Axis] - Ray.From[Axis]) / D;
        if (TEnter > Near)
        {
            Near = TEnter;
            NearAxis = Axis;
            NearSign = Sign;
        }
        Far = btMin(Far, TExit);
    }
    // Behind the start means the segment starts inside: that is not a surface hit.
    if (NearAxis < 0 || Near < 0 || Near > Far)
    {
        return false;
    }
    OutT = Near;
    OutNormal = btVector3(0, 0, 0);
    OutNormal[NearAxis] = NearSign;
    return true;
}

bool RayCapsule(const btCapsuleShape& Capsule, const FLocalSegment& Ray, btScalar MaxT, btScalar& OutT, btVector3& OutNormal)
{
    const int Up = Capsule.getUpAxis();
    const btScalar Radius = Capsule.getRadius();
    const btScalar HalfHeight = Capsule.getHalfHeight();
    btScalar Best = MaxT;
    bool bHit = false;
    // The cylinder: the components across the axis.
    btVector3 FromAcross = Ray.From;
    btVector3 DeltaAcross = Ray.Delta;
    FromAcross[Up] = 0;
    DeltaAcross[Up] = 0;
    btScalar T = 0;
    // With the axis component zeroed, the sphere test becomes a circle test across the axis, and T
    // still refers to the whole segment. Axis-parallel segments are left to the end spheres.
    if (RaySphere(FromAcross, DeltaAcross, btVector3(0, 0, 0), Radius, Best, T))
    {
        const btScalar Along = Ray.From[Up] + T * Ray.Delta[Up];
        // The circle test describes an endless cylinder; beyond the cap centres the end spheres
        // decide.
        if (btFabs(Along) <= HalfHeight)
        {
            Best = T;
            OutNormal = (FromAcross + DeltaAcross * T).normalized();
            bHit = true;
        }
    }
    for (const btScalar End : {HalfHeight, -HalfHeight})
    {
        btVector3 Centre(0, 0, 0);
        Centre[Up] = End;
        if (RaySphere(Ray.From, Ray.Delta, Centre, Radius, Best, T))
        {
            Best = T;
            OutNormal = (Ray.From + Ray.Delta * T - Centre).normalized();
            bHit = true;
        }
    }
    // Written on a miss as well, where it is just MaxT, so check the return value first.
    OutT = Best;
    return bHit;
}

/// A segment entering a convex polyhedron through its face planes, grown by the margin.
bool RayHull(const btConvexHullShape& Hull, const FLocalSegment& Ray, btScalar MaxT, btScalar& OutT, btVector3& OutNormal)
{
    const btConvexPolyhedron* Polyhedron = Hull.getConvexPolyhedron();
    if (!Polyhedron)
    {
        return false;
    }
    const btScalar Margin = Hull.getMargin();
    btScalar Near = -BT_LARGE_FLOAT;
    btScalar Far = MaxT;
    int NearFace = -1;
    for (int Face = 0; Face < Polyhedron->m_faces.size(); ++Face)
    {
        const btScalar* Plane = Polyhedron->m_faces[Face].m_plane;
        const btVector3 Normal(Plane[0], Plane[1], Plane[2]);
        // Subtracting the margin moves the face outwards. For the plane x = 1, start x = 3, delta
        // -10 and margin 0.001, the distance is 1.999 and T is 0.1999.
        const btScalar Distance = Normal.dot(Ray.From) + Plane[3] - Margin; // above zero: outside this face
        const btScalar Rate = Normal.dot(Ray.Delta);
        if (Rate == 0)
        {
            if (Distance > 0)
            {
                return false;
            }
            continue;
        }
        const btScalar T = -Distance / Rate;
        // A negative rate crosses the plane inwards and a positive one outwards, so the latest
        // entry competes with the earliest exit.
        if (Rate < 0 && T > Near)
        {
            Near = T;
            NearFace = Face;
        }
        else if (Rate > 0)
        {
            Far = btMin(Far, T);
        }
    }
    if (NearFace < 0 || Near < 0 || Near > Far)
    {
        return false;
    }
    const btScalar* Plane = Polyhedron->m_faces[NearFace].m_plane;
    OutT = Near;
    OutNormal = btVector3(Plane[0], Plane[1], Plane[2]);
    return true;
}

/// Nearest hit reported by the library's ray test of one shape.
struct FLibraryRayResult final : public btCollisionWorld::RayResultCallback
{
    btTransform ShapeToWorld;
    // Must be set before the cast, since addSingleResult writes through it without a check.
    FShapeRayHit* Hit = nullptr;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& Result, bool bNormalInWorldSpace) override
    {
        m_closestHitFraction = Result.m_hitFraction;
        // The base class's hasHit tests this pointer, so a hit counts only if RaycastShape was
        // given a non-null Object.
        m_collisionObject = Result.m_collisionObject;
        Hit->Fraction = Result.m_hitFraction;
        Hit->Normal = bNormalInWorldSpace ? Result.m_hitNormalLocal : ShapeToWorld.getBasis() * Result.m_hitNormalLocal;
        Hit->Part = Result.m_localShapeInfo ? Result.m_localShapeInfo->m_shapePart : -1;
        Hit->Triangle = Result.m_localShapeInfo ? Result.m_localShapeInfo->m_triangleIndex : -1;
        return Result.m_hitFraction;
    }
};

bool RaycastConvex(
    const btCollisionShape* Shape, const btTransform& ShapeToWorld, const FSceneSegment& Segment, btScalar MaxFraction, FShapeRayHit& OutHit)
{
    const FLocalSegment Ray = ToLocal(Segment, ShapeToWorld);
    btScalar T = 0;
    btVector3 Normal(0, 0, 0);
    bool bHit = false;
    switch (Shape->getShapeType())
    {
    case SPHERE_SHAPE_PROXYTYPE:
        bHit = RaySphere(Ray.From, Ray.Delta, btVector3(0, 0, 0), static_cast<const btSphereShape*>(Shape)->getRadius(), MaxFraction, T);
        Normal = bHit ? (Ray.From + Ray.Delta * T).normalized() : Normal;
        break;
    case BOX_SHAPE_PROXYTYPE:
        bHit = RayBox(*static_cast<const btBoxShape*>(Shape), Ray, MaxFraction, T, Normal);
        break;
    case CAPSULE_SHAPE_PROXYTYPE:
        bHit = RayCapsule(*static_cast<const btCapsuleShape*>(Shape), Ray, MaxFraction, T, Normal);
        break;
    case CONVEX_HULL_SHAPE_PROXYTYPE:
        bHit = RayHull(*static_cast<const btConvexHullShape*>(Shape), Ray, MaxFraction, T, Normal);
        break;
    default:
        return false;
    }
    if (bHit)
    {
        OutHit.Fraction = T;
        OutHit.Normal = ShapeToWorld.getBasis() * Normal;
        OutHit.Part = -1;
        OutHit.Triangle = -1;
    }
    return bHit;
}
} // namespace

bool RaycastShape(const btCollisionObject* Object, const btCollisionShape* Shape, const btTransform& ShapeToWorld, const FSceneSegment& Segment,
    btScalar MaxFraction, unsigned int Flags, FShapeRayHit& OutHit)
{
    switch (Shape->getShapeType())
    {
    case SPHERE_SHAPE_PROXYTYPE:
    case BOX_SHAPE_PROXYTYPE:
    case CAPSULE_SHAPE_PROXYTYPE:
    case CONVEX_HULL_SHAPE_PROXYTYPE:
        return RaycastConvex(Shape, ShapeToWorld, Segment, MaxFraction, OutHit);
    case COMPOUND_SHAPE_PROXYTYPE:
    {
        const auto* Compound = static_cast<const btCompoundShape*>(Shape);
        bool bHit = false;
        for (int Child = 0; Child < Compound->getNumChildShapes(); ++Child)
        {
            FShapeRayHit ChildHit;
            if (RaycastShape(
                    Object, Compound->getChildShape(Child), ShapeToWorld * Compound->getChildTransform(Child), Segment, MaxFraction, Flags, ChildHit))
            {
                OutHit = ChildHit;
                // Later children must now be at least as near: after a hit at 0.6, one at 0.4
                // replaces it and one at 0.8 is rejected. OutHit therefore ends up with the
                // nearest.
                MaxFraction = ChildHit.Fraction;
                bHit = true;
            }
        }
        return bHit;
    }
    default:
    {
        // Triangle meshes and other remaining shapes. This is the one path that uses Object and
        // Flags; the direct tests ignore both.
        FLibraryRayResult Result;
        Result.m_closestHitFraction = MaxFraction;
        Result.m_flags = Flags;
        Result.ShapeToWorld = ShapeToWorld;
        FShapeRayHit Hit;
        // The callback fills a local hit, so OutHit keeps its previous contents when nothing is
        // struck.
        Result.Hit = &Hit;
        const btTransform FromT(btQuaternion::getIdentity(), Segment.From);
        const btTransform ToT(btQuaternion::getIdentity(), Segment.From + Segment.Delta);
        btCollisionWorld::rayTestSingle(FromT, ToT, const_cast<btCollisionObject*>(Object), Shape, ShapeToWorld, Result);
        if (!Result.hasHit())
        {
            return false;
        }
        OutHit = Hit;
        return true;
    }
    }
}
