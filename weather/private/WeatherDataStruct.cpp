#include "WeatherDataStruct.h"

#include "object/Reflection.h"

UScriptStruct* FWeatherDataStruct::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FWeatherDataStruct>(
        "/Script/WeatherDataPlugin", "WeatherDataStruct", [](TStructBuilder<FWeatherDataStruct>& B) {
            constexpr EPropertyFlags Flags = CPF_EditAnywhere | CPF_BlueprintReadWrite;
            B.Property("WindDirection", &FWeatherDataStruct::WindDirection, Flags);
            B.Property("WindSpeed", &FWeatherDataStruct::WindSpeed, Flags);
            B.Property("WindGustSpeed", &FWeatherDataStruct::WindGustSpeed, Flags);
            B.Property("SunDirection", &FWeatherDataStruct::SunDirection, Flags);
            B.Property("Humidity", &FWeatherDataStruct::Humidity, Flags);
            B.Property("SeaLevelTemperature", &FWeatherDataStruct::SeaLevelTemperature, Flags);
            B.Property("DewPoint", &FWeatherDataStruct::DewPoint, Flags);
            B.Property("PrecipitationRate", &FWeatherDataStruct::PrecipitationRate, Flags);
            B.Property("AirPressure", &FWeatherDataStruct::AirPressure, Flags);
            B.Property("VisibilityDistance", &FWeatherDataStruct::VisibilityDistance, Flags);
        });
    return Struct;
}
