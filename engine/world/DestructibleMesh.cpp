/*
 * Describes the asset to reflection, checks it, and converts it to the parts a skinned mesh
 * component builds bodies from. Validate reports the first problem it meets, and MakeBodyParts
 * relies on it having passed, as it repeats none of the checks. Each chunk's shape ends up in two
 * parts, its own and the root, so the intact and the broken mesh cover the same space.
 */
#include "world/DestructibleMesh.h"

#include "object/Reflection.h"

UScriptStruct* FDestructibleChunk::StaticStruct()
{
    // The registered names are the keys that ".destructible" files use for a chunk, so changing
    // one affects existing assets.
    static UScriptStruct* Struct = DefineStruct<FDestructibleChunk>("/Script/Engine", "DestructibleChunk", [](TStructBuilder<FDestructibleChunk>& B) {
        B.Property("Location", &FDestructibleChunk::Location, Reflect::Edit);
        B.Property("Rotation", &FDestructibleChunk::Rotation, Reflect::Edit);
        B.Property("Shape", &FDestructibleChunk::Shape, Reflect::Edit);
        B.Property("Size", &FDestructibleChunk::Size, Reflect::Edit);
        B.Property("HullPoints", &FDestructibleChunk::HullPoints, Reflect::Edit);
        B.Property("Mass", &FDestructibleChunk::Mass, Reflect::Edit);
    });
    return Struct;
}

UClass* UDestructibleMesh::StaticClass()
{
    static UClass* Class = DefineClass<UDestructibleMesh>("/Script/Engine", "DestructibleMesh", CLASS_None, [](TClassBuilder<UDestructibleMesh>& B) {
        B.Property("Chunks", &UDestructibleMesh::Chunks, Reflect::Edit);
        B.Property("DamageThreshold", &UDestructibleMesh::DamageThreshold, Reflect::Edit);
        B.Property("ImpulseThreshold", &UDestructibleMesh::ImpulseThreshold, Reflect::Edit);
    });
    return Class;
}

UDestructibleMesh::UDestructibleMesh() = default;

FString UDestructibleMesh::Validate() const
{
    if (Chunks.Num() == 0 || Chunks.Num() > MaxChunks)
    {
        return FString("a destructible mesh needs between 1 and ") + FString::FromInt(MaxChunks) + FString(" chunks");
    }
    // A negative DamageThreshold is accepted; even zero damage then fractures the mesh.
    if (!FMath::IsFinite(DamageThreshold) || !FMath::IsFinite(ImpulseThreshold) || ImpulseThreshold < 0.f)
    {
        return FString("DamageThreshold must be a number and ImpulseThreshold a number of at least 0");
    }
    for (int32 Index = 0; Index < Chunks.Num(); ++Index)
    {
        const FDestructibleChunk& Chunk = Chunks[Index];
        // The message counts from 0 while bone names count from 1, so "chunk 0" is the bone
        // "Chunk_1".
        const FString Where = FString("chunk ") + FString::FromInt(Index) + FString(": ");
        // Written as a negated comparison so that NaN fails too; IsFinite then turns away
        // infinity.
        if (!(Chunk.Mass > 0.f) || !FMath::IsFinite(Chunk.Mass))
        {
            return Where + FString("Mass must be positive");
        }
        // The smallest edge decides: a Size of (50, 100, 0) is refused. Hulls skip this test
        // because their points give their extent.
        if (Chunk.Shape == SBS_Box && !(Chunk.Size.GetMin() > 0.f))
        {
            return Where + FString("Size must be positive");
        }
        // Four is the fewest points that can enclose a volume.
        if (Chunk.Shape == SBS_Hull && Chunk.HullPoints.Num() < 4)
        {
            return Where + FString("a hull needs at least four points");
        }
        if (Chunk.Shape != SBS_Box && Chunk.Shape != SBS_Hull)
        {
            return Where + FString("Shape must be SBS_Box or SBS_Hull");
        }
    }
    return FString();
}

TArray<FSkinnedBodyPart> UDestructibleMesh::MakeBodyParts() const
{
    TArray<FSkinnedBodyPart> Parts;
    FSkinnedBodyPart Root;
    Root.Name = FName("Root");
    // Starts at zero because the loop adds each chunk's mass to it.
    Root.MassKg = 0.f;
    Parts.Add(Root);
    for (int32 Index = 0; Index < Chunks.Num(); ++Index)
    {
        const FDestructibleChunk& Chunk = Chunks[Index];
        FSkinnedBodyPart Part;
        // The number in the name equals the part's index, since the root takes index 0.
        Part.Name = FName((std::string("Chunk_") + std::to_string(Index + 1)).c_str());
        Part.ParentIndex = 0;
        Part.MassKg = Chunk.Mass;
        Part.RefPose = FTransform(Chunk.Rotation, Chunk.Location);
        FSkinnedBodyPart::AddShape(Part.Geom, Chunk.Shape, Chunk.Size, Chunk.HullPoints, FTransform::Identity);
        // The same shape goes into the root, this time moved by RefPose because the root's frame
        // is the mesh's. Parts[0] is used since Root was copied into the array.
        FSkinnedBodyPart::AddShape(Parts[0].Geom, Chunk.Shape, Chunk.Size, Chunk.HullPoints, Part.RefPose);
        // Two chunks of 150 kg give a root of 300 kg, so breaking the mesh neither adds nor loses
        // mass.
        Parts[0].MassKg += Chunk.Mass;
        Parts.Add(std::move(Part));
    }
    return Parts;
}
