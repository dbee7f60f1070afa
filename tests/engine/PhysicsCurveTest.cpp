// Float curves: interpolation modes, extrapolation, key order, and the empty curve.

#include "object/CurveFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(CurveFloatTest, EmptyCurveReturnsZero)
{
    UCurveFloat* Curve = NewObject<UCurveFloat>();
    EXPECT_FLOAT_EQ(Curve->GetFloatValue(-5.f), 0.f);
    EXPECT_FLOAT_EQ(Curve->GetFloatValue(3.f), 0.f);
    Curve->MarkPendingKill();
}

TEST(CurveFloatTest, InterpolatesEachSegmentByItsStartKeysMode)
{
    FRichCurve Curve;
    Curve.AddKey(10.f, 100.f, RCIM_Cubic, 0.f, 4.f);
    Curve.AddKey(0.f, 0.f, RCIM_Linear); // added out of order
    Curve.AddKey(5.f, 50.f, RCIM_Constant);
    Curve.AddKey(20.f, 0.f, RCIM_Linear, -8.f, 0.f);
    ASSERT_EQ(Curve.GetNumKeys(), 4);
    EXPECT_FLOAT_EQ(Curve.Keys[1].Time, 5.f);
    struct FCase
    {
        float Time;
        float Expected;
    };
    // Cubic 10..20: Hermite with p0 100, m0 4, p1 0, m1 −8 over a span of 10:
    // at u = 0.5: (100 + 0) / 2 + 10 × (4 − (−8)) / 8 = 65.
    const FCase Cases[] = {
        {-3.f, 0.f},     // before the first key
        {2.5f, 25.f},    // linear
        {5.f, 50.f},     // on a key
        {7.5f, 50.f},    // constant
        {10.f, 100.f},   // on a key
        {15.f, 65.f},    // cubic midpoint
        {12.5f, 93.75f}, // cubic at u = 0.25
        {20.f, 0.f},     // last key
        {99.f, 0.f},     // after the last key
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(Curve.Eval(Case.Time), Case.Expected, 1e-3f) << Case.Time;
    }
}

TEST(CurveFloatTest, SingleKeyIsConstantAndEqualTimesStepAtTheLaterKey)
{
    FRichCurve Curve;
    Curve.AddKey(1.f, 7.f);
    EXPECT_FLOAT_EQ(Curve.Eval(-10.f), 7.f);
    EXPECT_FLOAT_EQ(Curve.Eval(10.f), 7.f);
    Curve.AddKey(1.f, 9.f);
    Curve.AddKey(2.f, 11.f);
    EXPECT_FLOAT_EQ(Curve.Eval(1.5f), 10.f); // from the later of the two keys at 1
}

TEST(CurveFloatTest, KeysWrittenOutOfOrderOrNaNStayInsideTheCurve)
{
    // Reflection writes the key array as given, without the sorting AddKey does.
    FRichCurve Curve;
    Curve.AddKey(0.f, 1.f);
    Curve.AddKey(1.f, 2.f);
    Curve.AddKey(2.f, 3.f);
    Curve.Keys[2].Time = std::numeric_limits<float>::quiet_NaN(); // the search runs off the end
    EXPECT_FLOAT_EQ(Curve.Eval(1.5f), 3.f);
    Curve.Keys[2].Time = 2.f;
    Curve.Keys[1].Time = -5.f; // 0, -5, 2
    EXPECT_TRUE(std::isfinite(Curve.Eval(1.f)));
    Curve.Keys[1].Time = std::numeric_limits<float>::quiet_NaN();
    for (const float Time : {0.5f, 1.f, 1.5f})
    {
        EXPECT_TRUE(std::isfinite(Curve.Eval(Time))) << Time;
    }
    EXPECT_FLOAT_EQ(Curve.Eval(std::numeric_limits<float>::quiet_NaN()), 1.f); // a NaN time reads the first key
}
