// The calendar clock: one manager per world, clamping, daylight saving, stepping,
// phases and the calendar helpers.

#include "TimeManager.h"
#include "TestWorld.h"
#include "TimeManagerFunctionLibrary.h"
#include "TimePluginModule.h"
#include "core/PlatformTime.h"
#include "object/Class.h"
#include "world/ActorIterator.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// Destroyed managers do not show up here: the getter test below counts one after two others were
// destroyed.
std::vector<ATimeManager*> TimeManagersOf(UWorld* World)
{
    std::vector<ATimeManager*> Managers;
    for (TActorIterator<ATimeManager> It(World); It; ++It)
    {
        Managers.push_back(*It);
    }
    return Managers;
}

// Stores the values as given, without clamping or carrying, so tests can hand impossible dates
// such as 30 February, 25:61 to the clock. Left-out time fields mean midnight.
FTimeDate Date(int32 Year, int32 Month, int32 Day, int32 Hour = 0, int32 Minute = 0, int32 Second = 0, int32 Millisecond = 0)
{
    FTimeDate Time;
    Time.Year = Year;
    Time.Month = Month;
    Time.Day = Day;
    Time.Hour = Hour;
    Time.Minute = Minute;
    Time.Second = Second;
    Time.Millisecond = Millisecond;
    return Time;
}

// Uses EXPECT rather than ASSERT, so one failure still shows every field that differs.
void ExpectFields(const FTimeDate& Time, const FTimeDate& Expected)
{
    EXPECT_EQ(Time.Year, Expected.Year);
    EXPECT_EQ(Time.Month, Expected.Month);
    EXPECT_EQ(Time.Day, Expected.Day);
    EXPECT_EQ(Time.Hour, Expected.Hour);
    EXPECT_EQ(Time.Minute, Expected.Minute);
    EXPECT_EQ(Time.Second, Expected.Second);
    EXPECT_EQ(Time.Millisecond, Expected.Millisecond);
}

/// A world at play with its time manager.
class TimeManagerTest : public ::testing::Test
{
protected:
    // Must stay declared before Clock, whose initialiser uses it. Both are built anew for each
    // test, so settings changed on the clock do not leak into the next one.
    FTestWorld World;
    ATimeManager* Clock = UTimeManagerFunctionLibrary::GetTimeManager(World.Get());
};
} // namespace

TEST(TimeManagerWorld, EveryInitialisedWorldHoldsExactlyOneAtTheOrigin)
{
    // The manager does not depend on the kind of world. Without any settings the clock starts at
    // 10:00 on 1 January 2020.
    for (EWorldType::Type Type : {EWorldType::Game, EWorldType::PIE, EWorldType::Editor})
    {
        FTestWorld World(Type);
        const std::vector<ATimeManager*> Managers = TimeManagersOf(World.Get());
        ASSERT_EQ(Managers.size(), 1u);
        EXPECT_EQ(Managers[0]->GetActorLocation(), FVector(0, 0, 0));
        EXPECT_TRUE(Managers[0]->bTimeInitialized); // began play with the world
        ExpectFields(Managers[0]->CurrentLocalTime, Date(2020, 1, 1, 10));
    }
}

TEST(TimeManagerWorld, ALevelWithThreeManagersKeepsTheFirst)
{
    // Passing false skips InitWorld as well as BeginPlay, so the three managers are already there
    // when InitWorld runs, like actors loaded with a level. It must then neither add a fourth nor
    // keep a later one.
    FTestWorld World(EWorldType::Game, false);
    ATimeManager* First = World.Spawn<ATimeManager>();
    World.Spawn<ATimeManager>();
    World.Spawn<ATimeManager>();
    World->InitWorld();
    const std::vector<ATimeManager*> Managers = TimeManagersOf(World.Get());
    ASSERT_EQ(Managers.size(), 1u);
    EXPECT_EQ(Managers[0], First);
}

TEST(TimeManagerWorld, GetterDestroysLaterExtrasAndRespawnsAMissingOne)
{
    FTestWorld World;
    ATimeManager* First = UTimeManagerFunctionLibrary::GetTimeManager(World.Get());
    ASSERT_NE(First, nullptr);
    ATimeManager* Extra = World.Spawn<ATimeManager>();
    EXPECT_EQ(TimeManagersOf(World.Get()).size(), 2u); // extras survive until the next getter
    EXPECT_EQ(UTimeManagerFunctionLibrary::GetTimeManager(World.Get()), First);
    EXPECT_TRUE(Extra->IsPendingKill());

    First->Destroy();
    // The context is the manager just destroyed, which still leads to its world; a caller holding
    // a stale manager can therefore get the new one.
    ATimeManager* Respawned = UTimeManagerFunctionLibrary::GetTimeManager(First);
    ASSERT_NE(Respawned, nullptr);
    EXPECT_NE(Respawned, First);
    EXPECT_EQ(Respawned->GetActorLocation(), FVector(0, 0, 0));
    EXPECT_TRUE(Respawned->bTimeInitialized); // spawned during play, so it began play inside the spawn
    EXPECT_EQ(UTimeManagerFunctionLibrary::GetTimeManager(World.Get()), Respawned);
    EXPECT_EQ(TimeManagersOf(World.Get()).size(), 1u);
}

TEST(TimeManagerWorld, NoContextOrNoWorldGivesNullAndTouchesNothing)
{
    FTestWorld World;
    // Comparing the count of all actors would reveal a manager spawned by a call that returned
    // null.
    const size_t ActorsBefore = World->GetActors().Num();
    EXPECT_EQ(UTimeManagerFunctionLibrary::GetTimeManager(nullptr), nullptr);
    // A bare object belongs to no world, so the getter has nowhere to look or spawn.
    UObject* Orphan = NewObject<UObject>();
    EXPECT_EQ(UTimeManagerFunctionLibrary::GetTimeManager(Orphan), nullptr);
    EXPECT_EQ(static_cast<size_t>(World->GetActors().Num()), ActorsBefore);
    Orphan->MarkPendingKill();
}

TEST(TimeManagerWorld, ShutdownUnsubscribesAndStartupSubscribesAgain)
{
    FTimePluginModule& Module = FModuleManager::Get().LoadModuleChecked<FTimePluginModule>("TimePlugin");
    // The module is shared by the whole test binary. It has to be started again below, or later
    // worlds would be initialised without a manager.
    Module.ShutdownModule();
    {
        FTestWorld World;
        EXPECT_TRUE(TimeManagersOf(World.Get()).empty());
    }
    Module.StartupModule();
    FTestWorld World;
    EXPECT_EQ(TimeManagersOf(World.Get()).size(), 1u);
}

// Members are looked up by name at run time. One that is not registered for reflection still
// compiles and would be noticed here; the streamed name tells which.
TEST(TimeManagerWorld, ReflectedInterface)
{
    UClass* Class = ATimeManager::StaticClass();
    EXPECT_STREQ(*Class->GetName(), "TimeManager");
    EXPECT_STREQ(*Class->GetPackage(), "/Script/TimePlugin");
    for (const char* Name : {"bUseSystemTime", "bAutoTick", "bFreezeTime", "CurrentLocalTime", "Latitude", "Longitude", "OffsetUTC",
             "bAllowDaylightSavings", "TimeScaleMultiplier", "OffsetDST", "DayOfYear", "bDaylightSavingsActive", "LSTM"})
    {
        EXPECT_NE(Class->FindPropertyByName(FName(Name)), nullptr) << Name;
    }
    for (const char* Name : {"GetDayOfYear", "GetDayPhase", "GetDaysInMonth", "GetDaysInYear", "GetElapsedDayInMinutes", "GetYearPhase",
             "IncrementTime", "InitializeTime", "IsLeapYear", "SetCurrentLocalTime"})
    {
        EXPECT_NE(Class->FindFunctionByName(FName(Name)), nullptr) << Name;
    }
    EXPECT_STREQ(*FTimeDate::StaticStruct()->GetName(), "TimeDate");
    EXPECT_NE(UTimeManagerFunctionLibrary::StaticClass()->FindFunctionByName("GetTimeManager"), nullptr);
}

// The world is neither initialised nor begun, so the clock never gets a time. An hour's step is
// then ignored, leaving the date at tick 0, and all three phase getters return 0 instead of
// computing from an unset date.
TEST(TimeManagerClock, UninitialisedClockDoesNotRun)
{
    FTestWorld World(EWorldType::Game, false);
    ATimeManager* Clock = World.Spawn<ATimeManager>();
    ASSERT_NE(Clock, nullptr);
    EXPECT_FALSE(Clock->bTimeInitialized);
    Clock->IncrementTime(3600.f);
    EXPECT_EQ(Clock->CurrentDateTime.GetTicks(), 0);
    EXPECT_EQ(Clock->GetDayPhase(), 0.f);
    EXPECT_EQ(Clock->GetElapsedDayInMinutes(), 0.f);
    EXPECT_EQ(Clock->GetYearPhase(), 0.f);
}

TEST(TimeManagerClock, BeginPlayReadsTheWallClockWhenAsked)
{
    // The override has to be in place before BeginPlay, which reads the clock, and bUseSystemTime
    // has to be set between the spawn and that call. Clearing it afterwards gives later tests the
    // real clock back.
    FPlatformTime::SetClockOverride([] { return FDateTime(2031, 7, 4, 16, 20, 5, 250); });
    FTestWorld World(EWorldType::Game, false);
    ATimeManager* Clock = World.Spawn<ATimeManager>();
    Clock->bUseSystemTime = true;
    World->InitWorld();
    World->BeginPlay();
    FPlatformTime::ClearClockOverride();
    ExpectFields(Clock->CurrentLocalTime, Date(2031, 7, 4, 16, 20, 5, 250));
    EXPECT_EQ(Clock->CurrentDateTime, FDateTime(2031, 7, 4, 16, 20, 5, 250));
}

TEST_F(TimeManagerTest, InitializeTimeClampsEveryField)
{
    struct FCase
    {
        FTimeDate In;
        FTimeDate Out;
    };
    // Fields are clamped one by one and nothing carries over: hour 25 becomes 23, not 01:00 of the
    // next day. The day limit comes from the month and year after clamping, so 2021-02-30 gives
    // the 28th, 2020-02-31 the 29th, and month 13 with day 40 gives 31 December.
    const FCase Cases[] = {
        {Date(2021, 2, 30, 25, 61, -5, 1500), Date(2021, 2, 28, 23, 59, 0, 999)},
        {Date(0, 0, 0), Date(1, 1, 1)},
        {Date(10000, 13, 40, -1, -1, 60, -1), Date(9999, 12, 31, 0, 0, 59, 0)},
        {Date(2020, 2, 31, 12), Date(2020, 2, 29, 12)},
    };
    for (const FCase& Case : Cases)
    {
        Clock->InitializeTime(Case.In);
        ExpectFields(Clock->CurrentLocalTime, Case.Out);
        const FTimeDate& O = Case.Out;
        EXPECT_EQ(Clock->CurrentDateTime, FDateTime(O.Year, O.Month, O.Day, O.Hour, O.Minute, O.Second, O.Millisecond));
    }
}

TEST_F(TimeManagerTest, InitializeTimeClampsZoneAndPlace)
{
    // LSTM is 15 degrees per hour of the clamped offset: 14 becomes 12 and gives 180, where the
    // raw value would give 210. Likewise -5 gives -75.
    Clock->OffsetUTC = 14;
    Clock->Latitude = 100.f;
    Clock->Longitude = -200.f;
    Clock->InitializeTime(Date(2021, 6, 1));
    EXPECT_EQ(Clock->OffsetUTC, 12);
    EXPECT_EQ(Clock->LSTM, 180);
    EXPECT_EQ(Clock->Latitude, 90.f);
    EXPECT_EQ(Clock->Longitude, -180.f);
    Clock->OffsetUTC = -5;
    Clock->InitializeTime(Date(2021, 6, 1));
    EXPECT_EQ(Clock->LSTM, -75);
}

TEST_F(TimeManagerTest, DaylightSavingWindowIsSetInsideAndClearedOutside)
{
    Clock->bAllowDaylightSavings = true;
    struct FCase
    {
        FTimeDate Day;
        int32 DayOfYear;
        bool bActive;
    };
    // The window follows the calendar date, so its day numbers move by one in a leap year. Day 79
    // is 20 March in 2021, inside, but 19 March in 2020, outside; day 265 is 22 September in 2021,
    // outside, but 21 September in 2020, inside.
    const FCase Cases[] = {
        {Date(2021, 3, 20), 79, true},
        {Date(2020, 3, 20), 80, true},
        {Date(2020, 3, 19), 79, false},
        {Date(2021, 9, 22), 265, false},
        {Date(2020, 9, 21), 265, true},
        {Date(2021, 1, 15), 15, false},
    };
    for (const FCase& Case : Cases)
    {
        Clock->InitializeTime(Date(2021, 6, 1)); // inside the window first, so an outside date must clear it
        Clock->InitializeTime(Case.Day);
        EXPECT_EQ(Clock->DayOfYear, Case.DayOfYear);
        EXPECT_EQ(Clock->bDaylightSavingsActive, Case.bActive) << Case.DayOfYear;
        EXPECT_EQ(Clock->OffsetDST, Case.bActive ? 1 : 0);
    }
}

// IncrementTime updates the flag when the day changes, while OffsetDST is worked out in
// InitializeTime. The flag also does not depend on bAllowDaylightSavings: it turns true on day 79
// with savings disallowed, and the offset stays 0.
TEST_F(TimeManagerTest, TickingAcrossTheWindowChangesTheFlagButNotTheOffset)
{
    Clock->bAllowDaylightSavings = false;
    Clock->InitializeTime(Date(2021, 3, 19, 23, 59, 30));
    EXPECT_FALSE(Clock->bDaylightSavingsActive);
    Clock->IncrementTime(60.f);
    EXPECT_EQ(Clock->DayOfYear, 79);
    EXPECT_TRUE(Clock->bDaylightSavingsActive);
    EXPECT_EQ(Clock->OffsetDST, 0);

    Clock->bAllowDaylightSavings = true;
    Clock->InitializeTime(Date(2021, 9, 21, 23, 59, 30));
    EXPECT_EQ(Clock->OffsetDST, 1);
    Clock->IncrementTime(60.f);
    EXPECT_FALSE(Clock->bDaylightSavingsActive); // day 265: outside again
    EXPECT_EQ(Clock->OffsetDST, 1);              // until the next initialisation
}

// One second at scale 60 is a full minute, taking 23:59:10 on 31 December to 00:00:10 on 1
// January, so every field from the minute up to the year has to roll over and the day of the year
// restarts at 1. Stepping back 20 s then has to undo all of that.
TEST_F(TimeManagerTest, IncrementTimeScalesAndRefreshesTheFields)
{
    Clock->TimeScaleMultiplier = 60.f;
    Clock->InitializeTime(Date(2021, 12, 31, 23, 59, 10));
    const FDateTime Start = Clock->CurrentDateTime;
    Clock->IncrementTime(1.f);
    EXPECT_EQ((Clock->CurrentDateTime - Start).GetTicks(), ETimespan::TicksPerMinute);
    ExpectFields(Clock->CurrentLocalTime, Date(2022, 1, 1, 0, 0, 10));
    EXPECT_EQ(Clock->DayOfYear, 1);

    // Backwards with a negative scale.
    Clock->TimeScaleMultiplier = -1.f;
    Clock->IncrementTime(20.f);
    ExpectFields(Clock->CurrentLocalTime, Date(2021, 12, 31, 23, 59, 50));
    EXPECT_EQ(Clock->DayOfYear, 365);
}

// Pins the arithmetic to the exact tick. The same float step multiplied in double precision would
// come to about 240000013 ticks and fail here, although the seconds field would look the same.
TEST_F(TimeManagerTest, IncrementTimeRoundsTheSinglePrecisionStepToTheNearestTick)
{
    Clock->InitializeTime(Date(2021, 5, 5, 12));
    const FDateTime Start = Clock->CurrentDateTime;
    Clock->TimeScaleMultiplier = 1440.f;
    Clock->IncrementTime(1.f / 60.f);
    // float(1/60) = 0.0166666675; x 1440 = 24.0000019 and x 1e7 = 240000016 in single precision;
    // + 0.5 stays 240000016 (float spacing 16 there), floored: 240000016 ticks, not the 240000000
    // of exact arithmetic.
    EXPECT_EQ((Clock->CurrentDateTime - Start).GetTicks(), 240000016);
    EXPECT_EQ(Clock->CurrentLocalTime.Second, 24);
}

TEST_F(TimeManagerTest, AMonthStepToTheSameDayKeepsTheDayOfYear)
{
    Clock->InitializeTime(Date(2021, 2, 10, 12));
    EXPECT_EQ(Clock->DayOfYear, 41);
    // 28 days are 2419200 s, or about 2.4e13 ticks, where neighbouring floats lie some 0.2 s
    // apart. The result can miss noon slightly, so just the month and day are compared. The day
    // number 41 is 31 + 10, from February.
    Clock->IncrementTime(28.f * 86400.f); // to 2021-03-10, within a fraction of a second of noon
    EXPECT_EQ(Clock->CurrentLocalTime.Month, 3);
    EXPECT_EQ(Clock->CurrentLocalTime.Day, 10);
    EXPECT_EQ(Clock->DayOfYear, 41); // the day-change test compares only the day of the month
}

// Not-a-number leaves the time as it was. A step too large for the tick count stops at the largest
// int64, which lies beyond the calendar, so the fields show its last millisecond instead: ticks
// and fields need not agree out there.
TEST_F(TimeManagerTest, NonFiniteOrHugeStepsNeverFault)
{
    Clock->InitializeTime(Date(2021, 5, 5, 12));
    const FDateTime Start = Clock->CurrentDateTime;
    Clock->IncrementTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Clock->CurrentDateTime, Start);
    Clock->TimeScaleMultiplier = 1e30f;
    Clock->IncrementTime(1.f);
    EXPECT_EQ(Clock->CurrentDateTime.GetTicks(), std::numeric_limits<int64>::max());
    ExpectFields(Clock->CurrentLocalTime, Date(9999, 12, 31, 23, 59, 59, 999));
    // The scale is still 1e30, so the step stays minus infinity and takes the clock from the far
    // end to before year 1.
    Clock->IncrementTime(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(Clock->CurrentLocalTime.Year, 1);
    // Before the calendar the phases read its first midnight, as the fields do.
    EXPECT_EQ(Clock->GetElapsedDayInMinutes(), 0.f);
    EXPECT_EQ(Clock->GetDayPhase(), 0.f);
    EXPECT_EQ(Clock->GetYearPhase(), 365.f);
}

// Half a second at scale 2 is one second. The second tick of the world must leave the clock alone;
// IncrementTime is the way to move it by hand.
TEST_F(TimeManagerTest, TickAdvancesOnlyWithAutoTick)
{
    Clock->TimeScaleMultiplier = 2.f;
    Clock->InitializeTime(Date(2021, 5, 5, 12));
    World.Tick(0.5f);
    EXPECT_EQ(Clock->CurrentLocalTime.Second, 1);
    Clock->bAutoTick = false;
    World.Tick(0.5f);
    EXPECT_EQ(Clock->CurrentLocalTime.Second, 1);
}

// The day phase is the elapsed share of the day, 18 / 24 = 0.75, and the elapsed minutes include
// seconds as a fraction: 6 x 60 + 30 + 0.5 = 390.5. The year phase is the length of the year
// divided by the day of the year plus the day phase, so it falls from 365 / 1 at the start of 2021
// to 365 / 365.5 at noon on its last day.
TEST_F(TimeManagerTest, DayAndYearPhases)
{
    Clock->InitializeTime(Date(2021, 6, 1, 18));
    EXPECT_FLOAT_EQ(Clock->GetDayPhase(), 0.75f);
    EXPECT_FLOAT_EQ(Clock->GetElapsedDayInMinutes(), 1080.f);
    Clock->InitializeTime(Date(2021, 6, 1, 6, 30, 30));
    EXPECT_FLOAT_EQ(Clock->GetElapsedDayInMinutes(), 390.5f);
    Clock->InitializeTime(Date(2021, 1, 1));
    EXPECT_EQ(Clock->GetDayPhase(), 0.f);
    EXPECT_EQ(Clock->GetElapsedDayInMinutes(), 0.f);
    EXPECT_FLOAT_EQ(Clock->GetYearPhase(), 365.f);
    Clock->InitializeTime(Date(2021, 12, 31, 12));
    EXPECT_FLOAT_EQ(Clock->GetYearPhase(), 365.f / 365.5f);
    Clock->InitializeTime(Date(2020, 1, 1));
    EXPECT_FLOAT_EQ(Clock->GetYearPhase(), 366.f);
}

TEST_F(TimeManagerTest, SetCurrentLocalTimeSplitsMinutesAndKeepsTheDate)
{
    Clock->InitializeTime(Date(2021, 8, 9, 1, 2, 3));
    struct FCase
    {
        float Minutes;
        int32 Hour;
        int32 Minute;
        int32 Second;
    };
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // 630.5 minutes are 10 h, 30 min and half a minute, or 30 s. The hour is clamped on its own:
    // 1500 minutes would be 25 h and give 23:00:00, with no move to the next day. -30 gives
    // 00:30:00 rather than 23:30 of the day before, and not-a-number gives midnight.
    const FCase Cases[] = {
        {630.5f, 10, 30, 30}, {1500.f, 23, 0, 0}, {-30.f, 0, 30, 0}, {0.f, 0, 0, 0}, {NaN, 0, 0, 0}, {1e30f, 23, 0, 0},
        {-1e30f, 0, 0, 0}, // no fault for values beyond any clock
    };
    // The cases run on one clock without resetting it, so a date moved by any of them would show
    // in those that follow.
    for (const FCase& Case : Cases)
    {
        Clock->SetCurrentLocalTime(Case.Minutes);
        EXPECT_EQ(Clock->CurrentLocalTime.Year, 2021);
        EXPECT_EQ(Clock->CurrentLocalTime.Month, 8);
        EXPECT_EQ(Clock->CurrentLocalTime.Day, 9);
        EXPECT_EQ(Clock->CurrentLocalTime.Hour, Case.Hour) << Case.Minutes;
        EXPECT_EQ(Clock->CurrentLocalTime.Minute, Case.Minute) << Case.Minutes;
        EXPECT_EQ(Clock->CurrentLocalTime.Second, Case.Second) << Case.Minutes;
    }
}

TEST(TimeManagerCalendar, LeapYearsAndMonthLengths)
{
    // These helpers work from their arguments alone, so the class default object will do and no
    // world is needed.
    ATimeManager* Clock = ATimeManager::StaticClass()->GetDefaultObject<ATimeManager>();
    struct FLeap
    {
        int32 Year;
        bool bLeap;
    };
    // The rule holds below year 0 too: -4 and -400 are leap years and -100 is not, since the
    // remainder of an exact multiple is 0 for negative numbers as well.
    for (const FLeap& Case :
        {FLeap{2000, true}, FLeap{1900, false}, FLeap{2024, true}, FLeap{2023, false}, FLeap{-4, true}, FLeap{-100, false}, FLeap{-400, true}})
    {
        EXPECT_EQ(Clock->IsLeapYear(Case.Year), Case.bLeap) << Case.Year;
        EXPECT_EQ(Clock->GetDaysInYear(Case.Year), Case.bLeap ? 366 : 365) << Case.Year;
    }
    EXPECT_EQ(Clock->GetDaysInYear(2100), 365);
    EXPECT_EQ(Clock->GetDaysInMonth(2020, 2), 29);
    EXPECT_EQ(Clock->GetDaysInMonth(2021, 2), 28);
    EXPECT_EQ(Clock->GetDaysInMonth(2021, 4), 30);
    EXPECT_EQ(Clock->GetDaysInMonth(2021, 12), 31);
    // A month outside 1 to 12 gives 0 days, even at the extreme of int32, so a caller can tell it
    // from a real month.
    for (int32 Month : {0, 13, -1, std::numeric_limits<int32>::max()})
    {
        EXPECT_EQ(Clock->GetDaysInMonth(2021, Month), 0) << Month;
    }
}

TEST(TimeManagerCalendar, DayOfYearOfValidAndInvalidDates)
{
    ATimeManager* Clock = ATimeManager::StaticClass()->GetDefaultObject<ATimeManager>();
    EXPECT_EQ(Clock->GetDayOfYear(Date(2021, 1, 1)), 1);
    EXPECT_EQ(Clock->GetDayOfYear(Date(2020, 12, 31, 23, 59, 59, 999)), 366);
    // 31 + 28 + 1 = 60; in a leap year it would be 61.
    EXPECT_EQ(Clock->GetDayOfYear(Date(2021, 3, 1)), 60);
    // Here invalid dates are refused, not clamped as in InitializeTime: 29 February 2021 gives 0,
    // which no real date has. Each entry breaks a single field, mostly by one step past its limit,
    // so a missing range check shows up by itself.
    for (const FTimeDate& Invalid :
        {Date(2021, 2, 29), Date(2021, 13, 1), Date(2021, 0, 1), Date(0, 1, 1), Date(10000, 1, 1), Date(2021, 4, 31), Date(2021, 1, 1, 24),
            Date(2021, 1, 1, 0, 60), Date(2021, 1, 1, 0, 0, 60), Date(2021, 1, 1, 0, 0, 0, 1000), Date(2021, 1, 1, 0, 0, 0, -1)})
    {
        EXPECT_EQ(Clock->GetDayOfYear(Invalid), 0);
    }
}
