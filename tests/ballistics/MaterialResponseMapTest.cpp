// How a material's entry combines with a bullet's own settings at an impact.

#include "BulletTestTypes.h"
#include "LXMaterialResponseMap.h"

#include <gtest/gtest.h>

namespace
{
// Takes the bullet's own values first, then lets the entry modify that copy in place, so the
// result shows both contributions while the const bullet stays unchanged.
FLXImpactResponse Combined(const FLXMaterialResponseMapEntry& Entry, const ALXBullet& Bullet)
{
    FLXImpactResponse Response = FLXImpactResponse::FromBullet(Bullet);
    Entry.ApplyTo(Response);
    return Response;
}
} // namespace

TEST(MaterialResponseMap, DefaultEntryOnlySetsTheExitSearch)
{
    // This is the class default object, one instance shared by everything in the process that asks
    // for it, so a value changed here would carry over into later tests unless it is put back.
    ALXBullet& Bullet = *ATestBullet::StaticClass()->GetDefaultObject<ALXBullet>();
    const EPenTraceType Saved = Bullet.DefaultPenTraceType;
    Bullet.DefaultPenTraceType = EPenTraceType::PT_TwoSidedGeometry;
    // Serves as the control: it shows that the two-sided setting did reach the response, so a
    // different trace type in WithEntry can only come from the entry.
    const FLXImpactResponse Own = FLXImpactResponse::FromBullet(Bullet);
    const FLXImpactResponse WithEntry = Combined(FLXMaterialResponseMapEntry(), Bullet);
    // Restored only after both responses are built, since FromBullet reads the bullet when called,
    // and before the expectations, which use the copies alone.
    Bullet.DefaultPenTraceType = Saved;

    EXPECT_EQ(Own.PenTraceType, EPenTraceType::PT_TwoSidedGeometry);
    EXPECT_EQ(WithEntry.PenTraceType, EPenTraceType::PT_BackTrace);
    EXPECT_EQ(WithEntry.DepthMultiplier, 1.f);
    EXPECT_EQ(WithEntry.ProbabilityMultiplier, 1.f);
    EXPECT_FALSE(WithEntry.bNeverPenetrate || WithEntry.bNeverRicochet);
    EXPECT_FLOAT_EQ(WithEntry.Normalization, 0.5f);
    EXPECT_FLOAT_EQ(WithEntry.EntrySpread, 0.1f);
    EXPECT_FLOAT_EQ(WithEntry.Restitution, 0.1f) << "influence 0 keeps the bullet's value";
    EXPECT_FLOAT_EQ(WithEntry.Friction, 0.f);
    EXPECT_FLOAT_EQ(WithEntry.RicochetSpread, 0.1f);
}

TEST(MaterialResponseMap, EntryFieldsReplaceAddMultiplyOrBlend)
{
    // Nothing is written to the shared default object here, so no save and restore is needed. The
    // expected sums below do rest on its default values.
    const ALXBullet& Bullet = *ATestBullet::StaticClass()->GetDefaultObject<ALXBullet>();
    FLXMaterialResponseMapEntry Entry;
    Entry.PenTraceType = EPenTraceType::PT_ByComponent;
    Entry.NeverPenetrate = true;
    Entry.NeverRicochet = true;
    Entry.PenetrationDepthMultiplier = 3.f;
    Entry.PenetrationNormalization = -0.5f; // cancels the bullet's 0.5
    Entry.PenetrationNormalizationGrazing = 0.25f;
    // Added to the bullet's 0.1, giving 0.3.
    Entry.PenetrationEntryAngleSpread = 0.2f;
    Entry.PenetrationExitAngleSpread = -0.1f;
    Entry.RicochetProbabilityMultiplier = 0.5f;
    Entry.RicochetRestitution = 0.5f;
    Entry.RicochetRestitutionInfluence = 1.f; // takes the entry's 0.5 whatever the bullet's
    Entry.RicochetFriction = 0.8f;
    Entry.RicochetFrictionInfluence = 0.25f; // 0 + (0.8 − 0) × 0.25
    // Also a sum: 0.1 + 0.05 = 0.15.
    Entry.RicochetSpread = 0.05f;
    const FLXImpactResponse R = Combined(Entry, Bullet);

    EXPECT_EQ(R.PenTraceType, EPenTraceType::PT_ByComponent);
    EXPECT_TRUE(R.bNeverPenetrate);
    EXPECT_TRUE(R.bNeverRicochet);
    EXPECT_FLOAT_EQ(R.DepthMultiplier, 3.f);
    EXPECT_FLOAT_EQ(R.Normalization, 0.f);
    EXPECT_FLOAT_EQ(R.NormalizationGrazing, 0.25f);
    EXPECT_FLOAT_EQ(R.EntrySpread, 0.3f);
    EXPECT_FLOAT_EQ(R.ExitSpread, 0.f);
    EXPECT_FLOAT_EQ(R.ProbabilityMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(R.Restitution, 0.5f);
    EXPECT_FLOAT_EQ(R.Friction, 0.2f);
    EXPECT_FLOAT_EQ(R.RicochetSpread, 0.15f);
}

TEST(MaterialResponseMap, ReflectedUnderTheModulePackage)
{
    UScriptStruct* Struct = FLXMaterialResponseMapEntry::StaticStruct();
    EXPECT_EQ(Struct->GetPathName().ToStdString(), "/Script/Lorvex.LXMaterialResponseMapEntry");
    const TArray<FProperty*> Fields = Struct->GetProperties();
    // An assertion rather than an expectation, because the test must stop here if the list is
    // shorter: Fields[13] below would be out of range.
    ASSERT_EQ(Fields.Num(), 14);
    EXPECT_EQ(Fields[0]->GetName().ToStdString(), "PenTraceType");
    EXPECT_EQ(Fields[13]->GetName().ToStdString(), "RicochetSpread");
    for (const FProperty* Field : Fields)
    {
        EXPECT_TRUE(Field->HasAnyPropertyFlags(CPF_EditAnywhere));
        // The two flags are combined, so a field carrying either one fails: entries are editable
        // in the editor but not exposed to Blueprint graphs.
        EXPECT_FALSE(Field->HasAnyPropertyFlags(CPF_BlueprintReadWrite | CPF_BlueprintReadOnly)) << Field->GetName().ToStdString();
    }
    EXPECT_EQ(ULXMaterialResponseMap::StaticClass()->GetPathName().ToStdString(), "/Script/Lorvex.LXMaterialResponseMap");
}
