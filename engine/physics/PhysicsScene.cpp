/*
 * Runs one world's rigid-body simulation on Bullet and carries the results back to components. The
 * world's frame calls Step, which splits the time into equal sub-steps, prepares each body before
 * each of them, finishes the bodies once afterwards and then moves the components of awake
 * simulating bodies. The Bodies list and Bullet's own world must hold the same bodies, so adding
 * and removing go through both together. Contacts are decided per pair by a filter that reads the
 * bodies' current settings.
 */
#include "physics/PhysicsScene.h"

#include "core/Log.h"

#include "physics/BodyInstance.h"
#include "physics/BodyInstanceScene.h"
#include "physics/PhysicsUnits.h"
#include "world/Actor.h"
#include "world/PrimitiveComponent.h"
#include "world/World.h"

#include <btBulletDynamicsCommon.h>

namespace
{
/// Which pairs the simulation lets touch: at least one simulating body, physics collision on
/// both, different actors, and each blocking the other's object type.
struct FContactPairFilter final : public btOverlapFilterCallback
{
    // Bullet asks this when two bounds start to overlap and keeps accepted pairs, so a later
    // change of settings has no effect on a cached pair until ReaddRigidBody drops it.
    bool needBroadphaseCollision(btBroadphaseProxy* Proxy0, btBroadphaseProxy* Proxy1) const override
    {
        const auto* Object0 = static_cast<const btCollisionObject*>(Proxy0->m_clientObject);
        const auto* Object1 = static_cast<const btCollisionObject*>(Proxy1->m_clientObject);
        const auto* Body0 = static_cast<const FBodyInstance*>(Object0->getUserPointer());
        const auto* Body1 = static_cast<const FBodyInstance*>(Object1->getUserPointer());
        if (!Body0 || !Body1)
        {
            return false;
        }
        if (!Body0->IsInstanceSimulatingPhysics() && !Body1->IsInstanceSimulatingPhysics())
        {
            return false;
        }
        if (!Body0->HasPhysicsCollision() || !Body1->HasPhysicsCollision())
        {
            return false;
        }
        // Two components without an actor do not count as having the same one, hence the null
        // test.
        const AActor* Owner0 = Body0->GetOwnerComponent()->GetOwner();
        if (Owner0 && Owner0 == Body1->GetOwnerComponent()->GetOwner())
        {
            return false;
        }
        // The weaker response wins: if one body blocks and the other only overlaps, the result is
        // overlap and they pass through each other.
        const ECollisionResponse Response = FMath::Min(
            Body0->GetResponseToChannel(Body1->ObjectType), Body1->GetResponseToChannel(Body0->ObjectType));
        return Response == ECR_Block;
    }
};
} // namespace

FPhysScene::FPhysScene(UWorld* InWorld) : World(InWorld)
{
    CollisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    Dispatcher = std::make_unique<btCollisionDispatcher>(CollisionConfiguration.get());
    Broadphase = std::make_unique<btDbvtBroadphase>();
    Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    FilterCallback = std::make_unique<FContactPairFilter>();
    DynamicsWorld = std::make_unique<btDiscreteDynamicsWorld>(Dispatcher.get(), Broadphase.get(), Solver.get(), CollisionConfiguration.get());
    DynamicsWorld->getPairCache()->setOverlapFilterCallback(FilterCallback.get());
    // Bodies that do not move keep their bounds; moves update them one by one.
    DynamicsWorld->setForceUpdateAllAabbs(false);
    DynamicsWorld->setGravity(btVector3(0, 0, GetSceneGravityZ()));
    if (World)
    {
        World->SetPhysicsStep([this](UWorld&, float DeltaSeconds) { Step(DeltaSeconds); });
    }
}

FPhysScene::~FPhysScene()
{
    bTearingDown = true;
    // TermBody must take the body out of Bodies, or this loop would not end. It runs before the
    // members are released, while the dynamics world still exists to remove bodies from.
    while (Bodies.Num() > 0)
    {
        FBodyInstanceScene::TermBody(*Bodies.Last());
    }
}

float FPhysScene::GetSceneGravityZ() const
{
    const float GravityZ = World ? World->GetGravityZ() : -980.f;
    if (!FMath::IsFinite(GravityZ))
    {
        // No body takes a non-finite force: the scene runs without gravity instead.
        if (!bReportedGravity)
        {
            bReportedGravity = true;
            // World cannot be null here, because the fallback gravity used without a world is
            // finite.
            Logf(ELogLevel::Warning, "%s: the world's gravity is not finite; the physics scene runs without gravity (reported once)",
                *World->GetName());
        }
        return 0.f;
    }
    return PhysicsUnits::LengthToScene(GravityZ);
}

int32 FPhysScene::GetNumSubsteps(float DeltaSeconds) const
{
    check(MaxSubsteps >= 1 && MaxSubstepDeltaTime > 0.f);
    // With a 1/60 s limit, a frame of 0.05 s needs 3 sub-steps. The small subtraction stops
    // rounding noise from turning 2.00001 into 3. A frame of 0.5 s would need 30 and is clamped to
    // 8, so each sub-step then lasts 0.0625 s, longer than the limit.
    const int32 Needed = FMath::CeilToInt(DeltaSeconds / MaxSubstepDeltaTime - 1.e-4f);
    return FMath::Clamp(Needed, 1, MaxSubsteps);
}

void FPhysScene::Step(float DeltaSeconds)
{
    // A zero, negative or non-finite frame simulates nothing, but the bodies are still finished
    // and written back below.
    if (DeltaSeconds > 0.f && FMath::IsFinite(DeltaSeconds))
    {
        ++StepCount;
        // Read again each frame, so a change of the world's gravity takes effect at the next step.
        DynamicsWorld->setGravity(btVector3(0, 0, GetSceneGravityZ()));
        const int32 NumSubsteps = GetNumSubsteps(DeltaSeconds);
        const float H = DeltaSeconds / static_cast<float>(NumSubsteps);
        for (int32 Substep = 0; Substep < NumSubsteps; ++Substep)
        {
            for (FBodyInstance* Body : Bodies)
            {
                FBodyInstanceScene::PreSubstep(*Body, H, Substep, NumSubsteps);
            }
            // Zero as the maximum makes Bullet advance by exactly H, instead of collecting time
            // and stepping at its own fixed rate.
            DynamicsWorld->stepSimulation(H, 0, H);
        }
    }
    for (FBodyInstance* Body : Bodies)
    {
        FBodyInstanceScene::PostStep(*Body);
    }
    WriteBackSimulatedBodies();
}

void FPhysScene::WriteBackSimulatedBodies()
{
    // Collected first, because syncing a component can fire events that add or remove bodies while
    // Bodies is being walked.
    StepScratch.Reset();
    for (FBodyInstance* Body : Bodies)
    {
        if (Body->IsInstanceSimulatingPhysics() && FBodyInstanceScene::GetRigidBody(*Body)->isActive())
        {
            StepScratch.Add(Body);
        }
    }
    // Components live until the end of the frame, so a body whose component an overlap
    // event destroyed is still readable; it has left the scene and is skipped.
    for (FBodyInstance* Body : StepScratch)
    {
        // A component follows its own body; the other bodies of a component with bones do not move it.
        UPrimitiveComponent* Owner = Body->GetOwnerComponent();
        if (Body->IsValidBodyInstance() && IsValid(Owner) && Body == &Owner->BodyInstance)
        {
            Owner->SyncComponentToRBPhysics();
        }
    }
}

void FPhysScene::AddBody(FBodyInstance* Body)
{
    check(Body && FBodyInstanceScene::GetRigidBody(*Body) && !bTearingDown);
    Bodies.Add(Body);
    DynamicsWorld->addRigidBody(FBodyInstanceScene::GetRigidBody(*Body));
}

void FPhysScene::RemoveBody(FBodyInstance* Body)
{
    if (Bodies.RemoveSingle(Body) > 0)
    {
        // The rigid body must still exist at this point, so a body leaves the scene before its
        // rigid body is freed.
        DynamicsWorld->removeRigidBody(FBodyInstanceScene::GetRigidBody(*Body));
    }
}

void FPhysScene::ReaddRigidBody(FBodyInstance* Body)
{
    check(Bodies.Contains(Body));
    // Goes straight to Bullet and leaves Bodies alone, so the body keeps its place in the stepping
    // order.
    DynamicsWorld->removeRigidBody(FBodyInstanceScene::GetRigidBody(*Body));
    DynamicsWorld->addRigidBody(FBodyInstanceScene::GetRigidBody(*Body));
}

void FPhysScene::UpdateAabb(btCollisionObject* Object)
{
    // An object without a broadphase handle is not in the world and has no stored bounds to
    // refresh.
    if (Object->getBroadphaseHandle())
    {
        DynamicsWorld->updateSingleAabb(Object);
    }
}

void FPhysScene::AddConstraint(btTypedConstraint* Constraint)
{
    DynamicsWorld->addConstraint(Constraint, true);
}

void FPhysScene::RemoveConstraint(btTypedConstraint* Constraint)
{
    DynamicsWorld->removeConstraint(Constraint);
}
