#pragma once

// Segment queries of the physics scene, in scene units. The broadphase trees are walked
// front to back along the segment, so that a hit found early prunes everything behind it;
// simple shapes are intersected exactly, triangle meshes and terrain by the library.
// Nothing here allocates. Internal to the physics layer.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btTransform.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

class btCollisionObject;
class btCollisionShape;

/// A segment From → From + Delta; positions along it are fractions in [0, 1].
struct FSceneSegment
{
    FSceneSegment(const btVector3& InFrom, const btVector3& InTo);

    btVector3 From;
    btVector3 Delta;
    btVector3 InvDelta; // 1 / Delta per axis; ±1e30 where Delta is 0
};

/// The nearest hit of a segment on one shape.
struct FShapeRayHit
{
    btScalar Fraction = 1;     // of the segment
    btVector3 Normal{0, 0, 0}; // world, unit, facing the segment's start
    int Part = -1;             // triangle mesh part, when on a mesh
    int Triangle = -1;         // triangle within the part, when on a mesh
};

/// Fraction at which the segment, grown by Expand on every side of each box, enters
/// Box; false when it misses the box or enters beyond MaxFraction.
#if defined(__SSE__)
inline bool SegmentEntersBox(
    const FSceneSegment& Segment, const btVector3& Min, const btVector3& Max, const btVector3& Expand, btScalar MaxFraction, btScalar& OutFraction)
{
    // Four-wide slabs (the fourth lane is ignored); an axis the segment does not move along
    // has a huge but finite inverse, so its slab is everything or nothing.
    const __m128 From = _mm_loadu_ps(Segment.From.m_floats);
    const __m128 Inv = _mm_loadu_ps(Segment.InvDelta.m_floats);
    const __m128 Grow = _mm_loadu_ps(Expand.m_floats);
    const __m128 Low = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(_mm_loadu_ps(Min.m_floats), Grow), From), Inv);
    const __m128 High = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(_mm_loadu_ps(Max.m_floats), Grow), From), Inv);
    const __m128 Enter = _mm_min_ps(Low, High);
    const __m128 Leave = _mm_max_ps(Low, High);
    __m128 Near = _mm_max_ss(
        _mm_max_ss(Enter, _mm_shuffle_ps(Enter, Enter, _MM_SHUFFLE(1, 1, 1, 1))), _mm_shuffle_ps(Enter, Enter, _MM_SHUFFLE(2, 2, 2, 2)));
    Near = _mm_max_ss(Near, _mm_setzero_ps());
    __m128 Far = _mm_min_ss(
        _mm_min_ss(Leave, _mm_shuffle_ps(Leave, Leave, _MM_SHUFFLE(1, 1, 1, 1))), _mm_shuffle_ps(Leave, Leave, _MM_SHUFFLE(2, 2, 2, 2)));
    Far = _mm_min_ss(Far, _mm_set_ss(MaxFraction));
    OutFraction = _mm_cvtss_f32(Near);
    return _mm_comile_ss(Near, Far) != 0;
}
#else
inline bool SegmentEntersBox(
    const FSceneSegment& Segment, const btVector3& Min, const btVector3& Max, const btVector3& Expand, btScalar MaxFraction, btScalar& OutFraction)
{
    // Branch-free slabs; an axis the segment does not move along has a huge but finite
    // inverse, so its slab is everything or nothing.
    const btScalar X0 = (Min.x() - Expand.x() - Segment.From.x()) * Segment.InvDelta.x();
    const btScalar X1 = (Max.x() + Expand.x() - Segment.From.x()) * Segment.InvDelta.x();
    const btScalar Y0 = (Min.y() - Expand.y() - Segment.From.y()) * Segment.InvDelta.y();
    const btScalar Y1 = (Max.y() + Expand.y() - Segment.From.y()) * Segment.InvDelta.y();
    const btScalar Z0 = (Min.z() - Expand.z() - Segment.From.z()) * Segment.InvDelta.z();
    const btScalar Z1 = (Max.z() + Expand.z() - Segment.From.z()) * Segment.InvDelta.z();
    const btScalar Near = btMax(btMax(btMin(X0, X1), btMin(Y0, Y1)), btMax(btMin(Z0, Z1), btScalar(0)));
    const btScalar Far = btMin(btMin(btMax(X0, X1), btMax(Y0, Y1)), btMin(btMax(Z0, Z1), MaxFraction));
    OutFraction = Near;
    return Near <= Far;
}
#endif

/// Walks both broadphase trees, nearest node first. Visit(btCollisionObject*) is called for
/// every object whose (grown) bounds the segment enters before Cutoff() at that moment.
template <typename TVisit, typename TCutoff>
void WalkSegment(const btDbvtBroadphase& Broadphase, const FSceneSegment& Segment, const btVector3& Expand, TCutoff&& Cutoff, TVisit&& Visit)
{
    // A fixed stack: the trees stay far shallower than this; a deeper branch is walked by
    // recursion, so nothing is ever dropped.
    constexpr int StackSize = 64;
    struct FEntry
    {
        const btDbvtNode* Node;
        btScalar Fraction;
    };
    struct FWalker
    {
        const FSceneSegment& Segment;
        const btVector3& Expand;
        TCutoff& Cutoff;
        TVisit& Visit;

        void Walk(const btDbvtNode* Root, btScalar RootFraction) const
        {
            FEntry Stack[StackSize];
            int Depth = 0;
            Stack[Depth++] = {Root, RootFraction};
            while (Depth > 0)
            {
                const FEntry Entry = Stack[--Depth];
                if (Entry.Fraction > Cutoff())
                {
                    continue;
                }
                const btDbvtNode* Node = Entry.Node;
                if (Node->isleaf())
                {
                    Visit(static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(Node->data)->m_clientObject));
                    continue;
                }
                const btScalar Limit = Cutoff();
                btScalar Entry0 = 0;
                btScalar Entry1 = 0;
                const bool bHit0 = SegmentEntersBox(Segment, Node->childs[0]->volume.Mins(), Node->childs[0]->volume.Maxs(), Expand, Limit, Entry0);
                const bool bHit1 = SegmentEntersBox(Segment, Node->childs[1]->volume.Mins(), Node->childs[1]->volume.Maxs(), Expand, Limit, Entry1);
                if (Depth + 2 > StackSize)
                {
                    // Out of room: finish this branch by recursion.
                    if (bHit0)
                    {
                        Walk(Node->childs[0], Entry0);
                    }
                    if (bHit1)
                    {
                        Walk(Node->childs[1], Entry1);
                    }
                    continue;
                }
                // The nearer child goes on top so that it is walked first.
                const bool bFirstNearer = Entry0 <= Entry1;
                if (bHit0 && bHit1)
                {
                    Stack[Depth++] = bFirstNearer ? FEntry{Node->childs[1], Entry1} : FEntry{Node->childs[0], Entry0};
                    Stack[Depth++] = bFirstNearer ? FEntry{Node->childs[0], Entry0} : FEntry{Node->childs[1], Entry1};
                }
                else if (bHit0)
                {
                    Stack[Depth++] = {Node->childs[0], Entry0};
                }
                else if (bHit1)
                {
                    Stack[Depth++] = {Node->childs[1], Entry1};
                }
            }
        }
    };
    const FWalker Walker{Segment, Expand, Cutoff, Visit};
    for (const btDbvt& Tree : Broadphase.m_sets)
    {
        btScalar Entry = 0;
        if (Tree.m_root && SegmentEntersBox(Segment, Tree.m_root->volume.Mins(), Tree.m_root->volume.Maxs(), Expand, Cutoff(), Entry))
        {
            Walker.Walk(Tree.m_root, Entry);
        }
    }
}

/// Nearest hit of the segment on Shape (of Object) placed at ShapeToWorld, before MaxFraction.
/// Flags are the library's triangle ray flags (back-face filtering) for meshes.
bool RaycastShape(const btCollisionObject* Object, const btCollisionShape* Shape, const btTransform& ShapeToWorld, const FSceneSegment& Segment,
    btScalar MaxFraction, unsigned int Flags, FShapeRayHit& OutHit);
