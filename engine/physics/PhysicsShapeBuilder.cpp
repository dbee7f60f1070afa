/*
 * Turns a body's simple collision elements or triangle meshes into Bullet shapes in metres, with
 * volume, centre of mass and inertia per kilogram. Elements become pieces holding raw pointers,
 * while the output's OwnedShapes list keeps the objects alive. Assembly then makes one primary
 * shape from the pieces, recentred on its centre of mass unless a lone piece already sits
 * unrotated at the origin. Without pieces, the triangle mesh stands in as primary. A separate
 * query tests whether a point is inside a finished shape.
 */
#include "physics/PhysicsShapeBuilder.h"

#include "core/math/MathUtility.h"
#include "physics/AggregateGeom.h"
#include "physics/BodySetup.h"
#include "physics/ConvexHullFaces.h"
#include "physics/PhysicsUnits.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btConvexHullComputer.h>

namespace
{
// Collision margins in metres. Boxes keep their faces exact (the margin rounds only edges);
// hulls grow by theirs, so it stays well below a millimetre's worth of error at cm scale.
constexpr btScalar BoxMargin = 0.004f;
constexpr btScalar HullMargin = 0.001f;
// Floor for each scale component, so a flattened axis keeps some thickness: a 100 cm box scaled by
// 0 becomes 0.1 cm thick.
constexpr float MinScale = 1.e-3f;

// One placed shape before assembly. Shape does not own its object, which lives in OwnedShapes of
// the result; null means no usable shape came out.
struct FPiece
{
    btCollisionShape* Shape = nullptr;
    btTransform Local = btTransform::getIdentity(); // in component space, metres
    float VolumeCm3 = 0.f;
};

// Scale acts on the centre, not on the rotation: centre (10, 0, 0) cm under scale (2, 1, 1) lands
// at 0.2 m.
btTransform ElemTransform(const FVector& CenterCm, const FRotator& Rotation, const FVector& Scale)
{
    // Rotated elements under non-uniform scale are approximated: the centre scales exactly.
    return btTransform(PhysicsUnits::ToScene(Rotation.Quaternion()), PhysicsUnits::ToScene(CenterCm * Scale));
}

/// Hull of points (component space, cm) under Scale, recentred on its centroid.
FPiece MakeHull(FBuiltBodyShape& Out, const TArray<FVector>& PointsCm, const FVector& Scale)
{
    FPiece Piece;
    if (PointsCm.Num() < 4)
    {
        return Piece;
    }
    std::vector<float> Coords;
    Coords.reserve(static_cast<size_t>(PointsCm.Num()) * 3);
    for (const FVector& Point : PointsCm)
    {
        const btVector3 P = PhysicsUnits::ToScene(Point * Scale);
        Coords.insert(Coords.end(), {float(P.x()), float(P.y()), float(P.z())});
    }
    btConvexHullComputer Hull;
    Hull.compute(Coords.data(), 3 * static_cast<int>(sizeof(float)), PointsCm.Num(), 0, 0);
    // A tetrahedron, the simplest solid, has four vertices and four faces; a result below that
    // encloses nothing and yields a null Shape.
    if (Hull.vertices.size() < 4 || Hull.faces.size() < 4)
    {
        return Piece;
    }
    // Signed tetrahedra from the first vertex give the volume and the centroid.
    const btVector3 Origin = Hull.vertices[0];
    btScalar Volume = 0;
    btVector3 Weighted(0, 0, 0);
    ForEachHullTriangle(Hull, [&](int V0, int V1, int V2) {
        const btVector3 A = Hull.vertices[V0] - Origin;
        const btVector3 B = Hull.vertices[V1] - Origin;
        const btVector3 C = Hull.vertices[V2] - Origin;
        // Corners (1,0,0), (0,1,0) and (0,0,1) give 1/6. The fourth corner is the zero vector, so
        // this tetrahedron's centroid is (A + B + C) / 4.
        const btScalar Tet = A.dot(B.cross(C)) / 6;
        Volume += Tet;
        Weighted += (A + B + C) * (Tet / 4);
    });
    // Volume and Weighted flip sign together, so the quotient holds for either winding. A
    // near-zero volume skips the division and keeps the first vertex as origin.
    const btVector3 Centroid = btFabs(Volume) > SIMD_EPSILON ? Origin + Weighted / Volume : Origin;
    auto Shape = std::make_unique<btConvexHullShape>();
    for (int Vertex = 0; Vertex < Hull.vertices.size(); ++Vertex)
    {
        Shape->addPoint(Hull.vertices[Vertex] - Centroid, false);
    }
    Shape->recalcLocalAabb();
    Shape->setMargin(HullMargin);
    // Creates the face planes that IsPointInsideShape reads through getConvexPolyhedron; without
    // them it answers false for hulls. The points must be added before this call.
    Shape->initializePolyhedralFeatures();
    Piece.Shape = Shape.get();
    Piece.Local = btTransform(btQuaternion::getIdentity(), Centroid);
    Piece.VolumeCm3 = float(btFabs(Volume)) * 1.e6f;
    Out.OwnedShapes.push_back(std::move(Shape));
    return Piece;
}

// Scale must already be sanitized, because extents are multiplied by it without taking magnitudes
// again. Failed hulls add no piece, so Pieces may stay empty.
void AddSimplePieces(FBuiltBodyShape& Out, const FKAggregateGeom& Geom, const FVector& Scale, std::vector<FPiece>& Pieces)
{
    // A sphere cannot stretch, so the smallest scale applies: radius 10 under (2, 1, 3) stays 10.
    const float MinAxis = Scale.GetMin();
    for (const FKSphereElem& Elem : Geom.SphereElems)
    {
        const float Radius = FMath::Abs(Elem.Radius) * MinAxis;
        auto Shape = std::make_unique<btSphereShape>(PhysicsUnits::LengthToScene(Radius));
        Pieces.push_back({Shape.get(), ElemTransform(Elem.Center, FRotator::ZeroRotator, Scale), 4.f / 3.f * PI * Radius * Radius * Radius});
        Out.OwnedShapes.push_back(std::move(Shape));
    }
    for (const FKBoxElem& Elem : Geom.BoxElems)
    {
        const FVector Half = FVector(FMath::Abs(Elem.X), FMath::Abs(Elem.Y), FMath::Abs(Elem.Z)) * 0.5f * Scale;
        auto Shape = std::make_unique<btBoxShape>(PhysicsUnits::ToScene(Half));
        // The cap keeps thin boxes from being mostly margin: 1 cm of thickness is a half extent of
        // 0.005 m, so the margin becomes 0.00125 m.
        Shape->setMargin(btMin(BoxMargin, PhysicsUnits::LengthToScene(Half.GetMin()) * btScalar(0.25)));
        Pieces.push_back({Shape.get(), ElemTransform(Elem.Center, Elem.Rotation, Scale), 8.f * Half.X * Half.Y * Half.Z});
        Out.OwnedShapes.push_back(std::move(Shape));
    }
    for (const FKSphylElem& Elem : Geom.SphylElems)
    {
        // Radius follows the larger of the cross-section scales, length the Z scale.
        const float Radius = FMath::Abs(Elem.Radius) * FMath::Max(Scale.X, Scale.Y);
        const float Length = FMath::Abs(Elem.Length) * Scale.Z;
        // Length is the cylinder between the cap centres: radius 10 and length 20 make 40 cm
        // overall and about 6283 + 4189 = 10472 cm³.
        auto Shape = std::make_unique<btCapsuleShapeZ>(PhysicsUnits::LengthToScene(Radius), PhysicsUnits::LengthToScene(Length));
        const float Volume = PI * Radius * Radius * Length + 4.f / 3.f * PI * Radius * Radius * Radius;
        Pieces.push_back({Shape.get(), ElemTransform(Elem.Center, Elem.Rotation, Scale), Volume});
        Out.OwnedShapes.push_back(std::move(Shape));
    }
    for (const FKConvexElem& Elem : Geom.ConvexElems)
    {
        if (FPiece Piece = MakeHull(Out, Elem.VertexData, Scale); Piece.Shape)
        {
            Pieces.push_back(Piece);
        }
    }
}

TArray<FVector> AllMeshVertices(const UBodySetup& BodySetup)
{
    // Separate meshes share one list, so a hull built from it also spans the gaps between them.
    TArray<FVector> Points;
    for (const FCookedTriangleMesh& Mesh : BodySetup.TriMeshes)
    {
        Points.Append(Mesh.GetVertexArray());
    }
    return Points;
}

/// One piece centred at the origin becomes the primary shape itself; anything else a compound
/// moved so that its centre of mass is its origin.
void Assemble(FBuiltBodyShape& Out, std::vector<FPiece>& Pieces)
{
    float TotalVolume = 0.f;
    for (const FPiece& Piece : Pieces)
    {
        TotalVolume += Piece.VolumeCm3;
    }
    Out.VolumeCm3 = TotalVolume;
    Out.bCanSimulate = true;
    // LocalCOM keeps its default here because the shape's origin already is the centre of mass. A
    // hull whose centroid is off the origin goes through the compound instead.
    if (Pieces.size() == 1 && Pieces[0].Local.getOrigin().fuzzyZero() && Pieces[0].Local.getRotation() == btQuaternion::getIdentity())
    {
        Out.Shape = Pieces[0].Shape;
        Out.Shape->calculateLocalInertia(1, Out.InertiaPerKg);
        return;
    }
    auto Compound = std::make_unique<btCompoundShape>(true, static_cast<int>(Pieces.size()));
    std::vector<btScalar> Masses;
    for (const FPiece& Piece : Pieces)
    {
        Compound->addChildShape(Piece.Local, Piece.Shape);
        // The shares add up to one kilogram: volumes 300 and 100 give 0.75 and 0.25. Their order
        // must match the child indices.
        Masses.push_back(TotalVolume > 0.f ? Piece.VolumeCm3 / TotalVolume : btScalar(1) / btScalar(Pieces.size()));
    }
    btTransform Principal;
    // Principal has the centre of mass as origin and the principal inertia axes as basis. Applying
    // its inverse to the children keeps them in place relative to the component once LocalCOM is
    // applied.
    Compound->calculatePrincipalAxisTransform(Masses.data(), Principal, Out.InertiaPerKg);
    const btTransform Inverse = Principal.inverse();
    for (int Child = 0; Child < Compound->getNumChildShapes(); ++Child)
    {
        Compound->updateChildTransform(Child, Inverse * Compound->getChildTransform(Child), false);
    }
    Compound->recalculateLocalAabb();
    Out.LocalCOM = PhysicsUnits::FromScene(Principal);
    Out.Shape = Compound.get();
    Out.OwnedShapes.push_back(std::move(Compound));
}
} // namespace

FVector SanitizeShapeScale(const FVector& Scale)
{
    return FVector(FMath::Max(FMath::Abs(Scale.X), MinScale), FMath::Max(FMath::Abs(Scale.Y), MinScale), FMath::Max(FMath::Abs(Scale.Z), MinScale));
}

FBuiltBodyShape BuildBodyShape(const FKAggregateGeom& Geom, UBodySetup* BodySetup, const FVector& InScale, bool bForSimulation)
{
    FBuiltBodyShape Out;
    const FVector Scale = SanitizeShapeScale(InScale);
    const std::shared_ptr<btBvhTriangleMeshShape> SharedTriMesh = BodySetup ? BodySetup->GetTriMeshShape() : nullptr;
    btBvhTriangleMeshShape* TriMesh = SharedTriMesh.get();
    if (TriMesh)
    {
        // The scaled shape only refers to the asset's mesh, so this reference must live as long as
        // it does.
        Out.SharedMesh = SharedTriMesh;
        // The unit conversion is folded into the scale: component scale 1 becomes 0.01. DirToScene
        // is used because ToScene would apply that factor a second time.
        auto Scaled = std::make_unique<btScaledBvhTriangleMeshShape>(TriMesh, PhysicsUnits::DirToScene(Scale * PhysicsUnits::MetresPerCm));
        Out.ComplexShape = Scaled.get();
        Out.OwnedShapes.push_back(std::move(Scaled));
    }
    std::vector<FPiece> Pieces;
    AddSimplePieces(Out, Geom, Scale, Pieces);
    if (Pieces.empty() && TriMesh && bForSimulation)
    {
        // A mesh without simple shapes simulates as the hull of its vertices.
        if (FPiece Hull = MakeHull(Out, AllMeshVertices(*BodySetup), Scale); Hull.Shape)
        {
            Pieces.push_back(Hull);
        }
    }
    if (!Pieces.empty())
    {
        Assemble(Out, Pieces);
    }
    else if (TriMesh)
    {
        // Complex collision serves as simple collision; it cannot simulate.
        Out.Shape = Out.ComplexShape;
        Out.bPrimaryIsTriMesh = true;
        // A triangle surface has no volume of its own, so the hull of its vertices supplies one;
        // if that hull fails too, the volume is 0.
        Out.VolumeCm3 = ComputeShapeVolume(Geom, BodySetup, InScale);
    }
    if (!Out.ComplexShape)
    {
        Out.ComplexShape = Out.Shape;
    }
    return Out;
}

float ComputeShapeVolume(const FKAggregateGeom& Geom, UBodySetup* BodySetup, const FVector& InScale)
{
    const FVector Scale = SanitizeShapeScale(InScale);
    // Owns the shapes built just to measure them and frees them on return. Piece volumes are
    // summed, so overlapping parts count more than once.
    FBuiltBodyShape Scratch;
    std::vector<FPiece> Pieces;
    AddSimplePieces(Scratch, Geom, Scale, Pieces);
    if (Pieces.empty() && BodySetup && BodySetup->HasComplexCollision())
    {
        if (FPiece Hull = MakeHull(Scratch, AllMeshVertices(*BodySetup), Scale); Hull.Shape)
        {
            Pieces.push_back(Hull);
        }
    }
    float Volume = 0.f;
    for (const FPiece& Piece : Pieces)
    {
        Volume += Piece.VolumeCm3;
    }
    return Volume;
}

bool IsPointInsideShape(const btCollisionShape* Shape, const btTransform& ShapeToWorld, const btVector3& Point)
{
    const btVector3 Local = ShapeToWorld.invXform(Point);
    switch (Shape->getShapeType())
    {
    case SPHERE_SHAPE_PROXYTYPE:
    {
        const btScalar Radius = static_cast<const btSphereShape*>(Shape)->getRadius();
        return Local.length2() < Radius * Radius;
    }
    case BOX_SHAPE_PROXYTYPE:
    {
        const btVector3 Half = static_cast<const btBoxShape*>(Shape)->getHalfExtentsWithMargin();
        return btFabs(Local.x()) < Half.x() && btFabs(Local.y()) < Half.y() && btFabs(Local.z()) < Half.z();
    }
    case CAPSULE_SHAPE_PROXYTYPE:
    {
        const auto* Capsule = static_cast<const btCapsuleShape*>(Shape);
        const int Up = Capsule->getUpAxis();
        btVector3 Axis(0, 0, 0);
        // Nearest point on the capsule's inner segment: with half height 0.5, a point at 0.8 along
        // the axis is measured from 0.5.
        Axis[Up] = btClamped(Local[Up], -Capsule->getHalfHeight(), Capsule->getHalfHeight());
        return (Local - Axis).length2() < Capsule->getRadius() * Capsule->getRadius();
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE:
    {
        const btConvexPolyhedron* Polyhedron = static_cast<const btConvexHullShape*>(Shape)->getConvexPolyhedron();
        if (!Polyhedron)
        {
            return false;
        }
        for (int Face = 0; Face < Polyhedron->m_faces.size(); ++Face)
        {
            const btScalar* Plane = Polyhedron->m_faces[Face].m_plane;
            // Plane normals point outwards, so an inside point is negative for every face and one
            // non-negative value settles it. The hull margin is not added here.
            if (Plane[0] * Local.x() + Plane[1] * Local.y() + Plane[2] * Local.z() + Plane[3] >= 0)
            {
                return false;
            }
        }
        return true;
    }
    case COMPOUND_SHAPE_PROXYTYPE:
    {
        const auto* Compound = static_cast<const btCompoundShape*>(Shape);
        for (int Child = 0; Child < Compound->getNumChildShapes(); ++Child)
        {
            // Point stays in world space while the child transforms accumulate, so nested
            // compounds work too.
            if (IsPointInsideShape(Compound->getChildShape(Child), ShapeToWorld * Compound->getChildTransform(Child), Point))
            {
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}
