/*
 * Builds a mesh asset out of another mesh: PostLoadAsset checks the material slots against Source,
 * takes over its bounds, slots and collision, then applies this asset's own options and sets up
 * its own render data. That data is owned here until ReleaseResources moves it into a render
 * command. BeginDestroy and the destructor both call it, and the later call finds nothing left to
 * release.
 */
#include "world/StaticMesh.h"

#include "object/Reflection.h"
#include "physics/BodySetup.h"
#include "physics/PhysicalMaterial.h"
#include "render/RenderingThread.h"

UClass* UStaticMesh::StaticClass()
{
    static UClass* Class = DefineClass<UStaticMesh>("/Script/Engine", "StaticMesh", CLASS_None, [](TClassBuilder<UStaticMesh>& B) {
        B.Property("BodySetup", &UStaticMesh::BodySetup, Reflect::Visible);
        B.Property("MaterialSlotNames", &UStaticMesh::MaterialSlotNames, Reflect::Visible);
        B.Property("Source", &UStaticMesh::Source, Reflect::EditReadOnly);
        B.Property("bDoubleSidedCollision", &UStaticMesh::bDoubleSidedCollision, Reflect::EditReadOnly);
        B.Property("SlotMaterials", &UStaticMesh::SlotMaterials, Reflect::EditReadOnly);
        B.Property("PhysMaterial", &UStaticMesh::PhysMaterial, Reflect::EditReadOnly);
    });
    return Class;
}

bool UStaticMesh::PostLoadAsset(std::string& OutError)
{
    if (!Source)
    {
        OutError = "a mesh asset names its geometry as \"Source\" (an .obj file)";
        return false;
    }
    // Every slot is checked before anything is copied, so a refused asset keeps its own bounds,
    // slots and collision unchanged.
    for (const auto& [Slot, Material] : SlotMaterials)
    {
        if (!Source->MaterialSlotNames.Contains(Slot))
        {
            std::string Known;
            for (const FName& Name : Source->MaterialSlotNames)
            {
                Known += (Known.empty() ? "" : ", ") + Name.ToString().ToStdString();
            }
            OutError = "SlotMaterials: the mesh has no material slot '" + Slot.ToString().ToStdString() +
                       "' (slots: " + (Known.empty() ? "none" : Known) + ")";
            return false;
        }
    }
    LocalBounds = Source->LocalBounds;
    MaterialSlotNames = Source->MaterialSlotNames;
    // The geometry goes into this mesh's own body setup, so the options set below do not touch
    // Source, and several assets can share one Source with different options.
    BodySetup->AggGeom = Source->GetBodySetup()->AggGeom;
    BodySetup->TriMeshes = Source->GetBodySetup()->TriMeshes;
    BodySetup->InvalidatePhysicsData();
    BodySetup->bDoubleSidedGeometry = bDoubleSidedCollision;
    BodySetup->PhysMaterial = PhysMaterial;
    BodySetup->PhysicalMaterials.Reset();
    // One entry per slot, in slot order, even for a slot without a material, so that indices keep
    // matching: slots Stone and Moss with only Stone assigned still give two entries.
    for (const FName& Slot : MaterialSlotNames)
    {
        BodySetup->PhysicalMaterials.Add(SlotMaterials.FindRef(Slot));
    }
    if (Source->RenderData)
    {
        RenderData = std::make_unique<FStaticMeshRenderData>();
        RenderData->LODResources = Source->RenderData->LODResources;
        InitResources();
    }
    return true;
}

UStaticMesh::UStaticMesh()
{
    BodySetup = CreateDefaultSubobject<UBodySetup>("BodySetup");
}

UStaticMesh::~UStaticMesh()
{
    ReleaseResources();
}

void UStaticMesh::InitResources()
{
    if (RenderData)
    {
        RenderData->InitResources();
    }
}

void UStaticMesh::ReleaseResources()
{
    // Also the way out for a second call, since the move below leaves RenderData null.
    if (!RenderData)
    {
        return;
    }
    // Commands queued earlier may still read the buffers.
    ENQUEUE_RENDER_COMMAND(ReleaseStaticMeshRenderData)([Data = std::move(RenderData)] {});
}

void UStaticMesh::BeginDestroy()
{
    ReleaseResources();
    Super::BeginDestroy();
}
