#pragma once

// Options of a trace or sweep: what to skip and what to report.

#include "core/Array.h"
#include "core/Name.h"

class AActor;
class UPrimitiveComponent;

struct FCollisionQueryParams
{
public:
    FName TraceTag;                       // names the query for diagnostics
    bool bTraceComplex = false;           // triangle meshes instead of their simple shapes
    bool bFindInitialOverlaps = true;     // report shapes the query starts inside (Time 0)
    bool bReturnFaceIndex = false;        // fill FHitResult::FaceIndex on triangle meshes
    bool bReturnPhysicalMaterial = false; // fill FHitResult::PhysMaterial

    FCollisionQueryParams() = default;
    explicit FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex = false, const AActor* InIgnoreActor = nullptr)
        : TraceTag(InTraceTag), bTraceComplex(bInTraceComplex)
    {
        AddIgnoredActor(InIgnoreActor);
    }

    /// Skips every component of Actor; null is ignored.
    void AddIgnoredActor(const AActor* Actor)
    {
        if (Actor)
        {
            IgnoredActors.AddUnique(Actor);
        }
    }
    /// Skips every component of each actor.
    void AddIgnoredActors(const TArray<AActor*>& Actors)
    {
        for (const AActor* Actor : Actors)
        {
            AddIgnoredActor(Actor);
        }
    }
    /// Skips one component; null is ignored.
    void AddIgnoredComponent(const UPrimitiveComponent* Component)
    {
        if (Component)
        {
            IgnoredComponents.AddUnique(Component);
        }
    }
    void ClearIgnoredActors() { IgnoredActors.Reset(); }                            // components stay ignored
    const TArray<const AActor*>& GetIgnoredActors() const { return IgnoredActors; } // in the order added
    /// Whether the query skips this component (itself or its actor listed).
    bool IsIgnored(const UPrimitiveComponent* Component, const AActor* Owner) const
    {
        return (Owner && IgnoredActors.Contains(Owner)) || IgnoredComponents.Contains(Component);
    }

    /// Nothing ignored, simple shapes, initial overlaps found.
    static const FCollisionQueryParams DefaultQueryParam;

private:
    TArray<const AActor*> IgnoredActors;
    TArray<const UPrimitiveComponent*> IgnoredComponents;
};

inline const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam{};
