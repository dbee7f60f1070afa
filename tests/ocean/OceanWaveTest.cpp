// The wave model and the two height queries of the ocean manager. Expected
// figures were worked with tests/ocean/wave_reference.py (double precision).

#include "OceanTestSea.h"

#include <cmath>

namespace
{
using namespace OceanTestSea;

// Worked figures for Probe with the default sea and two iterations; X and Y are displacement, Z is
// a height.
const FVector DefaultTwoIterations(3.753183f, -1.054830f, 187.005487f);

// Four clusters of different rotations, global direction (1, 2).
const TArray<FWaveParameter> FourClusters = {FWaveParameter(0.45f, 1200.f, 100.f, 0.8f, 1.f), FWaveParameter(0.1f, 800.f, 40.f, 0.5f, 1.3f),
    FWaveParameter(-0.2f, 2500.f, 150.f, 1.f, 0.7f), FWaveParameter(0.3f, 600.f, 20.f, 0.3f, 2.f)};

// Full returns displacement in X and Y and the height in Z, while Height returns the height alone.
// Both pass the fixture's world, so its clock drives them; tests that need another clock or
// manager call the ocean directly.
class OceanWaveTest : public FOceanTest
{
protected:
    FVector Full(const FVector& Location, bool bHeightOnly = false, bool bTwoIterations = false)
    {
        return Ocean->GetWaveHeightValue(Location, World.Get(), bHeightOnly, bTwoIterations);
    }
    float Height(const FVector& Location) { return Ocean->GetWaveHeight(Location, World.Get()); }
};
} // namespace

TEST_F(OceanWaveTest, DefaultSeaAtAWorkedPoint)
{
    ExpectNear(Full(Probe), DefaultWave);
    EXPECT_NEAR(Height(Probe), DefaultWave.Z, Tolerance);
}

TEST_F(OceanWaveTest, HeightOnlyAndTwoIterations)
{
    const FVector HeightOnly = Full(Probe, true, false);
    // Exact zeros: a height-only query must leave X and Y untouched, not merely small.
    EXPECT_EQ(HeightOnly.X, 0.f);
    EXPECT_EQ(HeightOnly.Y, 0.f);
    EXPECT_NEAR(HeightOnly.Z, DefaultWave.Z, Tolerance);

    // Two iterations ignore HeightOnly: the displacement comes back either way, and the height
    // is taken at the location moved back by it.
    ExpectNear(Full(Probe, false, true), DefaultTwoIterations);
    ExpectNear(Full(Probe, true, true), DefaultTwoIterations);
}

TEST_F(OceanWaveTest, OriginAtTimeZeroIsExactlyTheRestHeight)
{
    World->TimeSeconds = 0.f;
    const FVector Origin(0.f, 0.f, RestHeight);
    // Compared without Tolerance, so even a tiny phase left over at the origin at time zero would
    // fail here.
    EXPECT_EQ(Full(Origin).Z, RestHeight);
    EXPECT_EQ(Height(Origin), RestHeight);
}

TEST_F(OceanWaveTest, DistanceBandIsInclusiveAndOnlyForTheFullQuery)
{
    struct FCase
    {
        float Offset; // cm above the rest height
        bool bComputed;
    };
    // The band reaches 2000 cm to either side, ends included: 2000 and -2000 are computed, 2001
    // and -2001 are not. Inside it the result equals DefaultWave at both ends, so the queried Z
    // decides whether the wave is computed but does not change it.
    for (const FCase& Case : {FCase{2000.f, true}, FCase{-2000.f, true}, FCase{2001.f, false}, FCase{-2001.f, false}})
    {
        SCOPED_TRACE(Case.Offset);
        const FVector Location(Probe.X, Probe.Y, RestHeight + Case.Offset);
        if (Case.bComputed)
        {
            ExpectNear(Full(Location), DefaultWave);
        }
        else
        {
            // Outside the band X and Y are zero displacement, not the queried position, and Z is
            // the plain rest height. Two iterations give the same.
            EXPECT_EQ(Full(Location), FVector(0.f, 0.f, RestHeight));
            EXPECT_EQ(Full(Location, false, true), FVector(0.f, 0.f, RestHeight));
        }
    }

    // At 5000 cm above rest the same point gets a real wave height from one query and the rest
    // height from the other, so callers cannot swap the two freely.
    const FVector High(Probe.X, Probe.Y, RestHeight + 5000.f);
    EXPECT_NEAR(Height(High), DefaultWave.Z, Tolerance);
    EXPECT_EQ(Full(High), FVector(0.f, 0.f, RestHeight));
}

TEST_F(OceanWaveTest, DisabledWavesAndNoClustersGiveTheRestHeight)
{
    Ocean->EnableGerstnerWaves = false;
    EXPECT_EQ(Full(Probe), FVector(0.f, 0.f, RestHeight));
    EXPECT_EQ(Full(Probe, false, true), FVector(0.f, 0.f, RestHeight));
    EXPECT_EQ(Height(Probe), RestHeight);

    Ocean->EnableGerstnerWaves = true;
    // Waves are switched back on first, so the rest height now comes from the empty cluster list
    // alone. An average over no clusters must not turn into a division by zero.
    Ocean->WaveClusters.Empty();
    EXPECT_EQ(Full(Probe), FVector(0.f, 0.f, RestHeight));
    EXPECT_EQ(Full(Probe, false, true), FVector(0.f, 0.f, RestHeight));
    EXPECT_EQ(Height(Probe), RestHeight);
}

TEST_F(OceanWaveTest, RestHeightFollowsTheActor)
{
    // X and Y move as well, yet only the 50 cm in Z shows in the results: the wave phase follows
    // the queried location, not the actor's place.
    Ocean->SetActorLocation(FVector(5000.f, -300.f, RestHeight + 50.f));
    EXPECT_NEAR(Height(Probe), DefaultWave.Z + 50.f, Tolerance);
    EXPECT_NEAR(Full(Probe).Z, DefaultWave.Z + 50.f, Tolerance);

    // Without a root component the sea rests at Z = 0.
    AOceanManager* Bare = World.Spawn<AOceanManager>();
    // Bare keeps its default wave settings, so it differs from the fixture's ocean by exactly the
    // missing rest height.
    EXPECT_NEAR(Bare->GetWaveHeight(Probe, World.Get()), DefaultWave.Z - RestHeight, Tolerance);
    EXPECT_NEAR(Bare->GetWaveHeightValue(Probe, World.Get(), false, false).Z, DefaultWave.Z - RestHeight, Tolerance);
}

TEST_F(OceanWaveTest, GlobalAmplitudeScalesDisplacementAndHeight)
{
    Ocean->GlobalWaveAmplitude = 2.f;
    // Only the part above the rest height doubles. Scaling the whole of DefaultWave.Z would lift
    // the sea level too.
    ExpectNear(Full(Probe), FVector(2.f * DefaultWave.X, 2.f * DefaultWave.Y, RestHeight + 2.f * (DefaultWave.Z - RestHeight)));
}

TEST_F(OceanWaveTest, ClustersAreAveraged)
{
    // Two equal clusters must give the result of one; a plain sum would double the displacement.
    Ocean->WaveClusters = {FWaveParameter(), FWaveParameter()};
    ExpectNear(Full(Probe), DefaultWave);

    Ocean->WaveClusters = FourClusters;
    Ocean->GlobalWaveDirection = FVector2D(1.f, 2.f); // not unit: directions are normalised
    ExpectNear(Full(Probe), FVector(0.962684f, -2.803793f, 282.214585f));
}

TEST_F(OceanWaveTest, OffsetOverrideAppliesOnlyToItsCluster)
{
    FWaveSetParameters Flat;
    // All eight waves get the same values. Rotation 0 adds nothing to the cluster's own rotation,
    // so the waves of cluster 0 lose their built-in spread of directions.
    for (FWaveParameter* Wave : {&Flat.Wave01, &Flat.Wave02, &Flat.Wave03, &Flat.Wave04, &Flat.Wave05, &Flat.Wave06, &Flat.Wave07, &Flat.Wave08})
    {
        *Wave = FWaveParameter(0.f, 1.f, 1.f, 1.f, 1.f);
    }
    Ocean->WaveClusters = {FourClusters[0], FourClusters[1]};
    // The override list may be shorter than WaveClusters: its entry 0 belongs to cluster 0.
    Ocean->WaveSetOffsetsOverride = {Flat}; // cluster 1 keeps the built-in table
    ExpectNear(Full(Probe), FVector(12.851916f, 27.109466f, 205.414889f));
}

TEST_F(OceanWaveTest, ZeroGlobalDirectionHasNoDisplacement)
{
    // Without this first query the test would not notice a cached direction that survives a change
    // of GlobalWaveDirection.
    Full(Probe); // fill the direction cache with the default direction first
    Ocean->GlobalWaveDirection = FVector2D(0.f, 0.f);
    const FVector Wave = Full(Probe);
    EXPECT_EQ(Wave.X, 0.f);
    EXPECT_EQ(Wave.Y, 0.f);
    EXPECT_NEAR(Wave.Z, 397.180385f, Tolerance);
    // The phase no longer depends on the place.
    EXPECT_EQ(Full(FVector(-4000.f, 123.f, RestHeight)), Wave);
}

TEST_F(OceanWaveTest, DirectionCacheHoldsEightEntriesPerCluster)
{
    // One default cluster times eight waves; the entries exist before the first query. The size is
    // asserted because the code below indexes into the array.
    ASSERT_EQ(Ocean->WaveDirectionCache.Num(), 8);
    for (const FWaveDirectionCacheEntry& Entry : Ocean->WaveDirectionCache)
    {
        // NaN compares unequal even to itself, so isnan is needed here in place of EXPECT_EQ.
        EXPECT_TRUE(std::isnan(Entry.CachedRotation)); // not yet computed
    }
    Full(Probe);
    const FWaveDirectionCacheEntry& First = Ocean->WaveDirectionCache[0];
    EXPECT_EQ(First.CachedRotation, 0.45f);
    EXPECT_EQ(First.CachedGlobalDirection, FVector2D(0.f, 1.f));
    // Rotation is a fraction of a full turn: 0.45 is 162 degrees, added to the 90 degrees of (0,
    // 1) gives 252 degrees, whose cosine is -0.309017 and sine -0.951057.
    EXPECT_NEAR(First.Direction.X, -0.309017f, 1e-6f);
    EXPECT_NEAR(First.Direction.Y, -0.951057f, 1e-6f);
    EXPECT_EQ(First.Direction.Z, 0.f);
    // The sum is written out because 0.4f need not have the same bits as -0.05f + 0.45f, and the
    // comparison is exact.
    EXPECT_EQ(Ocean->WaveDirectionCache[1].CachedRotation, -0.05f + 0.45f);

    // Clusters of different rotations keep their own entries, so a second query finds every
    // direction it needs already computed.
    Ocean->WaveClusters = FourClusters;
    Full(Probe);
    Full(Probe);
    // Four clusters times eight waves. The array has grown from 8 since the clusters were
    // replaced.
    ASSERT_EQ(Ocean->WaveDirectionCache.Num(), 32);
    const FWaveSetParameters BuiltIn;
    for (int32 Cluster = 0; Cluster < 4; ++Cluster)
    {
        for (int32 Slot = 0; Slot < 8; ++Slot)
        {
            SCOPED_TRACE(Cluster * 8 + Slot);
            // Entries lie cluster by cluster: cluster 3, slot 7 is index 31, the last one.
            const FWaveDirectionCacheEntry& Entry = Ocean->WaveDirectionCache[Cluster * 8 + Slot];
            EXPECT_EQ(Entry.CachedRotation, BuiltIn.GetWave(Slot).Rotation + FourClusters[Cluster].Rotation);
            EXPECT_EQ(Entry.CachedGlobalDirection, FVector2D(0.f, 1.f));
        }
    }
}

TEST_F(OceanWaveTest, ResultsDoNotDependOnTheCache)
{
    // Fill the cache with clusters of other rotations, then come back to one.
    const FVector Fresh = Full(Probe);
    Ocean->WaveClusters = FourClusters;
    Full(Probe);
    // Back to one cluster after four. The result must match bit for bit, so neither leftover
    // entries nor the changed size may leak into it.
    Ocean->WaveClusters = {FWaveParameter()};
    EXPECT_EQ(Full(Probe), Fresh);

    // Other has an unfilled cache and no root component, so it rests at Z = 0 and RestHeight is
    // added before comparing with the ocean that has already been queried.
    AOceanManager* Other = World.Spawn<AOceanManager>();
    Other->WaveClusters = FourClusters;
    Ocean->WaveClusters = FourClusters;
    EXPECT_EQ(Other->GetWaveHeight(Probe, World.Get()) + RestHeight, Height(Probe));
}

TEST_F(OceanWaveTest, ClockOffsetSpeedAndWorld)
{
    // Null World: the manager's own world.
    EXPECT_EQ(Ocean->GetWaveHeightValue(Probe, nullptr, false, false), Full(Probe));
    EXPECT_EQ(Ocean->GetWaveHeight(Probe, nullptr), Height(Probe));

    Ocean->NetWorkTimeOffset = 10.f;
    EXPECT_NEAR(Height(Probe), 307.597157f, Tolerance);
    EXPECT_NEAR(Full(Probe).Z, 307.597157f, Tolerance);

    // The offset goes back to zero so that only the speed acts. The figure for speed 2 is also the
    // one expected below for speed 1 with a clock of 3 s.
    Ocean->NetWorkTimeOffset = 0.f;
    Ocean->GlobalWaveSpeed = 2.f;
    EXPECT_NEAR(Height(Probe), 236.961398f, Tolerance);

    // Another world's clock drives the query when it is passed.
    Ocean->GlobalWaveSpeed = 1.f;
    FTestWorld OtherWorld;
    OtherWorld->TimeSeconds = 3.f;
    EXPECT_NEAR(Ocean->GetWaveHeight(Probe, OtherWorld.Get()), 236.961398f, Tolerance);
}

TEST_F(OceanWaveTest, PausedGameFreezesTheSurface)
{
    World->SetPaused(true);
    const FVector Before = Full(Probe);
    // Half a second of ticks while paused must leave the result exactly as it was.
    World.Tick(0.1f, 5);
    EXPECT_EQ(Full(Probe), Before);

    World->SetPaused(false);
    // The same ticks unpaused must change the height; otherwise a clock that never advances would
    // pass the first half.
    World.Tick(0.1f, 5);
    EXPECT_NE(Full(Probe).Z, Before.Z);
}
