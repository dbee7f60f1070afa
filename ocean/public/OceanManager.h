#pragma once

// The ocean manager: a rest plane at the actor's height plus an average of Gerstner
// waves, evaluated on request from the world's game clock, optionally damped near
// shore by a landscape heightmap.

#include "WaveDirectionCacheEntry.h"
#include "WaveParameter.h"
#include "WaveSetParameters.h"
#include "core/Array.h"
#include "core/math/Float16Color.h"
#include "core/math/LinearColor.h"
#include "core/math/MathUtility.h"
#include "core/math/Vector.h"
#include "core/math/Vector2D.h"
#include "world/Actor.h"

class ALandscape;
class UTexture2D;
class UWorld;

/// Defines the sea surface of a level; does no per-frame work.
class AOceanManager : public AActor
{
public:
    using Super = AActor;
    /// Reflected class "OceanManager".
    static UClass* StaticClass();

    AOceanManager();
    ~AOceanManager() override;

    // ---- Reflected properties, in declaration order ---------------------------------------

    bool EnableGerstnerWaves = true;                          // false: every query answers the rest height
    FVector2D GlobalWaveDirection = FVector2D(0.f, 1.f);      // base wave direction, world XY (any length)
    float GlobalWaveSpeed = 1.f;                              // factor of the wave clock
    float GlobalWaveAmplitude = 1.f;                          // factor of every wave's amplitude
    float DistanceCheck = 2000.f;                             // cm; half height of the band around the rest height that GetWaveHeightValue computes
    TArray<FWaveParameter> WaveClusters = {FWaveParameter()}; // the wave clusters, each expanded into eight waves
    TArray<FWaveSetParameters> WaveSetOffsetsOverride;        // element i replaces the built-in offsets for cluster i
    float NetWorkTimeOffset = 0.f;                            // s added to the world's game clock before the speed scales it
    bool bEnableLandscapeModulation = false;                  // damp the waves by the landscape height
    float ModulationStartHeight = -2000.f;                    // cm, terrain height relative to the rest height where damping begins
    float ModulationMaxHeight = 200.f;                        // cm, terrain height relative to the rest height where the waves vanish
    float ModulationPower = 0.9f;                             // exponent of the damping curve
    ALandscape* Landscape = nullptr;                          // places the heightmap: world location (cm) and scale
    UTexture2D* HeightmapTexture = nullptr;                   // heightmap loaded at BeginPlay

    // ---- Reflected functions -------------------------------------------------------------

    /// Full query at a world location (cm): X, Y = horizontal displacement (world, cm), Z = absolute
    /// water height (world Z, cm). World supplies the clock (null: the manager's own world).
    /// HeightOnly zeroes X and Y; TwoIterations returns the displacement and the height at
    /// location minus it. Outside the DistanceCheck band, or with waves off: (0, 0, rest height).
    FVector GetWaveHeightValue(const FVector& location, const UWorld* World, bool HeightOnly, bool TwoIterations);
    /// Heightmap pixel (linear colour) at texture coordinates U, V, which wrap; (0, 0, 0, 1) when
    /// no heightmap is loaded or a coordinate is not finite.
    FLinearColor GetHeightmapPixel(float U, float V) const;
    /// Reads mip 0 of Tex2D (4-byte B, G, R, A pixels) into the heightmap; a null texture changes
    /// nothing; a texture whose pixels cannot be read leaves an empty heightmap of size 0.
    void LoadLandscapeHeightmap(UTexture2D* Tex2D);

    // ---- Native queries ------------------------------------------------------------------

    /// Absolute water height (world Z, cm) at a world location (cm), at any height (no band).
    float GetWaveHeight(const FVector& location, const UWorld* World);
    /// Average of every cluster's eight waves at a world location (cm) and wave time (s, already
    /// scaled by the speed): X, Y = displacement (cm) when bHorizontal, Z = height above rest (cm)
    /// when bVertical. Updates the direction cache.
    FVector SumGerstnerWaves(const FVector& Location, float WaveTime, bool bHorizontal, bool bVertical);
    /// One wave: rotation in turns, length in cm, amplitude in cm, steepness, global direction
    /// (world XY), location (world, cm), time term (radians) and the slot's cache entry.
    /// Returns (displacement X, displacement Y, height above rest), cm.
    static FVector CalculateGerstnerWave(float Rotation, float Length, float Amplitude, float Steepness, const FVector2D& GlobalDirection,
        const FVector& Location, float TimeTerm, FWaveDirectionCacheEntry& Cache, bool bHorizontal, bool bVertical);

    // ---- Play ----------------------------------------------------------------------------

    /// Loads HeightmapTexture when it is set.
    void BeginPlay() override;

    // ---- Run-time state (not reflected) --------------------------------------------------

    TArray<FFloat16Color> HeightmapPixels;               // loaded heightmap, row by row, HeightmapWidth per row
    int32 HeightmapWidth = 0;                            // pixels; 0 while no pixels are loaded
    int32 HeightmapHeight = 0;                           // pixels; 0 while no pixels are loaded
    TArray<FWaveDirectionCacheEntry> WaveDirectionCache; // eight entries per wave cluster: cluster i's slots at 8i to 8i + 7

private:
    /// SumGerstnerWaves for fixed flags.
    template <bool bHorizontal, bool bVertical>
    FVector SumWaves(const FVector& Location, float WaveTime);
    /// Recomputes the entry's direction (world XY unit vector) for a rotation in turns and a global direction.
    [[gnu::cold, gnu::noinline]] static void UpdateWaveDirection(FWaveDirectionCacheEntry& Cache, float Rotation, const FVector2D& GlobalDirection);
    /// Z of the actor location, cm (0 without a root component).
    float GetRestHeight() const;
    /// (game time + NetWorkTimeOffset) x GlobalWaveSpeed, s; World null: own world; no world: game time 0.
    float GetWaveTime(const UWorld* World) const;
    /// Factor in [0, 1] (for a sane power) of the waves at a world location (cm).
    float GetLandscapeDamping(const FVector& Location, float RestHeight) const;
};

/// The first ocean manager that an actor iterator yields for World (active levels, no
/// pending-kill actors), or null.
AOceanManager* FindFirstOceanManager(const UWorld* World);

// Defined here so that the wave sum inlines it: it runs for every wave of every query.
inline FVector AOceanManager::CalculateGerstnerWave(float Rotation, float Length, float Amplitude, float Steepness, const FVector2D& GlobalDirection,
    const FVector& Location, float TimeTerm, FWaveDirectionCacheEntry& Cache, bool bHorizontal, bool bVertical)
{
    if (!Cache.Matches(Rotation, GlobalDirection))
    {
        UpdateWaveDirection(Cache, Rotation, GlobalDirection);
    }
    const FVector& Direction = Cache.Direction;
    const float Phase = (2.f * PI / Length) * (Direction | Location) + TimeTerm;

    FVector Result = FVector::ZeroVector;
    if (bHorizontal)
    {
        const float Cosine = FMath::Cos(Phase);
        Result.X = Direction.X * Amplitude * Steepness * Cosine;
        Result.Y = Direction.Y * Amplitude * Steepness * Cosine;
    }
    if (bVertical)
    {
        Result.Z = Amplitude * FMath::Sin(Phase);
    }
    return Result;
}
