#pragma once

// A terrain actor; its location and scale place its heightmap in the world.

#include "world/Actor.h"

class ALandscape : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass(); // reflected class "Landscape"

    ALandscape();
};
