#pragma once

// A ready-made floating destructible: its root and only own component is a buoyant
// destructible component named "DestructibleComponent0".

#include "world/Actor.h"

class UBuoyantDestructibleComponent;

class ABuoyantDestructible : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "BuoyantDestructible"

    ABuoyantDestructible();

    UBuoyantDestructibleComponent* BuoyantDestructibleComponent = nullptr; // the root
};
