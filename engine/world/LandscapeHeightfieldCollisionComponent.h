#pragma once

// Terrain collision: a grid of heights on the component's local XY plane. The grid starts
// at the component's origin; sample (X, Y) lies at (X, Y) × SampleSpacing with height
// Heights[Y × SizeX + X], all in cm before the component's scale. It never simulates.

#include "core/Array.h"
#include "world/PrimitiveComponent.h"

class ULandscapeHeightfieldCollisionComponent : public UPrimitiveComponent
{
public:
    using Super = UPrimitiveComponent;
    static UClass* StaticClass(); // reflected class "LandscapeHeightfieldCollisionComponent"

    ULandscapeHeightfieldCollisionComponent();

    int32 SizeX = 0;             // samples along local X (at least 2 for a shape)
    int32 SizeY = 0;             // samples along local Y (at least 2 for a shape)
    float SampleSpacing = 100.f; // cm between neighbouring samples, before scale
    TArray<float> Heights;       // cm along local Z, SizeX × SizeY samples, rows of constant Y

    /// Replaces the grid and rebuilds the body. Heights must hold InSizeX × InSizeY samples.
    void SetHeights(int32 InSizeX, int32 InSizeY, float InSampleSpacing, TArray<float> InHeights);
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

protected:
    std::unique_ptr<btCollisionShape> CreateCustomCollisionShape(FTransform& OutShapeOffset) const override;

private:
    bool HasValidGrid() const;
    FBox GetLocalBox() const;

    mutable TArray<float> SceneHeights; // m; the scene shape reads these while it exists
};
