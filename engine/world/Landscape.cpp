/*
 * Registers the terrain actor's class and gives each instance a plain scene component as root, so
 * that it has a transform.
 */
#include "world/Landscape.h"

#include "object/Reflection.h"
#include "world/SceneComponent.h"

UClass* ALandscape::StaticClass()
{
    static UClass* Class = DefineClass<ALandscape>("/Script/Landscape", "Landscape", CLASS_None, [](TClassBuilder<ALandscape>&) {});
    return Class;
}

ALandscape::ALandscape()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("RootComponent");
}
