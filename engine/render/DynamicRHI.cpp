/*
 * Keeps index and vertex buffers as byte vectors and hands out raw pointers into them. The create
 * calls copy the caller's bytes into a new shared buffer. A lock checks the thread, the lock flag
 * and the range before it returns a pointer, and the matching unlock clears the flag. Both kinds
 * of buffer go through the same helpers, so they keep the same rules.
 */
#include "render/DynamicRHI.h"

#include "render/RenderingThread.h"

#include <cstring>

namespace
{
FDynamicRHI GRHIInstance;

// Passes on any thread while rendering is not threaded, because IsInRenderingThread is true
// everywhere then.
void CheckLockThread()
{
#ifndef NDEBUG
    checkf(IsInRenderingThread(), "render buffers are locked on the rendering thread only");
#endif
}

void* Lock(std::vector<uint8>& Data, bool& bLocked, uint32 Offset, uint32 Size)
{
    CheckLockThread();
    checkf(!bLocked, "the buffer is locked already");
    // Testing Offset first keeps the subtraction from wrapping, as Offset + Size could in 32 bits.
    // In a 12-byte buffer, Offset 8 with Size 4 passes, but Size 8 fails because 4 bytes are left.
    checkf(Offset <= Data.size() && Size <= Data.size() - Offset, "the lock reaches past the end of the buffer");
    bLocked = true;
    // Points into the buffer's own storage, so the buffer must outlive its use.
    return Data.data() + Offset;
}

void Unlock(bool& bLocked)
{
    CheckLockThread();
    checkf(bLocked, "the buffer is not locked");
    bLocked = false;
}

std::vector<uint8> CopyBytes(uint32 Size, const void* Data)
{
    checkf(Size > 0 && Data, "a render buffer needs data");
    std::vector<uint8> Bytes(Size);
    std::memcpy(Bytes.data(), Data, Size);
    return Bytes;
}
} // namespace

FDynamicRHI* GDynamicRHI = &GRHIInstance;

FIndexBufferRHIRef FDynamicRHI::RHICreateIndexBuffer(uint32 Stride, uint32 Size, const void* Data)
{
    checkf(Stride == 2 || Stride == 4, "indices are 16 or 32 bits wide");
    checkf(Size % Stride == 0, "the index data is not a whole number of indices");
    auto Buffer = std::make_shared<FRHIIndexBuffer>();
    Buffer->Data = CopyBytes(Size, Data);
    Buffer->Stride = Stride;
    return Buffer;
}

FVertexBufferRHIRef FDynamicRHI::RHICreateVertexBuffer(uint32 Size, const void* Data)
{
    auto Buffer = std::make_shared<FRHIVertexBuffer>();
    Buffer->Data = CopyBytes(Size, Data);
    return Buffer;
}

void* FDynamicRHI::RHILockIndexBuffer(FRHIIndexBuffer* IndexBuffer, uint32 Offset, uint32 Size, EResourceLockMode /*LockMode*/)
{
    check(IndexBuffer != nullptr);
    return Lock(IndexBuffer->Data, IndexBuffer->bLocked, Offset, Size);
}

void FDynamicRHI::RHIUnlockIndexBuffer(FRHIIndexBuffer* IndexBuffer)
{
    check(IndexBuffer != nullptr);
    Unlock(IndexBuffer->bLocked);
}

void* FDynamicRHI::RHILockVertexBuffer(FRHIVertexBuffer* VertexBuffer, uint32 Offset, uint32 Size, EResourceLockMode /*LockMode*/)
{
    check(VertexBuffer != nullptr);
    return Lock(VertexBuffer->Data, VertexBuffer->bLocked, Offset, Size);
}

void FDynamicRHI::RHIUnlockVertexBuffer(FRHIVertexBuffer* VertexBuffer)
{
    check(VertexBuffer != nullptr);
    Unlock(VertexBuffer->bLocked);
}
