#pragma once

// A skinned mesh whose bones come from a skeletal mesh asset, each with its own body, and
// each bone joined to its parent by a constraint at the bone's origin (the joint frame is
// the bone's: twist about its X axis, swing2 about Y, swing1 about Z; linear motion locked).

#include "world/SkinnedMeshComponent.h"

#include <memory>

class USkeletalMesh;
struct FConstraintInstance;

class USkeletalMeshComponent : public USkinnedMeshComponent
{
public:
    using Super = USkinnedMeshComponent;
    static UClass* StaticClass(); // reflected class "SkeletalMeshComponent"

    USkeletalMeshComponent();
    ~USkeletalMeshComponent() override;

    USkeletalMesh* SkeletalMesh = nullptr; // the bones; a mesh that fails validation gives none

    /// Changes the mesh and rebuilds bones, bodies and joints.
    virtual void SetSkeletalMesh(USkeletalMesh* NewMesh);
    USkeletalMesh* GetSkeletalMesh() const { return SkeletalMesh; } // may be null
    /// The joint between a bone and its parent; null for the root, an unknown bone or
    /// while the bodies do not exist.
    const FConstraintInstance* FindJoint(FName BoneName) const;

protected:
    void OnRegister() override;
    void OnPartBodiesCreated() override;
    void OnPartBodiesDestroying() override;

private:
    void RebuildBones();

    USkeletalMesh* BuiltMesh = nullptr;                  // the mesh the bones were made from
    TArray<std::unique_ptr<FConstraintInstance>> Joints; // per bone; [0] null
};
