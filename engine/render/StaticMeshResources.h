#pragma once

// The render data of a static mesh: per level of detail (0 the most detailed), a
// position vertex buffer and an index buffer, three indices per triangle. Each buffer
// keeps its data on the game side and, once InitResources has run, a render-side
// buffer that render commands lock to read. Triangles wind as the rest of the engine:
// (A, B, C) faces along (B − A) × (C − A).

#include "core/Array.h"
#include "core/math/Vector.h"
#include "render/DynamicRHI.h"

/// Indices of one level of detail, stored 16 bits wide when every index fits.
class FRawStaticIndexBuffer
{
public:
    /// Replaces the indices; they are stored 16-bit unless one exceeds 65535.
    void SetIndices(const TArray<uint32>& Indices);
    int32 GetNumIndices() const { return NumIndices; }                           // index count
    bool Is32Bit() const { return b32Bit; }                                      // 32-bit, else 16-bit indices
    uint32 GetIndexDataSize() const { return static_cast<uint32>(Bytes.Num()); } // bytes
    uint32 GetIndex(int32 Index) const;                                          // game-side copy

    /// Creates IndexBufferRHI from the indices; none for an empty buffer.
    void InitRHI();
    FIndexBufferRHIRef IndexBufferRHI; // the render-side buffer; null before InitRHI

private:
    TArray<uint8> Bytes;
    int32 NumIndices = 0;
    bool b32Bit = false;
};

/// Vertex positions of one level of detail, cm in mesh space.
class FPositionVertexBuffer
{
public:
    void Init(const TArray<FVector>& Positions);
    const FVector& VertexPosition(uint32 VertexIndex) const; // game-side copy, cm
    uint32 GetNumVertices() const { return static_cast<uint32>(Positions.Num()); }
    uint32 GetStride() const { return sizeof(FVector); } // bytes from one position to the next

    /// Creates VertexBufferRHI from the positions; none for an empty buffer.
    void InitRHI();
    FVertexBufferRHIRef VertexBufferRHI; // the render-side buffer; null before InitRHI

private:
    TArray<FVector> Positions;
};

/// The vertex streams of one level of detail.
struct FStaticMeshVertexBuffers
{
    FPositionVertexBuffer PositionVertexBuffer; // positions, cm
};

/// The buffers of one level of detail.
class FStaticMeshLODResources
{
public:
    FStaticMeshVertexBuffers VertexBuffers;
    FRawStaticIndexBuffer IndexBuffer;

    int32 GetNumTriangles() const { return IndexBuffer.GetNumIndices() / 3; }
    int32 GetNumVertices() const { return static_cast<int32>(VertexBuffers.PositionVertexBuffer.GetNumVertices()); }
    /// Creates the render-side buffers.
    void InitResources();
};

/// Every level of detail of a mesh.
class FStaticMeshRenderData
{
public:
    TArray<FStaticMeshLODResources> LODResources; // 0 is the most detailed
    /// Creates the render-side buffers of every level of detail.
    void InitResources();
    bool IsInitialized() const { return bInitialized; }

private:
    bool bInitialized = false;
};
