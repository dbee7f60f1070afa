#pragma once

// Bodies for the physics tests: an actor whose root is a new primitive component,
// configured before it registers.

#include "TestWorld.h"
#include "physics/PhysicsScene.h"
#include "world/BoxComponent.h"
#include "world/PrimitiveComponent.h"
#include "world/SphereComponent.h"

#include <gtest/gtest.h>

namespace PhysicsTest
{
/// Spawns an actor at Where with a root of class T, runs Setup on it, then registers it.
template <typename T, typename TSetup>
T* SpawnRoot(UWorld* World, const FTransform& Where, TSetup Setup)
{
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    AActor* Actor = World->SpawnActor(AActor::StaticClass(), &Where, Params);
    T* Component = NewObject<T>(Actor, T::StaticClass());
    Actor->SetRootComponent(Component);
    Setup(*Component);
    Actor->FinishSpawning(Where);
    return Component;
}

template <typename T>
T* SpawnRoot(UWorld* World, const FVector& Location)
{
    return SpawnRoot<T>(World, FTransform(Location), [](T&) {});
}

/// A solid box: query and physics collision, blocking every channel.
inline void MakeSolid(UPrimitiveComponent& Component, ECollisionChannel ObjectType = ECC_WorldStatic)
{
    Component.BodyInstance.CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    Component.BodyInstance.ObjectType = ObjectType;
    Component.BodyInstance.CollisionResponses.SetAllChannels(ECR_Block);
}

/// A solid box of half size Extent (cm) at Location.
inline UBoxComponent* SpawnSolidBox(UWorld* World, const FVector& Location, const FVector& Extent, bool bSimulate = false)
{
    return SpawnRoot<UBoxComponent>(World, FTransform(Location), [&](UBoxComponent& Box) {
        Box.BoxExtent = Extent;
        MakeSolid(Box, bSimulate ? ECC_PhysicsBody : ECC_WorldStatic);
        Box.BodyInstance.bSimulatePhysics = bSimulate;
    });
}

/// A world without gravity, for tests of forces alone.
inline void NoGravity(FTestWorld& World)
{
    World->SetGravityZ(0.f);
}

inline ::testing::AssertionResult NearVector(const FVector& Actual, const FVector& Expected, float Tolerance)
{
    if (Actual.Equals(Expected, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Actual.ToString().ToStdString() << ", expected " << Expected.ToString().ToStdString();
}
} // namespace PhysicsTest
