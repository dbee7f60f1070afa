#include "physics/PhysicalMaterial.h"

#include "object/Reflection.h"

UClass* UPhysicalMaterial::StaticClass()
{
    static UClass* Class = DefineClass<UPhysicalMaterial>("/Script/Engine", "PhysicalMaterial", CLASS_None, [](TClassBuilder<UPhysicalMaterial>& B) {
        B.Property("Friction", &UPhysicalMaterial::Friction, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Restitution", &UPhysicalMaterial::Restitution, CPF_EditAnywhere | CPF_BlueprintReadWrite);
        B.Property("Density", &UPhysicalMaterial::Density, CPF_EditAnywhere | CPF_BlueprintReadWrite);
    });
    return Class;
}

UPhysicalMaterial::UPhysicalMaterial() = default;
