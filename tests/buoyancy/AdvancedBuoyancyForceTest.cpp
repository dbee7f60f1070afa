// Triangle buoyancy forces over flat water at Z = 0. A force is measured by the velocity
// change it gives a weightless, undamped body in one physics step: F = m Δv / dt. Expected
// forces are the model's formulas worked by hand; the integration tests float a box hull.

#include "AdvancedBuoyancyTestHull.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace HullTest;
using PhysicsTest::NearVector;

namespace
{
/// kg·cm/s² per cm³ for gravity −980 cm/s² and water of 1025 kg/m³.
constexpr float WaterWeight = 980.f * 1025.f * 1e-6f;

/// A weightless, undamped box hull of Mass kg at the origin, over flat water.
class FProbe
{
public:
    explicit FProbe(float InMass = 1.f, bool bTick = false) : Mass(InMass)
    {
        SpawnFlatSea(World);
        // A box body without render triangles: the component has only what a test gives it.
        UStaticMesh* Box = StaticMeshBuilder::CreateBox(World.Get(), FVector(100.f, 100.f, 50.f));
        Box->ReleaseResources();
        Hull = SpawnHull(World.Get(), Box, FTransform::Identity, [&](FHull& H) {
            FBodyInstance& Body = H.Mesh->BodyInstance;
            Body.bSimulatePhysics = true;
            Body.bEnableGravity = false;
            Body.bOverrideMass = true;
            Body.MassInKgOverride = Mass;
            Body.LinearDamping = 0.f;
        });
        Hull.Buoyancy->SetComponentTickEnabled(bTick);
    }

    /// The force (kg·cm/s², world) of one frame in which Apply runs on the component
    /// before the physics step, the body moving at Velocity (cm/s).
    FVector ForceOf(const FVector& Velocity, const std::function<void(UAdvancedBuoyancyComponent&)>& Apply)
    {
        Hull.Mesh->SetPhysicsLinearVelocity(Velocity);
        Apply(*Hull.Buoyancy);
        World.Tick(Frame);
        const FVector After = Hull.Mesh->GetPhysicsLinearVelocity();
        EXPECT_FALSE(After.ContainsNaN());
        return (After - Velocity) * (Mass / Frame);
    }

    FTestWorld World;
    FHull Hull;
    float Mass;
};

/// A submerged piece centred on Center, its pressure centre there too.
FForceTriangle Piece(float Area, float Depth, const FVector& Normal, const FVector& Center = FVector::ZeroVector, bool bSubmerged = true)
{
    FForceTriangle T;
    T.Area = Area;
    T.Depth = Depth;
    T.Normal = Normal;
    T.Center = Center;
    T.CenterOfPressure = Center;
    T.bSubmerged = bSubmerged;
    return T;
}

const FVector Down(0.f, 0.f, -1.f);
} // namespace

TEST(AdvancedBuoyancyForceTest, HydrostaticForceOfOnePiece)
{
    const float Inf = INFINITY;
    struct FCase
    {
        const char* Name;
        FForceTriangle T;
        float Reduction;
        FVector Expected; // kg·cm/s²
    };
    const std::vector<FCase> Cases = {
        {"area 0.0009: none", Piece(0.0009f, -10.f, Down), 0.f, FVector::ZeroVector},
        {"area 0.001: WaterWeight × 0.001 × 10 × 0.1", Piece(0.001f, -10.f, Down), 0.f, FVector(0.f, 0.f, 0.0010045f)},
        {"area 100 at depth −10", Piece(100.f, -10.f, Down), 0.f, FVector(0.f, 0.f, 100.45f)},
        {"not submerged", Piece(100.f, -10.f, Down, FVector::ZeroVector, false), 0.f, FVector::ZeroVector},
        // f = −1000 × (−0.6, 0, −0.8); only the vertical part is reduced by 0.2.
        {"tilted, reduced", Piece(100.f, -10.f, FVector(-0.6f, 0.f, -0.8f)), 0.2f, FVector(60.27f, 0.f, 64.288f)},
        {"depth not finite", Piece(100.f, -Inf, Down), 0.f, FVector::ZeroVector},
        {"area not a number", Piece(NAN, -10.f, Down), 0.f, FVector::ZeroVector},
    };
    for (const FCase& Case : Cases)
    {
        FProbe Probe;
        const FVector Force = Probe.ForceOf(FVector::ZeroVector, [&](UAdvancedBuoyancyComponent& B) {
            B.BuoyancyReductionCoefficient = Case.Reduction;
            B.ApplyForce(Case.T);
        });
        EXPECT_TRUE(NearVector(Force, Case.Expected, 1e-3f * FMath::Max(1.f, Case.Expected.Size()))) << Case.Name;
    }
}

TEST(AdvancedBuoyancyForceTest, PitchReductionRunsAlongTheMeshsLocalX)
{
    struct FCase
    {
        float LocalX; // cm
        float Factor;
    };
    for (const FCase& Case : {FCase{-600.f, 1.f}, FCase{-400.f, 1.f}, FCase{0.f, 0.75f}, FCase{400.f, 0.5f}, FCase{900.f, 0.5f}})
    {
        FProbe Probe;
        const FVector Force = Probe.ForceOf(FVector::ZeroVector, [&](UAdvancedBuoyancyComponent& B) {
            B.BuoyancyPitchReductionCoefficient = 0.5f;
            B.ApplyForce(Piece(100.f, -10.f, Down, FVector(Case.LocalX, 0.f, 0.f)));
        });
        EXPECT_NEAR(Force.Z, 100.45f * Case.Factor, 0.05f) << Case.LocalX;
    }
}

TEST(AdvancedBuoyancyForceTest, ViscousAndPressureDrag)
{
    struct FCase
    {
        const char* Name;
        FVector Velocity; // cm/s
        FVector Expected; // kg·cm/s², on a piece of 1 cm² facing down
        float Exponent = 1.f;
        bool bUseDrag = true;
    };
    const float Speed60 = 500.f;
    const std::vector<FCase> Cases = {
        {"at rest", FVector::ZeroVector, FVector::ZeroVector},
        // Tangential: −0.09 × (51.4444 − s) × s along the motion.
        {"viscous at 10", FVector(10.f, 0.f, 0.f), FVector(-0.09f * 41.4444f * 10.f, 0.f, 0.f)},
        {"viscous at its peak, 25.7222", FVector(0.f, 25.7222f, 0.f), FVector(0.f, -0.09f * 25.7222f * 25.7222f, 0.f)},
        {"viscous at 40", FVector(-40.f, 0.f, 0.f), FVector(0.09f * 11.4444f * 40.f, 0.f, 0.f)},
        {"viscous at one knot", FVector(51.4444f, 0.f, 0.f), FVector::ZeroVector},
        {"viscous above one knot", FVector(80.f, 0.f, 0.f), FVector::ZeroVector},
        // 15 × 500 × 0.002 + 15 × 500² × 4e-6 = 30, against the motion.
        {"pressure at 500 along the normal", FVector(0.f, 0.f, -500.f), FVector(0.f, 0.f, 30.f)},
        {"suction at 500 against the normal", FVector(0.f, 0.f, 500.f), FVector(0.f, 0.f, -30.f)},
        // At 60° from the normal with exponent 2: 0.5² × 30; the tangential 433 cm/s has no viscous drag.
        {"angle term", FVector(Speed60 * std::sqrt(0.75f), 0.f, -Speed60 * 0.5f), FVector(0.f, 0.f, 7.5f), 2.f},
        {"drag off", FVector(0.f, 0.f, -500.f), FVector::ZeroVector, 1.f, false},
    };
    for (const FCase& Case : Cases)
    {
        FProbe Probe;
        const FVector Force = Probe.ForceOf(Case.Velocity, [&](UAdvancedBuoyancyComponent& B) {
            B.bUseDrag = Case.bUseDrag;
            B.DragCoefficient.Z = Case.Exponent;
            B.ApplyForce(Piece(1.f, -10.f, Down, FVector::ZeroVector, false));
        });
        EXPECT_TRUE(NearVector(Force, Case.Expected, 2e-3f * FMath::Max(1.f, Case.Expected.Size()))) << Case.Name;
    }
}

TEST(AdvancedBuoyancyForceTest, SlamFromTheGrowthOfTheWettedArea)
{
    // One level triangle of 5000 cm² facing down 10 cm under water, the only triangle read, so
    // FalseVolume is 5000. Hydrostatic and drag forces are off. Full slam on a 2 kg body:
    // 0.5 × 20 × 2² × ΔA / 5000 upward.
    struct FCase
    {
        const char* Name;
        float VelocityZ;      // cm/s
        float Expected;       // kg·cm/s², upward
        float LastArea = 0.f; // cm², the triangle's record before the pass
        float MaxSlam = 3000.f;
        std::function<void(UAdvancedBuoyancyComponent&)> Content = nullptr;
    };
    const std::vector<FCase> Cases = {
        {"first wetting, 100 cm/s down: k = 6000 / 3000 clamps to 1", -100.f, 40.f},
        {"25 cm/s: k = 0.5", -25.f, 10.f},
        {"re-wetting from 4000 cm²", -100.f, 8.f, 4000.f},
        {"area unchanged", -100.f, 0.f, 5000.f},
        {"moving away along the normal", 100.f, 0.f},
        {"at rest", 0.f, 0.f},
        {"MaxSlamAcceleration 0", -1.f, 40.f, 0.f, 0.f},
        {"FalseVolume 0", -100.f, 0.f, 0.f, 3000.f, [](UAdvancedBuoyancyComponent& B) { B.FalseVolume = 0.f; }},
        {"record shortened by content", -100.f, 0.f, 0.f, 3000.f, [](UAdvancedBuoyancyComponent& B) { B.TriSubmergedArea.Empty(); }},
    };
    for (const FCase& Case : Cases)
    {
        FProbe Probe(2.f, true);
        UAdvancedBuoyancyComponent& B = *Probe.Hull.Buoyancy;
        FeedTriangles(B, {FVector(0.f, 0.f, -10.f), FVector(0.f, 100.f, -10.f), FVector(100.f, 0.f, -10.f)}, {0, 1, 2});
        ASSERT_FLOAT_EQ(B.FalseVolume, 5000.f);
        B.DensityCorrectionModifier = 0.f;
        B.bUseDrag = false;
        B.MaxSlamAcceleration = Case.MaxSlam;
        B.TriSubmergedArea[0] = Case.LastArea;
        if (Case.Content)
        {
            Case.Content(B);
        }
        const FVector Force = Probe.ForceOf(FVector(0.f, 0.f, Case.VelocityZ), [](UAdvancedBuoyancyComponent&) {});
        EXPECT_TRUE(NearVector(Force, FVector(0.f, 0.f, Case.Expected), 2e-3f * FMath::Max(1.f, Case.Expected))) << Case.Name;
        if (B.TriSubmergedArea.Num() == 1)
        {
            EXPECT_NEAR(B.TriSubmergedArea[0], 5000.f, 0.05f) << Case.Name;
        }
    }
}

TEST(AdvancedBuoyancyForceTest, SetMeshDensityChangesNoForce)
{
    FProbe Probe;
    UAdvancedBuoyancyComponent& B = *Probe.Hull.Buoyancy;
    B.SetMeshDensity(500.f, 1000.f);
    EXPECT_EQ(B.MeshDensity, 500.f);
    EXPECT_EQ(B.WaterDensity, 1025.f);
    EXPECT_NEAR(B.GetWaterWeight(), WaterWeight, 1e-6f);
    const FVector Force = Probe.ForceOf(FVector::ZeroVector, [](UAdvancedBuoyancyComponent& C) { C.ApplyForce(Piece(100.f, -10.f, Down)); });
    EXPECT_NEAR(Force.Z, 100.45f, 0.05f);
}

namespace
{
// A box hull 400 × 200 × 100 cm whose mass sits in a 30 cm slab along its bottom.
constexpr float HalfLength = 200.f;
constexpr float HalfBeam = 100.f;
constexpr float HalfHeight = 50.f;
constexpr float HullMass = 200.f; // kg

FHull SpawnBoxHull(FTestWorld& World, const FTransform& Where)
{
    UStaticMesh* Mesh = StaticMeshBuilder::CreateBox(World.Get(), FVector(HalfLength, HalfBeam, HalfHeight));
    FKBoxElem& Ballast = Mesh->GetBodySetup()->AggGeom.BoxElems[0];
    Ballast.Center = FVector(0.f, 0.f, -HalfHeight + 15.f);
    Ballast.Z = 30.f;
    FHull Hull = SpawnHull(World.Get(), Mesh, Where, [](FHull& H) {
        H.Mesh->BodyInstance.bSimulatePhysics = true;
        H.Mesh->BodyInstance.bOverrideMass = true;
        H.Mesh->BodyInstance.MassInKgOverride = HullMass;
        // At the default 0.09 the viscous drag of so light a hull (400 cm² of bottom per kg)
        // turns the velocity over within one 60 Hz step.
        H.Buoyancy->ViscousDragCoefficient = 0.002f;
    });
    return Hull;
}

/// Upright, only the bottom's pressure lifts: WaterWeight × 0.1 × bottom area × draft = m g.
float PredictedDraft()
{
    return HullMass * 980.f / (WaterWeight * 0.1f * (2.f * HalfLength) * (2.f * HalfBeam));
}
} // namespace

TEST(AdvancedBuoyancyHullTest, ABoxDroppedOnCalmWaterSettlesAtItsDraft)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FHull Hull = SpawnBoxHull(World, FTransform(FVector(0.f, 0.f, HalfHeight + 20.f)));
    ASSERT_EQ(Hull.Buoyancy->MeshTriangles.Num(), 12);
    World.Tick(Frame, 15 * 60);
    const float Draft = -(Hull.Mesh->GetComponentLocation().Z - HalfHeight);
    EXPECT_NEAR(Draft, PredictedDraft(), 0.3f); // 24.39 cm
    EXPECT_LT(Hull.Mesh->GetPhysicsLinearVelocity().Size(), 0.5f);
    EXPECT_LT(FMath::Abs(Hull.Mesh->GetComponentRotation().Roll), 0.5f);
    EXPECT_LT(FMath::Abs(Hull.Mesh->GetComponentRotation().Pitch), 0.5f);
}

TEST(AdvancedBuoyancyHullTest, AHeeledHullWithALowCentreOfMassRightsItself)
{
    FTestWorld World;
    SpawnFlatSea(World);
    FHull Hull = SpawnBoxHull(World, FTransform(FRotator(0.f, 0.f, 20.f), FVector(0.f, 0.f, HalfHeight - PredictedDraft())));
    World.Tick(Frame, 60);
    EXPECT_LT(FMath::Abs(Hull.Mesh->GetComponentRotation().Roll), 10.f); // back past half the heel within a second
    World.Tick(Frame, 14 * 60);
    EXPECT_LT(FMath::Abs(Hull.Mesh->GetComponentRotation().Roll), 0.5f);
    EXPECT_NEAR(-(Hull.Mesh->GetComponentLocation().Z - HalfHeight), PredictedDraft(), 0.5f);
}
