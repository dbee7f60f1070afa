/*
 * Gives a scene component a physics body, a render proxy and a list of overlaps, and keeps the
 * three in line with its transform. Registering builds the body, then the render state, then the
 * overlaps; unregistering undoes them in reverse. Transform changes reach the body at once, while
 * render changes are only flagged and sent at the end of the frame. Simulation runs the other way:
 * the body's pose is copied back to the component. Overlaps are recomputed after changes to
 * movement, shape or collision settings, and events go to both sides.
 */
#include "world/PrimitiveComponent.h"

#include "object/Reflection.h"
#include "physics/AggregateGeom.h"
#include "physics/BodyInstanceScene.h"
#include "physics/BodySetup.h"
#include "physics/CollisionQueryParams.h"
#include "physics/PhysicalMaterial.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsShapeBuilder.h"
#include "world/Actor.h"
#include "world/PrimitiveSceneProxy.h"
#include "world/Scene.h"
#include "world/World.h"

#include <atomic>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace
{
/// A blocked sweep stops this far (cm) short of the surface it met.
constexpr float SweepPullback = 0.1f;
} // namespace

UClass* UPrimitiveComponent::StaticClass()
{
    static UClass* Class = DefineClass<UPrimitiveComponent>(
        "/Script/Engine", "PrimitiveComponent", CLASS_None, [](TClassBuilder<UPrimitiveComponent>& B) {
            B.Property("bGenerateOverlapEvents", &UPrimitiveComponent::bGenerateOverlapEvents, Reflect::Edit);
            B.Property("BodyInstance", &UPrimitiveComponent::BodyInstance, Reflect::EditReadOnly);
            B.Function("SetSimulatePhysics", &UPrimitiveComponent::SetSimulatePhysics, Reflect::Callable, {"bSimulate"});
            B.Function("IsSimulatingPhysics", &UPrimitiveComponent::IsSimulatingPhysics, Reflect::Pure, {"BoneName"});
            B.Function("GetMass", &UPrimitiveComponent::GetMass, Reflect::Pure);
            B.Function("AddForce", &UPrimitiveComponent::AddForce, Reflect::Callable, {"Force", "BoneName", "bAccelChange"});
            B.Function("AddForceAtLocation", &UPrimitiveComponent::AddForceAtLocation, Reflect::Callable, {"Force", "Location", "BoneName"});
            B.Function("AddImpulse", &UPrimitiveComponent::AddImpulse, Reflect::Callable, {"Impulse", "BoneName", "bVelChange"});
            B.Function("AddImpulseAtLocation", &UPrimitiveComponent::AddImpulseAtLocation, Reflect::Callable, {"Impulse", "Location", "BoneName"});
            B.Function("GetPhysicsLinearVelocity", &UPrimitiveComponent::GetPhysicsLinearVelocity, Reflect::Pure, {"BoneName"});
            B.Function("SetPhysicsLinearVelocity", &UPrimitiveComponent::SetPhysicsLinearVelocity, Reflect::Callable,
                {"NewVel", "bAddToCurrent", "BoneName"});
            B.Function("SetCollisionEnabled", &UPrimitiveComponent::SetCollisionEnabled, Reflect::Callable, {"NewType"});
            B.Function("SetGenerateOverlapEvents", &UPrimitiveComponent::SetGenerateOverlapEvents, Reflect::Callable, {"bInGenerateOverlapEvents"});
        });
    return Class;
}

UPrimitiveComponent::UPrimitiveComponent()
{
    // Atomic, so components constructed on different threads get different ids. The increment
    // comes first, so numbering starts at 1.
    static std::atomic<uint32> LastComponentId = 0;
    ComponentId.PrimIDValue = ++LastComponentId;
}

UPrimitiveComponent::~UPrimitiveComponent() = default;

FBoxSphereBounds UPrimitiveComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // The base class has no shape, so its bounds shrink to a point at the component's location.
    return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.f);
}

// ---- Collision settings ----

bool UPrimitiveComponent::IsCollisionEnabled() const
{
    return BodyInstance.GetCollisionEnabled() != ECollisionEnabled::NoCollision;
}

void UPrimitiveComponent::SetCollisionEnabled(ECollisionEnabled::Type NewType)
{
    BodyInstance.SetCollisionEnabled(NewType);
    // Changed settings can start or end overlaps without any movement, so they are recomputed at
    // once; the other collision setters do the same.
    UpdateOverlaps();
}

void UPrimitiveComponent::SetCollisionObjectType(ECollisionChannel Channel)
{
    BodyInstance.SetObjectType(Channel);
    UpdateOverlaps();
}

void UPrimitiveComponent::SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
    BodyInstance.SetResponseToChannel(Channel, NewResponse);
    UpdateOverlaps();
}

void UPrimitiveComponent::SetCollisionResponseToAllChannels(ECollisionResponse NewResponse)
{
    BodyInstance.SetResponseToAllChannels(NewResponse);
    UpdateOverlaps();
}

void UPrimitiveComponent::SetGenerateOverlapEvents(bool bInGenerateOverlapEvents)
{
    bGenerateOverlapEvents = bInGenerateOverlapEvents;
    // With events switched off the update finds nothing, which ends the overlaps still listed and
    // sends their end events.
    UpdateOverlaps();
}

// ---- Physics body ----

void UPrimitiveComponent::SetSimulatePhysics(bool bSimulate)
{
    BodyInstance.SetInstanceSimulatePhysics(bSimulate);
}

bool UPrimitiveComponent::IsSimulatingPhysics(FName BoneName) const
{
    const FBodyInstance* Body = GetBodyInstance(BoneName);
    return Body && Body->IsInstanceSimulatingPhysics();
}

void UPrimitiveComponent::SetEnableGravity(bool bGravityEnabled)
{
    BodyInstance.SetEnableGravity(bGravityEnabled);
}

float UPrimitiveComponent::CalculateMass(FName /*BoneName*/)
{
    // The override comes first, then the mass of the live body; only without either is the mass
    // estimated from the shape.
    if (BodyInstance.bOverrideMass)
    {
        return BodyInstance.MassInKgOverride;
    }
    if (HasValidPhysicsState())
    {
        return BodyInstance.GetBodyMass();
    }
    FKAggregateGeom Geom;
    GetSimpleCollisionGeometry(Geom);
    const UPhysicalMaterial* Material = BodyInstance.GetSimplePhysicalMaterial();
    // Volume times density is scaled by 0.001 to give kilograms. Without a material the density is
    // 1, so a volume of 1,000,000 cubic cm gives 1000 kg.
    return ComputeShapeVolume(Geom, GetBodySetup(), GetComponentScale()) * (Material ? Material->Density : 1.f) * 1.e-3f;
}

void UPrimitiveComponent::SetMassOverrideInKg(FName BoneName, float MassInKg, bool bOverrideMass)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->SetMassOverride(MassInKg, bOverrideMass);
    }
}

FBodyInstance* UPrimitiveComponent::GetBodyInstance(FName /*BoneName*/, bool /*bGetWelded*/) const
{
    // There is one body whatever bone is named, so the bone arguments of the physics methods make
    // no difference here. The const_cast lets const getters and the mutating methods share this
    // lookup.
    return const_cast<FBodyInstance*>(&BodyInstance);
}

FVector UPrimitiveComponent::GetCenterOfMass(FName BoneName) const
{
    const FBodyInstance* Body = GetBodyInstance(BoneName);
    return Body ? Body->GetCOMPosition() : FVector::ZeroVector;
}

void UPrimitiveComponent::WakeRigidBody(FName BoneName)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->WakeInstance();
    }
}

void UPrimitiveComponent::PutRigidBodyToSleep(FName BoneName)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->PutInstanceToSleep();
    }
}

bool UPrimitiveComponent::RigidBodyIsAwake(FName BoneName) const
{
    const FBodyInstance* Body = GetBodyInstance(BoneName);
    return Body && Body->IsInstanceAwake();
}

void UPrimitiveComponent::AddForce(FVector Force, FName BoneName, bool bAccelChange)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->AddForce(Force, true, bAccelChange);
    }
}

void UPrimitiveComponent::AddForceAtLocation(FVector Force, FVector Location, FName BoneName)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->AddForceAtPosition(Force, Location, true, false);
    }
}

void UPrimitiveComponent::AddTorqueInRadians(FVector Torque, FName BoneName, bool bAccelChange)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->AddTorqueInRadians(Torque, true, bAccelChange);
    }
}

void UPrimitiveComponent::AddImpulse(FVector Impulse, FName BoneName, bool bVelChange)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->AddImpulse(Impulse, bVelChange);
    }
}

void UPrimitiveComponent::AddImpulseAtLocation(FVector Impulse, FVector Location, FName BoneName)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->AddImpulseAtPosition(Impulse, Location);
    }
}

FVector UPrimitiveComponent::GetPhysicsLinearVelocity(FName BoneName) const
{
    const FBodyInstance* Body = GetBodyInstance(BoneName);
    return Body ? Body->GetUnrealWorldVelocity() : FVector::ZeroVector;
}

void UPrimitiveComponent::SetPhysicsLinearVelocity(FVector NewVel, bool bAddToCurrent, FName BoneName)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->SetLinearVelocity(NewVel, bAddToCurrent);
    }
}

FVector UPrimitiveComponent::GetPhysicsLinearVelocityAtPoint(FVector Point, FName BoneName) const
{
    const FBodyInstance* Body = GetBodyInstance(BoneName);
    return Body ? Body->GetUnrealWorldVelocityAtPoint(Point) : FVector::ZeroVector;
}

FVector UPrimitiveComponent::GetPhysicsAngularVelocityInRadians(FName BoneName) const
{
    const FBodyInstance* Body = GetBodyInstance(BoneName);
    return Body ? Body->GetUnrealWorldAngularVelocityInRadians() : FVector::ZeroVector;
}

void UPrimitiveComponent::SetPhysicsAngularVelocityInRadians(FVector NewAngVel, bool bAddToCurrent, FName BoneName)
{
    if (FBodyInstance* Body = GetBodyInstance(BoneName))
    {
        Body->SetAngularVelocityInRadians(NewAngVel, bAddToCurrent);
    }
}

FVector UPrimitiveComponent::GetComponentVelocity() const
{
    // A simulating component moves by its body, so the body's velocity is used; otherwise the base
    // class answers.
    return IsSimulatingPhysics() ? BodyInstance.GetUnrealWorldVelocity() : Super::GetComponentVelocity();
}

// ---- Shape and physics state ----

void UPrimitiveComponent::GetSimpleCollisionGeometry(FKAggregateGeom& /*OutGeom*/) const {}

UBodySetup* UPrimitiveComponent::GetBodySetup() const
{
    return nullptr;
}

std::unique_ptr<btCollisionShape> UPrimitiveComponent::CreateCustomCollisionShape(FTransform& /*OutShapeOffset*/) const
{
    // Null tells CreatePhysicsState to build the body from the simple collision geometry instead.
    return nullptr;
}

void UPrimitiveComponent::CreatePhysicsState()
{
    UWorld* World = GetWorld();
    FPhysScene* Scene = World ? World->GetPhysicsScene() : nullptr;
    // A second call while a body exists does nothing, so a rebuild has to destroy the old body
    // first.
    if (!Scene || HasValidPhysicsState())
    {
        return;
    }
    // Remembers the scale the shape is built with; OnUpdateTransform compares against it to detect
    // when the shape is out of date.
    BodyScale = GetComponentScale();
    FBuiltBodyShape Shape;
    FTransform Offset;
    if (std::unique_ptr<btCollisionShape> Custom = CreateCustomCollisionShape(Offset))
    {
        // The raw pointers must be taken before Custom is moved into OwnedShapes, since it is
        // empty afterwards. The move leaves the shape at the same address, so they stay valid.
        Shape.Shape = Custom.get();
        Shape.ComplexShape = Custom.get();
        Shape.LocalCOM = Offset;
        Shape.OwnedShapes.push_back(std::move(Custom));
    }
    else
    {
        FKAggregateGeom Geom;
        GetSimpleCollisionGeometry(Geom);
        Shape = BuildBodyShape(Geom, GetBodySetup(), BodyScale, BodyInstance.bSimulatePhysics);
    }
    // A component without a shape gets no body, and therefore neither sweeps nor finds overlaps
    // itself.
    if (Shape.Shape)
    {
        FBodyInstanceScene::InitBody(BodyInstance, this, Scene, std::move(Shape), GetComponentTransform());
    }
}

void UPrimitiveComponent::DestroyPhysicsState()
{
    FBodyInstanceScene::TermBody(BodyInstance);
}

void UPrimitiveComponent::RecreatePhysicsState()
{
    if (!IsRegistered())
    {
        return;
    }
    // CreatePhysicsState returns early while a body exists, so the old one goes first. The new
    // body may touch different components, hence the overlap update at the end.
    DestroyPhysicsState();
    CreatePhysicsState();
    UpdateOverlaps();
}

void UPrimitiveComponent::OnShapeChanged()
{
    // Refreshed here because RecreatePhysicsState does nothing for an unregistered component.
    Bounds = CalcBounds(GetComponentTransform());
    RecreatePhysicsState();
}

void UPrimitiveComponent::OnRegister()
{
    Super::OnRegister();
    // The body must exist before UpdateOverlaps, which queries the physics scene only with a valid
    // physics state.
    CreatePhysicsState();
    CreateRenderState_Concurrent();
    UpdateOverlaps();
}

void UPrimitiveComponent::OnUnregister()
{
    // Overlaps end first, while the component still has its body and world. The render state is
    // removed through GetWorld(), so that also precedes the base class.
    ClearOverlaps();
    DestroyRenderState_Concurrent();
    DestroyPhysicsState();
    Super::OnUnregister();
}

// ---- Render state ----

FPrimitiveSceneProxy* UPrimitiveComponent::CreateSceneProxy()
{
    return nullptr;
}

void UPrimitiveComponent::CreateRenderState_Concurrent()
{
    const UWorld* World = GetWorld();
    FScene* Scene = World ? World->GetScene() : nullptr;
    if (!Scene || bRenderStateCreated)
    {
        return;
    }
    // Set whether or not the component has a proxy, which is why MarkRenderTransformDirty tests
    // SceneProxy as well.
    bRenderStateCreated = true;
    Scene->AddPrimitive(this);
}

void UPrimitiveComponent::DestroyRenderState_Concurrent()
{
    if (!bRenderStateCreated)
    {
        return;
    }
    FScene* Scene = GetWorld()->GetScene();
    // Withdraws a queued update so the scene does not later process a component it has removed.
    if (bMarkedForEndOfFrameUpdate)
    {
        Scene->ClearEndOfFrameUpdate(this);
        bMarkedForEndOfFrameUpdate = false;
    }
    Scene->RemovePrimitive(this);
    bRenderStateCreated = false;
    // Removal makes pending changes pointless; left set, these flags would carry over to the next
    // render state.
    bRenderStateDirty = false;
    bRenderTransformDirty = false;
}

void UPrimitiveComponent::SendRenderTransform_Concurrent()
{
    if (bRenderStateCreated)
    {
        GetWorld()->GetScene()->UpdatePrimitiveTransform(this);
    }
}

void UPrimitiveComponent::RecreateRenderState_Concurrent()
{
    // Only an existing render state is rebuilt, so this never adds an absent component to the
    // scene.
    if (bRenderStateCreated)
    {
        DestroyRenderState_Concurrent();
        CreateRenderState_Concurrent();
    }
}

void UPrimitiveComponent::MarkRenderStateDirty()
{
    if (bRenderStateCreated)
    {
        bRenderStateDirty = true;
        RequestEndOfFrameUpdate();
    }
}

void UPrimitiveComponent::MarkRenderTransformDirty()
{
    // Without a proxy there is nothing on the render side to move.
    if (bRenderStateCreated && SceneProxy)
    {
        bRenderTransformDirty = true;
        RequestEndOfFrameUpdate();
    }
}

void UPrimitiveComponent::RequestEndOfFrameUpdate()
{
    // However many changes a frame brings, the component is queued once; the dirty flags record
    // what has to be sent.
    if (!bMarkedForEndOfFrameUpdate)
    {
        bMarkedForEndOfFrameUpdate = true;
        GetWorld()->GetScene()->MarkForEndOfFrameUpdate(this);
    }
}

void UPrimitiveComponent::DoDeferredRenderUpdates_Concurrent()
{
    // Cleared before the work, so the DestroyRenderState_Concurrent call inside a rebuild does not
    // try to withdraw the update being carried out, and a later change can queue a new one.
    bMarkedForEndOfFrameUpdate = false;
    if (bRenderStateDirty)
    {
        // A new proxy copies the transform too.
        RecreateRenderState_Concurrent();
    }
    else if (bRenderTransformDirty)
    {
        bRenderTransformDirty = false;
        SendRenderTransform_Concurrent();
    }
}

void UPrimitiveComponent::OnVisibilityChanged()
{
    Super::OnVisibilityChanged();
    MarkRenderStateDirty();
}

void UPrimitiveComponent::OnHiddenInGameChanged()
{
    Super::OnHiddenInGameChanged();
    MarkRenderStateDirty();
}

void UPrimitiveComponent::BeginDestroy()
{
    UnregisterComponent();
    Super::BeginDestroy();
}

void UPrimitiveComponent::OnUpdateTransform(EUpdateTransformFlags Flags, ETeleportType Teleport)
{
    Super::OnUpdateTransform(Flags, Teleport);
    // Bounds and the render flag are updated even when unregistered; the physics and overlap work
    // below needs registration.
    Bounds = CalcBounds(GetComponentTransform());
    MarkRenderTransformDirty();
    if (!IsRegistered())
    {
        return;
    }
    if (HasValidPhysicsState())
    {
        // The shape was built for BodyScale, so a new scale needs a new body. The tolerance
        // ignores rounding: going from 1 to 1.00005 keeps the body, going to 1.01 rebuilds it. The
        // rebuild also updates the overlaps, so the method can return.
        if (!GetComponentScale().Equals(BodyScale, 1.e-4f))
        {
            RecreatePhysicsState();
            return;
        }
        // During a sync the pose has just come from the body, and writing it back would disturb
        // the simulation.
        if (!bSyncingFromPhysics)
        {
            FBodyInstanceScene::SetBodyTransform(BodyInstance, GetComponentTransform(), Teleport);
        }
    }
    UpdateOverlaps();
}

void UPrimitiveComponent::SyncComponentToRBPhysics()
{
    if (!IsSimulatingPhysics())
    {
        return;
    }
    const FTransform NewTransform = FBodyInstanceScene::GetComponentTransformFromBody(BodyInstance, GetComponentScale());
    // Must be set around the move, because OnUpdateTransform reads it. The base class
    // MoveComponent is called directly to skip the sweep: the solver has already settled the
    // position.
    bSyncingFromPhysics = true;
    Super::MoveComponent(NewTransform.GetLocation() - GetComponentLocation(), NewTransform.GetRotation(), false, nullptr, ETeleportType::None);
    bSyncingFromPhysics = false;
    ComponentVelocity = BodyInstance.GetUnrealWorldVelocity();
}

bool UPrimitiveComponent::MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    const FVector Start = GetComponentLocation();
    // Starts as a miss over the whole path, which is what the caller receives when nothing blocks.
    FHitResult Hit(Start, Start + Delta);
    FVector AppliedDelta = Delta;
    bool bBlocked = false;
    // A non-finite move sweeps nothing; the scene component refuses it.
    if (bSweep && !Delta.ContainsNaN() && !NewRotation.ContainsNaN() && HasValidPhysicsState() &&
        BodyInstance.GetPhysicsScene()->ComponentSweep(Hit, this, Delta, NewRotation) && Hit.bBlockingHit)
    {
        const float DeltaSize = Delta.Size();
        // Converts the pullback distance to a fraction of the path. For a 10 cm move blocked at
        // time 0.5, the result is 0.5 - 0.1 / 10 = 0.49, or 4.9 cm travelled. The clamp stops a
        // hit closer than the pullback from pushing the component backwards.
        Hit.Time = FMath::Max(Hit.Time - SweepPullback / DeltaSize, 0.f);
        Hit.Distance = Hit.Time * DeltaSize;
        AppliedDelta = Delta * Hit.Time;
        Hit.Location = Start + AppliedDelta;
        bBlocked = true;
    }
    // The sweep is already done, so the base class is told not to sweep. A blocked move shortens
    // the translation only; the new rotation is applied in full.
    Super::MoveComponent(AppliedDelta, NewRotation, false, nullptr, Teleport);
    if (OutHit)
    {
        *OutHit = Hit;
    }
    return !bBlocked;
}

// ---- Queries and overlaps ----

bool UPrimitiveComponent::LineTraceComponent(FHitResult& OutHit, const FVector Start, const FVector End, const FCollisionQueryParams& Params)
{
    const FPhysScene* Scene = BodyInstance.GetPhysicsScene();
    // Without a physics scene the trace is a miss, but OutHit is still filled so that no old
    // result remains.
    if (!Scene)
    {
        OutHit = FHitResult(Start, End);
        return false;
    }
    return Scene->LineTraceComponent(OutHit, Start, End, this, Params);
}

void UPrimitiveComponent::GetOverlappingComponents(TArray<UPrimitiveComponent*>& OutOverlappingComponents) const
{
    OutOverlappingComponents = OverlappingComponents;
}

void UPrimitiveComponent::GetOverlappingActors(TArray<AActor*>& OutOverlappingActors, TSubclassOf<AActor> ClassFilter) const
{
    OutOverlappingActors.Reset();
    for (const UPrimitiveComponent* Other : OverlappingComponents)
    {
        AActor* OtherActor = Other->GetOwner();
        // An empty class filter accepts actors of any class.
        if (IsValid(OtherActor) && (!ClassFilter.Get() || OtherActor->IsA(ClassFilter.Get())))
        {
            // An actor that overlaps with several of its components is listed once.
            OutOverlappingActors.AddUnique(OtherActor);
        }
    }
}

bool UPrimitiveComponent::IsOverlappingComponent(const UPrimitiveComponent* OtherComp) const
{
    return OverlappingComponents.Contains(const_cast<UPrimitiveComponent*>(OtherComp));
}

bool UPrimitiveComponent::IsOverlappingActor(const AActor* Other) const
{
    for (const UPrimitiveComponent* Component : OverlappingComponents)
    {
        // The null test keeps a null argument from matching a component that has no owner.
        if (Other && Component->GetOwner() == Other)
        {
            return true;
        }
    }
    return false;
}

void UPrimitiveComponent::UpdateOverlaps()
{
    // Event handlers may move this component and so re-enter. The nested call only leaves a
    // request, which keeps the lists from being changed by two updates at once.
    if (bUpdatingOverlaps)
    {
        bOverlapsNeedUpdate = true; // an event moved us while we were updating: run again
        return;
    }
    bUpdatingOverlaps = true;
    do
    {
        // Reset at the start of each pass, so a request made by a handler during it causes
        // another. The loop ends after a pass in which no handler asked for more.
        bOverlapsNeedUpdate = false;
        TArray<UPrimitiveComponent*> Found;
        // If a condition fails, Found stays empty and the current overlaps are all ended below.
        if (IsRegistered() && bGenerateOverlapEvents && HasValidPhysicsState() && !IsPendingKill())
        {
            BodyInstance.GetPhysicsScene()->ComponentOverlaps(this, Found);
        }
        // Iterates over a copy, because EndComponentOverlap and the handlers it calls change the
        // member list.
        const TArray<UPrimitiveComponent*> Current = OverlappingComponents;
        for (UPrimitiveComponent* Other : Current)
        {
            if (!Found.Contains(Other))
            {
                EndComponentOverlap(Other);
            }
        }
        for (UPrimitiveComponent* Other : Found)
        {
            // Checked again for each entry, since a handler called earlier in this pass may have
            // destroyed the component or already started the overlap.
            if (IsValid(Other) && !OverlappingComponents.Contains(Other))
            {
                BeginComponentOverlap(Other);
            }
        }
    } while (bOverlapsNeedUpdate);
    bUpdatingOverlaps = false;
}

void UPrimitiveComponent::ClearOverlaps()
{
    // A copy is needed here too, as each call removes an entry from the member list.
    const TArray<UPrimitiveComponent*> Current = OverlappingComponents;
    for (UPrimitiveComponent* Other : Current)
    {
        EndComponentOverlap(Other);
    }
}

void UPrimitiveComponent::BeginComponentOverlap(UPrimitiveComponent* Other)
{
    check(Other && Other != this);
    // Both lists are filled before the first event, so handlers on either side see the overlap as
    // mutual. AddUnique keeps a pair from being listed twice.
    OverlappingComponents.AddUnique(Other);
    Other->OverlappingComponents.AddUnique(this);
    const FHitResult NoSweep;
    OnComponentBeginOverlap.Broadcast(this, Other->GetOwner(), Other, 0, false, NoSweep);
    // The first event's handlers may have destroyed Other or ended the overlap, in which case its
    // begin event is not sent.
    if (IsValid(Other) && IsOverlappingComponent(Other))
    {
        Other->OnComponentBeginOverlap.Broadcast(Other, GetOwner(), this, 0, false, NoSweep);
    }
}

void UPrimitiveComponent::EndComponentOverlap(UPrimitiveComponent* Other)
{
    // Nothing removed means the overlap has already ended, perhaps by a handler while a caller was
    // walking its copy, so no second end event is sent.
    if (OverlappingComponents.RemoveSingle(Other) == 0)
    {
        return;
    }
    // Both sides forget each other before either event, so a handler that asks about the overlap
    // finds it gone.
    Other->OverlappingComponents.RemoveSingle(this);
    OnComponentEndOverlap.Broadcast(this, Other->GetOwner(), Other, 0);
    Other->OnComponentEndOverlap.Broadcast(Other, GetOwner(), this, 0);
}
