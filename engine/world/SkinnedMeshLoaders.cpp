// Skinned mesh assets as files: ".skelmesh" holds a JSON object of a SkeletalMesh's
// reflected properties (world/SkeletalMesh.h shows one). The bones are checked once here.

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "world/SkeletalMesh.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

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
    std::ifstream File(AbsolutePath.ToStdString());
    const nlohmann::json Json = nlohmann::json::parse(File, nullptr, false);
    if (!Json.is_object())
    {
        OutError = AbsolutePath + FString(": expected a JSON object of ") + T::StaticClass()->GetName() + FString(" properties");
        return nullptr;
    }
    const FName Name(std::filesystem::path(AbsolutePath.ToStdString()).stem().string().c_str());
    T* Asset = NewObject<T>(nullptr, T::StaticClass(), Name);
    const FImportContext Context;
    for (const auto& [Key, Value] : Json.items())
    {
        const FProperty* Property = T::StaticClass()->FindPropertyByName(FName(Key.c_str()));
        std::string Message = "unknown property";
        if (!Property || !Property->ImportJson(Property->ContainerPtrToValuePtr(Asset), Value, Context, Message))
        {
            OutError = AbsolutePath + FString(": ") + FString(Key) + FString(": ") + FString(Message);
            Asset->MarkPendingKill();
            return nullptr;
        }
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
    return true;
}();
} // namespace
