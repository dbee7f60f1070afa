/*
 * Holds a list of bones, checks that it can form a skeleton and turns it into rigid parts.
 * Validate returns the first problem it meets as text, or an empty string; MakeBodyParts relies on
 * that check having passed, since it uses the parent index it looks up without testing it. Both
 * depend on parents standing before their children, which lets one forward pass place the bones in
 * component space.
 */
#include "world/SkeletalMesh.h"

#include "object/Reflection.h"

UScriptStruct* FSkeletalMeshBone::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FSkeletalMeshBone>("/Script/Engine", "SkeletalMeshBone", [](TStructBuilder<FSkeletalMeshBone>& B) {
        B.Property("Name", &FSkeletalMeshBone::Name, Reflect::Edit);
        B.Property("Parent", &FSkeletalMeshBone::Parent, Reflect::Edit);
        B.Property("Location", &FSkeletalMeshBone::Location, Reflect::Edit);
        B.Property("Rotation", &FSkeletalMeshBone::Rotation, Reflect::Edit);
        B.Property("Shape", &FSkeletalMeshBone::Shape, Reflect::Edit);
        B.Property("Size", &FSkeletalMeshBone::Size, Reflect::Edit);
        B.Property("HullPoints", &FSkeletalMeshBone::HullPoints, Reflect::Edit);
        B.Property("ShapeLocation", &FSkeletalMeshBone::ShapeLocation, Reflect::Edit);
        B.Property("ShapeRotation", &FSkeletalMeshBone::ShapeRotation, Reflect::Edit);
        B.Property("Mass", &FSkeletalMeshBone::Mass, Reflect::Edit);
        B.Property("Swing1Limit", &FSkeletalMeshBone::Swing1Limit, Reflect::Edit);
        B.Property("Swing2Limit", &FSkeletalMeshBone::Swing2Limit, Reflect::Edit);
        B.Property("TwistLimit", &FSkeletalMeshBone::TwistLimit, Reflect::Edit);
    });
    return Struct;
}

UClass* USkeletalMesh::StaticClass()
{
    static UClass* Class = DefineClass<USkeletalMesh>("/Script/Engine", "SkeletalMesh", CLASS_None,
        [](TClassBuilder<USkeletalMesh>& B) { B.Property("Bones", &USkeletalMesh::Bones, Reflect::Edit); });
    return Class;
}

USkeletalMesh::USkeletalMesh() = default;

int32 USkeletalMesh::FindBone(FName Name) const
{
    for (int32 Index = 0; Index < Bones.Num(); ++Index)
    {
        if (Bones[Index].Name == Name)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

FString USkeletalMesh::Validate() const
{
    if (Bones.Num() == 0)
    {
        return FString("a skeletal mesh needs at least one bone");
    }
    for (int32 Index = 0; Index < Bones.Num(); ++Index)
    {
        const FSkeletalMeshBone& Bone = Bones[Index];
        const FString Where = FString("bone ") + FString::FromInt(Index) + FString(" (") + Bone.Name.ToString() + FString("): ");
        // FindBone yields the first match, so a duplicate is caught at its second use: with "arm"
        // at 2 and 5, the lookup for bone 5 gives 2.
        if (Bone.Name == NAME_None || FindBone(Bone.Name) != Index)
        {
            return Where + FString("needs a name no other bone has");
        }
        if (Index == 0 && Bone.Parent != NAME_None)
        {
            return Where + FString("the first bone is the root and has no parent");
        }
        if (Index > 0)
        {
            const int32 Parent = FindBone(Bone.Parent);
            // Besides an unknown parent this refuses a bone that names itself or a later one, so
            // the hierarchy cannot contain a cycle.
            if (Parent == INDEX_NONE || Parent >= Index)
            {
                return Where + FString("its parent must be an earlier bone");
            }
        }
        // The negated comparison makes NaN fail as well; infinity gets past it and is caught by
        // IsFinite.
        if (!(Bone.Mass > 0.f) || !FMath::IsFinite(Bone.Mass))
        {
            return Where + FString("Mass must be positive");
        }
        const bool bHull = Bone.Shape == SBS_Hull;
        if (bHull && Bone.HullPoints.Num() < 4)
        {
            return Where + FString("a hull needs at least four points");
        }
        // A box needs three positive sides, while a sphere or capsule is judged here by its
        // diameter in X; a hull takes its extent from its points.
        const bool bSizeOk = Bone.Shape == SBS_Box ? Bone.Size.GetMin() > 0.f : Bone.Size.X > 0.f;
        if (!bHull && !bSizeOk)
        {
            return Where + FString("Size must be positive");
        }
        if (Bone.Shape == SBS_Capsule && Bone.Size.Z < Bone.Size.X)
        {
            return Where + FString("a capsule's length (Size.Z) must be at least its diameter (Size.X)");
        }
    }
    return FString();
}

TArray<FSkinnedBodyPart> USkeletalMesh::MakeBodyParts() const
{
    TArray<FSkinnedBodyPart> Parts;
    for (const FSkeletalMeshBone& Bone : Bones)
    {
        FSkinnedBodyPart Part;
        Part.Name = Bone.Name;
        Part.MassKg = Bone.Mass;
        const FTransform Local(Bone.Rotation, Bone.Location);
        if (Parts.Num() > 0)
        {
            Part.ParentIndex = FindBone(Bone.Parent);
            // The local pose applies first, then the parent's finished pose: a bone 25 cm above an
            // unrotated parent that sits at height 90 lands at 115.
            Part.RefPose = Local * Parts[Part.ParentIndex].RefPose;
        }
        else
        {
            Part.RefPose = Local;
        }
        FSkinnedBodyPart::AddShape(Part.Geom, Bone.Shape, Bone.Size, Bone.HullPoints, FTransform(Bone.ShapeRotation, Bone.ShapeLocation));
        Parts.Add(std::move(Part));
    }
    return Parts;
}
