#pragma once

// Builds the scene shapes of one body from its simple shapes or triangle meshes, with
// the component's scale applied, and the volume and centre of mass that go with them.
// Internal to the physics layer.

#include "core/Array.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <memory>
#include <vector>

struct FKAggregateGeom;
class UBodySetup;

/// The shapes of one body and what the body needs to know about them.
struct FBuiltBodyShape
{
    btCollisionShape* Shape = nullptr;                          // primary shape: simulation and simple queries
    btCollisionShape* ComplexShape = nullptr;                   // triangle meshes for complex queries; may be Shape
    std::shared_ptr<btCollisionShape> SharedMesh;               // an asset's triangle mesh the shapes below read
    std::vector<std::unique_ptr<btCollisionShape>> OwnedShapes; // everything above and compound children
    FTransform LocalCOM;                                        // centre-of-mass frame in component space (cm, unit scale)
    btVector3 InertiaPerKg{0, 0, 0};                            // principal inertia of one kilogram, kg·m² per kg
    float VolumeCm3 = 0.f;                                      // scaled volume, cm³
    bool bCanSimulate = false;                                  // the primary shape can be dynamic
    bool bPrimaryIsTriMesh = false;                             // the primary shape is the triangle mesh
};

/// Scale of a component as shapes use it: magnitudes, with zero components kept off zero.
FVector SanitizeShapeScale(const FVector& Scale);

/// Builds from simple shapes when there are any, else from the body setup's triangle
/// meshes (a hull of their vertices when bForSimulation). Null shape when there is nothing.
FBuiltBodyShape BuildBodyShape(const FKAggregateGeom& Geom, UBodySetup* BodySetup, const FVector& Scale, bool bForSimulation);

/// Volume of simple shapes (or the hull of the meshes) under Scale, cm³.
float ComputeShapeVolume(const FKAggregateGeom& Geom, UBodySetup* BodySetup, const FVector& Scale);

/// Whether a world point lies strictly inside a convex or compound-of-convex shape placed
/// at ShapeToWorld (scene units). Concave shapes are never "inside".
bool IsPointInsideShape(const btCollisionShape* Shape, const btTransform& ShapeToWorld, const btVector3& Point);
