// Registration, defaults and lookup of the ocean manager.

#include "OceanManager.h"
#include "TestWorld.h"
#include "object/Class.h"
#include "object/ModuleManager.h"
#include "object/Property.h"
#include "world/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Own properties leave out those inherited from a base class, and they come in the order of
// registration, so the comparisons below also fix that order. Taking a UStruct lets classes and
// script structs share this helper.
std::vector<std::string> PropertyNames(const UStruct& Struct)
{
    std::vector<std::string> Names;
    for (const auto& Property : Struct.GetOwnProperties())
    {
        Names.push_back(Property->GetName().ToStdString());
    }
    return Names;
}

// A function's return value is listed among its properties too, under the name ReturnValue, so a
// function that returns nothing has no such entry.
std::vector<std::string> ParameterNames(const UFunction& Function)
{
    std::vector<std::string> Names;
    for (const auto& Parameter : Function.GetOwnProperties())
    {
        Names.push_back(Parameter->GetName().ToStdString());
    }
    return Names;
}

// Exact comparison is right here because the values are stored literals that no arithmetic has
// touched.
void ExpectWave(const FWaveParameter& Wave, float Rotation, float Length, float Amplitude, float Steepness, float TimeScale)
{
    EXPECT_EQ(Wave.Rotation, Rotation);
    EXPECT_EQ(Wave.Length, Length);
    EXPECT_EQ(Wave.Amplitude, Amplitude);
    EXPECT_EQ(Wave.Steepness, Steepness);
    EXPECT_EQ(Wave.TimeScale, TimeScale);
}
} // namespace

TEST(OceanModule, RegistersItsTypesAsAGameModule)
{
    const FModuleDescriptor* Descriptor = FModuleManager::Get().FindDescriptor(FName("OceanPlugin"));
    ASSERT_NE(Descriptor, nullptr);
    EXPECT_EQ(Descriptor->Package, FString("/Script/OceanPlugin"));
    EXPECT_TRUE(FModuleManager::Get().LoadModuleChecked(FName("OceanPlugin")).IsGameModule());

    // Reflected names drop the C++ prefix: AOceanManager is registered as OceanManager and
    // FWaveParameter as WaveParameter.
    EXPECT_EQ(AOceanManager::StaticClass()->GetName(), FString("OceanManager"));
    EXPECT_EQ(AOceanManager::StaticClass()->GetPackage(), FString("/Script/OceanPlugin"));
    EXPECT_EQ(AOceanManager::StaticClass()->GetSuperStruct(), AActor::StaticClass());
    EXPECT_EQ(UClass::FindClass(FName("OceanManager")), AOceanManager::StaticClass());
    EXPECT_EQ(FWaveParameter::StaticStruct()->GetName(), FString("WaveParameter"));
    EXPECT_EQ(FWaveSetParameters::StaticStruct()->GetName(), FString("WaveSetParameters"));
    EXPECT_EQ(FWaveSetParameters::StaticStruct()->GetPackage(), FString("/Script/OceanPlugin"));
}

TEST(OceanModule, ReflectedPropertiesInOrderWithTheirFlags)
{
    const UClass* Class = AOceanManager::StaticClass();
    // Public members such as HeightmapWidth, HeightmapPixels and WaveDirectionCache are absent
    // from this list because they are not reflected. A new reflected property must be added here
    // in its place.
    EXPECT_EQ(PropertyNames(*Class), (std::vector<std::string>{"EnableGerstnerWaves", "GlobalWaveDirection", "GlobalWaveSpeed", "GlobalWaveAmplitude",
                                         "DistanceCheck", "WaveClusters", "WaveSetOffsetsOverride", "NetWorkTimeOffset", "bEnableLandscapeModulation",
                                         "ModulationStartHeight", "ModulationMaxHeight", "ModulationPower", "Landscape", "HeightmapTexture"}));
    for (const auto& Property : Class->GetOwnProperties())
    {
        SCOPED_TRACE(Property->GetName().ToStdString());
        EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_BlueprintReadWrite));
        // One comparison checks both directions: NetWorkTimeOffset must lack the edit flag, and
        // every other property must have it.
        EXPECT_EQ(Property->HasAnyPropertyFlags(CPF_EditAnywhere), Property->GetName() != FString("NetWorkTimeOffset"));
    }

    EXPECT_EQ(
        PropertyNames(*FWaveParameter::StaticStruct()), (std::vector<std::string>{"Rotation", "Length", "Amplitude", "Steepness", "TimeScale"}));
    EXPECT_EQ(PropertyNames(*FWaveSetParameters::StaticStruct()),
        (std::vector<std::string>{"Wave01", "Wave02", "Wave03", "Wave04", "Wave05", "Wave06", "Wave07", "Wave08"}));
    for (const UScriptStruct* Struct : {FWaveParameter::StaticStruct(), FWaveSetParameters::StaticStruct()})
    {
        for (const auto& Property : Struct->GetOwnProperties())
        {
            EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_EditAnywhere));
            EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_BlueprintReadWrite));
        }
    }
}

TEST(OceanModule, ReflectedFunctions)
{
    const UClass* Class = AOceanManager::StaticClass();
    const UFunction* Full = Class->FindFunctionByName(FName("GetWaveHeightValue"));
    ASSERT_NE(Full, nullptr);
    EXPECT_TRUE(Full->HasAnyFunctionFlags(FUNC_BlueprintCallable));
    // The mask holds two flags, and the check fails if either is set, so the query must be neither
    // pure nor const.
    EXPECT_FALSE(Full->HasAnyFunctionFlags(FUNC_BlueprintPure | FUNC_Const));
    EXPECT_EQ(ParameterNames(*Full), (std::vector<std::string>{"location", "World", "HeightOnly", "TwoIterations", "ReturnValue"}));

    const UFunction* Pixel = Class->FindFunctionByName(FName("GetHeightmapPixel"));
    ASSERT_NE(Pixel, nullptr);
    EXPECT_TRUE(Pixel->HasAnyFunctionFlags(FUNC_BlueprintPure));
    EXPECT_TRUE(Pixel->HasAnyFunctionFlags(FUNC_Const));
    EXPECT_EQ(ParameterNames(*Pixel), (std::vector<std::string>{"U", "V", "ReturnValue"}));

    const UFunction* Load = Class->FindFunctionByName(FName("LoadLandscapeHeightmap"));
    ASSERT_NE(Load, nullptr);
    EXPECT_TRUE(Load->HasAnyFunctionFlags(FUNC_BlueprintCallable));
    // A function without a result yields a null return property, in step with the parameter list
    // below holding just Tex2D.
    EXPECT_EQ(Load->GetReturnProperty(), nullptr);
    EXPECT_EQ(ParameterNames(*Load), (std::vector<std::string>{"Tex2D"}));

    // The manager has a C++ method GetWaveHeight, but scripts cannot find it by name; they use
    // GetWaveHeightValue.
    EXPECT_EQ(Class->FindFunctionByName(FName("GetWaveHeight")), nullptr);
    EXPECT_EQ(Class->FindFunctionByName(FName("SumGerstnerWaves")), nullptr);
}

TEST(OceanModule, ScriptCallReachesTheFullQuery)
{
    FTestWorld World;
    AOceanManager* Ocean = World.Spawn<AOceanManager>();
    const UFunction* Full = AOceanManager::StaticClass()->FindFunctionByName(FName("GetWaveHeightValue"));
    ASSERT_NE(Full, nullptr);
    // Holds the arguments and the return value in one block laid out for this function. The slots
    // are untyped, so each cast below must name the exact type of its parameter.
    FFunctionParams Params(*Full);
    // Positions follow the declaration: 0 location, 1 World, 2 HeightOnly, 3 TwoIterations. Slot 3
    // is not written, and the direct call below passes false for it, so the comparison relies on
    // the block starting out as false.
    const TArray<FProperty*> Parameters = Full->GetProperties();
    *static_cast<FVector*>(Params.ValuePtr(*Parameters[0])) = FVector(300.f, 700.f, 0.f);
    *static_cast<UWorld**>(Params.ValuePtr(*Parameters[1])) = World.Get();
    *static_cast<bool*>(Params.ValuePtr(*Parameters[2])) = true;
    Full->Invoke(Ocean, Params.GetData());
    // The world is not ticked between the two calls, so both see the same time and the results can
    // be compared exactly.
    EXPECT_EQ(*static_cast<FVector*>(Params.ValuePtr(*Full->GetReturnProperty())),
        Ocean->GetWaveHeightValue(FVector(300.f, 700.f, 0.f), World.Get(), true, false));
}

TEST(OceanDefaults, WaveStructuresHoldTheBuiltInValues)
{
    ExpectWave(FWaveParameter(), 0.45f, 1200.f, 100.f, 0.8f, 1.f);

    const FWaveSetParameters Set;
    // The columns are in the order ExpectWave takes them: rotation, length, amplitude, steepness,
    // time scale.
    const float Table[8][5] = {{0.f, 1.05f, 1.4f, 1.2f, 1.f}, {-0.05f, 0.65f, 1.1f, 0.6f, 1.f}, {0.045f, 1.85f, 2.1f, 1.35f, 1.f},
        {0.02f, 0.65f, 0.9f, 0.9f, 1.f}, {-0.015f, 1.28f, 1.854f, 1.2f, 1.f}, {0.065f, 0.75f, 1.15f, 0.5f, 1.f}, {0.01f, 1.15f, 1.55f, 1.15f, 1.f},
        {-0.04f, 1.45f, 1.75f, 0.45f, 1.f}};
    // Addresses of the named members, so that the loop can match each one to its index.
    const FWaveParameter* Slots[8] = {&Set.Wave01, &Set.Wave02, &Set.Wave03, &Set.Wave04, &Set.Wave05, &Set.Wave06, &Set.Wave07, &Set.Wave08};
    for (int32 Slot = 0; Slot < 8; ++Slot)
    {
        SCOPED_TRACE(Slot + 1);
        const float* Row = Table[Slot];
        ExpectWave(*Slots[Slot], Row[0], Row[1], Row[2], Row[3], Row[4]);
        // Comparing addresses shows that GetWave returns a reference to the member itself and not
        // a copy. The index starts at 0 while the names start at 1, so GetWave(0) is Wave01.
        EXPECT_EQ(&Set.GetWave(Slot), Slots[Slot]);
    }
    // 8 is the first index past the last slot, and it must throw rather than read beyond the set.
    EXPECT_THROW(Set.GetWave(8), std::logic_error);
}

TEST(OceanDefaults, ManagerDefaults)
{
    FTestWorld World;
    const AOceanManager* Ocean = World.Spawn<AOceanManager>();
    EXPECT_TRUE(Ocean->EnableGerstnerWaves);
    EXPECT_EQ(Ocean->GlobalWaveDirection, FVector2D(0.f, 1.f));
    EXPECT_EQ(Ocean->GlobalWaveSpeed, 1.f);
    EXPECT_EQ(Ocean->GlobalWaveAmplitude, 1.f);
    EXPECT_EQ(Ocean->DistanceCheck, 2000.f);
    // Stops the test here if the count is wrong, as the next line reads element 0.
    ASSERT_EQ(Ocean->WaveClusters.Num(), 1);
    ExpectWave(Ocean->WaveClusters[0], 0.45f, 1200.f, 100.f, 0.8f, 1.f);
    EXPECT_TRUE(Ocean->WaveSetOffsetsOverride.IsEmpty());
    EXPECT_EQ(Ocean->NetWorkTimeOffset, 0.f);
    EXPECT_FALSE(Ocean->bEnableLandscapeModulation);
    EXPECT_EQ(Ocean->ModulationStartHeight, -2000.f);
    EXPECT_EQ(Ocean->ModulationMaxHeight, 200.f);
    EXPECT_EQ(Ocean->ModulationPower, 0.9f);
    EXPECT_EQ(Ocean->Landscape, nullptr);
    EXPECT_EQ(Ocean->HeightmapTexture, nullptr);
    EXPECT_EQ(Ocean->HeightmapWidth, 0);
    EXPECT_EQ(Ocean->HeightmapHeight, 0);
    // The cache already has eight entries after spawning, as many as a wave set has slots.
    EXPECT_EQ(Ocean->WaveDirectionCache.Num(), 8);

    EXPECT_TRUE(Ocean->PrimaryActorTick.bCanEverTick);
    EXPECT_TRUE(Ocean->GetComponents().IsEmpty());
    // A freshly spawned manager has no root, which is why the shared fixture in OceanTestSea.h
    // attaches one before it moves the manager to the rest height.
    EXPECT_EQ(Ocean->GetRootComponent(), nullptr);
}

TEST(OceanLookup, FindFirstOceanManager)
{
    // A null world is valid input and yields null.
    EXPECT_EQ(FindFirstOceanManager(nullptr), nullptr);

    FTestWorld World;
    // A world that holds an actor of another class must still give null, so the search has to
    // filter by type.
    World.Spawn<AActor>();
    EXPECT_EQ(FindFirstOceanManager(World.Get()), nullptr);

    AOceanManager* First = World.Spawn<AOceanManager>();
    AOceanManager* Second = World.Spawn<AOceanManager>();
    // With two managers present, the one spawned earlier wins.
    EXPECT_EQ(FindFirstOceanManager(World.Get()), First);

    // The world is not ticked after this call, so a destroyed manager must be passed over at once
    // and not just from the next frame on.
    First->Destroy();
    EXPECT_EQ(FindFirstOceanManager(World.Get()), Second);

    // Managers in an inactive level are not found.
    FTestWorld OtherWorld;
    // A separate world is used because Second is still alive in the first one and would be found.
    ULevel* OtherHidden = OtherWorld->AddLevel(FName("Hidden"));
    OtherHidden->bIsVisible = false;
    FActorSpawnParameters InHidden;
    // Places the manager in the hidden level.
    InHidden.OverrideLevel = OtherHidden;
    AOceanManager* HiddenManager = OtherWorld.Spawn<AOceanManager>(FVector::ZeroVector, FRotator::ZeroRotator, InHidden);
    // Proves that the spawn worked, so the null result below comes from the level being hidden and
    // not from a missing manager.
    ASSERT_NE(HiddenManager, nullptr);
    EXPECT_EQ(FindFirstOceanManager(OtherWorld.Get()), nullptr);
    // Showing the level is enough for the same manager to be found, which means visibility is
    // looked at on each search.
    OtherHidden->bIsVisible = true;
    EXPECT_EQ(FindFirstOceanManager(OtherWorld.Get()), HiddenManager);
}
