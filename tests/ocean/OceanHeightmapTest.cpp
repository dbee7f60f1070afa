// Heightmap load, pixel lookup and landscape damping of the ocean manager.
// Expected figures were worked with tests/ocean/wave_reference.py.

#include "OceanTestSea.h"
#include "render/Texture2D.h"
#include "world/Landscape.h"

#include <limits>
#include <vector>

namespace
{
using namespace OceanTestSea;

// The default sea at the probe, undamped.
const FVector& Undamped = DefaultWave;

/// Two pixels, B G R A: (10, 20, 188, 255) and (0, 255, 10, 51).
std::vector<uint8> TwoPixels()
{
    return {10, 20, 188, 255, 0, 255, 10, 51};
}

/// NumPixels B G R A pixels of red Red and alpha 255, less Missing bytes at the end.
std::vector<uint8> Solid(int32 NumPixels, uint8 Red, int32 Missing = 0)
{
    // Missing must not exceed NumPixels × 4, because the subtraction below is unsigned and would
    // wrap to a huge size. Solid(16, 255, 1) gives 63 bytes, one short of the 64 a 4 x 4 image
    // needs.
    std::vector<uint8> Bytes;
    for (int32 Pixel = 0; Pixel < NumPixels; ++Pixel)
    {
        Bytes.insert(Bytes.end(), {0, 0, Red, 255});
    }
    Bytes.resize(Bytes.size() - static_cast<size_t>(Missing));
    return Bytes;
}

// Adds two ways of giving the shared manager a heightmap: MakeTexture with a load goes through the
// decoder, while SetHeightmap writes the fields directly, so that lookup and damping can be tested
// on exact figures. SetUpDamping builds on the second way and adds the landscape and the switch
// that damping needs.
class OceanHeightmapTest : public FOceanTest
{
protected:
    /// A transient texture owned by the test world, so that it goes with it.
    UTexture2D* MakeTexture(int32 Width, int32 Height, std::vector<uint8> Pixels)
    {
        return UTexture2D::CreateTransient(Width, Height, std::move(Pixels), World.Get());
    }

    /// A W x H heightmap whose pixel i has red Red(i) and green i.
    template <typename TRed>
    void SetHeightmap(int32 Width, int32 Height, TRed Red)
    {
        // Add appends, and SetUpDamping runs several times within one test. Without emptying,
        // index 10 would still hold the red of the earlier case.
        Ocean->HeightmapPixels.Empty();
        for (int32 Index = 0; Index < Width * Height; ++Index)
        {
            // Pixels are stored as half floats, which hold the reds 0.25, 0.5 and 1 and whole
            // numbers up to 2048 exactly, so tests may compare the green index for equality.
            Ocean->HeightmapPixels.Add(FFloat16Color(FLinearColor(Red(Index), static_cast<float>(Index), 0.f, 1.f)));
        }
        // The size must match the number of pixels added above, since a lookup turns column and
        // row into row × width + column.
        Ocean->HeightmapWidth = Width;
        Ocean->HeightmapHeight = Height;
    }

    /// Damping set-up: a 4 x 4 heightmap over x 0..400, y 0..1000 at landscape height LandZ;
    /// the probe (300, 700) reads pixel (2, 2) with red ProbeRed, every other pixel is red 1.
    void SetUpDamping(float LandZ, float ProbeRed)
    {
        // Each call spawns another landscape and points the manager at it; earlier ones stay in
        // the world but are no longer referenced.
        Land = World.Spawn<ALandscape>(FVector(0.f, 0.f, LandZ));
        // The covered area is pixels times scale: 4 × 100 = 400 in x and 4 × 250 = 1000 in y. With
        // a Z scale of 1 red spans 512 cm around LandZ, so the terrain lies at LandZ + (red − 0.5)
        // × 512.
        Land->SetActorScale3D(FVector(100.f, 250.f, 1.f));
        // The probe has U = 300 / 400 = 0.75 and V = 700 / 1000 = 0.7. Times 3 that is 2.25 and
        // 2.1, so column 2 and row 2, which is index 2 × 4 + 2 = 10.
        SetHeightmap(4, 4, [ProbeRed](int32 Index) { return Index == 10 ? ProbeRed : 1.f; });
        Ocean->Landscape = Land;
        Ocean->bEnableLandscapeModulation = true;
    }

    // Asks for the full result rather than the height alone: X and Y are the sideways displacement
    // and Z is the world height, so one ExpectNear checks all three.
    FVector Full(const FVector& Location, bool bTwoIterations = false)
    {
        return Ocean->GetWaveHeightValue(Location, World.Get(), false, bTwoIterations);
    }

    void ExpectEmptyHeightmap() const
    {
        EXPECT_EQ(Ocean->HeightmapWidth, 0);
        EXPECT_EQ(Ocean->HeightmapHeight, 0);
        EXPECT_TRUE(Ocean->HeightmapPixels.IsEmpty());
    }

    // The landscape of the latest SetUpDamping, kept so that a test can put it back after clearing
    // the manager's pointer.
    ALandscape* Land = nullptr;
};
} // namespace

// ---- Load ------------------------------------------------------------------------------------

TEST_F(OceanHeightmapTest, LoadDecodesBgraThroughTheSrgbCurve)
{
    UTexture2D* Texture = MakeTexture(2, 1, TwoPixels());
    // Switched off first, so that the check after the load proves the load itself turned it on.
    Texture->SRGB = false;
    Ocean->LoadLandscapeHeightmap(Texture);

    EXPECT_TRUE(Texture->SRGB);
    EXPECT_EQ(Texture->CompressionSettings, TC_VectorDisplacementmap);
    EXPECT_EQ(Texture->GetNumResourceUpdates(), 1);
    EXPECT_FALSE(Texture->PlatformData->Mips[0].BulkData.IsLocked());

    EXPECT_EQ(Ocean->HeightmapWidth, 2);
    EXPECT_EQ(Ocean->HeightmapHeight, 1);
    ASSERT_EQ(Ocean->HeightmapPixels.Num(), 2);
    const FLinearColor First = Ocean->HeightmapPixels[0].GetFloats();
    // Red comes from the third byte: 188 / 255 = 0.7373, which the sRGB curve maps to about 0.5029
    // and the half float rounds to this figure. Swapped red and blue would give 0.003 here.
    EXPECT_FLOAT_EQ(First.R, 0.5029296875f);
    EXPECT_FLOAT_EQ(First.G, 0.006996154785f);
    // 10 / 255 = 0.0392 lies on the straight part of the sRGB curve, so it is just divided by
    // 12.92.
    EXPECT_FLOAT_EQ(First.B, 0.003034591675f);
    EXPECT_EQ(First.A, 1.f);
    const FLinearColor Second = Ocean->HeightmapPixels[1].GetFloats();
    EXPECT_FLOAT_EQ(Second.R, 0.003034591675f);
    EXPECT_EQ(Second.G, 1.f);
    EXPECT_EQ(Second.B, 0.f);
    // Alpha bypasses the curve: 51 / 255 = 0.2, rounded to the nearest half float.
    EXPECT_FLOAT_EQ(Second.A, 0.1999511719f);
}

TEST_F(OceanHeightmapTest, LoadReplacesAndANullTextureKeepsTheHeightmap)
{
    // One pixel goes in first, so a load that appended instead of replacing would end with three
    // pixels.
    Ocean->LoadLandscapeHeightmap(MakeTexture(1, 1, {0, 0, 255, 255}));
    Ocean->LoadLandscapeHeightmap(MakeTexture(2, 1, TwoPixels()));
    EXPECT_EQ(Ocean->HeightmapWidth, 2);
    EXPECT_EQ(Ocean->HeightmapPixels.Num(), 2);

    Ocean->LoadLandscapeHeightmap(nullptr);
    EXPECT_EQ(Ocean->HeightmapWidth, 2);
    EXPECT_EQ(Ocean->HeightmapHeight, 1);
    EXPECT_EQ(Ocean->HeightmapPixels.Num(), 2);

    // Bytes beyond width x height x 4 are not read.
    std::vector<uint8> Long = TwoPixels();
    // Twelve bytes for an image that needs 2 × 1 × 4 = 8.
    Long.insert(Long.end(), {1, 2, 3, 4});
    Ocean->LoadLandscapeHeightmap(MakeTexture(2, 1, Long));
    EXPECT_EQ(Ocean->HeightmapPixels.Num(), 2);
}

TEST_F(OceanHeightmapTest, UnreadablePixelsLeaveAnEmptyHeightmapOfSizeZero)
{
    struct FCase
    {
        const char* Name;
        // A plain function pointer suffices because the lambdas in the table capture nothing.
        void (*Spoil)(UTexture2D&);
    };
    const FCase Cases[] = {
        {"no platform data",
            [](UTexture2D& T) {
                delete T.PlatformData;
                // Must be cleared after the delete, since the check at the end of the loop tests
                // this pointer before following it.
                T.PlatformData = nullptr;
            }},
        {"no mips", [](UTexture2D& T) { T.PlatformData->Mips.Empty(); }},
        {"lock yields nothing", [](UTexture2D& T) { T.PlatformData->Mips[0].BulkData.SetData({}); }},
        {"8-byte pixels",
            [](UTexture2D& T) {
                T.PlatformData->PixelFormat = PF_FloatRGBA;
                // 128 bytes are more than the 64 a 4-byte format needs, so the data is long enough
                // and the pixel format is the reason to refuse it.
                T.PlatformData->Mips[0].BulkData.SetData(std::vector<uint8>(16 * 8, 0x3c));
            }},
        {"1-byte pixels", [](UTexture2D& T) { T.PlatformData->PixelFormat = PF_G8; }},
        {"unknown format", [](UTexture2D& T) { T.PlatformData->PixelFormat = PF_Unknown; }},
        {"short data", [](UTexture2D& T) { T.PlatformData->Mips[0].BulkData.SetData(Solid(16, 255, 1)); }},
        {"mip of width 0", [](UTexture2D& T) { T.PlatformData->Mips[0].SizeX = 0; }},
        {"negative mip size",
            [](UTexture2D& T) {
                // Both sides are negative so that their product is still 16 and fits the 64 bytes
                // of data; a test of the product alone would accept this mip.
                T.PlatformData->Mips[0].SizeX = -4;
                T.PlatformData->Mips[0].SizeY = -4;
            }},
    };
    // Red 1 puts the terrain 256 cm above the rest height, beyond the top of 200. The pixels set
    // here are replaced by the loads in the loop; the landscape and the switch are what stays.
    SetUpDamping(RestHeight, 1.f);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A readable 4 x 4 heightmap of high terrain over the probe removes the waves there.
        Ocean->LoadLandscapeHeightmap(MakeTexture(4, 4, Solid(16, 255)));
        // Shows that a filled heightmap is in place before the spoilt load. Otherwise the empty
        // one left by the previous case would let this case pass even if the load did nothing.
        ASSERT_EQ(Ocean->HeightmapWidth, 4);
        ExpectNear(Full(Probe), FVector(0.f, 0.f, RestHeight));

        UTexture2D* Texture = MakeTexture(4, 4, Solid(16, 255));
        Texture->SRGB = false;
        Case.Spoil(*Texture);
        Ocean->LoadLandscapeHeightmap(Texture);

        ExpectEmptyHeightmap();
        // The texture settings are changed and its resource updated even when the pixels cannot be
        // read.
        EXPECT_TRUE(Texture->SRGB);
        EXPECT_EQ(Texture->CompressionSettings, TC_VectorDisplacementmap);
        EXPECT_EQ(Texture->GetNumResourceUpdates(), 1);
        // The first two cases leave no mip whose lock could be checked.
        if (Texture->PlatformData && !Texture->PlatformData->Mips.IsEmpty())
        {
            EXPECT_FALSE(Texture->PlatformData->Mips[0].BulkData.IsLocked());
        }
        // With no pixels the landscape covers nothing, so the probe is not damped.
        ExpectNear(Full(Probe), Undamped);
        EXPECT_EQ(Ocean->GetHeightmapPixel(0.5f, 0.5f), FLinearColor(0.f, 0.f, 0.f, 1.f));
    }
}

TEST_F(OceanHeightmapTest, BeginPlayLoadsTheTextureEvenWithoutModulation)
{
    FActorSpawnParameters Params;
    // Deferred spawning leaves room to set the texture before BeginPlay runs, which happens inside
    // FinishSpawning.
    Params.bDeferConstruction = true;
    auto* Deferred = World.Spawn<AOceanManager>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
    Deferred->HeightmapTexture = MakeTexture(2, 1, TwoPixels());
    // Assigning the property does not load anything by itself.
    EXPECT_EQ(Deferred->HeightmapWidth, 0);
    Deferred->FinishSpawning(FTransform::Identity);
    ASSERT_TRUE(Deferred->HasActorBegunPlay());
    EXPECT_FALSE(Deferred->bEnableLandscapeModulation);
    EXPECT_EQ(Deferred->HeightmapWidth, 2);
    EXPECT_EQ(Deferred->HeightmapHeight, 1);
    EXPECT_EQ(Deferred->HeightmapPixels.Num(), 2);

    // Without a texture BeginPlay loads nothing.
    EXPECT_TRUE(Ocean->HasActorBegunPlay());
    ExpectEmptyHeightmap();
}

// ---- Pixel lookup ----------------------------------------------------------------------------

TEST_F(OceanHeightmapTest, PixelLookupWrapsAndTakesTheLowerPixel)
{
    EXPECT_EQ(Ocean->GetHeightmapPixel(0.5f, 0.5f), FLinearColor(0.f, 0.f, 0.f, 1.f)); // nothing loaded

    SetHeightmap(4, 3, [](int32) { return 0.f; }); // green = pixel index, 4 wide, 3 high
    struct FCase
    {
        float U, V;
        int32 Index;
    };
    // The expected index follows from the fraction of each coordinate times size − 1, rounded
    // down. For (2.4, -0.4) the fractions are 0.4 and 0.6, giving 0.4 × 3 = 1.2 and 0.6 × 2 = 1.2,
    // so column 1, row 1 and index 5. A coordinate of 1 wraps to the first pixel, but -1 lands on
    // the last, hence 2 × 4 + 3 = 11.
    for (const FCase& Case : {FCase{0.f, 0.f, 0}, FCase{0.75f, 0.7f, 6}, FCase{-0.25f, 0.f, 2}, FCase{1.f, 0.f, 0}, FCase{-1.f, -1.f, 11},
             FCase{0.5f, 0.25f, 1}, FCase{2.4f, -0.4f, 5}, FCase{0.33f, 0.99f, 4}, FCase{0.34f, 0.5f, 5}})
    {
        SCOPED_TRACE(testing::Message() << Case.U << ", " << Case.V);
        EXPECT_EQ(Ocean->GetHeightmapPixel(Case.U, Case.V).G, static_cast<float>(Case.Index));
    }
    EXPECT_EQ(Ocean->GetHeightmapPixel(-0.25f, 0.7f), Ocean->GetHeightmapPixel(0.75f, 0.7f));
}

TEST_F(OceanHeightmapTest, NonFiniteCoordinatesReadTheEmptyPixel)
{
    // Red 0.5 makes every real pixel differ from the empty one, so reading pixel 0 by mistake
    // would fail.
    SetHeightmap(4, 3, [](int32) { return 0.5f; });
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    // Converting NaN or infinity to an integer is undefined in C++, so such coordinates have to be
    // caught before an index is formed. Each axis is tried separately.
    for (const auto& [U, V] : {std::pair{NaN, 0.f}, std::pair{0.f, NaN}, std::pair{Inf, 0.f}, std::pair{0.f, -Inf}})
    {
        EXPECT_EQ(Ocean->GetHeightmapPixel(U, V), FLinearColor(0.f, 0.f, 0.f, 1.f));
    }
}

// ---- Damping ---------------------------------------------------------------------------------

TEST_F(OceanHeightmapTest, DampingScalesWavesNotTheRestHeight)
{
    // The terrain is at 500 − 0.25 × 512 = 372, which is 122 above the rest height. On the ramp
    // from -2000 to 200 that leaves (200 − 122) / 2200 = 0.03545, and to the power 0.9 this is
    // 0.0495113. The height is then 250 − 63.068771 × 0.0495113 = 246.87738.
    SetUpDamping(500.f, 0.25f); // terrain 372 cm, factor 0.0495113
    ExpectNear(Full(Probe), FVector(0.185825f, -0.052226f, 246.877380f));
    // The second iteration shifts the height by 0.0037 cm, more than the tolerance of 0.002, so
    // the two modes are told apart.
    ExpectNear(Full(Probe, true), FVector(0.185825f, -0.052226f, 246.881057f));
    EXPECT_NEAR(Ocean->GetWaveHeight(Probe, World.Get()), 246.877380f, Tolerance);
}

TEST_F(OceanHeightmapTest, DampingCurve)
{
    struct FCase
    {
        const char* Name;
        float LandZ, Red;
        FVector Expected;
    };
    // At the rest height the factor is (200 / 2200)^0.9 = 0.1155. Far below, the terrain is at
    // -2256 and under the start of the ramp, so the factor is 1. Above the top it is 256 over the
    // rest height, past 200, so the factor is 0.
    const FCase Cases[] = {
        {"terrain at the rest height", RestHeight, 0.5f, FVector(0.433657f, -0.121879f, 242.712796f)},
        {"terrain far below", -2000.f, 0.f, Undamped},
        {"terrain above the top", RestHeight, 1.f, FVector(0.f, 0.f, RestHeight)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        SetUpDamping(Case.LandZ, Case.Red);
        ExpectNear(Full(Probe), Case.Expected);
    }
}

TEST_F(OceanHeightmapTest, EqualStartAndTopMakeAStep)
{
    // With both ends equal the ramp has length 0 and its formula would divide by zero, so this
    // setting needs a result of its own.
    Ocean->ModulationStartHeight = -100.f;
    Ocean->ModulationMaxHeight = -100.f;
    struct FCase
    {
        float LandZ; // with red 0.5 the terrain lies at LandZ
        FVector Expected;
    };
    // Above the start height the waves vanish; at or below it they stay whole.
    for (const FCase& Case :
        {FCase{RestHeight - 99.f, FVector(0.f, 0.f, RestHeight)}, FCase{RestHeight - 100.f, Undamped}, FCase{RestHeight - 300.f, Undamped}})
    {
        SCOPED_TRACE(Case.LandZ);
        SetUpDamping(Case.LandZ, 0.5f);
        ExpectNear(Full(Probe), Case.Expected);
    }
}

TEST_F(OceanHeightmapTest, OnlyStrictlyInsideAnActiveLandscapeIsDamped)
{
    SetUpDamping(RestHeight, 1.f); // the waves vanish wherever damping applies
    const FVector Flat(0.f, 0.f, RestHeight);
    ExpectNear(Full(Probe), Flat);

    // The borders and beyond of the rectangle x 0..400, y 0..1000 are undamped.
    for (const FVector& Outside : {FVector(0.f, 700.f, RestHeight), FVector(400.f, 700.f, RestHeight), FVector(300.f, 0.f, RestHeight),
             FVector(300.f, 1000.f, RestHeight), FVector(-10.f, 700.f, RestHeight)})
    {
        SCOPED_TRACE(testing::Message() << Outside.X << ", " << Outside.Y);
        // No worked figures exist for these spots. The same query with the switch off serves as
        // the reference, and exact equality holds because the waves must not be scaled at all.
        const FVector Damped = Full(Outside);
        Ocean->bEnableLandscapeModulation = false;
        EXPECT_EQ(Damped, Full(Outside));
        // Switched back on for the next spot, which would otherwise compare two undamped results
        // and prove nothing.
        Ocean->bEnableLandscapeModulation = true;
    }

    Ocean->bEnableLandscapeModulation = false;
    ExpectNear(Full(Probe), Undamped);

    Ocean->bEnableLandscapeModulation = true;
    // Each condition is removed alone while the others hold, so a result without damping can be
    // traced to that one condition.
    Ocean->Landscape = nullptr;
    ExpectNear(Full(Probe), Undamped);

    Ocean->Landscape = Land;
    Land->Destroy(); // pending kill until the end of the frame
    ExpectNear(Full(Probe), Undamped);
}
