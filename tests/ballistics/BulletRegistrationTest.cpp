// What content binds to: the bullet's reflected properties in declaration order with their
// flags and defaults, and its functions with their specifiers.

#include "BulletTestTypes.h"
#include "object/Class.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Looks only at the properties the bullet class declares itself, not at inherited ones, and
// compares names as FString. Callers dereference the result at once, so a name passed here must
// exist, since an unknown one gives null.
const FProperty* Own(const char* Name)
{
    for (const auto& Property : ALXBullet::StaticClass()->GetOwnProperties())
    {
        if (Property->GetName() == FString(Name))
        {
            // The class keeps ownership; the raw pointer is only for reading.
            return Property.get();
        }
    }
    return nullptr;
}
} // namespace

TEST(BulletRegistration, PropertiesInDeclarationOrderWithTheirFlags)
{
    UClass* Class = ALXBullet::StaticClass();
    EXPECT_EQ(Class->GetPathName().ToStdString(), "/Script/Lorvex.LXBullet");
    EXPECT_EQ(Class->GetSuperClass(), AActor::StaticClass());
    const auto& Properties = Class->GetOwnProperties();
    // An assertion, not an expectation: the spots below read up to index 80, which needs all 81
    // entries to be there.
    ASSERT_EQ(Properties.size(), 81u);
    // Samples of the order. One property inserted at index 5 would move "AtmosphereType" from 10
    // to 11 and fail its spot, while the last spot at 80 pins the end of the list.
    const std::pair<size_t, const char*> Spots[] = {{0, "Velocity"}, {1, "RandomStream"}, {10, "AtmosphereType"}, {42, "MachDragCurve"},
        {63, "TraceChannel"}, {79, "MaxPoolSize"}, {80, "Pooled"}};
    for (const auto& [Index, Name] : Spots)
    {
        EXPECT_EQ(Properties[Index]->GetName().ToStdString(), Name);
    }

    EXPECT_TRUE(Own("Velocity")->HasAnyPropertyFlags(CPF_Replicated));
    EXPECT_FALSE(Own("Velocity")->HasAnyPropertyFlags(CPF_EditAnywhere));
    EXPECT_TRUE(Own("OwnerSafe")->HasAnyPropertyFlags(CPF_BlueprintReadWrite));
    EXPECT_FALSE(Own("OwnerSafe")->HasAnyPropertyFlags(CPF_EditAnywhere));
    for (const char* Name : {"AtmosphereType", "SeaLevelAirPressure", "SeaLevelRadius", "SphericalAltitude"})
    {
        EXPECT_TRUE(Own(Name)->HasAnyPropertyFlags(CPF_SaveGame)) << Name;
    }
    EXPECT_FALSE(Own("SeaLevelAirDensity")->HasAnyPropertyFlags(CPF_SaveGame));
    // A false answer for the combined mask means that none of the three flags is set.
    EXPECT_FALSE(Own("Pooled")->HasAnyPropertyFlags(CPF_EditAnywhere | CPF_BlueprintReadWrite | CPF_Replicated));
}

TEST(BulletRegistration, ConstructorDefaults)
{
    // Reads the class default object, so the values are those that construction leaves, with no
    // spawn or first step involved.
    const ALXBullet& D = *ALXBullet::StaticClass()->GetDefaultObject<ALXBullet>();
    EXPECT_TRUE(D.PrimaryActorTick.bCanEverTick);
    EXPECT_EQ(D.PrimaryActorTick.TickGroup, TG_PrePhysics);
    EXPECT_FALSE(D.GetActorEnableCollision());
    EXPECT_FALSE(D.GetIsReplicated());
    EXPECT_EQ(D.RandomStream.GetInitialSeed(), 0);
    EXPECT_EQ(D.SeaLevelRadius, 6.371e8f);
    EXPECT_EQ(D.Gravity, FVector(0.f, 0.f, -980.f));
    EXPECT_EQ(D.DebugTrailColorFast, FLinearColor(0.f, 1.f, 0.f, 1.f));
    EXPECT_EQ(D.TraceChannel, ECC_WorldStatic);
    EXPECT_EQ(D.MaxTracesPerStep, 8);
    EXPECT_EQ(D.MaxPoolSize, 50);
    EXPECT_TRUE(D.Retrace && D.RotateActor && D.RotateRandomRoll && D.EnablePooling && D.DoFirstStepImmediately);
}

TEST(BulletRegistration, FunctionSpecifiers)
{
    struct FCase
    {
        const char* Name;
        uint32 Flags;
    };
    // Each case names flags that must be present. Extra flags go unnoticed, so the unreliable
    // velocity broadcast needs its own check after the loop.
    const FCase Cases[] = {
        {"Deactivate", FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly},
        {"DeactivationBroadcast", FUNC_NetMulticast | FUNC_NetReliable},
        {"ReactivationBroadcast", FUNC_NetMulticast | FUNC_NetReliable},
        {"VelocityChangeBroadcast", FUNC_NetMulticast},
        {"VelocityChangeBroadcastReliable", FUNC_NetMulticast | FUNC_NetReliable},
        {"OnImpact", FUNC_BlueprintNativeEvent | FUNC_BlueprintAuthorityOnly},
        {"OnNetPredictedImpact", FUNC_BlueprintNativeEvent | FUNC_BlueprintCosmetic},
        {"UpdateVelocity", FUNC_BlueprintNativeEvent | FUNC_Const},
        {"CollisionFilter", FUNC_BlueprintNativeEvent | FUNC_Const},
        {"OnTrace", FUNC_BlueprintImplementableEvent},
        {"Spawn", FUNC_BlueprintCallable | FUNC_Static},
        {"SpawnWithExactVelocity", FUNC_BlueprintCallable | FUNC_Static},
    };
    for (const FCase& Case : Cases)
    {
        const UFunction* Function = ALXBullet::StaticClass()->FindFunctionByName(FName(Case.Name));
        ASSERT_NE(Function, nullptr) << Case.Name;
        // Masking with the wanted flags before comparing demands all of them at once; a plain
        // non-zero test would accept just one.
        EXPECT_EQ(Function->GetFunctionFlags() & Case.Flags, Case.Flags) << Case.Name;
    }
    EXPECT_FALSE(ALXBullet::StaticClass()->FindFunctionByName(FName("VelocityChangeBroadcast"))->HasAnyFunctionFlags(FUNC_NetReliable));
    // A function's own properties are its parameters: the 14 here match the parameter list that
    // ATestBullet overrides, from Ricochet to HitResult.
    EXPECT_EQ(ALXBullet::StaticClass()->FindFunctionByName(FName("OnImpact"))->GetOwnProperties().size(), 14u);
}
