#pragma once

// A skinned mesh that breaks into chunks. Intact, it is one root chunk (index 0, bone
// "Root") with the whole mesh's shapes and mass; fractured, the root is gone and every
// chunk (1..N, bones "Chunk_1"...) is a free body that starts with the motion the root had
// at its place. ApplyDamage at or above the mesh's DamageThreshold fractures it, and so does
// an impulse at a point (AddImpulseAtLocation) above its ImpulseThreshold; once fractured,
// impulses without a chunk's bone name push the visible chunk nearest their point.
//
// Calls without a bone name answer for the root chunk, as on every skinned mesh: once the
// mesh is fractured IsSimulatingPhysics() is false and GetMass() is 0; ask the chunks.
// The component ticks (when a subclass lets it) before the physics step, so forces it adds
// to chunks act in the same frame.

#include "core/Array.h"
#include "world/SkinnedMeshComponent.h"

class UDestructibleMesh;

class UDestructibleComponent : public USkinnedMeshComponent
{
public:
    using Super = USkinnedMeshComponent;
    static UClass* StaticClass(); // reflected class "DestructibleComponent"

    UDestructibleComponent();
    ~UDestructibleComponent() override;

    UDestructibleMesh* DestructibleMesh = nullptr; // the chunks; a mesh that fails validation gives none

    /// Changes the mesh: intact again, with new bodies when registered.
    virtual void SetDestructibleMesh(UDestructibleMesh* NewMesh);
    /// Fractures the mesh when DamageAmount ≥ its DamageThreshold, then pushes the visible
    /// chunk nearest HitLocation (world, cm) by ImpulseDir × ImpulseStrength (kg·cm/s) there.
    void ApplyDamage(float DamageAmount, const FVector& HitLocation, const FVector& ImpulseDir, float ImpulseStrength);
    /// Breaks the root chunk into its chunks; nothing when already fractured.
    void Fracture();
    bool IsFractured() const { return bFractured; }

    // ---- Chunks ----
    /// Chunks with a body now: 1 (the root) while intact, the mesh's chunks once fractured,
    /// 0 without a mesh or while unregistered.
    int32 GetNumVisibleChunks() const { return VisibleChunks.Num(); }
    /// Their indices, in chunk order.
    const TArray<uint16>& GetVisibleChunkIndices() const { return VisibleChunks; }
    /// The body of chunk ChunkIndex while it is visible; null otherwise.
    FBodyInstance* GetChunkBody(int32 ChunkIndex) const;
    /// The visible chunk whose centre of mass is nearest Location (world, cm); INDEX_NONE without one.
    int32 FindNearestVisibleChunk(const FVector& Location) const;

    void AddImpulseAtLocation(FVector Impulse, FVector Location, FName BoneName = NAME_None) override;

protected:
    bool WantsPartBody(int32 Index) const override { return bFractured ? Index > 0 : Index == 0; }
    void OnRegister() override;
    void OnPartBodiesCreated() override;
    void OnPartBodiesDestroying() override;

private:
    void RebuildChunks();
    void RefreshVisibleChunks();

    UDestructibleMesh* BuiltMesh = nullptr; // the mesh the chunks were made from
    bool bFractured = false;
    TArray<uint16> VisibleChunks;
};
