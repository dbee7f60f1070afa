/*
 * Builds the reflected class on the first StaticClass call and exposes the three float fields by
 * name, so that property import can match them to JSON keys.
 */
#include "physics/PhysicalMaterial.h"

#include "object/Reflection.h"

UClass* UPhysicalMaterial::StaticClass()
{
    static UClass* Class = DefineClass<UPhysicalMaterial>("/Script/Engine", "PhysicalMaterial", CLASS_None, [](TClassBuilder<UPhysicalMaterial>& B) {
        B.Property("Friction", &UPhysicalMaterial::Friction, Reflect::Edit);
        B.Property("Restitution", &UPhysicalMaterial::Restitution, Reflect::Edit);
        B.Property("Density", &UPhysicalMaterial::Density, Reflect::Edit);
    });
    return Class;
}

UPhysicalMaterial::UPhysicalMaterial() = default;
