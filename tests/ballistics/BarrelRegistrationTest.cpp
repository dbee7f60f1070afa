// What content binds to on the barrel: its class, properties in declaration order with their
// flags, the replicated list, the delegates' signatures, the functions' specifiers and the
// constructor's settings.

#include "LXBarrel.h"
#include "net/LifetimeProperty.h"
#include "object/Class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The 36 properties are pinned by position at a few sampled spots, while the flags are read by
// name.
TEST(BarrelRegistration, PropertiesInDeclarationOrderWithTheirFlags)
{
    UClass* Class = ULXBarrel::StaticClass();
    EXPECT_EQ(Class->GetPathName().ToStdString(), "/Script/Lorvex.LXBarrel");
    EXPECT_EQ(Class->GetSuperClass(), UPrimitiveComponent::StaticClass());
    const auto& Properties = Class->GetOwnProperties();
    // Stops the test on a wrong count, because the loop below indexes up to 35 and would read past
    // the end of a shorter list.
    ASSERT_EQ(Properties.size(), 36u);
    // Samples both ends and some spots between. A property inserted before index 9 moves FireMode
    // to 10, so the check at 9 fails along with the later ones.
    const std::pair<size_t, const char*> Spots[] = {{0, "DebugArrowSize"}, {9, "FireMode"}, {18, "Ammo"}, {21, "ChamberedBullet"},
        {28, "ReplicateVariables"}, {33, "ShotFired"}, {35, "ReadyToShoot"}};
    for (const auto& [Index, Name] : Spots)
    {
        EXPECT_EQ(Properties[Index]->GetName().ToStdString(), Name);
    }
    // The found property is dereferenced at once, so a name passed here must be a property of the
    // class.
    const auto Flags = [&](const char* Name) { return Class->FindPropertyByName(FName(Name))->GetPropertyFlags(); };
    // Masking with both flags and comparing with one also proves the other absent: GatlingPhase is
    // open to blueprints but has no edit flag, and ClientSideAim is the reverse.
    EXPECT_EQ(Flags("GatlingPhase") & (CPF_EditAnywhere | CPF_BlueprintReadWrite), CPF_BlueprintReadWrite);
    EXPECT_EQ(Flags("ClientSideAim") & (CPF_EditAnywhere | CPF_BlueprintReadWrite), CPF_EditAnywhere);
    EXPECT_TRUE(Flags("ShotFired") & CPF_BlueprintAssignable);
    // A delegate's signature is registered as a function named after the delegate plus this
    // suffix.
    for (const char* Name : {"AmmoDepleted", "ReadyToShoot", "ShotFired"})
    {
        EXPECT_NE(Class->FindFunctionByName(FName(std::string(Name) + "__DelegateSignature")), nullptr) << Name;
    }

    TArray<FLifetimeProperty> Replicated;
    Class->GetDefaultObject<ULXBarrel>()->GetLifetimeReplicatedProps(Replicated);
    // The base's registrations first, then the barrel's own.
    ASSERT_GE(Replicated.Num(), 8);
    std::vector<std::string> Own;
    // Reads the last eight entries. With 10 registrations it starts at index 2; the check above
    // keeps the start from going below 0.
    for (int32 Index = Replicated.Num() - 8; Index < Replicated.Num(); ++Index)
    {
        Own.push_back(Replicated[Index].Property->GetName().ToStdString());
        EXPECT_EQ(Replicated[Index].Condition, COND_None);
    }
    EXPECT_EQ(Own, (std::vector<std::string>{
                       "FireMode", "ShootingBlocked", "Ammo", "CycleAmmoCount", "CycleAmmoPos", "ChamberedBullet", "Shooting", "Spooling"}));
}

TEST(BarrelRegistration, FunctionsWithTheirSpecifiers)
{
    UClass* Class = ULXBarrel::StaticClass();
    struct FCase
    {
        const char* Name;
        EFunctionFlags Flags;
        bool bValidated;
    };
    // The reliable flag is left out of this mask and added row by row, because ClientAim is a
    // server call that must stay unreliable.
    const EFunctionFlags Server = FUNC_Net | FUNC_NetServer | FUNC_NetValidate;
    const FCase Cases[] = {
        {"Shoot", FUNC_BlueprintCallable, false},
        {"ShootRep", Server | FUNC_NetReliable, true},
        {"ShootRepCSA", Server | FUNC_NetReliable, true},
        {"ClientAim", Server, true},
        {"GatlingSpool", Server | FUNC_NetReliable | FUNC_BlueprintCallable, true},
        {"SwitchFireMode", Server | FUNC_NetReliable | FUNC_BlueprintCallable, true},
        {"Charge", Server | FUNC_NetReliable | FUNC_BlueprintCallable, true},
        {"UnloadChambered", Server | FUNC_NetReliable | FUNC_BlueprintCallable, true},
        {"ShotFiredMulticast", FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable, false},
        {"ApplyRecoil", FUNC_BlueprintNativeEvent, false},
        {"InitialBulletTransform", FUNC_BlueprintNativeEvent, false},
        {"SetAmmo", FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly, false},
        {"GetAmmo", FUNC_BlueprintPure | FUNC_Const, false},
        {"GetAmmoCount", FUNC_BlueprintPure | FUNC_Const, false},
        {"PredictHit", FUNC_BlueprintPure | FUNC_Const, false},
        {"CalculateAimDirectionFromLocation", FUNC_BlueprintPure | FUNC_Const, false},
    };
    for (const FCase& Case : Cases)
    {
        const UFunction* Function = Class->FindFunctionByName(FName(Case.Name));
        ASSERT_NE(Function, nullptr) << Case.Name;
        // This comparison asks only for the listed bits, so extra ones pass. The two checks below
        // therefore compare in both directions: ClientAim turning reliable, or Shoot gaining
        // validation, fails there.
        EXPECT_EQ(Function->GetFunctionFlags() & Case.Flags, Case.Flags) << Case.Name;
        EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_NetReliable), (Case.Flags & FUNC_NetReliable) != 0) << Case.Name;
        EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_NetValidate), Case.bValidated) << Case.Name;
    }
    EXPECT_NE(Class->FindFunctionByName(FName("NextBullet")), nullptr);
}

TEST(BarrelRegistration, ConstructorSettings)
{
    // The class default object is the product of the constructor, so its settings can be read
    // without a world or a spawned actor.
    const ULXBarrel& D = *ULXBarrel::StaticClass()->GetDefaultObject<ULXBarrel>();
    EXPECT_TRUE(D.PrimaryComponentTick.bCanEverTick);
    EXPECT_TRUE(D.bAutoActivate);
    EXPECT_TRUE(D.bHiddenInGame);
    EXPECT_TRUE(D.GetIsReplicated());
    // Compared with the other field and not with a number: a new default passes as long as both
    // stay equal.
    EXPECT_EQ(D.GatlingRPS, D.FireRateMin);
    EXPECT_TRUE(D.LoadNext);
    // A random stream's current seed moves on with each draw, so equal seeds mean that nothing has
    // been drawn yet.
    EXPECT_EQ(D.GetShotRandomStream().GetInitialSeed(), D.GetShotRandomStream().GetCurrentSeed());
    // Ties the name to the number 6; an enumerator inserted ahead of it would shift the value and
    // fail here.
    EXPECT_EQ(StaticEnum<EFireMode>()->GetNameStringByValue(6).ToStdString(), "FM_Gatling");
}
