// Textures as asset files: ".png" loads a Texture2D, within the load's texture budget.

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "render/Texture2D.h"

namespace
{
UObject* LoadPngTexture(const FAssetLoadRequest& Request, FString& OutError)
{
    // Accepts a request for Texture2D or one of its base classes; a request for a more derived
    // class fails.
    if (!UTexture2D::StaticClass()->IsChildOf(Request.ExpectedClass))
    {
        OutError = FString("a .png file holds a Texture2D, which is not a kind of ") + Request.ExpectedClass->GetName();
        return nullptr;
    }
    const uint64 Left = Request.Cache ? Request.Cache->GetTextureBytesLeft() : FAssetLoaders::MaxTextureBytesPerLoad;
    UTexture2D* Texture = UTexture2D::LoadFromPng(Request.AbsolutePath, OutError, nullptr, Left);
    if (Texture && Request.Cache)
    {
        // Charged after a successful load, so a failed one costs no budget. Widening before the
        // multiplication keeps the product in 64 bits; 1024 x 1024 pixels reserve 4194304 bytes.
        const bool bReserved = Request.Cache->ReserveTextureBytes(static_cast<uint64>(Texture->GetSizeX()) * Texture->GetSizeY() * 4);
        check(bReserved);
    }
    return Texture;
}

// The initialiser exists for its side effect: it registers the loader during static
// initialisation.
const bool GPngTextureLoaderRegistered = [] {
    FAssetLoaders::Get().Register(".png", FAssetLoaders::FRequestLoader(&LoadPngTexture));
    return true;
}();
} // namespace
