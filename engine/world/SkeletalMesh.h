#pragma once

// A skeletal mesh asset: its bones, each a rigid body with a shape, a mass and a joint to
// its parent. Asset files ".skelmesh" hold a JSON object of its properties:
//
//     { "Bones": [
//         { "Name": "pelvis", "Shape": "SBS_Box", "Size": [30, 40, 20], "Mass": 12 },
//         { "Name": "spine", "Parent": "pelvis", "Location": [0, 0, 25], "Shape": "SBS_Capsule",
//           "Size": [24, 0, 40], "ShapeLocation": [0, 0, 20], "Mass": 10, "TwistLimit": 10 } ] }

#include "core/Array.h"
#include "core/Name.h"
#include "core/String.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"
#include "object/EnumAsByte.h"
#include "object/Object.h"
#include "world/SkinnedMeshComponent.h"

class UScriptStruct;

/// One bone of a skeletal mesh.
struct FSkeletalMeshBone
{
    static UScriptStruct* StaticStruct(); // reflected struct "SkeletalMeshBone"

    FName Name;                                         // unique in the mesh
    FName Parent;                                       // an earlier bone; none for the root, which comes first
    FVector Location = FVector::ZeroVector;             // cm, the bone's origin in its parent's frame (the component's for the root)
    FRotator Rotation = FRotator::ZeroRotator;          // degrees, in its parent's frame
    TEnumAsByte<ESkinnedBodyShape> Shape = SBS_Capsule; // the body's shape
    FVector Size = FVector(10.f, 10.f, 30.f);           // cm; see ESkinnedBodyShape
    TArray<FVector> HullPoints;                         // cm, the bone's frame, for SBS_Hull
    FVector ShapeLocation = FVector::ZeroVector;        // cm, the shape's centre in the bone's frame
    FRotator ShapeRotation = FRotator::ZeroRotator;     // degrees, the shape's rotation in the bone's frame
    float Mass = 1.f;                                   // kg
    float Swing1Limit = 45.f;                           // degrees each way about the bone's Z at the joint to its parent; 0 locks, 180 frees
    float Swing2Limit = 45.f;                           // degrees each way about Y; 0 locks, 180 frees
    float TwistLimit = 45.f;                            // degrees each way about X; 0 locks, 180 frees
};

class USkeletalMesh : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "SkeletalMesh"

    USkeletalMesh();

    TArray<FSkeletalMeshBone> Bones; // root first, parents before children

    /// Why the bones cannot form a mesh; empty when they can.
    FString Validate() const;
    /// The bones as rigid parts in component space; the bones must be valid.
    TArray<FSkinnedBodyPart> MakeBodyParts() const;
    /// Index of the bone named Name, INDEX_NONE when there is none.
    int32 FindBone(FName Name) const;
};
