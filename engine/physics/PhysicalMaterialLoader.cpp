// Physical materials as asset files: ".physmat" holds a JSON object of the material's
// reflected properties, e.g. { "Density": 0.6, "Friction": 0.5, "Restitution": 0.2 }.

#include "object/AssetLoader.h"
#include "object/Class.h"
#include "object/JsonDocument.h"
#include "object/PropertyImport.h"
#include "physics/PhysicalMaterial.h"

#include <filesystem>

namespace
{
UObject* LoadPhysicalMaterial(const FAssetLoadRequest& Request, FString& OutError)
{
    // Checked before the file is opened, so a request for an unrelated class fails without any
    // parsing.
    if (!UPhysicalMaterial::StaticClass()->IsChildOf(Request.ExpectedClass))
    {
        OutError = FString("a .physmat file holds a PhysicalMaterial, which is not a kind of ") + Request.ExpectedClass->GetName();
        return nullptr;
    }
    const std::string Path = Request.AbsolutePath.ToStdString();
    FJsonDocument Document;
    std::string Message;
    int Line = 0;
    if (!Document.ParseFile(Path, Message, Line))
    {
        OutError = FString(Path + ":" + std::to_string(Line) + ": " + Message);
        return nullptr;
    }
    // Valid JSON can also be an array or a bare number, which has no property names to import.
    if (!Document.GetRoot().is_object())
    {
        OutError = FString(Path + ": expected a JSON object of material properties");
        return nullptr;
    }
    // The object takes the file name without folder and extension: "rocks/wet.physmat" becomes
    // "wet".
    const FName Name(std::filesystem::path(Path).stem().string().c_str());
    UPhysicalMaterial* Material = NewObject<UPhysicalMaterial>(nullptr, UPhysicalMaterial::StaticClass(), Name);
    FImportError Error;
    if (!ImportProperties(
            *UPhysicalMaterial::StaticClass(), Material, Document.GetRoot(), Request.Context ? *Request.Context : FImportContext(), Error))
    {
        // Error.Path says which property failed; the document maps it back to a line for the
        // message.
        OutError = FString(Path + ":" + std::to_string(Document.LineOf(Error.Path)) + ": " + Error.ToString());
        // The object already exists when the import fails and may be partly filled, so it is
        // marked for destruction instead of being returned.
        Material->MarkPendingKill();
        return nullptr;
    }
    return Material;
}

// Initialising this constant runs the registration during static initialisation; the bool only
// gives the lambda something to initialise.
const bool GPhysicalMaterialLoaderRegistered = [] {
    FAssetLoaders::Get().Register(".physmat", FAssetLoaders::FRequestLoader(&LoadPhysicalMaterial));
    return true;
}();
} // namespace
