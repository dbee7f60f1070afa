/*
 * Computes the ocean surface at a point as the average of Gerstner waves, flattened where the
 * landscape rises toward the water. A query takes the actor's Z as rest height, derives a wave
 * time and a damping factor, and sums every wave of every cluster through a cache of wave
 * directions. The damping reads a heightmap copied from a texture at begin play or on request;
 * until that copy exists, waves run at full strength. Queries may resize and write the direction
 * cache, so they must not run in parallel on one manager.
 */
#include "OceanManager.h"

#include "core/math/MathUtility.h"
#include "object/Reflection.h"
#include "render/Texture2D.h"
#include "world/ActorIterator.h"
#include "world/Landscape.h"
#include "world/World.h"

#include <cmath>
#include <limits>

namespace
{
/// Offsets used by every cluster that has no override.
const FWaveSetParameters BuiltInWaveOffsets;

/// Terrain height per unit of red (cm) at landscape scale Z 1.
constexpr float HeightmapRange = 512.f;

/// True for the formats of four 8-bit channels, the only ones the heightmap load reads.
bool HasFourBytePixels(EPixelFormat Format)
{
    return Format == PF_B8G8R8A8 || Format == PF_R8G8B8A8;
}

/// Fractional part moved into [0, 1]: the heightmap tiles.
float WrapTextureCoordinate(float Coordinate)
{
    // Truncation goes toward zero, so -0.25 stays -0.25 and becomes 0.75 below. A negative whole
    // number such as -2 ends at 1, not 0, which is why the range includes 1.
    float Wrapped = Coordinate - FMath::TruncToFloat(Coordinate);
    if (Coordinate < 0.f)
    {
        Wrapped += 1.f;
    }
    return Wrapped;
}

/// Nearest lower pixel of a wrapped coordinate along an axis of Size pixels.
int32 GetPixelIndex(float Wrapped, int32 Size)
{
    // For Size 5, a coordinate of 0.5 gives trunc(4 * 0.5 + 1) - 1 = 2, and 1 gives 4, the last
    // pixel. Inputs in [0, 1] therefore stay inside the axis.
    return FMath::TruncToInt(static_cast<float>(Size - 1) * Wrapped + 1.f) - 1;
}
} // namespace

UClass* AOceanManager::StaticClass()
{
    static UClass* Class = DefineClass<AOceanManager>("/Script/OceanPlugin", "OceanManager", CLASS_None, [](TClassBuilder<AOceanManager>& B) {
        B.Property("EnableGerstnerWaves", &AOceanManager::EnableGerstnerWaves, Reflect::Edit);
        B.Property("GlobalWaveDirection", &AOceanManager::GlobalWaveDirection, Reflect::Edit);
        B.Property("GlobalWaveSpeed", &AOceanManager::GlobalWaveSpeed, Reflect::Edit);
        B.Property("GlobalWaveAmplitude", &AOceanManager::GlobalWaveAmplitude, Reflect::Edit);
        B.Property("DistanceCheck", &AOceanManager::DistanceCheck, Reflect::Edit);
        B.Property("WaveClusters", &AOceanManager::WaveClusters, Reflect::Edit);
        B.Property("WaveSetOffsetsOverride", &AOceanManager::WaveSetOffsetsOverride, Reflect::Edit);
        B.Property("NetWorkTimeOffset", &AOceanManager::NetWorkTimeOffset, Reflect::ReadWrite);
        B.Property("bEnableLandscapeModulation", &AOceanManager::bEnableLandscapeModulation, Reflect::Edit);
        B.Property("ModulationStartHeight", &AOceanManager::ModulationStartHeight, Reflect::Edit);
        B.Property("ModulationMaxHeight", &AOceanManager::ModulationMaxHeight, Reflect::Edit);
        B.Property("ModulationPower", &AOceanManager::ModulationPower, Reflect::Edit);
        B.Property("Landscape", &AOceanManager::Landscape, Reflect::Edit);
        B.Property("HeightmapTexture", &AOceanManager::HeightmapTexture, Reflect::Edit);

        B.Function("GetWaveHeightValue", &AOceanManager::GetWaveHeightValue, Reflect::Callable, {"location", "World", "HeightOnly", "TwoIterations"});
        B.Function("GetHeightmapPixel", &AOceanManager::GetHeightmapPixel, Reflect::Pure, {"U", "V"});
        B.Function("LoadLandscapeHeightmap", &AOceanManager::LoadLandscapeHeightmap, Reflect::Callable, {"Tex2D"});
    });
    return Class;
}

AOceanManager::AOceanManager()
{
    PrimaryActorTick.bCanEverTick = true;
    // Room for one cluster; SumWaves enlarges the cache when there are more.
    WaveDirectionCache.SetNum(FWaveSetParameters::NumWaves);
}

AOceanManager::~AOceanManager() = default;

void AOceanManager::BeginPlay()
{
    Super::BeginPlay();
    if (HeightmapTexture)
    {
        // A texture assigned after this point has no effect on the damping until
        // LoadLandscapeHeightmap is called with it.
        LoadLandscapeHeightmap(HeightmapTexture);
    }
}

// ---- Queries -------------------------------------------------------------------------------

FVector AOceanManager::GetWaveHeightValue(const FVector& location, const UWorld* World, bool HeightOnly, bool TwoIterations)
{
    const float RestHeight = GetRestHeight();
    // Far from the surface the waves are skipped. With rest height 0 and a DistanceCheck of 1000,
    // a point at Z 1500 gets flat water, while one at exactly 1000 is still computed. In the
    // result X and Y are offsets, but Z is a world height.
    if (!EnableGerstnerWaves || location.Z - DistanceCheck > RestHeight || location.Z + DistanceCheck < RestHeight)
    {
        return FVector(0.f, 0.f, RestHeight);
    }
    const float Damping = GetLandscapeDamping(location, RestHeight);
    const float WaveTime = GetWaveTime(World);
    if (TwoIterations)
    {
        // Gerstner waves also shift water sideways, so the water now above this point started
        // elsewhere. The first pass estimates that shift and the second takes the height at the
        // point minus it: a shift of 30 at X 100 samples X 70. HeightOnly plays no part in this
        // branch.
        const FVector Displacement = SumGerstnerWaves(location, WaveTime, true, false);
        const FVector Height = SumGerstnerWaves(location - Displacement, WaveTime, false, true);
        return FVector(Damping * Displacement.X, Damping * Displacement.Y, Damping * Height.Z + RestHeight);
    }
    const FVector Wave = SumGerstnerWaves(location, WaveTime, !HeightOnly, true);
    return FVector(Damping * Wave.X, Damping * Wave.Y, Damping * Wave.Z + RestHeight);
}

// Matches a single height-only pass of GetWaveHeightValue, but without the DistanceCheck test, so
// points far above or below the water also get the wave height.
float AOceanManager::GetWaveHeight(const FVector& location, const UWorld* World)
{
    const float RestHeight = GetRestHeight();
    if (!EnableGerstnerWaves)
    {
        return RestHeight;
    }
    const float Damping = GetLandscapeDamping(location, RestHeight);
    const float WaveTime = GetWaveTime(World);
    return Damping * SumGerstnerWaves(location, WaveTime, false, true).Z + RestHeight;
}

// ---- Wave model ----------------------------------------------------------------------------

FVector AOceanManager::SumGerstnerWaves(const FVector& Location, float WaveTime, bool bHorizontal, bool bVertical)
{
    // One loop per combination of flags, so that the per-wave work has no branches on them.
    if (bHorizontal)
    {
        return bVertical ? SumWaves<true, true>(Location, WaveTime) : SumWaves<true, false>(Location, WaveTime);
    }
    return bVertical ? SumWaves<false, true>(Location, WaveTime) : SumWaves<false, false>(Location, WaveTime);
}

template <bool bHorizontal, bool bVertical>
FVector AOceanManager::SumWaves(const FVector& Location, float WaveTime)
{
    const int32 NumClusters = WaveClusters.Num();
    // Leaving here also keeps the average at the end from dividing by zero.
    if (NumClusters <= 0)
    {
        return FVector::ZeroVector;
    }
    // Each cluster keeps its own directions, so clusters of different rotations do not
    // evict each other's; the entries of clusters added later start not yet computed.
    const int32 NumEntries = NumClusters * FWaveSetParameters::NumWaves;
    if (WaveDirectionCache.Num() < NumEntries)
    {
        WaveDirectionCache.SetNum(NumEntries);
    }
    // Taken after the resize, because growing the array can move its entries and leave an earlier
    // pointer dangling.
    FWaveDirectionCacheEntry* Cache = WaveDirectionCache.GetData();

    // Only the components the flags ask for are summed; the others stay exactly 0.
    float SumX = 0.f;
    float SumY = 0.f;
    float SumZ = 0.f;
    for (int32 ClusterIndex = 0; ClusterIndex < NumClusters; ++ClusterIndex)
    {
        const FWaveParameter& Cluster = WaveClusters[ClusterIndex];
        // Overrides match clusters by index; a cluster past the end of the override array uses the
        // built-in set.
        const FWaveSetParameters& Offsets = WaveSetOffsetsOverride.IsValidIndex(ClusterIndex) ? WaveSetOffsetsOverride[ClusterIndex]
                                                                                              : BuiltInWaveOffsets;
        const float ClusterAmplitude = Cluster.Amplitude * GlobalWaveAmplitude;
        for (int32 Slot = 0; Slot < FWaveSetParameters::NumWaves; ++Slot)
        {
            const FWaveParameter& Offset = Offsets.GetWave(Slot);
            // An offset's rotation is added to the cluster's, while the other values multiply: a
            // length of 0.5 in a cluster of length 4000 makes a wave of 2000. The time scales
            // multiply the clock, so each wave can run at its own pace.
            const FVector Wave = CalculateGerstnerWave(Offset.Rotation + Cluster.Rotation, Offset.Length * Cluster.Length,
                ClusterAmplitude * Offset.Amplitude, Offset.Steepness * Cluster.Steepness, GlobalWaveDirection, Location,
                Offset.TimeScale * Cluster.TimeScale * WaveTime, Cache[Slot], bHorizontal, bVertical);
            if constexpr (bHorizontal)
            {
                SumX += Wave.X;
                SumY += Wave.Y;
            }
            if constexpr (bVertical)
            {
                SumZ += Wave.Z;
            }
        }
        // Moves on to the next cluster's block of entries; it must advance by exactly one wave set
        // per cluster to stay within the size reserved above.
        Cache += FWaveSetParameters::NumWaves;
    }
    // An average, not a sum: a second cluster identical to the first leaves the surface unchanged
    // instead of doubling its height.
    return FVector(SumX, SumY, SumZ) * (1.f / (static_cast<float>(FWaveSetParameters::NumWaves) * static_cast<float>(NumClusters)));
}

// Rotation counts full turns, so 0.25 turns the global direction by 90 degrees about Z. Both
// inputs are stored with the result, since the entry is valid only for that pair; a change to
// either calls for a new direction.
void AOceanManager::UpdateWaveDirection(FWaveDirectionCacheEntry& Cache, float Rotation, const FVector2D& GlobalDirection)
{
    Cache.Direction = FVector(GlobalDirection.X, GlobalDirection.Y, 0.f).RotateAngleAxis(360.f * Rotation, FVector(0.f, 0.f, 1.f)).GetSafeNormal();
    Cache.CachedRotation = Rotation;
    Cache.CachedGlobalDirection = GlobalDirection;
}

// ---- Heightmap -----------------------------------------------------------------------------

FLinearColor AOceanManager::GetHeightmapPixel(float U, float V) const
{
    // NaN or infinite coordinates have no pixel index, so they get the same opaque black as an
    // empty heightmap.
    if (HeightmapPixels.IsEmpty() || !std::isfinite(U) || !std::isfinite(V))
    {
        return FLinearColor(0.f, 0.f, 0.f, 1.f);
    }
    check(HeightmapPixels.Num() == HeightmapWidth * HeightmapHeight);
    const int32 X = GetPixelIndex(WrapTextureCoordinate(U), HeightmapWidth);
    const int32 Y = GetPixelIndex(WrapTextureCoordinate(V), HeightmapHeight);
    check(X >= 0 && X < HeightmapWidth && Y >= 0 && Y < HeightmapHeight);
    // Pixels lie row by row, in the order the load adds them.
    return FLinearColor(HeightmapPixels[Y * HeightmapWidth + X]);
}

void AOceanManager::LoadLandscapeHeightmap(UTexture2D* Tex2D)
{
    if (!Tex2D)
    {
        return;
    }
    // These settings are written to the texture itself and remain there even if no pixels can be
    // read below.
    Tex2D->SRGB = true;
    Tex2D->CompressionSettings = TC_VectorDisplacementmap;
    Tex2D->UpdateResource();

    // Until pixels are read the heightmap is empty and of size 0, so nothing is damped.
    HeightmapPixels.Empty();
    HeightmapWidth = 0;
    HeightmapHeight = 0;

    const FTexturePlatformData* PlatformData = Tex2D->PlatformData;
    if (!PlatformData || PlatformData->Mips.IsEmpty() || !HasFourBytePixels(PlatformData->PixelFormat))
    {
        return;
    }
    const FTexture2DMipMap& Mip = PlatformData->Mips[0];
    // Multiplied in 64 bits, since 65536 by 65536 pixels would overflow 32 bits before the limit
    // could be tested. The limit itself keeps each pixel index within int32.
    const int64 NumPixels = static_cast<int64>(Mip.SizeX) * static_cast<int64>(Mip.SizeY);
    if (Mip.SizeX <= 0 || Mip.SizeY <= 0 || NumPixels > std::numeric_limits<int32>::max())
    {
        return;
    }

    const auto* Bytes = static_cast<const uint8*>(Mip.BulkData.Lock(LOCK_READ_ONLY));
    // Requires four bytes for each pixel, so the loop cannot read past the data. A failed test
    // falls through to Unlock rather than returning, because the lock must be released on both
    // paths.
    if (Bytes && Mip.BulkData.GetBulkDataSize() >= NumPixels * 4)
    {
        HeightmapPixels.Reserve(static_cast<int32>(NumPixels));
        for (int64 Pixel = 0; Pixel < NumPixels; ++Pixel)
        {
            const uint8* BGRA = Bytes + Pixel * 4;
            const FColor Color(BGRA[2], BGRA[1], BGRA[0], BGRA[3]);
            HeightmapPixels.Add(FFloat16Color(FLinearColor(Color)));
        }
        // Set only once the pixels are stored, so that width times height equals the array's size,
        // as GetHeightmapPixel checks.
        HeightmapWidth = Mip.SizeX;
        HeightmapHeight = Mip.SizeY;
    }
    Mip.BulkData.Unlock();
}

// ---- Internals -----------------------------------------------------------------------------

float AOceanManager::GetRestHeight() const
{
    return GetActorLocation().Z;
}

float AOceanManager::GetWaveTime(const UWorld* World) const
{
    // The caller's world supplies the clock if given, else the manager's own; with neither, time
    // is 0. The offset is added before scaling: 10 s plus an offset of 2 at speed 1.5 gives 18.
    const UWorld* ClockWorld = World ? World : GetWorld();
    const float GameTime = ClockWorld ? ClockWorld->TimeSeconds : 0.f;
    return (GameTime + NetWorkTimeOffset) * GlobalWaveSpeed;
}

float AOceanManager::GetLandscapeDamping(const FVector& Location, float RestHeight) const
{
    // The result scales the waves: 1 leaves them whole, 0 makes the water flat.
    if (!bEnableLandscapeModulation || !IsValid(Landscape))
    {
        return 1.f;
    }
    const FVector Origin = Landscape->GetActorLocation();
    const FVector Scale = Landscape->GetActorScale3D();
    const float SizeX = static_cast<float>(HeightmapWidth) * Scale.X;
    const float SizeY = static_cast<float>(HeightmapHeight) * Scale.Y;
    // The landscape spans one Scale.X by Scale.Y cell per heightmap pixel, starting at its origin.
    // The comparisons are strict, so an empty heightmap of size 0 contains no point, and the
    // divisions by size below never see zero.
    const bool bInside = Origin.X < Location.X && Location.X < Origin.X + SizeX && Origin.Y < Location.Y && Location.Y < Origin.Y + SizeY;
    if (!bInside)
    {
        return 1.f;
    }

    // Equals the distance from the origin divided by the size: at 250 along a side of 1000, (250 -
    // 500) / 1000 + 0.5 = 0.25.
    const float U = (Location.X - (0.5f * SizeX + Origin.X)) / SizeX + 0.5f;
    const float V = (Location.Y - (0.5f * SizeY + Origin.Y)) / SizeY + 0.5f;
    // Red 0.5 lies at the landscape's own Z. At scale Z 100, red 0.75 is 0.25 * 512 * 100 = 12800
    // cm above it.
    const float TerrainHeight = (GetHeightmapPixel(U, V).R - 0.5f) * HeightmapRange * Scale.Z + Origin.Z;

    // The start height is measured from the rest height. With rest 0, start -500 and maximum 0,
    // terrain at -250 gives (-250 + 500) / 500 = 0.5.
    float Height = (TerrainHeight - RestHeight - ModulationStartHeight) / FMath::Abs(ModulationStartHeight - ModulationMaxHeight);
    // Written as a negation so that NaN, which 0 / 0 gives when start and maximum are equal, also
    // becomes 0 and leaves the waves undamped.
    if (!(Height >= 0.f))
    {
        Height = 0.f;
    }
    else if (Height > 1.f)
    {
        Height = 1.f;
    }
    // Halfway up, a power of 2 leaves 0.25 of the wave; at the maximum height a positive power
    // leaves none.
    return FMath::Pow(1.f - Height, ModulationPower);
}

// Returns null when no live manager exists in an active level. With several, the iterator's order
// decides which one is used.
AOceanManager* FindFirstOceanManager(const UWorld* World)
{
    TActorIterator<AOceanManager> It(
        World, AOceanManager::StaticClass(), EActorIteratorFlags::OnlyActiveLevels | EActorIteratorFlags::SkipPendingKill);
    return It ? Cast<AOceanManager>(*It) : nullptr;
}
