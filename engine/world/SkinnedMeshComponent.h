#pragma once

// A primitive made of named rigid parts ("bones"), each with its own body: the base of
// skeletal meshes (bones joined by constraints) and destructible meshes (chunks).
//
// Bone 0 is the root. Its body is the component's own BodyInstance, so every call without
// a bone name (IsSimulatingPhysics, IsGravityEnabled, GetMass, CalculateMass, forces,
// velocities, damping, traces against the component) answers for the root body; a bone
// name picks that bone's body. The component follows its root body; the other bodies
// follow the component only while they do not simulate. SetSimulatePhysics and
// SetEnableGravity act on every body; damping setters act on the root body only.

#include "core/Array.h"
#include "core/Name.h"
#include "core/math/Transform.h"
#include "physics/AggregateGeom.h"
#include "world/PrimitiveComponent.h"

#include <memory>

class UEnum;
template <typename E>
UEnum* StaticEnum();

/// Shape of one rigid part, as asset files give it.
enum ESkinnedBodyShape : int
{
    SBS_Sphere,  // diameter Size.X
    SBS_Box,     // edges Size.X, Size.Y, Size.Z
    SBS_Capsule, // diameter Size.X, full length Size.Z along the part's Z axis
    SBS_Hull,    // convex hull of the given points
};

template <>
UEnum* StaticEnum<ESkinnedBodyShape>();

/// One rigid part of a skinned mesh.
struct FSkinnedBodyPart
{
    FName Name;                     // bone name, unique in the mesh
    int32 ParentIndex = INDEX_NONE; // earlier part; INDEX_NONE for the root
    FTransform RefPose;             // the part's frame in component space (cm, unit scale)
    FKAggregateGeom Geom;           // shapes in the part's frame, cm
    float MassKg = 1.f;             // kg

    /// Adds one shape of the asset form to Geom, in the part's frame.
    static bool AddShape(
        FKAggregateGeom& Geom, ESkinnedBodyShape Shape, const FVector& Size, const TArray<FVector>& HullPoints, const FTransform& ShapeToPart);
};

class USkinnedMeshComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "SkinnedMeshComponent"

    USkinnedMeshComponent();
    ~USkinnedMeshComponent() override;

    // ---- Bones ----
    /// Names of every bone, root first, parents before children.
    void GetBoneNames(TArray<FName>& BoneNames) const;
    int32 GetNumBones() const { return Parts.Num(); }
    /// INDEX_NONE for a name the mesh does not have.
    int32 GetBoneIndex(FName BoneName) const;
    /// NAME_None for an index out of range.
    FName GetBoneName(int32 BoneIndex) const;
    /// The parent bone's name; NAME_None for the root or an unknown bone.
    FName GetParentBone(FName BoneName) const;
    /// World transform of a bone (cm, with the component's scale): where its body is while
    /// it simulates, else its reference pose under the component. Identity when out of range.
    FTransform GetBoneTransform(int32 BoneIndex) const;
    /// World location of a bone, cm; the component's location for an unknown bone.
    FVector GetBoneLocation(FName BoneName) const;

    // ---- Bodies ----
    /// The root body without a bone name; null for a bone the mesh does not have.
    FBodyInstance* GetBodyInstance(FName BoneName = NAME_None, bool bGetWelded = true) const override;
    /// kg; the bone's mass from the asset (the root's without a name); 0 for an unknown bone.
    float CalculateMass(FName BoneName = NAME_None) override;
    void SetSimulatePhysics(bool bSimulate) override;     // every body
    void SetEnableGravity(bool bGravityEnabled) override; // every body
    /// Mass of every body with one, kg.
    float GetTotalMass() const;

    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
    /// The root bone's shapes in component space.
    void GetSimpleCollisionGeometry(FKAggregateGeom& OutGeom) const override;

protected:
    /// Replaces the bones, rebuilding the bodies when registered. Parts[0] is the root.
    void SetBodyParts(TArray<FSkinnedBodyPart>&& NewParts);
    const TArray<FSkinnedBodyPart>& GetBodyParts() const { return Parts; }
    /// The body of bone Index, made or not; Index in range.
    FBodyInstance& GetPartBody(int32 Index) const;
    /// Whether bone Index should have a body now; every bone by default.
    virtual bool WantsPartBody(int32 /*Index*/) const { return true; }
    /// Creates the body of a bone other than the root at PartToWorld, if it has none.
    void CreatePartBody(int32 Index, const FTransform& PartToWorld);
    void DestroyPartBody(int32 Index); // bones other than the root
    /// After the bodies were created on registration or a change of bones.
    virtual void OnPartBodiesCreated() {}
    /// Before the bodies go.
    virtual void OnPartBodiesDestroying() {}

    void OnRegister() override;
    void OnUnregister() override;
    void OnUpdateTransform(EUpdateTransformFlags Flags, ETeleportType Teleport) override;

private:
    void CreatePartBodies();
    void DestroyPartBodies();

    TArray<FSkinnedBodyPart> Parts;
    TArray<std::unique_ptr<FBodyInstance>> PartBodies; // per bone; [0] stays null (the root is BodyInstance)
    FTransform LastComponentTransform;                 // as of the last move, to carry simulating bodies on teleports
    FVector PartBodyScale = FVector::OneVector;        // world scale the bone bodies were built with
};
