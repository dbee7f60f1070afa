// Skinned mesh assets as files: ".skelmesh" holds a JSON object of a SkeletalMesh's
// reflected properties (world/SkeletalMesh.h shows one), ".destructible" one of a
// DestructibleMesh's (world/DestructibleMesh.h). Bones and chunks are checked once here.

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "object/JsonDocument.h"
#include "object/PropertyImport.h"
#include "world/DestructibleMesh.h"
#include "world/SkeletalMesh.h"

#include <filesystem>

namespace
{
/// A new object of class T from the JSON object of its properties in the file, checked by
/// its Validate; null with OutError naming the file and what is wrong.
template <typename T>
T* LoadPropertiesAsset(const FString& AbsolutePath, UClass* ExpectedClass, const char* Extension, FString& OutError)
{
    if (!T::StaticClass()->IsChildOf(ExpectedClass))
    {
        OutError = FString("a ") + FString(Extension) + FString(" file holds a ") + T::StaticClass()->GetName() +
                   FString(", which is not a kind of ") + ExpectedClass->GetName();
        return nullptr;
    }
    FJsonDocument Document;
    std::string ParseError;
    int Line = 0;
    if (!Document.ParseFile(AbsolutePath.ToStdString(), ParseError, Line))
    {
        OutError = AbsolutePath + FString(":" + std::to_string(Line) + ": " + ParseError);
        return nullptr;
    }
    const nlohmann::json& Json = Document.GetRoot();
    if (!Json.is_object())
    {
        OutError = AbsolutePath + FString(": expected a JSON object of ") + T::StaticClass()->GetName() + FString(" properties");
        return nullptr;
    }
    const FName Name(std::filesystem::path(AbsolutePath.ToStdString()).stem().string().c_str());
    T* Asset = NewObject<T>(nullptr, T::StaticClass(), Name);
    FImportError Error;
    if (!ImportProperties(*T::StaticClass(), Asset, Json, FImportContext(), Error))
    {
        OutError = AbsolutePath + FString(":" + std::to_string(Document.LineOf(Error.Path)) + ": " + Error.ToString());
        Asset->MarkPendingKill();
        return nullptr;
    }
    const FString Problem = Asset->Validate();
    if (!Problem.IsEmpty())
    {
        OutError = AbsolutePath + FString(": ") + Problem;
        Asset->MarkPendingKill();
        return nullptr;
    }
    return Asset;
}

const bool GSkinnedMeshLoadersRegistered = [] {
    FAssetLoaders::Get().Register(".skelmesh", [](const FString& Path, UClass* Expected, FString& OutError) -> UObject* {
        return LoadPropertiesAsset<USkeletalMesh>(Path, Expected, ".skelmesh", OutError);
    });
    FAssetLoaders::Get().Register(".destructible", [](const FString& Path, UClass* Expected, FString& OutError) -> UObject* {
        return LoadPropertiesAsset<UDestructibleMesh>(Path, Expected, ".destructible", OutError);
    });
    return true;
}();
} // namespace
