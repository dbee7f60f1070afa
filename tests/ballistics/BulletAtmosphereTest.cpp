// Atmosphere and drag. Expected figures are the formulas worked independently in double
// precision: density = 101250 × (1 − h × 2.25577e-5)^5.25588 / ((20 − min(11000, h) × 0.00649 + 273.15) × 287.058).

#include "BulletTestTypes.h"
#include "TestWorld.h"
#include "object/CurveFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
UCurveFloat* MakeCurve(std::initializer_list<std::pair<float, float>> Keys)
{
    UCurveFloat* Curve = NewObject<UCurveFloat>();
    for (const auto& [Time, Value] : Keys)
    {
        Curve->FloatCurve.AddKey(Time, Value);
    }
    return Curve;
}

bool Finite(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

class BulletAtmosphere : public ::testing::Test
{
protected:
    FTestWorld World;
    ATestBullet* Bullet = nullptr;

    void SetUp() override
    {
        Bullet = World.Spawn<ATestBullet>();
        Bullet->SetActorTickEnabled(false);
    }
};
} // namespace

TEST_F(BulletAtmosphere, EarthDensityByAltitude)
{
    Bullet->AtmosphereType = ELXAtmosphereType::AT_Earth;
    struct FCase
    {
        float AltitudeM;
        double Density; // kg/m³
    };
    const FCase Cases[] = {
        {0.f, 1.2031935044}, {1000.f, 1.0913861735}, {11000.f, 0.3552622705}, // the tropopause temperature
        {20000.f, 0.0679399583},                                              // the temperature stays there, the pressure keeps falling
        {44331.f, 0.0},                                                       // above 44,330.76 m the bracket is negative
        {-500.f, 1.2622794110},                                               // below sea level pressure and temperature rise
    };
    for (const FCase& Case : Cases)
    {
        const float Density = Bullet->GetAirDensity(World.Get(), FVector(0.f, 0.f, Case.AltitudeM * 100.f));
        EXPECT_NEAR(Density, Case.Density, Case.Density * 2e-5 + 1e-9) << Case.AltitudeM << " m";
    }
    // WorldScale converts world units to centimetres: at scale 2, 2000 units are 10 m.
    Bullet->WorldScale = 2.f;
    EXPECT_NEAR(Bullet->GetAirDensity(World.Get(), FVector(0.f, 0.f, 200000.f)), 1.0913861735, 2e-5);
}

TEST_F(BulletAtmosphere, ConstantAndCurveDensity)
{
    EXPECT_FLOAT_EQ(Bullet->GetAirDensity(World.Get(), FVector(0.f, 0.f, 1e6f)), 1.21f);
    Bullet->AtmosphereType = ELXAtmosphereType::AT_Curve;
    EXPECT_FLOAT_EQ(Bullet->GetAirDensity(World.Get(), FVector(0.f, 0.f, 1e6f)), 1.21f) << "no curve";
    Bullet->AirDensityCurve = MakeCurve({{0.f, 3.f}, {10000.f, 3.f}});
    EXPECT_FLOAT_EQ(Bullet->GetAirDensity(World.Get(), FVector(0.f, 0.f, 500000.f)), 1.21f) << "flat curve";
    // Sampled at altitude / WorldScale: 5000 units at scale 1 is halfway down a 2 → 1 curve.
    Bullet->AirDensityCurve = MakeCurve({{0.f, 2.f}, {10000.f, 1.f}});
    EXPECT_FLOAT_EQ(Bullet->GetAirDensity(World.Get(), FVector(0.f, 0.f, 5000.f)), 1.21f * 1.5f / 2.f);
    // A curve that is 0 at altitude 0 cannot be scaled to sea level: it is not used.
    Bullet->AirDensityCurve = MakeCurve({{0.f, 0.f}, {10000.f, 1.f}});
    EXPECT_FLOAT_EQ(Bullet->GetAirDensity(World.Get(), FVector(0.f, 0.f, 5000.f)), 1.21f);
}

TEST_F(BulletAtmosphere, SpeedOfSound)
{
    Bullet->WorldScale = 2.f;
    EXPECT_FLOAT_EQ(Bullet->GetSpeedOfSound(World.Get(), FVector(0.f, 0.f, 5000.f)), 68600.f);
    Bullet->SpeedOfSoundVariesWithAltitude = true;
    EXPECT_FLOAT_EQ(Bullet->GetSpeedOfSound(World.Get(), FVector(0.f, 0.f, 5000.f)), 68600.f) << "no curve";
    // Sampled at the plain altitude in world units, not divided by WorldScale.
    Bullet->SpeedOfSoundCurve = MakeCurve({{0.f, 4.f}, {10000.f, 2.f}});
    EXPECT_FLOAT_EQ(Bullet->GetSpeedOfSound(World.Get(), FVector(0.f, 0.f, 5000.f)), 3.f * 2.f * 34300.f / 4.f);
    Bullet->SpeedOfSoundCurve = MakeCurve({{0.f, 0.f}, {10000.f, 2.f}});
    EXPECT_FLOAT_EQ(Bullet->GetSpeedOfSound(World.Get(), FVector(0.f, 0.f, 5000.f)), 68600.f) << "curve 0 at sea level";
}

TEST_F(BulletAtmosphere, AltitudeFlatSphericalAndRebased)
{
    Bullet->WorldCenterLocation = FVector(0.f, 0.f, -100.f);
    EXPECT_FLOAT_EQ(Bullet->GetAltitude(World.Get(), FVector(5.f, 5.f, 50.f)), 150.f);
    // Moving the origin moves every location by the same amount the other way.
    World->SetNewWorldOrigin(FIntVector(0, 0, 1000));
    EXPECT_FLOAT_EQ(Bullet->GetAltitude(World.Get(), FVector(5.f, 5.f, -950.f)), 150.f);
    World->SetNewWorldOrigin(FIntVector(0, 0, 0));

    Bullet->WorldCenterLocation = FVector::ZeroVector;
    Bullet->SphericalAltitude = true;
    const FVector Directions[] = {FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, -1.f), FVector(0.6f, 0.f, 0.8f)};
    for (const FVector& Direction : Directions)
    {
        EXPECT_NEAR(Bullet->GetAltitude(World.Get(), Direction * 6.371e8f), 0.f, 64.f) << Direction.ToString().ToStdString();
    }
}

TEST_F(BulletAtmosphere, UpdateVelocityGravityThenDrag)
{
    // Defaults: gravity first gives (100000, 0, −98); drag 367.227 N·kg⁻¹-scaled takes 7344.55 cm/s along it.
    const FVector Result = Bullet->UpdateVelocity(World.Get(), FVector::ZeroVector, FVector(100000.f, 0.f, 0.f), 0.1f);
    EXPECT_NEAR(Result.X, 92655.454f, 0.05f);
    EXPECT_FLOAT_EQ(Result.Y, 0.f);
    EXPECT_NEAR(Result.Z, -90.8023f, 0.001f);

    // Override gravity adds the whole vector; a bullet moving with the wind feels no drag.
    Bullet->OverrideGravity = true;
    Bullet->Gravity = FVector(10.f, 0.f, 0.f);
    Bullet->Wind = FVector(3000.f, 0.f, 0.f);
    const FVector WithWind = Bullet->UpdateVelocity(World.Get(), FVector::ZeroVector, FVector(2999.f, 0.f, 0.f), 0.1f);
    EXPECT_FLOAT_EQ(WithWind.X, 3000.f);

    // A cross wind pushes sideways against the air-relative velocity.
    Bullet->Gravity = FVector::ZeroVector;
    Bullet->Wind = FVector(0.f, 10000.f, 0.f);
    const FVector Cross = Bullet->UpdateVelocity(World.Get(), FVector::ZeroVector, FVector::ZeroVector, 0.1f);
    EXPECT_GT(Cross.Y, 0.f);
    EXPECT_FLOAT_EQ(Cross.X, 0.f);
}

TEST_F(BulletAtmosphere, MachCurveAndContentOverrides)
{
    // Cd = curve(u / c): at Mach 2 the curve gives 0.5, twice the default drag.
    Bullet->MachDragCurve = MakeCurve({{0.f, 0.f}, {4.f, 1.f}});
    Bullet->OverrideGravity = true;
    Bullet->Gravity = FVector::ZeroVector;
    const FVector Result = Bullet->UpdateVelocity(World.Get(), FVector::ZeroVector, FVector(68600.f, 0.f, 0.f), 0.01f);
    const double Drag = 68600.0 * 68600.0 * 1e-4 * 0.5 * (0.556 * 0.556 * 2.5e-5) * 157.0796 * 1.21;
    EXPECT_NEAR(Result.X, 68600.0 - Drag / 0.005 * 0.01, 0.02);

    // The update asks the events, so content that replaces the density changes the drag.
    Bullet->BindScriptEvent<float(UWorld*, FVector)>(FName("GetAirDensity"), [](UWorld*, FVector) { return 0.f; });
    EXPECT_FLOAT_EQ(Bullet->UpdateVelocity(World.Get(), FVector::ZeroVector, FVector(68600.f, 0.f, 0.f), 0.01f).X, 68600.f);
}

TEST_F(BulletAtmosphere, DivisorsOfZeroLeaveFiniteVelocities)
{
    struct FCase
    {
        std::function<void(ALXBullet&)> Setup;
        bool bDragless; // the zero removes the drag term
    };
    const FCase Cases[] = {
        {[](ALXBullet& B) { B.Mass = 0.f; }, true},
        {[](ALXBullet& B) { B.WorldScale = 0.f; }, true},
        {[](ALXBullet& B) {
             B.WorldScale = 0.f;
             B.AtmosphereType = ELXAtmosphereType::AT_Earth;
         },
            true},
        {[](ALXBullet& B) {
             B.SeaLevelSpeedOfSound = 0.f;
             B.MachDragCurve = MakeCurve({{0.f, 0.3f}, {2.f, 0.6f}});
         },
            false},
    };
    for (const FCase& Case : Cases)
    {
        ATestBullet* Probe = World.Spawn<ATestBullet>();
        Case.Setup(*Probe);
        EXPECT_TRUE(std::isfinite(Probe->GetAirDensity(World.Get(), FVector(0.f, 0.f, 1000.f))));
        for (const FVector& From : {FVector::ZeroVector, FVector(90000.f, 0.f, 0.f)})
        {
            const FVector Result = Probe->UpdateVelocity(World.Get(), FVector(0.f, 0.f, 1000.f), From, 0.1f);
            EXPECT_TRUE(Finite(Result)) << Result.ToString().ToStdString();
            if (Case.bDragless)
            {
                EXPECT_EQ(Result, From + FVector(0.f, 0.f, -98.f)) << "gravity alone";
            }
        }
    }
}
