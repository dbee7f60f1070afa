#pragma once

// A 2D texture: mips of pixels in its platform data.

#include "core/Array.h"
#include "core/String.h"
#include "object/Object.h"

#include <vector>

enum EPixelFormat : uint8
{
    PF_Unknown,
    PF_B8G8R8A8,
    PF_R8G8B8A8,
    PF_FloatRGBA,
    PF_G8,
};

enum TextureCompressionSettings : uint8
{
    TC_Default,
    TC_Normalmap,
    TC_Masks,
    TC_Grayscale,
    TC_Displacementmap,
    TC_VectorDisplacementmap,
    TC_HDR,
    TC_EditorIcon,
    TC_Alpha,
};

enum ELockFlags : uint32
{
    LOCK_READ_ONLY = 1,
    LOCK_READ_WRITE = 2,
};

/// Raw bytes of one mip.
class FByteBulkData
{
public:
    /// The bytes, or null when there are none; pair every Lock with Unlock.
    const void* Lock(uint32 LockFlags) const;
    void* Lock(uint32 LockFlags);
    void Unlock() const;
    bool IsLocked() const { return bLocked; }
    int64 GetBulkDataSize() const { return static_cast<int64>(Bytes.size()); }
    /// Replaces the bytes (the loader and tests do this).
    void SetData(std::vector<uint8> InBytes) { Bytes = std::move(InBytes); }

private:
    std::vector<uint8> Bytes;
    mutable bool bLocked = false;
};

struct FTexture2DMipMap
{
    int32 SizeX = 0; // pixels
    int32 SizeY = 0; // pixels
    FByteBulkData BulkData;
};

struct FTexturePlatformData
{
    int32 SizeX = 0; // pixels of mip 0
    int32 SizeY = 0; // pixels of mip 0
    EPixelFormat PixelFormat = PF_B8G8R8A8;
    TArray<FTexture2DMipMap> Mips;
};

class UTexture2D : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "Texture2D"

    UTexture2D();
    ~UTexture2D() override;

    bool SRGB = true;                                            // colour data is sRGB-encoded
    TextureCompressionSettings CompressionSettings = TC_Default; // how the texture is stored
    FTexturePlatformData* PlatformData = nullptr;                // mips; owned by the texture

    /// Applies changed settings; counts the updates.
    void UpdateResource() { ++ResourceUpdates; }
    int32 GetNumResourceUpdates() const { return ResourceUpdates; }
    int32 GetSizeX() const { return PlatformData ? PlatformData->SizeX : 0; }
    int32 GetSizeY() const { return PlatformData ? PlatformData->SizeY : 0; }

    /// A texture with one B8G8R8A8 mip holding Pixels (4 bytes each, row by row).
    static UTexture2D* CreateTransient(int32 SizeX, int32 SizeY, std::vector<uint8> Pixels, UObject* Outer = nullptr, FName Name = NAME_None);
    /// Loads a PNG file into a transient texture; null with a message on failure.
    /// A PNG whose BGRA pixels would take more than MaxBytes is refused.
    static UTexture2D* LoadFromPng(const FString& Path, FString& OutError, UObject* Outer = nullptr, uint64 MaxBytes = ~uint64(0));

private:
    int32 ResourceUpdates = 0;
};
