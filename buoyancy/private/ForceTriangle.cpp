#include "ForceTriangle.h"

#include "TriangleGeometry.h"
#include "object/Reflection.h"

UScriptStruct* FBuoyancyVertex::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FBuoyancyVertex>("/Script/BuoyancyPlugin", "BuoyancyVertex", [](TStructBuilder<FBuoyancyVertex>&) {});
    return Struct;
}

UScriptStruct* FForceTriangle::StaticStruct()
{
    static UScriptStruct* Struct = DefineStruct<FForceTriangle>("/Script/BuoyancyPlugin", "ForceTriangle", [](TStructBuilder<FForceTriangle>&) {});
    return Struct;
}

namespace
{
/// Share of the apex-to-base distance, from the top, at which a triangular plate under
/// hydrostatic pressure has its centre of pressure: Numerator / Denominator, or the share of
/// the centroid (the limit for a piece of no height) when the top lies at the surface.
float PressureShare(float Numerator, float Denominator, float CentroidShare)
{
    return Denominator > 0.f ? Numerator / Denominator : CentroidShare;
}
} // namespace

FForceTriangle::FForceTriangle(
    const FBuoyancyVertex& InH, const FBuoyancyVertex& InM, const FBuoyancyVertex& InL, const FVector& InNormal, bool bApexBelow)
    : H(InH), M(InM), L(InL), Normal(InNormal)
{
    Area = TriangleGeometry::Area(H.Position, M.Position, L.Position);
    const FVector Base = (M.Position + L.Position) * 0.5f;
    const float Height = FMath::Abs(H.Position.Z - Base.Z);
    if (bApexBelow)
    {
        // The base is on top: d is its midpoint's depth below the water.
        const float D = FMath::Abs((M.Depth + L.Depth) * 0.5f);
        CenterOfPressure = Base + (H.Position - Base) * PressureShare(2.f * D + Height, 2.f * Height + 6.f * D, 1.f / 3.f);
    }
    else
    {
        const float D = FMath::Abs(H.Depth);
        CenterOfPressure = H.Position + (Base - H.Position) * PressureShare(4.f * D + 3.f * Height, 6.f * D + 4.f * Height, 2.f / 3.f);
    }
}
