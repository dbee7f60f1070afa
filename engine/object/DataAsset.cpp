/*
 * Registers the reflected class on the first StaticClass call, with no properties of its own and
 * open to Blueprint subclasses.
 */
#include "object/DataAsset.h"

#include "object/Reflection.h"

UClass* UDataAsset::StaticClass()
{
    static UClass* Class = DefineClass<UDataAsset>(
        "/Script/Engine", "DataAsset", CLASS_Blueprintable | CLASS_BlueprintType, [](TClassBuilder<UDataAsset>&) {});
    return Class;
}

UDataAsset::UDataAsset() = default;
