#pragma once

// An actor that is one static mesh: its root is a static mesh component.

#include "world/Actor.h"

class UStaticMeshComponent;

class AStaticMeshActor : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "StaticMeshActor"

    /// Creates the root mesh component "StaticMeshComponent0".
    AStaticMeshActor();

    UStaticMeshComponent* StaticMeshComponent = nullptr; // the root

    UStaticMeshComponent* GetStaticMeshComponent() const { return StaticMeshComponent; } // the root
};
