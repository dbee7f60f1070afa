#pragma once

// Collision channels (object types and trace channels) and the responses to them.

#include "core/CoreTypes.h"

class UEnum;
template <typename E>
UEnum* StaticEnum();

/// What a component is (its object type) and what a trace asks for (its channel).
enum ECollisionChannel : int
{
    ECC_WorldStatic = 0,
    ECC_WorldDynamic = 1,
    ECC_Pawn = 2,
    ECC_Visibility = 3,
    ECC_Camera = 4,
    ECC_PhysicsBody = 5,
    ECC_Vehicle = 6,
    ECC_Destructible = 7,
    ECC_EngineTraceChannel1 = 8,
    ECC_EngineTraceChannel2 = 9,
    ECC_EngineTraceChannel3 = 10,
    ECC_EngineTraceChannel4 = 11,
    ECC_EngineTraceChannel5 = 12,
    ECC_EngineTraceChannel6 = 13,
    ECC_GameTraceChannel1 = 14,
    ECC_GameTraceChannel2 = 15,
    ECC_GameTraceChannel3 = 16,
    ECC_GameTraceChannel4 = 17,
    ECC_MAX = 18,
};

/// How an object treats a channel, weakest first: the effective response of a pair
/// is the smaller of the two.
enum ECollisionResponse : int
{
    ECR_Ignore = 0,
    ECR_Overlap = 1,
    ECR_Block = 2,
    ECR_MAX = 3,
};

template <>
UEnum* StaticEnum<ECollisionChannel>();
template <>
UEnum* StaticEnum<ECollisionResponse>();
