#pragma once

// Kinds of weather, for content.

#include "core/CoreTypes.h"

class UEnum;
template <typename E>
UEnum* StaticEnum();

/// A kind of weather; nothing in the system reads it.
enum class EWeatherCondition : uint8
{
    W_Min = 0,
    W_Clear = 1,
    W_PartlyCloudy = 2,
    W_Overcast = 3,
    W_ThunderStorm = 4,
    W_Raining = 5,
    W_Hail = 6,
    W_Snowing = 7,
    W_Max = 8,
};

/// Reflected enumeration "EWeatherCondition" of /Script/WeatherDataPlugin.
template <>
UEnum* StaticEnum<EWeatherCondition>();
