/*
 * Gives a component several rigid bodies, one per part, and keeps them in step with its transform.
 * Part 0 uses the component's inherited BodyInstance, while later parts own an entry in PartBodies
 * at the same index, so loops over extra bodies start at 1. Registration creates the extra bodies
 * and unregistration ends them; replacing the parts or changing the scale does both. Bone queries
 * read a simulating body's live pose and otherwise derive the pose from the part's reference pose
 * and the component.
 */
#include "world/SkinnedMeshComponent.h"

#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "physics/PartBody.h"

namespace
{
/// Bounding radius of a part's shapes about the part's origin, cm.
float PartRadius(const FKAggregateGeom& Geom)
{
    float Radius = 0.f;
    for (const FKSphereElem& Sphere : Geom.SphereElems)
    {
        Radius = FMath::Max(Radius, Sphere.Center.Size() + Sphere.Radius);
    }
    for (const FKBoxElem& Box : Geom.BoxElems)
    {
        // The farthest corner lies half a diagonal from the box centre, whatever the rotation:
        // sides 30, 40 and 20 give about 26.9 cm.
        Radius = FMath::Max(Radius, Box.Center.Size() + 0.5f * FVector(Box.X, Box.Y, Box.Z).Size());
    }
    for (const FKSphylElem& Capsule : Geom.SphylElems)
    {
        // Length excludes the round caps, so half of it plus the radius reaches the tip: radius 12
        // and length 16 give 20 cm.
        Radius = FMath::Max(Radius, Capsule.Center.Size() + Capsule.Radius + 0.5f * Capsule.Length);
    }
    for (const FKConvexElem& Convex : Geom.ConvexElems)
    {
        for (const FVector& Point : Convex.VertexData)
        {
            Radius = FMath::Max(Radius, Point.Size());
        }
    }
    return Radius;
}

/// The shapes of Geom moved by ToSpace (rotation and translation only).
void AppendTransformed(FKAggregateGeom& Out, const FKAggregateGeom& Geom, const FTransform& ToSpace)
{
    const FQuat Rotation = ToSpace.GetRotation();
    // These loops take elements by value, so the source geometry keeps its own coordinates while
    // the moved copies are appended.
    for (FKSphereElem Sphere : Geom.SphereElems)
    {
        Sphere.Center = ToSpace.TransformPositionNoScale(Sphere.Center);
        Out.SphereElems.Add(Sphere);
    }
    for (FKBoxElem Box : Geom.BoxElems)
    {
        Box.Center = ToSpace.TransformPositionNoScale(Box.Center);
        // The element's own rotation applies first and the space's rotation second; swapping the
        // factors would turn the box about the wrong axes.
        Box.Rotation = (Rotation * Box.Rotation.Quaternion()).Rotator();
        Out.BoxElems.Add(Box);
    }
    for (FKSphylElem Capsule : Geom.SphylElems)
    {
        Capsule.Center = ToSpace.TransformPositionNoScale(Capsule.Center);
        Capsule.Rotation = (Rotation * Capsule.Rotation.Quaternion()).Rotator();
        Out.SphylElems.Add(Capsule);
    }
    for (FKConvexElem Convex : Geom.ConvexElems)
    {
        for (FVector& Point : Convex.VertexData)
        {
            Point = ToSpace.TransformPositionNoScale(Point);
        }
        Out.ConvexElems.Add(Convex);
    }
}
} // namespace

template <>
UEnum* StaticEnum<ESkinnedBodyShape>()
{
    static UEnum* Enum = DefineEnum<ESkinnedBodyShape>("/Script/Engine", "ESkinnedBodyShape",
        {{"SBS_Sphere", SBS_Sphere}, {"SBS_Box", SBS_Box}, {"SBS_Capsule", SBS_Capsule}, {"SBS_Hull", SBS_Hull}});
    return Enum;
}

bool FSkinnedBodyPart::AddShape(
    FKAggregateGeom& Geom, ESkinnedBodyShape Shape, const FVector& Size, const TArray<FVector>& HullPoints, const FTransform& ShapeToPart)
{
    // The shape is built alone about the origin and then moved into the part's frame, so shapes
    // already in Geom are not moved again. An unknown shape returns false and leaves Geom as it
    // was.
    FKAggregateGeom One;
    switch (Shape)
    {
    case SBS_Sphere:
        One.SphereElems.Add({FVector::ZeroVector, 0.5f * Size.X});
        break;
    case SBS_Box:
    {
        FKBoxElem Box;
        Box.X = Size.X;
        Box.Y = Size.Y;
        Box.Z = Size.Z;
        One.BoxElems.Add(Box);
        break;
    }
    case SBS_Capsule:
    {
        FKSphylElem Capsule;
        Capsule.Radius = 0.5f * Size.X;
        // Size.Z is the full length with both caps, and the element wants only the straight
        // section: 40 long and 24 across leaves 16. A Z below X is clamped to 0, which makes a
        // sphere.
        Capsule.Length = FMath::Max(Size.Z - Size.X, 0.f);
        One.SphylElems.Add(Capsule);
        break;
    }
    case SBS_Hull:
    {
        FKConvexElem Convex;
        Convex.VertexData = HullPoints;
        One.ConvexElems.Add(Convex);
        break;
    }
    default:
        return false;
    }
    AppendTransformed(Geom, One, ShapeToPart);
    return true;
}

UClass* USkinnedMeshComponent::StaticClass()
{
    static UClass* Class = DefineClass<USkinnedMeshComponent>(
        "/Script/Engine", "SkinnedMeshComponent", CLASS_None, [](TClassBuilder<USkinnedMeshComponent>& B) {
            B.Function("GetBoneName", &USkinnedMeshComponent::GetBoneName, Reflect::Pure, {"BoneIndex"});
            B.Function("GetBoneIndex", &USkinnedMeshComponent::GetBoneIndex, Reflect::Pure, {"BoneName"});
            B.Function("GetParentBone", &USkinnedMeshComponent::GetParentBone, Reflect::Pure, {"BoneName"});
            B.Function("GetNumBones", &USkinnedMeshComponent::GetNumBones, Reflect::Pure);
            B.Function("GetBoneLocation", &USkinnedMeshComponent::GetBoneLocation, Reflect::Pure, {"BoneName"});
        });
    return Class;
}

USkinnedMeshComponent::USkinnedMeshComponent() = default;

USkinnedMeshComponent::~USkinnedMeshComponent()
{
    // Ends bodies that are still alive. During destruction the virtual hook resolves to this
    // class's version, because the derived object is already gone.
    DestroyPartBodies();
}

// ---- Bones ----

void USkinnedMeshComponent::GetBoneNames(TArray<FName>& BoneNames) const
{
    BoneNames.Reset();
    for (const FSkinnedBodyPart& Part : Parts)
    {
        BoneNames.Add(Part.Name);
    }
}

int32 USkinnedMeshComponent::GetBoneIndex(FName BoneName) const
{
    if (BoneName == NAME_None)
    {
        return INDEX_NONE;
    }
    for (int32 Index = 0; Index < Parts.Num(); ++Index)
    {
        if (Parts[Index].Name == BoneName)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

FName USkinnedMeshComponent::GetBoneName(int32 BoneIndex) const
{
    return Parts.IsValidIndex(BoneIndex) ? Parts[BoneIndex].Name : NAME_None;
}

FName USkinnedMeshComponent::GetParentBone(FName BoneName) const
{
    const int32 Index = GetBoneIndex(BoneName);
    // A parent index outside the array becomes NAME_None in GetBoneName, so it needs no test here.
    return Index == INDEX_NONE ? NAME_None : GetBoneName(Parts[Index].ParentIndex);
}

FTransform USkinnedMeshComponent::GetBoneTransform(int32 BoneIndex) const
{
    if (!Parts.IsValidIndex(BoneIndex))
    {
        return FTransform::Identity;
    }
    const FBodyInstance& Body = GetPartBody(BoneIndex);
    // Bone 0 follows the component's transform even while simulating. A later bone can drift from
    // its reference pose once physics moves it, so its body is asked instead.
    if (BoneIndex > 0 && Body.IsInstanceSimulatingPhysics())
    {
        return PartBody::GetTransform(Body, GetComponentScale());
    }
    return Parts[BoneIndex].RefPose * GetComponentTransform();
}

FVector USkinnedMeshComponent::GetBoneLocation(FName BoneName) const
{
    const int32 Index = GetBoneIndex(BoneName);
    return Index == INDEX_NONE ? GetComponentLocation() : GetBoneTransform(Index).GetLocation();
}

// ---- Bodies ----

FBodyInstance& USkinnedMeshComponent::GetPartBody(int32 Index) const
{
    check(Parts.IsValidIndex(Index));
    // Slot 0 of PartBodies is null and must not be dereferenced; the root's body is the
    // component's own. The cast lets const queries share this accessor with code that changes the
    // body.
    return Index == 0 ? const_cast<FBodyInstance&>(BodyInstance) : *PartBodies[Index];
}

FBodyInstance* USkinnedMeshComponent::GetBodyInstance(FName BoneName, bool /*bGetWelded*/) const
{
    // No name means the component's own body, which is returned even when there are no parts; an
    // unknown name gives null.
    if (BoneName == NAME_None)
    {
        return const_cast<FBodyInstance*>(&BodyInstance);
    }
    const int32 Index = GetBoneIndex(BoneName);
    return Index == INDEX_NONE ? nullptr : &GetPartBody(Index);
}

float USkinnedMeshComponent::CalculateMass(FName BoneName)
{
    if (BoneName == NAME_None)
    {
        // This is the mass configured for the root part alone, not the sum; GetTotalMass adds up
        // what the bodies themselves report.
        return Parts.Num() > 0 ? Parts[0].MassKg : 0.f;
    }
    const int32 Index = GetBoneIndex(BoneName);
    return Index == INDEX_NONE ? 0.f : Parts[Index].MassKg;
}

float USkinnedMeshComponent::GetTotalMass() const
{
    float Total = 0.f;
    for (int32 Index = 0; Index < Parts.Num(); ++Index)
    {
        Total += GetPartBody(Index).GetBodyMass();
    }
    return Total;
}

void USkinnedMeshComponent::SetSimulatePhysics(bool bSimulate)
{
    Super::SetSimulatePhysics(bSimulate);
    // The base call has dealt with body 0. The flag is also set on parts that have no live body at
    // present.
    for (int32 Index = 1; Index < Parts.Num(); ++Index)
    {
        PartBodies[Index]->SetInstanceSimulatePhysics(bSimulate);
    }
}

void USkinnedMeshComponent::SetEnableGravity(bool bGravityEnabled)
{
    Super::SetEnableGravity(bGravityEnabled);
    for (int32 Index = 1; Index < Parts.Num(); ++Index)
    {
        PartBodies[Index]->SetEnableGravity(bGravityEnabled);
    }
}

FBoxSphereBounds USkinnedMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    if (Parts.Num() == 0)
    {
        return Super::CalcBounds(LocalToWorld);
    }
    // The largest axis scale is applied to the whole radius, so uneven scaling cannot push a shape
    // outside: a radius of 20 under scale (1, 2, 1) becomes 40.
    const float Scale = LocalToWorld.GetScale3D().GetAbsMax();
    FBox Box;
    for (int32 Index = 0; Index < Parts.Num(); ++Index)
    {
        // Once registered, the live bone positions count and LocalToWorld supplies only the scale;
        // before that, the reference pose is placed with the transform passed in.
        const FVector Center = IsRegistered() ? GetBoneTransform(Index).GetLocation() : (Parts[Index].RefPose * LocalToWorld).GetLocation();
        const FVector Extent(PartRadius(Parts[Index].Geom) * Scale);
        Box += FBox(Center - Extent, Center + Extent);
    }
    return FBoxSphereBounds(Box);
}

void USkinnedMeshComponent::GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const
{
    OutGeom.EmptyElements();
    // Only the root part belongs to the component's own body; adding the others here would
    // duplicate the shapes their separate bodies carry. The reference pose brings the shapes into
    // component space.
    if (Parts.Num() > 0 && WantsPartBody(0))
    {
        AppendTransformed(OutGeom, Parts[0].Geom, Parts[0].RefPose);
    }
}

void USkinnedMeshComponent::SetBodyParts(TArray<FSkinnedBodyPart>&& NewParts)
{
    const bool bRebuild = IsRegistered();
    if (bRebuild)
    {
        // The old bodies must end while Parts and PartBodies still describe them, before either
        // array is replaced.
        DestroyPartBodies();
    }
    Parts = std::move(NewParts);
    PartBodies.Reset();
    for (int32 Index = 0; Index < Parts.Num(); ++Index)
    {
        // The null entry for the root keeps both arrays on the same index.
        PartBodies.Add(Index == 0 ? nullptr : std::make_unique<FBodyInstance>());
    }
    if (Parts.Num() > 0)
    {
        // Set before the physics state is recreated, so that the root body is built with its
        // part's name and mass.
        BodyInstance.BoneName = Parts[0].Name;
        BodyInstance.bOverrideMass = true;
        BodyInstance.MassInKgOverride = Parts[0].MassKg;
    }
    if (bRebuild)
    {
        // The component's body comes first because CreatePartBodies ends with the hook in which a
        // derived class may join other bodies to it.
        RecreatePhysicsState();
        CreatePartBodies();
    }
    Bounds = CalcBounds(GetComponentTransform());
}

void USkinnedMeshComponent::CreatePartBody(int32 Index, const FTransform& PartToWorld)
{
    check(Index > 0 && Parts.IsValidIndex(Index));
    FBodyInstance& Body = *PartBodies[Index];
    // A live body is left as it is, so a repeated call does not create a second one.
    if (Body.IsValidBodyInstance())
    {
        return;
    }
    Body = BodyInstance; // the component's settings: collision, simulation, gravity, damping
    // The copy above also brought the root's name and mass, which have to be replaced before the
    // body is initialised.
    Body.BoneName = Parts[Index].Name;
    Body.bOverrideMass = true;
    Body.MassInKgOverride = Parts[Index].MassKg;
    PartBody::Init(Body, this, Parts[Index].Geom, PartBodyScale, PartToWorld);
}

void USkinnedMeshComponent::DestroyPartBody(int32 Index)
{
    check(Index > 0 && Parts.IsValidIndex(Index));
    PartBody::Term(*PartBodies[Index]);
}

void USkinnedMeshComponent::CreatePartBodies()
{
    // Both values are stored before any body is made: CreatePartBody builds with this scale, and
    // OnUpdateTransform later measures changes against the pair.
    PartBodyScale = GetComponentScale();
    LastComponentTransform = GetComponentTransform();
    for (int32 Index = 1; Index < Parts.Num(); ++Index)
    {
        // A part that is not wanted keeps an uninitialised body in its slot, which is why users of
        // these bodies test IsValidBodyInstance.
        if (WantsPartBody(Index))
        {
            CreatePartBody(Index, Parts[Index].RefPose * GetComponentTransform());
        }
    }
    OnPartBodiesCreated();
}

void USkinnedMeshComponent::DestroyPartBodies()
{
    // The hook runs first so that a derived class can release joints while the bodies they connect
    // still exist.
    OnPartBodiesDestroying();
    for (int32 Index = 1; Index < PartBodies.Num(); ++Index)
    {
        PartBody::Term(*PartBodies[Index]);
    }
}

void USkinnedMeshComponent::OnRegister()
{
    Super::OnRegister();
    CreatePartBodies();
}

void USkinnedMeshComponent::OnUnregister()
{
    // The reverse of OnRegister: the extra bodies go before the base class unregisters.
    DestroyPartBodies();
    Super::OnUnregister();
}

void USkinnedMeshComponent::OnUpdateTransform(EUpdateTransformFlags Flags, ETeleportType Teleport)
{
    Super::OnUpdateTransform(Flags, Teleport);
    if (!IsRegistered())
    {
        return;
    }
    const FTransform& ToWorld = GetComponentTransform();
    // Bodies are built at a fixed scale, so a change beyond the tolerance rebuilds them, and
    // simulating parts return to their reference pose. CreatePartBodies refreshes the stored
    // transform, which allows the early return.
    if (!ToWorld.GetScale3D().Equals(PartBodyScale, 1.e-4f))
    {
        DestroyPartBodies();
        CreatePartBodies();
        return;
    }
    // A teleport carries simulating bodies along, keeping their pose relative to the component.
    const FTransform Carry = LastComponentTransform.Inverse() * ToWorld;
    for (int32 Index = 1; Index < Parts.Num(); ++Index)
    {
        FBodyInstance& Body = *PartBodies[Index];
        if (!Body.IsValidBodyInstance())
        {
            continue;
        }
        // A body that is not simulating follows the component on each update. A simulating one is
        // left to physics during an ordinary move and is carried only by a teleport.
        if (!Body.IsInstanceSimulatingPhysics())
        {
            PartBody::Move(Body, Parts[Index].RefPose * ToWorld, Teleport);
        }
        else if (Teleport != ETeleportType::None)
        {
            // Carry is the component's own displacement: if an unrotated component jumps from X
            // 100 to X 300, a body at X 130 goes to X 330.
            PartBody::Move(Body, PartBody::GetTransform(Body, PartBodyScale) * Carry, Teleport);
        }
    }
    // Stored after ordinary moves too, so that the next teleport carries bodies by that jump alone
    // and not by earlier movement.
    LastComponentTransform = ToWorld;
}
