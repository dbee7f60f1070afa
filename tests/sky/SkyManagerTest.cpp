// The sky manager's three calculations for content, its getter, and its neutral results.

#include "SkyManager.h"
#include "SkyManagerFunctionLibrary.h"
#include "TestWorld.h"
#include "TimeManager.h"
#include "object/Class.h"
#include "world/ActorIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Runs ASkyManager's three calculation calls on a spawned actor and checks the returned records,
// the outputs passed by reference and the actor's properties, mostly against the calculator the
// actor holds as Sky->Sky. The fixture wrappers unpack one FInputs into the long argument lists,
// so a test names only the fields it varies. Each call leaves its results in that calculator, so a
// test has to read it before the next call replaces them. The SkyManagerWorld tests build their
// own worlds instead and cover lookup, the time manager and reflection.
constexpr double RadToDeg = 57.29577791868205;

// The defaults are an instant of full moon at latitude and longitude 0 in universal time, and
// several tests rely on them. Designated initialisers keep every field they don't name, and have
// to follow the declaration order.
struct FInputs
{
    float Latitude = 0.f, Longitude = 0.f, TimeZone = 0.f;
    bool bDaylightSaving = false;
    int32 Year = 2020, Month = 10, Day = 31, Hours = 14, Minutes = 49, Seconds = 0;
};

/// The seven outputs of CalculateMoonAngle, in order.
struct FMoonOutputs
{
    float Ill = 0, Angle = 0, PhaseAngle = 0, PhaseShadowAngle = 0, BrightLimb = 0, Parallactic = 0, Sidereal = 0;
    // Compares the floats exactly, with no tolerance; a NaN in either operand makes them unequal.
    bool operator==(const FMoonOutputs&) const = default;
};

// Compares raw bytes, which is stricter than comparing fields: 0.0 and -0.0 differ, while NaNs
// with the same bits match.
bool SameRecord(const FEphemeris& A, const FEphemeris& B)
{
    return std::memcmp(&A, &B, sizeof(FEphemeris)) == 0;
}

class SkyManagerTest : public ::testing::Test
{
protected:
    FEphemeris Moon(const FInputs& In, FMoonOutputs& Out)
    {
        return Sky->CalculateMoonAngle(In.Latitude, In.Longitude, In.TimeZone, In.bDaylightSaving, In.Year, In.Month, In.Day, In.Hours, In.Minutes,
            In.Seconds, Out.Ill, Out.Angle, Out.PhaseAngle, Out.PhaseShadowAngle, Out.BrightLimb, Out.Parallactic, Out.Sidereal);
    }
    FEphemeris Sun(const FInputs& In)
    {
        return Sky->CalculateSunAngle(
            In.Latitude, In.Longitude, In.TimeZone, In.bDaylightSaving, In.Year, In.Month, In.Day, In.Hours, In.Minutes, In.Seconds);
    }
    FRotator SunMoon(const FInputs& In)
    {
        return Sky->CalculateSunMoonAngle(
            In.Latitude, In.Longitude, In.TimeZone, In.bDaylightSaving, In.Year, In.Month, In.Day, In.Hours, In.Minutes, In.Seconds);
    }

    FTestWorld World;
    // Has to stay below World, because members are initialised in declaration order and this
    // initialiser spawns into it.
    ASkyManager* Sky = World.Spawn<ASkyManager>();
};
} // namespace

TEST(SkyManagerWorld, GetterFindsButNeverCreates)
{
    FTestWorld World;
    // Counted before the lookup, so an actor created by the getter would show as a changed number.
    const int32 Actors = World->GetActors().Num();
    EXPECT_EQ(USkyManagerFunctionLibrary::GetSkyManager(World.Get()), nullptr);
    EXPECT_EQ(World->GetActors().Num(), Actors);
    EXPECT_EQ(USkyManagerFunctionLibrary::GetSkyManager(nullptr), nullptr);
    UObject* Orphan = NewObject<UObject>();
    EXPECT_EQ(USkyManagerFunctionLibrary::GetSkyManager(Orphan), nullptr);
    Orphan->MarkPendingKill();

    // With two managers present the getter has to return the one spawned first.
    ASkyManager* First = World.Spawn<ASkyManager>();
    World.Spawn<ASkyManager>();
    EXPECT_EQ(USkyManagerFunctionLibrary::GetSkyManager(World.Get()), First);
    EXPECT_EQ(USkyManagerFunctionLibrary::GetSkyManager(World.Get()), First); // finds, destroys nothing
    int32 SkyManagers = 0;
    for (TActorIterator<ASkyManager> It(World.Get()); It; ++It)
    {
        ++SkyManagers;
    }
    EXPECT_EQ(SkyManagers, 2);
}

TEST(SkyManagerWorld, BeginPlayMakesSureOfOneTimeManager)
{
    FTestWorld World;
    // Clears any time manager the world already has, so the one found below must come from
    // spawning the sky manager.
    for (TActorIterator<ATimeManager> It(World.Get()); It; ++It)
    {
        It->Destroy();
    }
    ASkyManager* Sky = World.Spawn<ASkyManager>();
    ASSERT_NE(Sky->TimeManager, nullptr);
    int32 TimeManagers = 0;
    for (TActorIterator<ATimeManager> It(World.Get()); It; ++It)
    {
        EXPECT_EQ(*It, Sky->TimeManager);
        ++TimeManagers;
    }
    EXPECT_EQ(TimeManagers, 1);
}

TEST(SkyManagerWorld, ReflectedInterface)
{
    UClass* Class = ASkyManager::StaticClass();
    EXPECT_STREQ(*Class->GetName(), "SkyManager");
    EXPECT_STREQ(*Class->GetPackage(), "/Script/SkyPlugin");
    // Adding or removing a reflected property on ASkyManager means changing this count.
    EXPECT_EQ(Class->GetOwnProperties().size(), 34u);
    for (const auto& Property : Class->GetOwnProperties())
    {
        EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly)) << *Property->GetName();
        EXPECT_FALSE(Property->HasAnyPropertyFlags(CPF_EditAnywhere)) << *Property->GetName();
    }
    for (const char* Name : {"CalculateMoonAngle", "CalculateSunAngle", "CalculateSunMoonAngle"})
    {
        EXPECT_NE(Class->FindFunctionByName(FName(Name)), nullptr) << Name;
    }
    EXPECT_STREQ(*FEphemeris::StaticStruct()->GetName(), "Ephemeris");
    // A default record is not all zeros, which matters to the invalid-date test, where it is the
    // expected result.
    EXPECT_EQ(FEphemeris().illuminationPhase, 100.f);
    EXPECT_NE(USkyManagerFunctionLibrary::StaticClass()->FindFunctionByName("GetSkyManager"), nullptr);
}

TEST_F(SkyManagerTest, FullAndNewMoonOutputs)
{
    FMoonOutputs Out;
    const FEphemeris Full = Moon(FInputs{}, Out); // 2020-10-31 14:49 UT at 0, 0
    EXPECT_NEAR(Sky->Sky.MoonAge, 14.7656, 5e-5);
    EXPECT_NEAR(Out.Ill, 1.f, 1e-6);
    // Stricter than the check on Ill: with Ill = (1 + cos(angle)) / 2, an angle of 0.01 degrees
    // already corresponds to a shortfall of only about 8e-9.
    EXPECT_NEAR(Out.PhaseAngle, 0.f, 0.01);
    EXPECT_GT(Full.illuminationPhase, 99.8f);

    // The year stays 2020 from the defaults.
    const FInputs NewMoon{.Month = 11, .Day = 15, .Hours = 5, .Minutes = 7};
    const FEphemeris New = Moon(NewMoon, Out);
    // This instant falls at the end of the cycle, so the age is close to a whole synodic month and
    // not to 0.
    EXPECT_NEAR(Sky->Sky.MoonAge, Sky->Sky.SynodicMonth, 1e-3);
    EXPECT_NEAR(Out.Ill, 0.f, 1e-6);
    EXPECT_NEAR(Out.PhaseAngle, 180.f, 0.01);
    EXPECT_LT(New.illuminationPhase, 0.1f);
}

TEST_F(SkyManagerTest, MoonOutputsAreConsistentAngles)
{
    // Minutes is set explicitly because the default is 49; the instant is 19:00 UT.
    const FInputs In{.Latitude = 47.37f, .Longitude = 8.54f, .TimeZone = 1.f, .Year = 2022, .Month = 2, .Day = 9, .Hours = 20, .Minutes = 0};
    FMoonOutputs Out;
    const FEphemeris Record = Moon(In, Out);
    // First quarter plus two days: the disc is lit on the side towards the sun.
    EXPECT_GT(Out.Ill, 0.5f);
    EXPECT_LT(Out.Ill, 0.9f);
    // Inverts the lit fraction: 0.75 gives acos(0.5), or 60 degrees, and 0.5 gives 90.
    EXPECT_NEAR(Out.PhaseAngle, std::acos(2.0 * Out.Ill - 1.0) * RadToDeg, 0.01);
    // A plain difference, not reduced to one turn: 10 minus 350 would be expected as -340.
    EXPECT_NEAR(Out.PhaseShadowAngle, Out.Parallactic - Out.BrightLimb, 1e-3);
    EXPECT_GE(Out.BrightLimb, 0.f);
    EXPECT_LE(Out.BrightLimb, 360.f);
    // Compared without wrapping, since LocalSiderealTime may exceed 360 degrees.
    EXPECT_NEAR(Out.Sidereal, Sky->Sky.LocalSiderealTime(Sky->Sky.JulianDate) * RadToDeg, 1e-2);
    EXPECT_TRUE(SameRecord(Record, Sky->Sky.MoonEphemeris));
}

TEST_F(SkyManagerTest, RepeatedCallsGiveIdenticalResults)
{
    const FInputs In{.Latitude = -33.9f, .Longitude = 18.4f, .TimeZone = 2.f};
    FMoonOutputs First, Second;
    const FEphemeris A = Moon(In, First);
    // Copied by value; a reference would follow the member through the second call and compare it
    // with itself.
    const FEphemeris SunA = Sky->Sky.SunEphemeris;
    const FEphemeris B = Moon(In, Second);
    EXPECT_TRUE(SameRecord(A, B));
    EXPECT_TRUE(SameRecord(SunA, Sky->Sky.SunEphemeris));
    EXPECT_EQ(First, Second);
}

TEST_F(SkyManagerTest, DaylightSavingFlagChangesNothing)
{
    // A July date, when a daylight hour would plausibly apply. As the flag has no effect, callers
    // must include that hour in TimeZone or Hours.
    const FInputs Off{.Latitude = 52.5f, .Longitude = 13.4f, .TimeZone = 2.f, .Month = 7};
    FInputs On = Off;
    On.bDaylightSaving = true;
    FMoonOutputs OutOff, OutOn;
    // The two calls may run in either order, which is harmless because each returns by value and
    // has its own outputs.
    EXPECT_TRUE(SameRecord(Moon(Off, OutOff), Moon(On, OutOn)));
    EXPECT_EQ(OutOff, OutOn);
    EXPECT_TRUE(SameRecord(Sun(Off), Sun(On)));
    EXPECT_EQ(SunMoon(Off), SunMoon(On));
}

TEST_F(SkyManagerTest, SunAngleIsTheSunRecord)
{
    const FInputs In{.Latitude = 31.23f, .Longitude = 121.47f, .TimeZone = 8.f, .Year = 2020, .Month = 6, .Day = 21, .Hours = 12, .Minutes = 0};
    const FEphemeris Record = Sun(In);
    EXPECT_TRUE(SameRecord(Record, Sky->Sky.SunEphemeris));
    EXPECT_NEAR(Record.elevation * RadToDeg, 82.16, 0.01);
    EXPECT_EQ(Record.illuminationPhase, 100.f);
    // The record holds the transit as a float, so the double is rounded the same way before the
    // exact comparison.
    EXPECT_EQ(Record.transit, static_cast<float>(Sky->Sky.SunEvents.Transit));
}

TEST_F(SkyManagerTest, SunMoonAngleWritesTheMoonProperties)
{
    // Non-zero markers, so the zeros expected below prove that the call wrote these four.
    Sky->LunarHRA = Sky->EcLongitude = Sky->EcLatitude = Sky->LunarAngularRadius = 7.f;
    Sky->SolarAltAngle = 3.f;
    const FInputs In{.Latitude = 40.7f, .Longitude = -74.f, .TimeZone = -5.f};
    const FRotator Direction = SunMoon(In);
    const FEphemeris& Moon = Sky->Sky.MoonEphemeris;
    // The rotator carries azimuth in Pitch and elevation in Yaw, both in degrees.
    EXPECT_FLOAT_EQ(Direction.Pitch, static_cast<float>(Moon.azimuth * RadToDeg));
    EXPECT_FLOAT_EQ(Direction.Yaw, static_cast<float>(Moon.elevation * RadToDeg));
    EXPECT_EQ(Direction.Roll, 0.f);
    EXPECT_EQ(Sky->LunarAltAngle, Direction.Yaw);
    EXPECT_EQ(Sky->LunarAzimuth, Direction.Pitch);
    EXPECT_FLOAT_EQ(Sky->LunarDeclination, static_cast<float>(Moon.declination * RadToDeg));
    EXPECT_FLOAT_EQ(Sky->LunarRightAsc, static_cast<float>(Moon.rightAscension * RadToDeg));
    // The record's distance is in astronomical units and the property in kilometres: 0.00269
    // becomes about 402,400.
    EXPECT_NEAR(Sky->EcDistance, Moon.distance * 149597870.691, 1.0);
    EXPECT_GT(Sky->EcDistance, 350000.f); // geocentric range widened by an Earth radius, km
    EXPECT_LT(Sky->EcDistance, 414000.f);
    EXPECT_EQ(Sky->LunarHRA, 0.f);
    EXPECT_EQ(Sky->EcLongitude, 0.f);
    EXPECT_EQ(Sky->EcLatitude, 0.f);
    EXPECT_EQ(Sky->LunarAngularRadius, 0.f);
    EXPECT_EQ(Sky->SolarAltAngle, 3.f); // not one of the nine
}

TEST_F(SkyManagerTest, InvalidDatesGiveNeutralResultsAndChangeNothing)
{
    FMoonOutputs Out;
    Moon(FInputs{}, Out); // a valid calculation first
    // A full copy taken after a valid calculation, so its fields hold real results that a rejected
    // call could visibly disturb.
    const FSkyCalculator Before = Sky->Sky;
    const float Altitude = Sky->LunarAltAngle = 12.f;

    // Starts each case from the valid defaults, so only the fields changed in the lambda can cause
    // the rejection.
    auto With = [](auto Change) {
        FInputs In;
        Change(In);
        return In;
    };
    const FInputs Cases[] = {
        With([](FInputs& I) { I.Month = 0; }),
        With([](FInputs& I) { I.Year = 0; }),
        With([](FInputs& I) { I.Day = 0; }),
        With([](FInputs& I) { I.Month = 13; }),
        With([](FInputs& I) {
            // 2020 is a leap year, so 30 is the first day that February lacks.
            I.Month = 2;
            I.Day = 30;
        }),
        With([](FInputs& I) {
            // 2021 is not a leap year, so 29 February does not exist.
            I.Year = 2021;
            I.Month = 2;
            I.Day = 29;
        }),
        With([](FInputs& I) { I.Hours = 24; }),
        With([](FInputs& I) { I.Minutes = -1; }),
        With([](FInputs& I) { I.Seconds = 60; }),
        With([](FInputs& I) { I.Year = 10000; }),
        With([](FInputs& I) {
            // A valid local date, but 03:49 at UT+5 is 22:49 UT on the day before, which falls in
            // year 0.
            I.Year = 1;
            I.Month = 1;
            I.Day = 1;
            I.Hours = 3;
            I.TimeZone = 5.f;
        }),
        With([](FInputs& I) {
            // The opposite end: 22:49 at UT-3 is 01:49 UT on the first day of year 10000.
            I.Year = 9999;
            I.Month = 12;
            I.Day = 31;
            I.Hours = 22;
            I.TimeZone = -3.f;
        }),
        With([](FInputs& I) { I.TimeZone = std::numeric_limits<float>::infinity(); }),
        With([](FInputs& I) { I.TimeZone = -3e38f; }),
    };
    for (const FInputs& In : Cases)
    {
        SCOPED_TRACE(testing::Message() << In.Year << "-" << In.Month << "-" << In.Day << " " << In.Hours << ":" << In.Minutes << ":" << In.Seconds
                                        << " zone " << In.TimeZone);
        // Seven distinct non-zero values, so clearing or swapping any output would be noticed.
        FMoonOutputs Untouched{1, 2, 3, 4, 5, 6, 7};
        FMoonOutputs Written = Untouched;
        EXPECT_TRUE(SameRecord(Moon(In, Written), FEphemeris()));
        EXPECT_EQ(Written, Untouched);
        EXPECT_TRUE(SameRecord(Sun(In), FEphemeris()));
        EXPECT_EQ(SunMoon(In), FRotator(0, 0, 0));
        // Checked after all three calls, so a stray write by any of them would show here or in the
        // calculator fields below.
        EXPECT_EQ(Sky->LunarAltAngle, Altitude);
        EXPECT_EQ(Sky->Sky.JulianDate, Before.JulianDate);
        EXPECT_EQ(Sky->Sky.JulianCenturies, Before.JulianCenturies);
        EXPECT_EQ(Sky->Sky.DeltaT, Before.DeltaT);
        EXPECT_EQ(Sky->Sky.ObserverLatitude, Before.ObserverLatitude);
        EXPECT_EQ(Sky->Sky.ObserverLongitude, Before.ObserverLongitude);
        EXPECT_EQ(Sky->Sky.MoonAge, Before.MoonAge);
        EXPECT_TRUE(SameRecord(Sky->Sky.SunEphemeris, Before.SunEphemeris));
        EXPECT_TRUE(SameRecord(Sky->Sky.MoonEphemeris, Before.MoonEphemeris));
    }
}

TEST_F(SkyManagerTest, NaNTimeZoneCountsAsUniversalTime)
{
    // NaN is accepted as zone 0, unlike the infinities, which are rejected as invalid input.
    FInputs Utc;
    const FInputs NaN{.TimeZone = std::numeric_limits<float>::quiet_NaN()};
    EXPECT_TRUE(SameRecord(Sun(Utc), Sun(NaN)));
}
