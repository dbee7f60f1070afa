// The barrel's ammunition: chambering in cycle and consume mode, the events it raises, the
// commands that load, clear and replace it, and what it reports.

#include "BarrelTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Two different classes, so a test can tell by identity which entry of the list a load took.
UClass* const A = ABarrelTestRound::StaticClass();
UClass* const B = ABarrelTestRoundB::StaticClass();

/// Chambers and clears N times, returning what each load put in the chamber.
std::vector<UClass*> Loads(ULXBarrel& Barrel, int32 N)
{
    std::vector<UClass*> Out;
    for (int32 I = 0; I < N; ++I)
    {
        // Stands in for the shot that would empty the chamber. Each pass then starts from null, so
        // a null in the result means that this load found nothing and not that an older round was
        // left.
        Barrel.ChamberedBullet = nullptr;
        Barrel.NextBullet();
        Out.push_back(Barrel.ChamberedBullet.Get());
    }
    return Out;
}
} // namespace

TEST(BarrelAmmo, ChamberingOrderByMode)
{
    struct FCase
    {
        const char* Name;
        bool bCycle;
        bool bUnlimited;
        int32 Count;
        int32 Pos;
        // The length of this list also sets how many loads the case runs, so a null at its end is
        // one more attempt on spent ammunition.
        std::vector<UClass*> Expected; // null: nothing chambered
        int32 Depleted;
        int32 PosAfter;
        int32 CountAfter;
        int32 AmmoLeft;
    };
    // The position is the index of the next entry and wraps when it is read, not when it moves on.
    // With two entries, 2, 5 and -1 all start over at A and leave 1; the last case then loads B
    // and ends at 2, not at 0.
    const FCase Cases[] = {
        {"consume", false, true, 0, 0, {A, B, nullptr}, 1, 0, 0, 0},
        {"cycle, unlimited", true, true, 0, 0, {A, B, A, B, A}, 0, 1, 0, 2},
        {"cycle, three left", true, false, 3, 0, {A, B, A, nullptr, nullptr}, 2, 1, 0, 2},
        {"position past the end", true, true, 0, 5, {A}, 0, 1, 0, 2},
        {"negative position", true, true, 0, -1, {A}, 0, 1, 0, 2},
        {"position at the end", true, true, 0, 2, {A, B}, 0, 2, 0, 2},
    };
    for (const FCase& Case : Cases)
    {
        FBarrelRig Rig;
        ULXBarrel& Barrel = *Rig.Barrel;
        Barrel.Ammo = {A, B};
        Barrel.CycleAmmo = Case.bCycle;
        Barrel.CycleAmmoUnlimited = Case.bUnlimited;
        Barrel.CycleAmmoCount = Case.Count;
        Barrel.CycleAmmoPos = Case.Pos;
        // The loads call the barrel directly, so no tick, fire rate or trigger takes part in the
        // order.
        EXPECT_EQ(Loads(Barrel, static_cast<int32>(Case.Expected.size())), Case.Expected) << Case.Name;
        // Failed loads raise no ready event. The case with three left expects five results, two of
        // them null, and so three ready events and two depletions.
        const int32 Loaded = static_cast<int32>(std::count_if(Case.Expected.begin(), Case.Expected.end(), [](UClass* C) { return C; }));
        EXPECT_EQ(Rig.Ready, Loaded) << Case.Name;
        EXPECT_EQ(Rig.Depleted, Case.Depleted) << Case.Name;
        EXPECT_EQ(Barrel.CycleAmmoPos, Case.PosAfter) << Case.Name;
        EXPECT_EQ(Barrel.CycleAmmoCount, Case.CountAfter) << Case.Name;
        EXPECT_EQ(Barrel.Ammo.Num(), Case.AmmoLeft) << Case.Name;
    }
}

TEST(BarrelAmmo, ConsumedListRunsDryThroughTheFireLoop)
{
    FBarrelRig Rig;
    Rig.Barrel->CycleAmmo = false;
    Rig.Barrel->Ammo = {A, B};
    // The interval is 0.1 s against ticks of 0.05 s: A leaves on the first tick, B two ticks
    // later, and once B's interval is over the remaining ticks find nothing to load.
    Rig.Barrel->FireRateMin = Rig.Barrel->FireRateMax = 10.f;
    Rig.Barrel->Shoot(true);
    Rig.Tick(0.05f, 10);
    ASSERT_EQ(ABarrelTestRound::Flights.size(), 2u);
    EXPECT_EQ(ABarrelTestRound::Flights[0].Class, A);
    EXPECT_EQ(ABarrelTestRound::Flights[1].Class, B);
    EXPECT_EQ(Rig.Ready, 2);
    // Each pass with the interval over tries to load and finds the list empty.
    EXPECT_GE(Rig.Depleted, 5);
    EXPECT_EQ(Rig.Barrel->GetAmmoCount(true), 0);
}

TEST(BarrelAmmo, NoDepletionWhileARoundIsChambered)
{
    // The last round waits for the trigger with the list spent; each tick tries to load.
    for (const bool bCycle : {false, true})
    {
        FBarrelRig Rig;
        Rig.Barrel->CycleAmmo = bCycle;
        Rig.Barrel->CycleAmmoUnlimited = false;
        // One load is available in both modes: the single entry when consuming, the count of one
        // when cycling, where the entry itself stays in the list.
        Rig.Barrel->CycleAmmoCount = 1;
        Rig.Barrel->Ammo = {A};
        Rig.Tick(0.05f, 10);
        EXPECT_EQ(Rig.Ready, 1) << bCycle;
        EXPECT_EQ(Rig.Depleted, 0) << bCycle;
        Rig.Barrel->Shoot(true);
        // The rig's interval is one second here, so a tick of 1.5 s fires the round and still has
        // time to end the interval and try the next load.
        Rig.Tick(1.5f);
        EXPECT_EQ(Rig.Shots, 1) << bCycle;
        EXPECT_GE(Rig.Depleted, 1) << bCycle; // empty now
    }
}

TEST(BarrelAmmo, AnEntryWithoutAClassIsChamberedButNeverFires)
{
    FBarrelRig Rig;
    Rig.Barrel->CycleAmmo = false;
    // Once loaded, a null entry leaves the chamber reading as empty, so the next tick loads again
    // instead of waiting for a shot.
    Rig.Barrel->Ammo = {nullptr, A};
    Rig.Barrel->Shoot(true);
    Rig.Tick(0.05f, 2);
    EXPECT_EQ(Rig.Ready, 2); // the empty entry, then A at the next tick
    EXPECT_EQ(Rig.Shots, 1);
    EXPECT_EQ(ABarrelTestRound::Flights.back().Class, A);
}

TEST(BarrelAmmo, GetAmmoAndItsCount)
{
    FBarrelRig Rig;
    ULXBarrel& Barrel = *Rig.Barrel;
    Barrel.Ammo = {A, A};
    Barrel.ChamberedBullet = B;
    EXPECT_EQ(Barrel.GetAmmo(true), (TArray<TSubclassOf<ALXBullet>>{B, A, A}));
    EXPECT_EQ(Barrel.GetAmmo(false), (TArray<TSubclassOf<ALXBullet>>{A, A}));

    Barrel.CycleAmmoCount = 3; // cycle mode reports the count, limited or not
    EXPECT_EQ(Barrel.GetAmmoCount(true), 4);
    EXPECT_EQ(Barrel.GetAmmoCount(false), 3);
    // Consuming, the barrel counts the list instead: two entries and the chambered round make
    // three, and two remain once the chamber is empty.
    Barrel.CycleAmmo = false;
    EXPECT_EQ(Barrel.GetAmmoCount(true), 3);
    Barrel.ChamberedBullet = nullptr;
    EXPECT_EQ(Barrel.GetAmmoCount(true), 2);
    EXPECT_EQ(Barrel.GetAmmo(true), (TArray<TSubclassOf<ALXBullet>>{A, A}));
}

TEST(BarrelAmmo, UnloadEmptiesTheChamberAndManualChargeHoldsItEmpty)
{
    for (const bool bManual : {false, true})
    {
        FBarrelRig Rig;
        Rig.Barrel->CycleAmmo = false;
        Rig.Barrel->Ammo = {A, B, A};
        Rig.Tick(0.05f);
        ASSERT_EQ(Rig.Barrel->ChamberedBullet.Get(), A);
        // With the flag set the barrel waits for Charge; without it the next tick loads B by
        // itself.
        Rig.Barrel->UnloadChambered(bManual);
        EXPECT_EQ(Rig.Barrel->ChamberedBullet.Get(), nullptr);
        Rig.Tick(0.05f, 3);
        // The round is discarded, not put back: the next load takes a further entry.
        EXPECT_EQ(Rig.Barrel->ChamberedBullet.Get(), bManual ? nullptr : B) << bManual;
        EXPECT_EQ(Rig.Barrel->Ammo.Num(), bManual ? 2 : 1) << bManual;
        // After a manual unload this is what lets B in. In the other pass B is already chambered
        // and stays, so both end alike.
        Rig.Barrel->Charge();
        Rig.Tick(0.05f);
        EXPECT_EQ(Rig.Barrel->ChamberedBullet.Get(), B) << bManual;
    }
}

TEST(BarrelAmmo, SetAmmoReplacesTheListAndAppliesItsOptions)
{
    FBarrelRig Rig;
    ULXBarrel& Barrel = *Rig.Barrel;
    // In burst mode a pull sets BurstRemaining, so the checks below can tell a dropped trigger
    // from one that was kept.
    Barrel.FireMode = EFireMode::FM_Burst;
    Barrel.Ammo = {B, B};
    Barrel.CycleAmmoPos = 1;
    Barrel.Shoot(true);
    Barrel.ChamberedBullet = B;
    // The two calls pass opposite flags. This one empties the chamber, ends the pull with its
    // burst and lets the next round load; the second one keeps the round and the pull and holds
    // loading back.
    Barrel.SetAmmo(10, true, true, false, {A});
    EXPECT_EQ(Barrel.Ammo, TArray<TSubclassOf<ALXBullet>>{A});
    EXPECT_EQ(Barrel.CycleAmmoCount, 10);
    EXPECT_EQ(Barrel.ChamberedBullet.Get(), nullptr);
    EXPECT_FALSE(Barrel.Shooting);
    EXPECT_EQ(Barrel.BurstRemaining, 0);
    // The position survives the new list. With one entry, 1 lies past the end, so the next load in
    // cycle mode starts over at that entry.
    EXPECT_EQ(Barrel.CycleAmmoPos, 1);
    EXPECT_TRUE(Barrel.LoadNext);

    Barrel.ChamberedBullet = B;
    Barrel.Shoot(true);
    Barrel.SetAmmo(2, false, false, true, Barrel.Ammo); // its own list stays as it is
    EXPECT_EQ(Barrel.Ammo, TArray<TSubclassOf<ALXBullet>>{A});
    EXPECT_EQ(Barrel.CycleAmmoCount, 2);
    EXPECT_EQ(Barrel.ChamberedBullet.Get(), B);
    EXPECT_TRUE(Barrel.Shooting);
    EXPECT_EQ(Barrel.BurstRemaining, 3);
    EXPECT_FALSE(Barrel.LoadNext);
}

TEST(BarrelAmmo, ChargedOnTheFirstTickOfTheAuthority)
{
    FBarrelRig Rig;
    EXPECT_EQ(Rig.Barrel->ChamberedBullet.Get(), nullptr);
    // The barrel starts out wanting a round, but loading takes a tick; no trigger or Charge is
    // needed for the first one.
    EXPECT_TRUE(Rig.Barrel->LoadNext);
    Rig.Tick(0.01f);
    EXPECT_EQ(Rig.Barrel->ChamberedBullet.Get(), A);
    EXPECT_EQ(Rig.Ready, 1);
}
