// Bullet types as content makes them: a class file deriving from the bullet, a drag curve
// and a material response map as asset files keyed by a physical material file.

#include "BulletTestTypes.h"
#include "LXMaterialResponseMap.h"
#include "object/CurveFloat.h"
#include "physics/PhysicalMaterial.h"
#include "world/LevelLoader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Carries bullet data from text files to a bullet in flight. The fixture owns a temporary
// directory, where the test writes a physical material, a drag curve, a response map and a level
// whose class entry names the assets by bare file name. After the load, the class default object
// must hold the resolved assets, and a bullet spawned from that class must take over its mass and
// lose speed to drag.
class BulletContent : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's files.
        // Tests within one process share the name, so TearDown has to empty it.
        Dir = std::filesystem::temp_directory_path() / ("selvarine-bullets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::string Write(const std::string& Name, const std::string& Text) const
    {
        const std::string Path = (Dir / Name).string();
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the loader gets the path.
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    std::filesystem::path Dir;
};
} // namespace

TEST_F(BulletContent, ARifleClassFliesWithItsCurveAndMap)
{
    Write("steel.physmat", R"({ "Density": 7.8, "Friction": 0.5, "Restitution": 0.4 })");
    Write("drag.asset",
        R"({ "class": "CurveFloat", "properties": { "FloatCurve": { "Keys": [ { "Time": 0, "Value": 0.2 }, { "Time": 2, "Value": 0.4 } ] } } })");
    Write("response.asset", R"({ "class": "LXMaterialResponseMap", "properties": { "Map": {
        "steel.physmat": { "NeverPenetrate": true, "RicochetRestitution": 0.7, "RicochetRestitutionInfluence": 1 } } } })");
    const std::string Level = Write("range.json", R"({
      "world": { "gravityZ": -980 },
      "classes": [ { "name": "TestRifleBullet", "parent": "LXBullet", "properties": {
          "AtmosphereType": "AT_Earth", "MachDragCurve": "drag.asset", "MaterialResponseMap": "response.asset",
          "MuzzleVelocityMin": 85000, "MuzzleVelocityMax": 90000, "Mass": 0.004 } } ],
      "actors": [ { "class": "Actor", "name": "Shooter" } ] })");
    FLevelLoader Loader;
    FLevelError Error;
    ASSERT_TRUE(Loader.Load(Level, Error)) << Error.Format("range.json");

    UClass* Rifle = UClass::FindClass(FName("TestRifleBullet"));
    ASSERT_NE(Rifle, nullptr);
    const ALXBullet* Defaults = Rifle->GetDefaultObject<ALXBullet>();
    EXPECT_EQ(Defaults->AtmosphereType, ELXAtmosphereType::AT_Earth);
    ASSERT_NE(Defaults->MachDragCurve, nullptr);
    // Time 1 lies halfway between the keys at 0 and 2: 0.2 + (0.4 - 0.2) / 2 = 0.3.
    EXPECT_FLOAT_EQ(Defaults->MachDragCurve->GetFloatValue(1.f), 0.3f);
    ASSERT_NE(Defaults->MaterialResponseMap, nullptr);
    ASSERT_EQ(Defaults->MaterialResponseMap->Map.Num(), 1);
    const auto& [Steel, Entry] = *Defaults->MaterialResponseMap->Map.begin();
    ASSERT_NE(Steel, nullptr);
    EXPECT_FLOAT_EQ(Steel->Density, 7.8f);
    EXPECT_TRUE(Entry.NeverPenetrate);
    EXPECT_FLOAT_EQ(Entry.RicochetRestitution, 0.7f);

    // Spawned into the level's world, the content bullet moves along its velocity.
    AActor* Shooter = Loader.GetResolver().FindActor(FString("Shooter"));
    ASSERT_NE(Shooter, nullptr);
    ALXBullet::SpawnWithExactVelocity(Rifle, Shooter, nullptr, FVector(0.f, 0.f, 100000.f), FVector(88000.f, 0.f, 0.f));
    ALXBullet* Bullet = nullptr;
    for (AActor* Actor : Loader.GetWorld()->GetActors())
    {
        // The exact class match is what makes the static_cast valid, since Rifle derives from the
        // bullet class.
        Bullet = Actor->GetClass() == Rifle ? static_cast<ALXBullet*>(Actor) : Bullet;
    }
    ASSERT_NE(Bullet, nullptr);
    EXPECT_FLOAT_EQ(Bullet->Mass, 0.004f) << "the class's defaults reach the instance";
    const float StartX = Bullet->GetActorLocation().X;
    Loader.GetWorld()->Tick(1.f / 60.f);
    // One frame at 88000 covers about 1467 units without drag, so 1000 leaves room for the
    // slowdown.
    EXPECT_GT(Bullet->GetActorLocation().X, StartX + 1000.f);
    EXPECT_LT(Bullet->Velocity.X, 88000.f) << "drag";
    EXPECT_EQ(Defaults->GetPool().Num(), 0);
}
