#pragma once

// What the ocean plane follows.

#include "core/CoreTypes.h"

class UEnum;
template <typename E>
UEnum* StaticEnum();

/// Target of the ocean plane's X and Y.
enum class EFollowMethod : uint8
{
    LookAtLocation = 0, // where the camera's view ray meets the horizontal plane through the plane
    FollowCamera = 1,   // the camera location
    FollowPawn = 2,     // the player's pawn location
    Stationary = 3,     // none: the plane is only scaled
};

/// Reflected enumeration "EFollowMethod" of /Script/OceanPlugin.
template <>
UEnum* StaticEnum<EFollowMethod>();
