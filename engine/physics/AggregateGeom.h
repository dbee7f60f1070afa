#pragma once

// Simple collision shapes of a body, in the owner's space (cm, before its scale).

#include "core/Array.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"

/// A sphere.
struct FKSphereElem
{
    FVector Center = FVector::ZeroVector; // cm
    float Radius = 1.f;                   // cm
};

/// A box.
struct FKBoxElem
{
    FVector Center = FVector::ZeroVector;      // cm
    FRotator Rotation = FRotator::ZeroRotator; // degrees
    float X = 1.f;                             // full edge length along local X, cm
    float Y = 1.f;                             // full edge length along local Y, cm
    float Z = 1.f;                             // full edge length along local Z, cm
};

/// A capsule along its local Z axis.
struct FKSphylElem
{
    FVector Center = FVector::ZeroVector;      // cm
    FRotator Rotation = FRotator::ZeroRotator; // degrees
    float Radius = 1.f;                        // cm
    float Length = 1.f;                        // length of the cylinder between the hemispheres, cm
};

/// A convex hull of points; points inside the hull are allowed.
struct FKConvexElem
{
    TArray<FVector> VertexData; // cm
};

/// Every simple shape of one body.
struct FKAggregateGeom
{
    TArray<FKSphereElem> SphereElems;
    TArray<FKBoxElem> BoxElems;
    TArray<FKSphylElem> SphylElems;
    TArray<FKConvexElem> ConvexElems;

    int32 GetElementCount() const { return SphereElems.Num() + BoxElems.Num() + SphylElems.Num() + ConvexElems.Num(); } // all kinds
    /// Removes every shape.
    void EmptyElements()
    {
        SphereElems.Reset();
        BoxElems.Reset();
        SphylElems.Reset();
        ConvexElems.Reset();
    }
};
