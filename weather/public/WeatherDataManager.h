#pragma once

// The world's weather record.

#include "WeatherDataStruct.h"
#include "world/Actor.h"

/// One per world: holds the weather record that content reads and writes.
class AWeatherDataManager : public AActor
{
public:
    using Super = AActor;
    /// Reflected class "WeatherDataManager".
    static UClass* StaticClass();

    AWeatherDataManager();

    /// For content only; nothing here reads it.
    bool bUseRealtimeWeatherData = false;
    /// The world's weather record.
    FWeatherDataStruct CurrentWeatherData;

    /// Forwards to the actor's BeginPlay.
    void BeginPlay() override;
    /// Forwards to the actor's Tick; DeltaSeconds in s.
    void Tick(float DeltaSeconds) override;
};
