/*
 * Holds 2D textures in memory and builds them from raw pixels or from a PNG file. LoadFromPng
 * decodes the file and passes its pixels to CreateTransient, which makes the object, its platform
 * data and a single mip. The pixels are moved along this path, not copied, and end up in the mip's
 * FByteBulkData. Code that reads or writes them goes through Lock and Unlock, which allow one lock
 * at a time.
 */
#include "render/Texture2D.h"

#include "object/Reflection.h"
#include "render/PngImage.h"

template <>
UEnum* StaticEnum<TextureCompressionSettings>()
{
    // Built once, on the first call. A value added to the enum needs its name and value added to
    // this list as well to be known to reflection.
    static UEnum* Enum = DefineEnum<TextureCompressionSettings>("/Script/Engine", "TextureCompressionSettings",
        {{"TC_Default", TC_Default}, {"TC_Normalmap", TC_Normalmap}, {"TC_Masks", TC_Masks}, {"TC_Grayscale", TC_Grayscale},
            {"TC_Displacementmap", TC_Displacementmap}, {"TC_VectorDisplacementmap", TC_VectorDisplacementmap}, {"TC_HDR", TC_HDR},
            {"TC_EditorIcon", TC_EditorIcon}, {"TC_Alpha", TC_Alpha}});
    return Enum;
}

UClass* UTexture2D::StaticClass()
{
    static UClass* Class = DefineClass<UTexture2D>("/Script/Engine", "Texture2D", CLASS_None, [](TClassBuilder<UTexture2D>& B) {
        B.Property("SRGB", &UTexture2D::SRGB, Reflect::Edit);
        B.Property("CompressionSettings", &UTexture2D::CompressionSettings, Reflect::Edit);
        B.Function("GetSizeX", &UTexture2D::GetSizeX, Reflect::Pure);
        B.Function("GetSizeY", &UTexture2D::GetSizeY, Reflect::Pure);
    });
    return Class;
}

const void* FByteBulkData::Lock(uint32 /*LockFlags*/) const
{
    // A second Lock before Unlock fails this check, even when both callers just read. The flag is
    // mutable so that this const overload can set it.
    check(!bLocked);
    bLocked = true;
    return Bytes.empty() ? nullptr : Bytes.data();
}

void* FByteBulkData::Lock(uint32 /*LockFlags*/)
{
    check(!bLocked);
    bLocked = true;
    // Empty data gives null but still counts as locked, so Unlock is needed in that case too.
    return Bytes.empty() ? nullptr : Bytes.data();
}

void FByteBulkData::Unlock() const
{
    bLocked = false;
}

UTexture2D::UTexture2D() = default;

UTexture2D::~UTexture2D()
{
    // The texture owns its platform data, mips included; deleting null is harmless for a texture
    // that was never given any.
    delete PlatformData;
}

// The sizes are taken as given and stored both for the texture and for its mip. Pixels is expected
// to match them: a 2 by 2 texture needs 2 * 2 * 4 = 16 bytes.
UTexture2D* UTexture2D::CreateTransient(int32 SizeX, int32 SizeY, std::vector<uint8> Pixels, UObject* Outer, FName Name)
{
    UTexture2D* Texture = NewObject<UTexture2D>(Outer, UTexture2D::StaticClass(), Name, RF_Transient);
    Texture->PlatformData = new FTexturePlatformData();
    Texture->PlatformData->SizeX = SizeX;
    Texture->PlatformData->SizeY = SizeY;
    Texture->PlatformData->PixelFormat = PF_B8G8R8A8;
    // AddDefaulted returns the index of the new mip. The reference stays good as long as Mips
    // doesn't grow, so fill this mip before adding another.
    FTexture2DMipMap& Mip = Texture->PlatformData->Mips[Texture->PlatformData->Mips.AddDefaulted()];
    Mip.SizeX = SizeX;
    Mip.SizeY = SizeY;
    Mip.BulkData.SetData(std::move(Pixels));
    return Texture;
}

UTexture2D* UTexture2D::LoadFromPng(const FString& Path, FString& OutError, UObject* Outer, uint64 MaxBytes)
{
    FPngImage Image;
    std::string Error;
    // On failure no texture is made and the decoder's message goes to OutError; on success
    // OutError is left as the caller passed it.
    if (!LoadPngImage(Path.ToStdString(), Image, Error, MaxBytes))
    {
        OutError = FString(Error);
        return nullptr;
    }
    // The decoder's BGRA byte order is the one PF_B8G8R8A8 names, so the pixels need no
    // conversion.
    return CreateTransient(Image.Width, Image.Height, std::move(Image.BGRA), Outer);
}
