// Status sections of bone and chunk buoyancy: for every skinned mesh a bone buoyancy
// component floats, its root bone's height (world Z, cm) and how many of its bone bodies
// have their centre of mass under the water surface; for every buoyant
// destructible, its visible chunks and their mean height (world Z of their centres of mass, cm).

#include "StatusLine.h"

#include "BuoyancyForceComponent.h"
#include "BuoyantDestructibleComponent.h"
#include "OceanManager.h"

#include "physics/BodyInstance.h"
#include "world/ActorIterator.h"
#include "world/SkinnedMeshComponent.h"
#include "world/World.h"

#include <cstdio>

namespace
{
std::string BoneStatus(UWorld& World)
{
    std::string Text;
    for (TActorIterator<AActor> It(&World); It; ++It)
    {
        const UBuoyancyForceComponent* Buoyancy = It->FindComponentByClass<UBuoyancyForceComponent>();
        const auto* Mesh = Buoyancy ? Cast<USkinnedMeshComponent>(Buoyancy->GetAttachParent()) : nullptr;
        if (!Mesh || Mesh->GetNumBones() == 0 || !Buoyancy->OceanManager)
        {
            continue;
        }
        int32 Under = 0;
        TArray<FName> Bones;
        Mesh->GetBoneNames(Bones);
        for (const FName Bone : Bones)
        {
            const FBodyInstance* Body = Mesh->GetBodyInstance(Bone);
            if (Body && Body->IsValidBodyInstance())
            {
                const FVector COM = Body->GetCOMPosition();
                Under += COM.Z < Buoyancy->OceanManager->GetWaveHeightValue(COM, &World, true, false).Z ? 1 : 0;
            }
        }
        char Part[160];
        std::snprintf(
            Part, sizeof(Part), " %s z=%.1f under=%d/%d", *It->GetName(), static_cast<double>(Mesh->GetBoneLocation(Bones[0]).Z), Under, Bones.Num());
        Text += Part;
    }
    return Text.empty() ? Text : "bones" + Text;
}

std::string ChunkStatus(UWorld& World)
{
    std::string Text;
    for (TActorIterator<AActor> It(&World); It; ++It)
    {
        const UBuoyantDestructibleComponent* Destructible = It->FindComponentByClass<UBuoyantDestructibleComponent>();
        if (!Destructible || Destructible->GetNumVisibleChunks() == 0)
        {
            continue;
        }
        double SumZ = 0.0;
        for (const uint16 Index : Destructible->GetVisibleChunkIndices())
        {
            SumZ += Destructible->GetChunkBody(Index)->GetCOMPosition().Z;
        }
        char Part[160];
        std::snprintf(Part, sizeof(Part), " %s chunks=%d z=%.1f", *It->GetName(), Destructible->GetNumVisibleChunks(),
            SumZ / Destructible->GetNumVisibleChunks());
        Text += Part;
    }
    return Text.empty() ? Text : "chunks" + Text;
}

// Named to follow the point-buoyancy floats on the line.
const FStatusLine::FRegistrar GBoneStatus("ocean-floats-bones", &BoneStatus);
const FStatusLine::FRegistrar GChunkStatus("ocean-floats-chunks", &ChunkStatus);
} // namespace
