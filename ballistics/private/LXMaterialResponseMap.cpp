/*
 * Merges a bullet's own impact settings with those of the material it hits, and registers the
 * types that hold the material settings with the reflection system. A trace first calls FromBullet
 * for the starting values and then, if the map has an entry for the material, ApplyTo, which
 * replaces, scales, adds or blends field by field. The result lives for one impact only, so the
 * bullet's settings stay unchanged. Each registration is kept in a function static and so runs
 * once, on first use.
 */
#include "LXMaterialResponseMap.h"

#include "LXBullet.h"
#include "physics/PhysicalMaterial.h"

namespace
{
constexpr const char* Package = "/Script/Lorvex";
} // namespace

template <>
UEnum* StaticEnum<EPenTraceType>()
{
    static UEnum* Enum = DefineEnum<EPenTraceType>(Package, "EPenTraceType",
        {{"PT_BackTrace", EPenTraceType::PT_BackTrace}, {"PT_ByComponent", EPenTraceType::PT_ByComponent},
            {"PT_TwoSidedGeometry", EPenTraceType::PT_TwoSidedGeometry}});
    return Enum;
}

// The multipliers and the two prohibitions are not taken from the bullet; they keep the initial
// values of FLXImpactResponse until an entry changes them.
FLXImpactResponse FLXImpactResponse::FromBullet(const ALXBullet& Bullet)
{
    FLXImpactResponse Response;
    Response.Normalization = Bullet.PenetrationNormalization;
    Response.NormalizationGrazing = Bullet.PenetrationNormalizationGrazing;
    Response.EntrySpread = Bullet.PenetrationEntryAngleSpread;
    Response.ExitSpread = Bullet.PenetrationExitAngleSpread;
    Response.Restitution = Bullet.RicochetRestitution;
    Response.Friction = Bullet.RicochetFriction;
    Response.RicochetSpread = Bullet.RicochetSpread;
    Response.PenTraceType = Bullet.DefaultPenTraceType;
    return Response;
}

UScriptStruct* FLXMaterialResponseMapEntry::StaticStruct()
{
    // Each string is the name under which the reflection system knows the member, so renaming a
    // member in code leaves the registered name as it is.
    static UScriptStruct* Struct = DefineStruct<FLXMaterialResponseMapEntry>(
        Package, "LXMaterialResponseMapEntry", [](TStructBuilder<FLXMaterialResponseMapEntry>& B) {
            using Entry = FLXMaterialResponseMapEntry;
            B.Property("PenTraceType", &Entry::PenTraceType, Reflect::EditOnly);
            B.Property("NeverPenetrate", &Entry::NeverPenetrate, Reflect::EditOnly);
            B.Property("PenetrationDepthMultiplier", &Entry::PenetrationDepthMultiplier, Reflect::EditOnly);
            B.Property("PenetrationNormalization", &Entry::PenetrationNormalization, Reflect::EditOnly);
            B.Property("PenetrationNormalizationGrazing", &Entry::PenetrationNormalizationGrazing, Reflect::EditOnly);
            B.Property("PenetrationEntryAngleSpread", &Entry::PenetrationEntryAngleSpread, Reflect::EditOnly);
            B.Property("PenetrationExitAngleSpread", &Entry::PenetrationExitAngleSpread, Reflect::EditOnly);
            B.Property("NeverRicochet", &Entry::NeverRicochet, Reflect::EditOnly);
            B.Property("RicochetProbabilityMultiplier", &Entry::RicochetProbabilityMultiplier, Reflect::EditOnly);
            B.Property("RicochetRestitution", &Entry::RicochetRestitution, Reflect::EditOnly);
            B.Property("RicochetRestitutionInfluence", &Entry::RicochetRestitutionInfluence, Reflect::EditOnly);
            B.Property("RicochetFriction", &Entry::RicochetFriction, Reflect::EditOnly);
            B.Property("RicochetFrictionInfluence", &Entry::RicochetFrictionInfluence, Reflect::EditOnly);
            B.Property("RicochetSpread", &Entry::RicochetSpread, Reflect::EditOnly);
        });
    return Struct;
}

// Works on the values already in Response, so it must run after FromBullet and once per impact; a
// second call would add and scale again.
void FLXMaterialResponseMapEntry::ApplyTo(FLXImpactResponse& Response) const
{
    // Replaces the bullet's default trace type in every case, even if the entry was made for
    // another setting only.
    Response.PenTraceType = PenTraceType;
    Response.bNeverPenetrate = NeverPenetrate;
    Response.DepthMultiplier *= PenetrationDepthMultiplier;
    // An offset, not a new value: a bullet at 0.2 with an entry of 0.1 ends at 0.3. Nothing is
    // clamped here.
    Response.Normalization += PenetrationNormalization;
    Response.NormalizationGrazing += PenetrationNormalizationGrazing;
    Response.EntrySpread += PenetrationEntryAngleSpread;
    Response.ExitSpread += PenetrationExitAngleSpread;
    Response.bNeverRicochet = NeverRicochet;
    Response.ProbabilityMultiplier *= RicochetProbabilityMultiplier;
    // Influence 0 keeps the bullet's value and 1 takes the entry's; a bullet at 0.4 with an entry
    // of 0.8 and influence 0.5 gives 0.6. The trace clamps restitution and friction when it uses
    // them.
    Response.Restitution += (RicochetRestitution - Response.Restitution) * RicochetRestitutionInfluence;
    Response.Friction += (RicochetFriction - Response.Friction) * RicochetFrictionInfluence;
    Response.RicochetSpread += RicochetSpread;
}

UClass* ULXMaterialResponseMap::StaticClass()
{
    static UClass* Class = DefineClass<ULXMaterialResponseMap>(Package, "LXMaterialResponseMap", CLASS_None,
        [](TClassBuilder<ULXMaterialResponseMap>& B) { B.Property("Map", &ULXMaterialResponseMap::Map, Reflect::EditOnly); });
    return Class;
}

ULXMaterialResponseMap::ULXMaterialResponseMap() = default;

ULXMaterialResponseMap::~ULXMaterialResponseMap() = default;
