#pragma once

// The render hardware interface: buffers that live on the render side. This engine has no
// GPU, so a buffer keeps its bytes in memory; what it enforces is how they are reached.
// A buffer is created whole from its data (on any thread) and never changes after; it is
// read through a lock, which is legal only on the rendering thread (checked in debug
// builds), one lock at a time, and must be unlocked again.

#include "core/CoreTypes.h"

#include <memory>
#include <vector>

/// How a buffer is locked. The buffers here are static: they are only ever read.
enum EResourceLockMode
{
    RLM_ReadOnly,
};

/// An index buffer on the render side.
class FRHIIndexBuffer
{
public:
    uint32 GetStride() const { return Stride; }                         // bytes per index: 2 or 4
    uint32 GetSize() const { return static_cast<uint32>(Data.size()); } // bytes

private:
    friend class FDynamicRHI;
    std::vector<uint8> Data;
    uint32 Stride = 0;
    bool bLocked = false;
};

/// A vertex buffer on the render side.
class FRHIVertexBuffer
{
public:
    uint32 GetSize() const { return static_cast<uint32>(Data.size()); } // bytes

private:
    friend class FDynamicRHI;
    std::vector<uint8> Data;
    bool bLocked = false;
};

using FIndexBufferRHIRef = std::shared_ptr<FRHIIndexBuffer>;
using FVertexBufferRHIRef = std::shared_ptr<FRHIVertexBuffer>;

class FDynamicRHI
{
public:
    /// A buffer of Size bytes of indices Stride (2 or 4) bytes wide, copied from Data.
    FIndexBufferRHIRef RHICreateIndexBuffer(uint32 Stride, uint32 Size, const void* Data);
    /// A buffer of Size bytes copied from Data.
    FVertexBufferRHIRef RHICreateVertexBuffer(uint32 Size, const void* Data);

    /// The Size bytes from Offset of the buffer, readable until the unlock. Rendering thread only.
    void* RHILockIndexBuffer(FRHIIndexBuffer* IndexBuffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode);
    void RHIUnlockIndexBuffer(FRHIIndexBuffer* IndexBuffer);
    /// The Size bytes from Offset of the buffer, readable until the unlock. Rendering thread only.
    void* RHILockVertexBuffer(FRHIVertexBuffer* VertexBuffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode);
    void RHIUnlockVertexBuffer(FRHIVertexBuffer* VertexBuffer);
};

/// The render hardware interface of the process; never null.
extern FDynamicRHI* GDynamicRHI;
