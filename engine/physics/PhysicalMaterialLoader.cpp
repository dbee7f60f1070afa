// Physical materials as asset files: ".physmat" holds a JSON object of the material's
// reflected properties, e.g. { "Density": 0.6, "Friction": 0.5, "Restitution": 0.2 }.

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "physics/PhysicalMaterial.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace
{
UObject* LoadPhysicalMaterial(const FString& AbsolutePath, UClass* ExpectedClass, FString& OutError)
{
    if (!UPhysicalMaterial::StaticClass()->IsChildOf(ExpectedClass))
    {
        OutError = FString("a .physmat file holds a PhysicalMaterial, which is not a kind of ") + ExpectedClass->GetName();
        return nullptr;
    }
    std::ifstream File(AbsolutePath.ToStdString());
    const nlohmann::json Json = nlohmann::json::parse(File, nullptr, false);
    if (!Json.is_object())
    {
        OutError = AbsolutePath + FString(": expected a JSON object of material properties");
        return nullptr;
    }
    const FName Name(std::filesystem::path(AbsolutePath.ToStdString()).stem().string().c_str());
    UPhysicalMaterial* Material = NewObject<UPhysicalMaterial>(nullptr, UPhysicalMaterial::StaticClass(), Name);
    const FImportContext Context;
    for (const auto& [Key, Value] : Json.items())
    {
        const FProperty* Property = UPhysicalMaterial::StaticClass()->FindPropertyByName(FName(Key.c_str()));
        std::string Message = "unknown property";
        if (!Property || !Property->ImportJson(Property->ContainerPtrToValuePtr(Material), Value, Context, Message))
        {
            OutError = AbsolutePath + FString(": ") + FString(Key) + FString(": ") + FString(Message);
            Material->MarkPendingKill();
            return nullptr;
        }
    }
    return Material;
}

const bool GPhysicalMaterialLoaderRegistered = [] {
    FAssetLoaders::Get().Register(".physmat", &LoadPhysicalMaterial);
    return true;
}();
} // namespace
