#pragma once

// Hulls for the triangle-buoyancy tests: a static mesh actor with an attached triangle
// buoyancy component, and the sea they float on.

#include "AdvancedBuoyancyComponent.h"
#include "OceanManager.h"
#include "engine/PhysicsTestHelpers.h"
#include "physics/BodySetup.h"
#include "physics/StaticMeshBuilder.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"

#include <cstring>

namespace HullTest
{
inline constexpr float Frame = 1.f / 60.f;

struct FHull
{
    UStaticMeshComponent* Mesh = nullptr;
    UAdvancedBuoyancyComponent* Buoyancy = nullptr;
};

/// Gives the component triangles from vertex and index lists, through a position copy with
/// Stride bytes per vertex and a 16-bit index copy.
inline void FeedTriangles(UAdvancedBuoyancyComponent& Buoyancy, const TArray<FVector>& Vertices, const TArray<uint32>& Indices, int32 Stride = 12)
{
    TArray<uint8> Positions;
    Positions.SetNum(Vertices.Num() * Stride);
    for (int32 Index = 0; Index < Vertices.Num(); ++Index)
    {
        std::memcpy(Positions.GetData() + Index * Stride, &Vertices[Index], sizeof(FVector));
    }
    TArray<uint16> Indices16;
    for (uint32 Index : Indices)
    {
        Indices16.Add(static_cast<uint16>(Index));
    }
    Buoyancy.AppendMeshTriangles(Indices16, Positions, Stride, Indices.Num() / 3);
}

/// A static mesh actor at Where showing Mesh, with a buoyancy component attached to it;
/// Setup runs on both before they register.
template <typename TSetup>
FHull SpawnHull(UWorld* World, UStaticMesh* Mesh, const FTransform& Where, TSetup Setup)
{
    FHull Hull;
    PhysicsTest::SpawnRoot<UStaticMeshComponent>(World, Where, [&](UStaticMeshComponent& Component) {
        Hull.Mesh = &Component;
        Component.StaticMesh = Mesh;
        PhysicsTest::MakeSolid(Component, ECC_PhysicsBody);
        Hull.Buoyancy = NewObject<UAdvancedBuoyancyComponent>(Component.GetOwner());
        Hull.Buoyancy->SetupAttachment(&Component);
        Setup(Hull);
    });
    return Hull;
}

inline FHull SpawnHull(UWorld* World, UStaticMesh* Mesh, const FTransform& Where = FTransform::Identity)
{
    return SpawnHull(World, Mesh, Where, [](FHull&) {});
}

/// Water at rest at Z = 0 everywhere.
inline AOceanManager* SpawnFlatSea(FTestWorld& World)
{
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    Ocean->EnableGerstnerWaves = false;
    return Ocean;
}
} // namespace HullTest
