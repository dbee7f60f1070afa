#pragma once

// Collision channels (object types and trace channels) and the responses to them.

#include "core/CoreTypes.h"
#include "core/Name.h"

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

/// The project's settings of the collision channels: the response each channel starts with in a
/// body's table, and the channel's display name. Engine defaults: every channel blocks, and a
/// channel is shown by its own name (ECC_GameTraceChannel4 as "GameTraceChannel4").
struct FCollisionChannelSettings
{
    /// The response a new body's table holds for Channel.
    static ECollisionResponse GetDefaultResponse(ECollisionChannel Channel);
    /// The name Channel is shown by.
    static FName GetDisplayName(ECollisionChannel Channel);
    /// The channel's own name, without its prefix ("GameTraceChannel4"); the name of its field in a response table.
    static const char* GetChannelName(ECollisionChannel Channel);
    static void SetDefaultResponse(ECollisionChannel Channel, ECollisionResponse DefaultResponse);
    static void SetDisplayName(ECollisionChannel Channel, FName DisplayName);
    /// Back to the engine defaults.
    static void Reset();
};

template <>
UEnum* StaticEnum<ECollisionChannel>();
template <>
UEnum* StaticEnum<ECollisionResponse>();
