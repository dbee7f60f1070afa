/*
 * Registers five test classes with the reflection system and gives some of them defaults. Each
 * StaticClass builds its class on the first call and returns the same pointer afterwards, so
 * classes can be compared by pointer. The constructors fill in the species lists and root
 * components.
 */
#include "FishTestSpecies.h"

#include "object/Reflection.h"
#include "world/SphereComponent.h"

namespace
{
constexpr const char* Package = "/Script/FishTests";
}

UClass* AFishTestPrey::StaticClass()
{
    static UClass* Class = DefineClass<AFishTestPrey>(Package, "FishTestPrey", CLASS_None, [](TClassBuilder<AFishTestPrey>&) {});
    return Class;
}

AFishTestPrey::AFishTestPrey()
{
    // Prey and predator name each other, so neither constructor may run while a StaticClass is
    // still initialising its static: entering that initialisation again is undefined behaviour in
    // C++.
    EnemyTypes = {AFishTestPredator::StaticClass()};
}

UClass* AFishTestPredator::StaticClass()
{
    static UClass* Class = DefineClass<AFishTestPredator>(Package, "FishTestPredator", CLASS_None, [](TClassBuilder<AFishTestPredator>&) {});
    return Class;
}

AFishTestPredator::AFishTestPredator()
{
    PreyTypes = {AFishTestPrey::StaticClass()};
}

UClass* AFishTestPredatorChild::StaticClass()
{
    // With no constructor of its own, the child keeps the predator's PreyTypes.
    static UClass* Class = DefineClass<AFishTestPredatorChild>(
        Package, "FishTestPredatorChild", CLASS_None, [](TClassBuilder<AFishTestPredatorChild>&) {});
    return Class;
}

UClass* AFishTestBait::StaticClass()
{
    static UClass* Class = DefineClass<AFishTestBait>(Package, "FishTestBait", CLASS_None, [](TClassBuilder<AFishTestBait>&) {});
    return Class;
}

AFishTestBait::AFishTestBait()
{
    Sphere = CreateDefaultSubobject<USphereComponent>("Sphere");
    // A fish's default sphere also has radius 10, so the two overlap when their centres are less
    // than 20 apart.
    Sphere->SphereRadius = 10.f;
    SetRootComponent(Sphere);
}

UClass* AFishTestPlayer::StaticClass()
{
    static UClass* Class = DefineClass<AFishTestPlayer>(Package, "FishTestPlayer", CLASS_None, [](TClassBuilder<AFishTestPlayer>&) {});
    return Class;
}

AFishTestPlayer::AFishTestPlayer()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}
