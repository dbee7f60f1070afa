#pragma once

// Bodies of the parts of a component with several rigid parts (the bones of a skinned
// mesh): built from the part's simple shapes in the part's own frame, placed at the part's
// world transform, and owned by the component like its own body.

#include "core/math/Transform.h"
#include "world/EngineTypes.h"

class UPrimitiveComponent;
struct FBodyInstance;
struct FKAggregateGeom;

namespace PartBody
{
/// Creates Body from Geom (part space, cm, before Scale) at PartToWorld (cm; its scale is
/// ignored) in Owner's physics scene. Nothing without a scene or without shapes.
void Init(FBodyInstance& Body, UPrimitiveComponent* Owner, const FKAggregateGeom& Geom, const FVector& Scale, const FTransform& PartToWorld);
/// Where the simulation has put the part, cm, with Scale kept; needs a valid body.
FTransform GetTransform(const FBodyInstance& Body, const FVector& Scale);
/// Moves the part to PartToWorld (cm; its scale is ignored), as a component moves its body.
void Move(FBodyInstance& Body, const FTransform& PartToWorld, ETeleportType Teleport);
/// Removes the part's body from its scene and frees it.
void Term(FBodyInstance& Body);
} // namespace PartBody
