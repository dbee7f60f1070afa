/*
 * Registers the level class and finds a level's world through its outer object, giving null when
 * that is no world.
 */
#include "world/Level.h"

#include "object/Reflection.h"
#include "world/World.h"

UClass* ULevel::StaticClass()
{
    static UClass* Class = DefineClass<ULevel>("/Script/Engine", "Level", CLASS_None, [](TClassBuilder<ULevel>&) {});
    return Class;
}

ULevel::ULevel() = default;

UWorld* ULevel::GetWorld() const
{
    return Cast<UWorld>(GetOuter());
}
