#pragma once

// The weather record that content reads and writes.

#include "core/CoreTypes.h"
#include "core/math/Vector.h"

class UScriptStruct;

/// Wind, sun direction, humidity, temperatures, precipitation, pressure and visibility.
/// The units are content's choice.
struct FWeatherDataStruct
{
    /// Reflected struct "WeatherDataStruct".
    static UScriptStruct* StaticStruct();

    /// Direction the wind blows, world space.
    FVector WindDirection = FVector(0, 0, 0);
    /// Mean wind speed.
    float WindSpeed = 0.f;
    /// Gust speed.
    float WindGustSpeed = 0.f;
    /// Direction of the sun, world space.
    FVector SunDirection = FVector(0, 0, 0);
    /// Relative humidity.
    int32 Humidity = 0;
    /// Air temperature at sea level.
    float SeaLevelTemperature = 19.f;
    /// Dew point.
    float DewPoint = 9.f;
    /// Precipitation rate.
    float PrecipitationRate = 0.f;
    /// Air pressure.
    float AirPressure = 1000.f;
    /// Visibility distance.
    float VisibilityDistance = 20.f;
};
