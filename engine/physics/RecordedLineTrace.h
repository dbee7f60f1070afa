#pragma once

// A channel line trace a physics scene ran, as its recorder keeps it.

#include "core/math/Vector.h"
#include "physics/CollisionChannel.h"

struct FRecordedLineTrace
{
    FVector Start = FVector::ZeroVector;         // world space, cm
    FVector End = FVector::ZeroVector;           // world space, cm
    ECollisionChannel Channel = ECC_WorldStatic; // the trace's channel
    bool bMulti = false;                         // a multi trace; otherwise a single one
};
