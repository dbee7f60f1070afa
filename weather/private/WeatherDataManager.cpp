#include "WeatherDataManager.h"

#include "object/Reflection.h"

UClass* AWeatherDataManager::StaticClass()
{
    static UClass* Class = DefineClass<AWeatherDataManager>(
        "/Script/WeatherDataPlugin", "WeatherDataManager", CLASS_None, [](TClassBuilder<AWeatherDataManager>& B) {
            constexpr EPropertyFlags Edit = CPF_EditAnywhere | CPF_BlueprintReadWrite;
            B.Property("bUseRealtimeWeatherData", &AWeatherDataManager::bUseRealtimeWeatherData, Edit);
            B.Property("CurrentWeatherData", &AWeatherDataManager::CurrentWeatherData, Edit);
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
