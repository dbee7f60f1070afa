#pragma once

// A destructible mesh asset: the chunks it breaks into, each a box or a convex hull with a
// mass, and the damage and impulse that break it. Asset files ".destructible" hold a JSON
// object of its properties:
//
//     { "DamageThreshold": 10, "ImpulseThreshold": 50000,
//       "Chunks": [ { "Location": [-25, 0, 0], "Size": [50, 100, 100], "Mass": 150 },
//                   { "Location": [25, 0, 0], "Size": [50, 100, 100], "Mass": 150 } ] }

#include "core/Array.h"
#include "core/String.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"
#include "object/EnumAsByte.h"
#include "object/Object.h"
#include "world/SkinnedMeshComponent.h"

class UScriptStruct;

/// One chunk of a destructible mesh, in the mesh's space.
struct FDestructibleChunk
{
    static UScriptStruct* StaticStruct(); // reflected struct "DestructibleChunk"

    FVector Location = FVector::ZeroVector;         // cm, the chunk's frame in the mesh
    FRotator Rotation = FRotator::ZeroRotator;      // degrees, the chunk's frame in the mesh
    TEnumAsByte<ESkinnedBodyShape> Shape = SBS_Box; // SBS_Box or SBS_Hull
    FVector Size = FVector(50.f);                   // cm, box edges in the chunk's frame
    TArray<FVector> HullPoints;                     // cm, in the chunk's frame, for SBS_Hull
    float Mass = 10.f;                              // kg
};

class UDestructibleMesh : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "DestructibleMesh"

    UDestructibleMesh();

    TArray<FDestructibleChunk> Chunks; // what the mesh breaks into
    float DamageThreshold = 1.f;       // damage at or above which ApplyDamage fractures the mesh
    float ImpulseThreshold = 1.e5f;    // kg·cm/s; an impulse above it fractures the mesh

    /// Most chunks a mesh can have: chunk indices are 16-bit and index 0 is the whole mesh.
    static constexpr int32 MaxChunks = 65534;

    /// Why the mesh cannot be used; empty when it can.
    FString Validate() const;
    /// Part 0 is the whole mesh ("Root", every chunk's shapes and their summed mass); part i
    /// is chunk i − 1 ("Chunk_i"). The mesh must be valid.
    TArray<FSkinnedBodyPart> MakeBodyParts() const;
};
