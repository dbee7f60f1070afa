/*
 * Keeps a mesh's indices and vertex positions on the game side and makes render-side buffers from
 * them. Filling a buffer with SetIndices or Init drops its render-side copy, so InitRHI has to run
 * after the data is set. FStaticMeshRenderData::InitResources does that for a whole mesh, passing
 * through each level of detail to its position buffer and its index buffer.
 */
#include "render/StaticMeshResources.h"

#include <cstring>
#include <limits>

void FRawStaticIndexBuffer::SetIndices(const TArray<uint32>& Indices)
{
    // The width is settled in a pass of its own, since the byte array can't be sized before it is
    // known. One large index widens them all: {0, 1, 65535} takes 6 bytes, {0, 1, 70000} takes 12.
    b32Bit = false;
    for (const uint32 Index : Indices)
    {
        b32Bit |= Index > std::numeric_limits<uint16>::max();
    }
    NumIndices = Indices.Num();
    Bytes.Reset();
    Bytes.AddDefaulted(NumIndices * (b32Bit ? 4 : 2));
    for (int32 Position = 0; Position < NumIndices; ++Position)
    {
        if (b32Bit)
        {
            // Copied with memcpy because Bytes is a plain byte array, read back the same way in
            // GetIndex.
            std::memcpy(Bytes.GetData() + Position * 4, &Indices[Position], 4);
        }
        else
        {
            const uint16 Narrow = static_cast<uint16>(Indices[Position]);
            std::memcpy(Bytes.GetData() + Position * 2, &Narrow, 2);
        }
    }
    // The old render-side buffer may differ in width and length from the new indices, so it is
    // released until InitRHI runs again.
    IndexBufferRHI.reset();
}

uint32 FRawStaticIndexBuffer::GetIndex(int32 Index) const
{
    check(Index >= 0 && Index < NumIndices);
    if (b32Bit)
    {
        uint32 Wide = 0;
        std::memcpy(&Wide, Bytes.GetData() + Index * 4, 4);
        return Wide;
    }
    uint16 Narrow = 0;
    std::memcpy(&Narrow, Bytes.GetData() + Index * 2, 2);
    return Narrow;
}

void FRawStaticIndexBuffer::InitRHI()
{
    IndexBufferRHI = Bytes.IsEmpty() ? nullptr : GDynamicRHI->RHICreateIndexBuffer(b32Bit ? 4 : 2, GetIndexDataSize(), Bytes.GetData());
}

void FPositionVertexBuffer::Init(const TArray<FVector>& InPositions)
{
    Positions = InPositions;
    VertexBufferRHI.reset();
}

const FVector& FPositionVertexBuffer::VertexPosition(uint32 VertexIndex) const
{
    return Positions[static_cast<int32>(VertexIndex)];
}

void FPositionVertexBuffer::InitRHI()
{
    // The stride handed to the RHI is sizeof(FVector); padding in the type would put bytes between
    // positions that a reader of three packed floats doesn't expect.
    static_assert(sizeof(FVector) == 3 * sizeof(float), "positions are packed as three floats");
    VertexBufferRHI = Positions.IsEmpty() ? nullptr : GDynamicRHI->RHICreateVertexBuffer(GetNumVertices() * GetStride(), Positions.GetData());
}

void FStaticMeshLODResources::InitResources()
{
    VertexBuffers.PositionVertexBuffer.InitRHI();
    IndexBuffer.InitRHI();
}

void FStaticMeshRenderData::InitResources()
{
    for (FStaticMeshLODResources& LOD : LODResources)
    {
        LOD.InitResources();
    }
    bInitialized = true;
}
