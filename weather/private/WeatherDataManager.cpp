/*
 * Exposes the weather record and its flag for editing by name. The actor does no weather work of
 * its own: BeginPlay and Tick only forward to the base class, so the record changes only when
 * other code writes it.
 */
#include "WeatherDataManager.h"

#include "object/Reflection.h"

UClass* AWeatherDataManager::StaticClass()
{
    static UClass* Class = DefineClass<AWeatherDataManager>(
        "/Script/WeatherDataPlugin", "WeatherDataManager", CLASS_None, [](TClassBuilder<AWeatherDataManager>& B) {
            B.Property("bUseRealtimeWeatherData", &AWeatherDataManager::bUseRealtimeWeatherData, Reflect::Edit);
            B.Property("CurrentWeatherData", &AWeatherDataManager::CurrentWeatherData, Reflect::Edit);
        });
    return Class;
}

AWeatherDataManager::AWeatherDataManager()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AWeatherDataManager::BeginPlay()
{
    Super::BeginPlay();
}

void AWeatherDataManager::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
}
