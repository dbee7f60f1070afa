#include "world/StaticMesh.h"

#include "object/Reflection.h"
#include "physics/BodySetup.h"
#include "render/RenderingThread.h"

UClass* UStaticMesh::StaticClass()
{
    static UClass* Class = DefineClass<UStaticMesh>("/Script/Engine", "StaticMesh", CLASS_None,
        [](TClassBuilder<UStaticMesh>& B) { B.Property("BodySetup", &UStaticMesh::BodySetup, Reflect::Visible); });
    return Class;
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
