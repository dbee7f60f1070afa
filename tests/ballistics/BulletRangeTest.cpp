// The range level content authors start from: bullet classes in a class file, a Mach drag
// curve and a material response map as assets, and plates of steel, plywood and tin.

#include "BulletTestTypes.h"
#include "world/LevelLoader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Fires the range level's bullet classes at its plates and checks what they do on impact. Each
// test loads the level afresh through the fixture, which also finds the gun that owns every shot.
// FireAt spawns a bullet, listens for its impact script event while ticking the world, and returns
// the first hit on the chosen plate. The volley test spawns directly and counts the pellets
// without ticking.
std::filesystem::path RangeLevel()
{
    const char* Source = std::getenv("SELVARINE_SOURCE_DIR");
    // Without the environment variable, three parent steps lead from this source file through
    // ballistics and tests to the root.
    const std::filesystem::path Root = Source ? std::filesystem::path(Source)
                                              : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return Root / "levels" / "ballistics" / "range.json";
}

using FImpactSig = void(
    bool, bool, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor*, USceneComponent*, FName, UPhysicalMaterial*, FHitResult);

// A null Actor means the plate was not hit within the frames allowed.
struct FShot
{
    AActor* Actor = nullptr; // first actor hit
    bool bPassedThrough = false;
};

class BulletRange : public testing::Test
{
protected:
    void SetUp() override
    {
        FLevelError Error;
        // A fatal failure here keeps the test body from running, so tests can rely on a loaded
        // level and a valid Gun.
        ASSERT_TRUE(Loader.Load(RangeLevel().string(), Error)) << Error.Format("range.json");
        Gun = Loader.GetResolver().FindActor(FString("Gun"));
        ASSERT_NE(Gun, nullptr);
    }

    AActor* Find(const char* Name) const { return Loader.GetResolver().FindActor(FString(Name)); }

    /// Fires one bullet of ClassName at Target's centre and flies it until its first impact.
    FShot FireAt(const char* ClassName, const char* Target)
    {
        UClass* Class = UClass::FindClass(FName(ClassName));
        const FVector From = Gun->GetActorLocation();
        // Normalized because Spawn scales the muzzle speed by the direction's length; a raw offset
        // would multiply the speed by the distance.
        const FVector Aim = (Find(Target)->GetActorLocation() - From).GetSafeNormal();

        AActor* const Plate = Find(Target);
        ALXBullet::Spawn(Class, Gun, nullptr, From, Aim);
        // The shot may be a new bullet or a pooled one: every bullet of the class reports.
        FShot Shot;
        for (AActor* Actor : Loader.GetWorld()->GetActors())
        {
            if (Actor->GetClass() == Class)
            {
                Actor->BindScriptEvent<FImpactSig>(
                    FName("OnImpact"), [&Shot, Plate](bool, bool Passed, FVector, FVector, FVector, FVector, FVector, FVector, float, AActor* Hit,
                                           USceneComponent*, FName, UPhysicalMaterial*, FHitResult) {
                        // Hits on other actors are ignored, and a later hit on the plate cannot
                        // overwrite the first result.
                        if (!Shot.Actor && Hit == Plate)
                        {
                            Shot = FShot{Hit, Passed};
                        }
                    });
            }
        }
        // Gives the bullet at most 30 frames, half a second of flight, and stops at the first
        // recorded hit.
        for (int32 Frame = 0; Frame < 30 && !Shot.Actor; ++Frame)
        {
            Loader.GetWorld()->Tick(1.f / 60.f);
        }
        for (AActor* Actor : Loader.GetWorld()->GetActors())
        {
            // The handlers refer to the local Shot, so they must be gone before it goes out of
            // scope; a bullet still flying or reused by a later shot would otherwise write through
            // a dangling reference.
            Actor->UnbindScriptEvent(FName("OnImpact"));
        }
        return Shot;
    }

    FLevelLoader Loader;
    AActor* Gun = nullptr;
};
} // namespace

TEST_F(BulletRange, RifleBulletsPassPlywoodAndStopInSteel)
{
    const FShot Plywood = FireAt("RifleBullet", "PlywoodPlate");
    EXPECT_EQ(Plywood.Actor, Find("PlywoodPlate"));
    EXPECT_TRUE(Plywood.bPassedThrough) << "light wood and a doubled depth";
    const FShot Steel = FireAt("RifleBullet", "SteelPlate");
    EXPECT_EQ(Steel.Actor, Find("SteelPlate"));
    EXPECT_FALSE(Steel.bPassedThrough) << "dense steel and a halved depth";
    const FShot Tin = FireAt("RifleBullet", "TinPlate");
    // Only the hit is checked for tin; whether the bullet passes through is left open.
    EXPECT_EQ(Tin.Actor, Find("TinPlate"));
}

TEST_F(BulletRange, AShotgunFiresItsVolley)
{
    UClass* Pellet = UClass::FindClass(FName("ShotgunPellet"));
    ASSERT_NE(Pellet, nullptr);
    ALXBullet::Spawn(Pellet, Gun, nullptr, Gun->GetActorLocation(), FVector(1.f, 0.f, 0.f));
    int32 Pellets = 0;
    for (AActor* Actor : Loader.GetWorld()->GetActors())
    {
        // Counted before any tick, so these are the pellets of a single Spawn call.
        Pellets += Actor->GetClass() == Pellet ? 1 : 0;
    }
    EXPECT_EQ(Pellets, 9);
}
