#pragma once

// The result of a trace or sweep against the world.

#include "core/Name.h"
#include "core/math/Vector.h"
#include "object/WeakObjectPtr.h"

class AActor;
class UPrimitiveComponent;
class UPhysicalMaterial;
class UScriptStruct;

struct FHitResult
{
    static UScriptStruct* StaticStruct(); // reflected struct "HitResult"

    bool bBlockingHit = false;                      // the hit blocks the trace
    bool bStartPenetrating = false;                 // the trace started inside the shape
    int32 FaceIndex = INDEX_NONE;                   // triangle index on a triangle mesh, when asked for
    float Time = 1.f;                               // fraction of the trace, 0..1
    float Distance = 0.f;                           // cm from TraceStart to Location
    FVector Location = FVector::ZeroVector;         // world space, cm: where the moving shape ended
    FVector ImpactPoint = FVector::ZeroVector;      // world space, cm: contact point
    FVector Normal = FVector::ZeroVector;           // world space unit normal of the moving shape
    FVector ImpactNormal = FVector::ZeroVector;     // world space unit normal of the surface hit
    FVector TraceStart = FVector::ZeroVector;       // world space, cm
    FVector TraceEnd = FVector::ZeroVector;         // world space, cm
    float PenetrationDepth = 0.f;                   // cm, when starting inside
    int32 Item = INDEX_NONE;                        // extra shape data
    TWeakObjectPtr<UPhysicalMaterial> PhysMaterial; // material of the surface hit, when asked for
    TWeakObjectPtr<AActor> Actor;                   // actor hit
    TWeakObjectPtr<UPrimitiveComponent> Component;  // component hit
    FName BoneName;                                 // bone hit, on a skeletal body
    FName MyBoneName;                               // bone of the moving body

    FHitResult() = default;
    explicit FHitResult(float InTime) : Time(InTime) {}
    FHitResult(const FVector& Start, const FVector& End) : TraceStart(Start), TraceEnd(End) {}

    AActor* GetActor() const;
    UPrimitiveComponent* GetComponent() const;
    /// Resets to a miss; keeps nothing of the earlier hit.
    void Reset(float InTime = 1.f) { *this = FHitResult(InTime); }
};
