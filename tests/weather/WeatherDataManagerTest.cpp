// The weather record: one manager per world, its defaults, and the getter.

#include "WeatherDataManager.h"
#include "TestWorld.h"
#include "WeatherCondition.h"
#include "WeatherDataManagerFunctionLibrary.h"
#include "object/Class.h"
#include "world/ActorIterator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Collects the managers in iteration order. The tests below expect a destroyed manager to be left
// out, so the size of the result counts the live ones.
std::vector<AWeatherDataManager*> WeatherManagersOf(UWorld* World)
{
    std::vector<AWeatherDataManager*> Managers;
    for (TActorIterator<AWeatherDataManager> It(World); It; ++It)
    {
        Managers.push_back(*It);
    }
    return Managers;
}
} // namespace

TEST(WeatherDataManager, NewWorldHoldsOneWithTheDefaultRecord)
{
    // No getter is called in this test, so the manager it finds must come from the module's
    // handler for world initialisation.
    FTestWorld World;
    const std::vector<AWeatherDataManager*> Managers = WeatherManagersOf(World.Get());
    // A fatal assertion, because Managers[0] on the next line would read past the end of an empty
    // vector.
    ASSERT_EQ(Managers.size(), 1u);
    const AWeatherDataManager* Manager = Managers[0];
    EXPECT_EQ(Manager->GetActorLocation(), FVector(0, 0, 0));
    EXPECT_FALSE(Manager->bUseRealtimeWeatherData);
    const FWeatherDataStruct& Record = Manager->CurrentWeatherData;
    EXPECT_EQ(Record.WindDirection, FVector(0, 0, 0));
    EXPECT_EQ(Record.WindSpeed, 0.f);
    EXPECT_EQ(Record.WindGustSpeed, 0.f);
    EXPECT_EQ(Record.SunDirection, FVector(0, 0, 0));
    EXPECT_EQ(Record.Humidity, 0);
    EXPECT_EQ(Record.SeaLevelTemperature, 19.f);
    EXPECT_EQ(Record.DewPoint, 9.f);
    EXPECT_EQ(Record.PrecipitationRate, 0.f);
    EXPECT_EQ(Record.AirPressure, 1000.f);
    EXPECT_EQ(Record.VisibilityDistance, 20.f);
}

TEST(WeatherDataManager, ALevelWithTwoManagersKeepsTheFirst)
{
    FTestWorld World(EWorldType::Game, false);
    // Both managers are spawned before InitWorld, so the initialisation handler meets a world that
    // already holds two and has to choose.
    AWeatherDataManager* First = World.Spawn<AWeatherDataManager>();
    AWeatherDataManager* Second = World.Spawn<AWeatherDataManager>();
    World->InitWorld();
    // Comparing whole vectors checks the count and the identity of the survivor at once.
    EXPECT_EQ(WeatherManagersOf(World.Get()), std::vector<AWeatherDataManager*>{First});
    EXPECT_TRUE(Second->IsPendingKill());
}

TEST(WeatherDataManager, GetterKeepsOneAndRespawns)
{
    FTestWorld World;
    AWeatherDataManager* First = UWeatherDataManagerFunctionLibrary::GetWeatherDataManager(World.Get());
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(UWeatherDataManagerFunctionLibrary::GetWeatherDataManager(World.Get()), First);
    AWeatherDataManager* Extra = World.Spawn<AWeatherDataManager>();
    // The context here is the surplus manager itself: the getter resolves its world, returns First
    // and destroys the very object it was given.
    EXPECT_EQ(UWeatherDataManagerFunctionLibrary::GetWeatherDataManager(Extra), First);
    EXPECT_TRUE(Extra->IsPendingKill());

    First->bUseRealtimeWeatherData = true;
    World.Tick(1.f, 3);
    EXPECT_EQ(First->CurrentWeatherData.AirPressure, 1000.f); // the flag changes nothing

    // With the only manager destroyed, the next getter call finds none and must spawn a
    // replacement instead of returning the old pointer.
    First->Destroy();
    AWeatherDataManager* Respawned = UWeatherDataManagerFunctionLibrary::GetWeatherDataManager(World.Get());
    ASSERT_NE(Respawned, nullptr);
    EXPECT_NE(Respawned, First);
    EXPECT_EQ(WeatherManagersOf(World.Get()).size(), 1u);
}

TEST(WeatherDataManager, NoContextOrNoWorldGivesNull)
{
    EXPECT_EQ(UWeatherDataManagerFunctionLibrary::GetWeatherDataManager(nullptr), nullptr);
    // A plain object that belongs to no world takes the second null path: the context is valid,
    // but its GetWorld yields nothing.
    UObject* Orphan = NewObject<UObject>();
    EXPECT_EQ(UWeatherDataManagerFunctionLibrary::GetWeatherDataManager(Orphan), nullptr);
    Orphan->MarkPendingKill();
}

TEST(WeatherDataManager, ReflectedInterface)
{
    UClass* Class = AWeatherDataManager::StaticClass();
    // Reflected names drop the C++ prefix letter of classes and structs, while the enumeration
    // below keeps its E.
    EXPECT_STREQ(*Class->GetName(), "WeatherDataManager");
    EXPECT_STREQ(*Class->GetPackage(), "/Script/WeatherDataPlugin");
    EXPECT_NE(Class->FindPropertyByName("bUseRealtimeWeatherData"), nullptr);
    EXPECT_NE(Class->FindPropertyByName("CurrentWeatherData"), nullptr);
    EXPECT_STREQ(*FWeatherDataStruct::StaticStruct()->GetName(), "WeatherDataStruct");
    EXPECT_NE(UWeatherDataManagerFunctionLibrary::StaticClass()->FindFunctionByName("GetWeatherDataManager"), nullptr);

    UEnum* Conditions = StaticEnum<EWeatherCondition>();
    EXPECT_STREQ(*Conditions->GetName(), "EWeatherCondition");
    const char* Names[] = {"W_Min", "W_Clear", "W_PartlyCloudy", "W_Overcast", "W_ThunderStorm", "W_Raining", "W_Hail", "W_Snowing", "W_Max"};
    // The array index doubles as the expected value, so Names must stay in enumerator order;
    // W_ThunderStorm at index 4 must resolve to 4.
    for (int64 Value = 0; Value < 9; ++Value)
    {
        EXPECT_EQ(Conditions->GetValueByName(FName(Names[Value])), Value) << Names[Value];
    }
}
