/*
 * Applies buoyancy to a destructible chunk by chunk, treating each visible chunk that has a body
 * as a sphere at its centre of mass. Every tick works out gravity and the signed radius once, then
 * compares the bottom of each sphere with the wave height, applies lift and drag to wet chunks and
 * sets the damping of wet and dry ones alike. An ocean manager must be set or found; without one
 * the tick does nothing beyond the base class.
 */
#include "BuoyantDestructibleComponent.h"

#include "ImmersedSphere.h"
#include "OceanManager.h"
#include "core/math/LinearColor.h"
#include "object/Reflection.h"
#include "physics/BodyInstance.h"
#include "world/DebugDraw.h"
#include "world/PhysicsVolume.h"

namespace
{
using namespace BuoyancySphere;
constexpr float DebugPointSize = 8.f; // pixels

} // namespace

UClass* UBuoyantDestructibleComponent::StaticClass()
{
    using C = UBuoyantDestructibleComponent;
    static UClass* Class = DefineClass<C>("/Script/BuoyancyPlugin", "BuoyantDestructibleComponent", CLASS_None, [](TClassBuilder<C>& B) {
        B.Property("OceanManager", &C::OceanManager, Reflect::EditAdvanced);
        B.Property("ChunkDensity", &C::ChunkDensity, Reflect::Edit);
        B.Property("FluidDensity", &C::FluidDensity, Reflect::Edit);
        B.Property("FluidLinearDamping", &C::FluidLinearDamping, Reflect::Edit);
        B.Property("FluidAngularDamping", &C::FluidAngularDamping, Reflect::Edit);
        B.Property("VelocityDamper", &C::VelocityDamper, Reflect::EditAdvanced);
        B.Property("ClampMaxVelocity", &C::ClampMaxVelocity, Reflect::Edit);
        B.Property("MaxUnderwaterVelocity", &C::MaxUnderwaterVelocity, Reflect::Edit);
        B.Property("TestPointRadius", &C::TestPointRadius, Reflect::Edit);
        B.Property("DrawDebugPoints", &C::DrawDebugPoints, Reflect::EditAdvanced);
        B.Property("EnableWaveForces", &C::EnableWaveForces, Reflect::EditAdvanced);
        B.Property("WaveForceMultiplier", &C::WaveForceMultiplier, Reflect::EditAdvanced);
        B.Property("ChunkSleepThreshold", &C::ChunkSleepThreshold, Reflect::Edit);
        B.Property("ChunkStabilizationThreshold", &C::ChunkStabilizationThreshold, Reflect::Edit);
    });
    return Class;
}

UBuoyantDestructibleComponent::UBuoyantDestructibleComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    bAutoActivate = true;
    bWantsInitializeComponent = true;
}

void UBuoyantDestructibleComponent::InitializeComponent()
{
    UActorComponent::InitializeComponent();
    if (!OceanManager)
    {
        OceanManager = FindFirstOceanManager(GetWorld());
    }
    // These come from the component and serve as the dry baseline for every chunk.
    DefaultLinearDamping = GetLinearDamping();
    DefaultAngularDamping = GetAngularDamping();
}

void UBuoyantDestructibleComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (!OceanManager)
    {
        return;
    }
    const float GravityZ = VolumeGravityZ(*this);
    TestPointRadius = FMath::Abs(TestPointRadius);
    // Under downward gravity the offset is negative, which makes Bottom the underside of the
    // sphere; with zero gravity it is 0 and the centre itself is tested.
    SignedTestRadius = GravityZ > 0.f ? TestPointRadius : (GravityZ == 0.f ? 0.f : -TestPointRadius);
    const TArray<uint16>& Visible = GetVisibleChunkIndices();
    for (int32 Slot = 0; Slot < GetNumVisibleChunks(); ++Slot)
    {
        FBodyInstance* Chunk = GetChunkBody(Visible[Slot]);
        if (!Chunk)
        {
            continue;
        }
        // The mass centre is stored relative to the body, so it is taken through the body's world
        // transform.
        const FVector P = Chunk->GetUnrealWorldTransform().TransformPosition(Chunk->GetMassSpaceLocal().GetLocation());
        const float WaterZ = OceanManager->GetWaveHeightValue(P, nullptr, true, false).Z;
        const float Bottom = P.Z + SignedTestRadius;
        const bool bInWater = WaterZ > Bottom;
        if (bInWater)
        {
            const float K = ClampImmersion((WaterZ - Bottom) * (0.5f / TestPointRadius));
            // Buoyancy keeps the sign of GravityZ, so it is negative under downward gravity and is
            // subtracted from Force.Z below. With Mass 10, ChunkDensity 500, FluidDensity 1000,
            // GravityZ -980 and K 0.5 it is -9800, which exactly balances the chunk's weight.
            const float Mass = Chunk->GetBodyMass();
            // A density of zero or less displaces no water: such a chunk gets no buoyancy.
            const float Buoyancy = ChunkDensity > 0.f ? Mass / ChunkDensity * FluidDensity * GravityZ * K : 0.f;
            const FVector V = Chunk->GetUnrealWorldVelocity();
            FVector Force(-(VelocityDamper.X * V.X * Mass) * K, -(VelocityDamper.Y * V.Y * Mass) * K, -(VelocityDamper.Z * V.Z * Mass) * K);
            if (EnableWaveForces)
            {
                // The push fades as the chunk goes under: K 0.5 with an upward speed of 60 gives
                // 30, and K 1 gives none.
                const float W = (1.f - K) * FMath::Clamp(Chunk->GetUnrealWorldVelocity().Z, -20.f, 150.f);
                Force.X += OceanManager->GlobalWaveDirection.X * Mass * W * WaveForceMultiplier;
                Force.Y += OceanManager->GlobalWaveDirection.Y * Mass * W * WaveForceMultiplier;
            }
            Force.Z -= Buoyancy;
            Chunk->AddForce(Force, true, false);
        }
        if (DrawDebugPoints)
        {
            const FLinearColor Colour = bInWater ? FLinearColor(0.f, 0.2f, 0.7f, 0.8f) : FLinearColor(0.8f, 0.7f, 0.2f, 0.8f);
            DrawDebugPoint(GetWorld(), P, DebugPointSize, Colour.ToFColor(true));
        }
        Chunk->SetSleepThreshold(ChunkSleepThreshold);
        Chunk->SetStabilizationThreshold(ChunkStabilizationThreshold);
        // Damping is set whether or not the chunk is wet, so one that leaves the water returns to
        // the baseline. A chunk that is only partly under still gets the full fluid damping.
        Chunk->SetLinearDamping(bInWater ? DefaultLinearDamping + FluidLinearDamping : DefaultLinearDamping);
        Chunk->SetAngularDamping(bInWater ? DefaultAngularDamping + FluidAngularDamping : DefaultAngularDamping);
        // Speed is limited only in water, so a chunk falling through air keeps its velocity.
        if (ClampMaxVelocity && bInWater)
        {
            const FVector Velocity = Chunk->GetUnrealWorldVelocity();
            if (Velocity.Size() > MaxUnderwaterVelocity)
            {
                Chunk->SetLinearVelocity(Velocity.GetSafeNormal() * MaxUnderwaterVelocity, false);
            }
        }
    }
}
