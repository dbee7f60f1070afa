/*
 * Builds the runtime description of the weather kinds, which lets a value be looked up by its
 * name.
 */
#include "WeatherCondition.h"

#include "object/Reflection.h"

template <>
UEnum* StaticEnum<EWeatherCondition>()
{
    // Each name is written out beside its enumerator, so a new kind needs its own row here as
    // well.
    static UEnum* Enum = DefineEnum<EWeatherCondition>("/Script/WeatherDataPlugin", "EWeatherCondition",
        {
            {"W_Min", EWeatherCondition::W_Min},
            {"W_Clear", EWeatherCondition::W_Clear},
            {"W_PartlyCloudy", EWeatherCondition::W_PartlyCloudy},
            {"W_Overcast", EWeatherCondition::W_Overcast},
            {"W_ThunderStorm", EWeatherCondition::W_ThunderStorm},
            {"W_Raining", EWeatherCondition::W_Raining},
            {"W_Hail", EWeatherCondition::W_Hail},
            {"W_Snowing", EWeatherCondition::W_Snowing},
            {"W_Max", EWeatherCondition::W_Max},
        });
    return Enum;
}
