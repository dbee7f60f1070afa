// Textures as asset files: ".png" loads a Texture2D.

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "render/Texture2D.h"

namespace
{
UObject* LoadPngTexture(const FString& AbsolutePath, UClass* ExpectedClass, FString& OutError)
{
    if (!UTexture2D::StaticClass()->IsChildOf(ExpectedClass))
    {
        OutError = FString("a .png file holds a Texture2D, which is not a kind of ") + ExpectedClass->GetName();
        return nullptr;
    }
    return UTexture2D::LoadFromPng(AbsolutePath, OutError);
}

const bool GPngTextureLoaderRegistered = [] {
    FAssetLoaders::Get().Register(".png", &LoadPngTexture);
    return true;
}();
} // namespace
