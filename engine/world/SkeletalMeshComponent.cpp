/*
 * Turns a mesh asset into body parts for the base class and joins the resulting bodies with
 * constraints. RebuildBones hands over the parts; the base then calls OnPartBodiesCreated once
 * bodies exist and OnPartBodiesDestroying before they go, and the joints are made and ended in
 * those two hooks. Bones, parts and joints share one index, with the root at 0.
 */
#include "world/SkeletalMeshComponent.h"

#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "physics/ConstraintInstance.h"
#include "world/SkeletalMesh.h"

namespace
{
/// A joint limit in degrees as a motion: 0 or less locks, 180 or more frees.
EAngularConstraintMotion MotionOf(float LimitDegrees)
{
    // Negated so that a NaN limit locks the joint instead of reaching the comparison below.
    if (!(LimitDegrees > 0.f))
    {
        return ACM_Locked;
    }
    return LimitDegrees >= 180.f ? ACM_Free : ACM_Limited;
}
} // namespace

UClass* USkeletalMeshComponent::StaticClass()
{
    static UClass* Class = DefineClass<USkeletalMeshComponent>(
        "/Script/Engine", "SkeletalMeshComponent", CLASS_None, [](TClassBuilder<USkeletalMeshComponent>& B) {
            B.Property("SkeletalMesh", &USkeletalMeshComponent::SkeletalMesh, Reflect::Edit);
            B.Function("SetSkeletalMesh", &USkeletalMeshComponent::SetSkeletalMesh, Reflect::Callable, {"NewMesh"});
        });
    return Class;
}

USkeletalMeshComponent::USkeletalMeshComponent() = default;

USkeletalMeshComponent::~USkeletalMeshComponent() = default;

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh)
{
    SkeletalMesh = NewMesh;
    RebuildBones();
}

void USkeletalMeshComponent::RebuildBones()
{
    // Recorded even when validation fails, so OnRegister does not try the same rejected mesh
    // again.
    BuiltMesh = SkeletalMesh;
    TArray<FSkinnedBodyPart> Parts;
    if (SkeletalMesh && SkeletalMesh->Validate().IsEmpty())
    {
        Parts = SkeletalMesh->MakeBodyParts();
    }
    // The joint slots must match the new parts before SetBodyParts runs, because on a registered
    // component it creates the bodies at once and OnPartBodiesCreated indexes Joints.
    Joints.Reset();
    for (int32 Index = 0; Index < Parts.Num(); ++Index)
    {
        Joints.Add(nullptr);
    }
    SetBodyParts(std::move(Parts));
}

const FConstraintInstance* USkeletalMeshComponent::FindJoint(FName BoneName) const
{
    const int32 Index = GetBoneIndex(BoneName);
    const FConstraintInstance* Joint = Joints.IsValidIndex(Index) ? Joints[Index].get() : nullptr;
    // An ended joint keeps its object for reuse, so a non-null pointer alone does not mean the
    // joint exists.
    return Joint && Joint->IsValidConstraintInstance() ? Joint : nullptr;
}

void USkeletalMeshComponent::OnRegister()
{
    // This has to precede the base call, which creates bodies from whatever parts are set by then.
    if (SkeletalMesh != BuiltMesh)
    {
        RebuildBones(); // the mesh was set as a property
    }
    Super::OnRegister();
}

void USkeletalMeshComponent::OnPartBodiesCreated()
{
    // The mesh property can change without a rebuild; when its bone count differs from the built
    // parts, no joints are made, as the shared index would not hold.
    if (!SkeletalMesh || SkeletalMesh->Bones.Num() != GetNumBones())
    {
        return;
    }
    for (int32 Index = 1; Index < GetNumBones(); ++Index)
    {
        const FSkeletalMeshBone& Bone = SkeletalMesh->Bones[Index];
        FBodyInstance& Child = GetPartBody(Index);
        FBodyInstance& Parent = GetPartBody(GetBodyParts()[Index].ParentIndex);
        if (!Child.IsValidBodyInstance() || !Parent.IsValidBodyInstance())
        {
            continue;
        }
        // Bodies can be recreated without new parts, as on a scale change; the joint object from
        // the previous round is then initialised again.
        if (!Joints[Index])
        {
            Joints[Index] = std::make_unique<FConstraintInstance>();
        }
        FConstraintInstance& Joint = *Joints[Index];
        Joint.ConstraintBone1 = Bone.Name;
        Joint.ConstraintBone2 = Bone.Parent;
        Joint.SetLinearXLimit(LCM_Locked, 0.f);
        Joint.SetLinearYLimit(LCM_Locked, 0.f);
        Joint.SetLinearZLimit(LCM_Locked, 0.f);
        Joint.SetAngularSwing1Limit(MotionOf(Bone.Swing1Limit), Bone.Swing1Limit);
        Joint.SetAngularSwing2Limit(MotionOf(Bone.Swing2Limit), Bone.Swing2Limit);
        Joint.SetAngularTwistLimit(MotionOf(Bone.TwistLimit), Bone.TwistLimit);
        Joint.InitConstraint(&Child, &Parent, GetBoneTransform(Index));
    }
}

void USkeletalMeshComponent::OnPartBodiesDestroying()
{
    for (std::unique_ptr<FConstraintInstance>& Joint : Joints)
    {
        if (Joint)
        {
            Joint->TermConstraint();
        }
    }
}
