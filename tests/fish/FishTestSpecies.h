#pragma once

// Fish species and props for the fish tests, standing in for content classes: a small
// fish that flees the predator, a predator that hunts it, a subclass of the predator,
// bait that does not move, and a player stand-in.

#include "FlockFish.h"
#include "world/Actor.h"

class USphereComponent;

/// Flees AFishTestPredator (exact class).
class AFishTestPrey : public AFlockFish
{
public:
    using Super = AFlockFish;
    static UClass* StaticClass();
    AFishTestPrey();
};

/// Hunts AFishTestPrey (exact class).
class AFishTestPredator : public AFlockFish
{
public:
    using Super = AFlockFish;
    static UClass* StaticClass();
    AFishTestPredator();
};

/// A subclass of the predator: neither enemy nor prey to anyone.
class AFishTestPredatorChild : public AFishTestPredator
{
public:
    using Super = AFishTestPredator;
    static UClass* StaticClass();
};

/// An actor with an overlap sphere (radius 10 cm) as its root; does not tick.
class AFishTestBait : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass();
    AFishTestBait();

    USphereComponent* Sphere = nullptr;
};

/// The player stand-in: an actor with a scene root.
class AFishTestPlayer : public AActor
{
public:
    using Super = AActor;
    static UClass* StaticClass();
    AFishTestPlayer();
};
