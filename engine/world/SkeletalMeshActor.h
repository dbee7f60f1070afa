#pragma once

// An actor that is one skeletal mesh: its root is a skeletal mesh component.

#include "world/Actor.h"

class USkeletalMeshComponent;

class ASkeletalMeshActor : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "SkeletalMeshActor"

    /// Creates the root mesh component "SkeletalMeshComponent0".
    ASkeletalMeshActor();

    USkeletalMeshComponent* SkeletalMeshComponent = nullptr; // the root

    USkeletalMeshComponent* GetSkeletalMeshComponent() const { return SkeletalMeshComponent; } // the root
};
