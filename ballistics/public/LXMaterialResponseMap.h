#pragma once

// How bullets respond to particular physical materials: an asset mapping each
// material to an entry that adjusts a bullet's penetration and ricochet settings.

#include "core/Map.h"
#include "object/DataAsset.h"
#include "object/Reflection.h"

class UPhysicalMaterial;
class ALXBullet;

/// How the exit point of a penetration is searched for.
enum class EPenTraceType : uint8
{
    PT_BackTrace = 0,        // world trace from the deepest point back to the entry
    PT_ByComponent = 1,      // the same trace, against the hit component alone
    PT_TwoSidedGeometry = 2, // world trace from the entry forward; the exit normal is reversed
};
template <>
UEnum* StaticEnum<EPenTraceType>();

/// The settings of one impact, from the bullet and adjusted by the hit material's entry.
struct FLXImpactResponse
{
    float DepthMultiplier = 1.f;                              // factor on the penetration depth
    float ProbabilityMultiplier = 1.f;                        // factor on both ricochet probabilities
    bool bNeverPenetrate = false;                             // no exit is searched for
    bool bNeverRicochet = false;                              // no ricochet roll is made
    float Normalization = 0.f;                                // turn toward the inward normal, head-on hit
    float NormalizationGrazing = 0.f;                         // the same on a grazing hit
    float EntrySpread = 0.f;                                  // radians, cone half-angle on entry
    float ExitSpread = 0.f;                                   // radians, cone half-angle on exit
    float Restitution = 0.f;                                  // share of the normal component kept on a ricochet
    float Friction = 0.f;                                     // share of the tangential component lost on a ricochet
    float RicochetSpread = 0.f;                               // radians, cone half-angle of a ricochet
    EPenTraceType PenTraceType = EPenTraceType::PT_BackTrace; // exit search

    /// The bullet's own settings, before any material applies.
    static FLXImpactResponse FromBullet(const ALXBullet& Bullet);
};

/// The response of one physical material.
struct FLXMaterialResponseMapEntry
{
    static UScriptStruct* StaticStruct(); // reflected struct "LXMaterialResponseMapEntry"

    EPenTraceType PenTraceType = EPenTraceType::PT_BackTrace; // replaces the bullet's exit search
    bool NeverPenetrate = false;                              // no pass-through at this material
    float PenetrationDepthMultiplier = 1.f;                   // factor on the penetration depth
    float PenetrationNormalization = 0.f;                     // added to the bullet's
    float PenetrationNormalizationGrazing = 0.f;              // added to the bullet's
    float PenetrationEntryAngleSpread = 0.f;                  // radians, added to the bullet's
    float PenetrationExitAngleSpread = 0.f;                   // radians, added to the bullet's
    bool NeverRicochet = false;                               // no ricochet at this material
    float RicochetProbabilityMultiplier = 1.f;                // factor on both ricochet probabilities
    float RicochetRestitution = 0.5f;                         // blend target of the restitution
    float RicochetRestitutionInfluence = 0.f;                 // 0 keeps the bullet's restitution, 1 takes this one
    float RicochetFriction = 0.5f;                            // blend target of the friction
    float RicochetFrictionInfluence = 0.f;                    // 0 keeps the bullet's friction, 1 takes this one
    float RicochetSpread = 0.f;                               // radians, added to the bullet's

    /// Combines this entry with the working settings of an impact: replace, add, multiply or blend, field by field.
    void ApplyTo(FLXImpactResponse& Response) const;
};

class ULXMaterialResponseMap : public UDataAsset
{
public:
    using Super = UDataAsset;
    static UClass* StaticClass(); // reflected class "LXMaterialResponseMap"

    ULXMaterialResponseMap();
    ~ULXMaterialResponseMap() override;

    TMap<UPhysicalMaterial*, FLXMaterialResponseMapEntry> Map; // response of each listed material
};
