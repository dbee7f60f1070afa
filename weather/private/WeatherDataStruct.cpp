/*
 * Describes the weather record to the reflection system, so that each of its fields can be found
 * and edited by name.
 */
#include "WeatherDataStruct.h"

#include "object/Reflection.h"

UScriptStruct* FWeatherDataStruct::StaticStruct()
{
    // The description is built on the first call and shared afterwards. A field added to the
    // struct stays invisible to reflection until it gets its own line here, and renaming a string
    // changes the name that lookups must use.
    static UScriptStruct* Struct = DefineStruct<FWeatherDataStruct>(
        "/Script/WeatherDataPlugin", "WeatherDataStruct", [](TStructBuilder<FWeatherDataStruct>& B) {
            B.Property("WindDirection", &FWeatherDataStruct::WindDirection, Reflect::Edit);
            B.Property("WindSpeed", &FWeatherDataStruct::WindSpeed, Reflect::Edit);
            B.Property("WindGustSpeed", &FWeatherDataStruct::WindGustSpeed, Reflect::Edit);
            B.Property("SunDirection", &FWeatherDataStruct::SunDirection, Reflect::Edit);
            B.Property("Humidity", &FWeatherDataStruct::Humidity, Reflect::Edit);
            B.Property("SeaLevelTemperature", &FWeatherDataStruct::SeaLevelTemperature, Reflect::Edit);
            B.Property("DewPoint", &FWeatherDataStruct::DewPoint, Reflect::Edit);
            B.Property("PrecipitationRate", &FWeatherDataStruct::PrecipitationRate, Reflect::Edit);
            B.Property("AirPressure", &FWeatherDataStruct::AirPressure, Reflect::Edit);
            B.Property("VisibilityDistance", &FWeatherDataStruct::VisibilityDistance, Reflect::Edit);
        });
    return Struct;
}
