/*
 * Gives a part of a component its own physics body, built from simple shapes, and forwards moving,
 * reading and ending it to FBodyInstanceScene.
 */
#include "physics/PartBody.h"

#include "physics/AggregateGeom.h"
#include "physics/BodyInstance.h"
#include "physics/BodyInstanceScene.h"
#include "physics/PhysicsShapeBuilder.h"
#include "world/PrimitiveComponent.h"
#include "world/World.h"

namespace PartBody
{
void Init(FBodyInstance& Body, UPrimitiveComponent* Owner, const FKAggregateGeom& Geom, const FVector& Scale, const FTransform& PartToWorld)
{
    UWorld* World = Owner ? Owner->GetWorld() : nullptr;
    FPhysScene* Scene = World ? World->GetPhysicsScene() : nullptr;
    // Without a scene or any shapes, the body is left as it was and no error is reported.
    if (!Scene || Geom.GetElementCount() == 0)
    {
        return;
    }
    // bSimulatePhysics is read while the shape is built, so set it before calling Init.
    FBuiltBodyShape Shape = BuildBodyShape(Geom, nullptr, Scale, Body.bSimulatePhysics);
    if (Shape.Shape)
    {
        FBodyInstanceScene::InitBody(Body, Owner, Scene, std::move(Shape), PartToWorld);
    }
}

FTransform GetTransform(const FBodyInstance& Body, const FVector& Scale)
{
    return FBodyInstanceScene::GetComponentTransformFromBody(Body, Scale);
}

void Move(FBodyInstance& Body, const FTransform& PartToWorld, ETeleportType Teleport)
{
    FBodyInstanceScene::SetBodyTransform(Body, PartToWorld, Teleport);
}

void Term(FBodyInstance& Body)
{
    FBodyInstanceScene::TermBody(Body);
}
} // namespace PartBody
