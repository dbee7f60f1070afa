/*
 * Turns a destructible mesh into body parts and swaps the single root body for separate chunk
 * bodies when damage or an impulse is large enough. The flag bFractured decides through
 * WantsPartBody which parts may have a body, so it is set before bodies are made or looked up.
 * VisibleChunks caches the indices that have a valid body; the two part-body hooks refill and
 * empty it, and the nearest-chunk search relies on it.
 */
#include "world/DestructibleComponent.h"

#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "physics/PartBody.h"
#include "world/DestructibleMesh.h"

UClass* UDestructibleComponent::StaticClass()
{
    static UClass* Class = DefineClass<UDestructibleComponent>(
        "/Script/Engine", "DestructibleComponent", CLASS_None, [](TClassBuilder<UDestructibleComponent>& B) {
            B.Property("DestructibleMesh", &UDestructibleComponent::DestructibleMesh, Reflect::Edit);
            B.Function("SetDestructibleMesh", &UDestructibleComponent::SetDestructibleMesh, Reflect::Callable, {"NewMesh"});
            B.Function("ApplyDamage", &UDestructibleComponent::ApplyDamage, Reflect::Callable,
                {"DamageAmount", "HitLocation", "ImpulseDir", "ImpulseStrength"});
            B.Function("IsFractured", &UDestructibleComponent::IsFractured, Reflect::Pure);
            B.Function("GetNumVisibleChunks", &UDestructibleComponent::GetNumVisibleChunks, Reflect::Pure);
        });
    return Class;
}

UDestructibleComponent::UDestructibleComponent()
{
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
}

UDestructibleComponent::~UDestructibleComponent() = default;

void UDestructibleComponent::SetDestructibleMesh(UDestructibleMesh* NewMesh)
{
    DestructibleMesh = NewMesh;
    RebuildChunks();
}

void UDestructibleComponent::RebuildChunks()
{
    // Recorded even when the mesh is null or fails validation, so OnRegister does not rebuild
    // again for the same pointer.
    BuiltMesh = DestructibleMesh;
    bFractured = false;
    TArray<FSkinnedBodyPart> Parts;
    if (DestructibleMesh && DestructibleMesh->Validate().IsEmpty())
    {
        Parts = DestructibleMesh->MakeBodyParts();
    }
    // bFractured is already false here, so WantsPartBody asks for the root alone. An unusable mesh
    // passes an empty list, which leaves no parts at all.
    SetBodyParts(std::move(Parts));
}

void UDestructibleComponent::OnRegister()
{
    // Runs before Super::OnRegister so that the parts are in place when registration creates their
    // bodies.
    if (DestructibleMesh != BuiltMesh)
    {
        RebuildChunks(); // the mesh was set as a property
    }
    Super::OnRegister();
}

void UDestructibleComponent::ApplyDamage(float DamageAmount, const FVector& HitLocation, const FVector& ImpulseDir, float ImpulseStrength)
{
    // Fracturing comes before the search, so the push lands on a chunk rather than on the root.
    // With a threshold of 10, damage of 10 breaks the mesh, while 9.9 only pushes whatever is
    // visible.
    if (DestructibleMesh && DamageAmount >= DestructibleMesh->DamageThreshold)
    {
        Fracture();
    }
    const int32 Nearest = FindNearestVisibleChunk(HitLocation);
    if (Nearest != INDEX_NONE)
    {
        // The body is not null, since VisibleChunks holds only indices for which GetChunkBody
        // found one. The push goes straight to the body, so ImpulseThreshold plays no part in it.
        GetChunkBody(Nearest)->AddImpulseAtPosition(ImpulseDir * ImpulseStrength, HitLocation);
    }
}

void UDestructibleComponent::Fracture()
{
    // A valid mesh gives the root and at least one chunk, so fewer than two parts means there is
    // nothing to break into.
    if (bFractured || GetNumBones() < 2)
    {
        return;
    }
    bFractured = true;
    if (!IsRegistered())
    {
        return; // the chunks get their bodies on registration
    }
    // The chunks carry on with the root's motion at their own places.
    const bool bHadRoot = BodyInstance.IsValidBodyInstance();
    // The root's motion has to be read before Term ends its body.
    const FVector Velocity = BodyInstance.GetUnrealWorldVelocity();
    const FVector Spin = BodyInstance.GetUnrealWorldAngularVelocityInRadians();
    const FVector RootCOM = BodyInstance.GetCOMPosition();
    // Empties VisibleChunks first, so that it never lists the root after its body is gone.
    OnPartBodiesDestroying();
    PartBody::Term(BodyInstance);
    for (int32 Index = 1; Index < GetNumBones(); ++Index)
    {
        // RefPose places the chunk in the component, and the component's transform takes it to the
        // world: a chunk at x = 25 in an unrotated, unscaled component at x = 100 starts at x =
        // 125.
        CreatePartBody(Index, GetBodyParts()[Index].RefPose * GetComponentTransform());
        FBodyInstance& Chunk = GetPartBody(Index);
        if (bHadRoot && Chunk.IsInstanceSimulatingPhysics())
        {
            // Velocity of a point on a turning rigid body: the root's velocity plus spin cross
            // offset. With a spin of (0, 0, 2) rad/s and an offset of (50, 0, 0) cm, the chunk
            // gains (0, 100, 0) cm/s.
            Chunk.SetLinearVelocity(Velocity + (Spin ^ (Chunk.GetCOMPosition() - RootCOM)), false);
            Chunk.SetAngularVelocityInRadians(Spin, false);
        }
    }
    OnPartBodiesCreated();
    UpdateOverlaps();
}

FBodyInstance* UDestructibleComponent::GetChunkBody(int32 ChunkIndex) const
{
    // The range is tested before GetPartBody is called. WantsPartBody then rejects the chunks
    // while intact and the root once fractured.
    if (ChunkIndex < 0 || ChunkIndex >= GetNumBones() || !WantsPartBody(ChunkIndex))
    {
        return nullptr;
    }
    FBodyInstance& Body = GetPartBody(ChunkIndex);
    return Body.IsValidBodyInstance() ? &Body : nullptr;
}

int32 UDestructibleComponent::FindNearestVisibleChunk(const FVector& Location) const
{
    int32 Nearest = INDEX_NONE;
    float NearestDistance = 0.f;
    for (const uint16 Index : VisibleChunks)
    {
        const float Distance = FVector::DistSquared(GetPartBody(Index).GetCOMPosition(), Location);
        // The INDEX_NONE test accepts the first chunk whatever its distance. The strict comparison
        // keeps the lower index on a tie, and squared distances order the same as real ones.
        if (Nearest == INDEX_NONE || Distance < NearestDistance)
        {
            Nearest = Index;
            NearestDistance = Distance;
        }
    }
    return Nearest;
}

void UDestructibleComponent::AddImpulseAtLocation(FVector Impulse, FVector Location, FName BoneName)
{
    // Unlike damage, an impulse must exceed its threshold: (30000, 40000, 0) has size 50000 and
    // does not break a mesh whose threshold is 50000. An impulse that does break it goes on to
    // push a chunk below.
    if (!bFractured && DestructibleMesh && Impulse.Size() > DestructibleMesh->ImpulseThreshold)
    {
        Fracture();
    }
    if (bFractured && GetBoneIndex(BoneName) <= 0)
    {
        BoneName = GetBoneName(FindNearestVisibleChunk(Location)); // no chunk named, or the root that is gone
    }
    Super::AddImpulseAtLocation(Impulse, Location, BoneName);
}

void UDestructibleComponent::OnPartBodiesCreated()
{
    RefreshVisibleChunks();
}

void UDestructibleComponent::OnPartBodiesDestroying()
{
    VisibleChunks.Reset();
}

void UDestructibleComponent::RefreshVisibleChunks()
{
    VisibleChunks.Reset();
    for (int32 Index = 0; Index < GetNumBones(); ++Index)
    {
        if (GetChunkBody(Index))
        {
            // The cast fits: with at most 65534 chunks and the root at index 0, the highest index
            // is 65534.
            VisibleChunks.Add(static_cast<uint16>(Index));
        }
    }
}
