// One sun-and-moon calculation of the sky manager against libnova computing the
// sun's and the moon's positions with rise, set and transit (and the moon's lit
// fraction) for the same instant and place. Prints the cost ratio at the end.

#include "SkyManager.h"
#include "support/BenchWorld.h"
#include "world/Engine.h"
#include "world/World.h"

#include "support/RunReporter.h"

#include <benchmark/benchmark.h>
#include <libnova/libnova.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
// Shanghai, local 2020-06-21 12:00:00 at UT+8.
constexpr float Latitude = 31.23f;
// Degrees, positive to the east, as libnova counts longitude.
constexpr float Longitude = 121.47f;
constexpr float TimeZone = 8.f;
// Julian days begin at noon, so 2459021.5 is midnight UT on 21 June. Local 12:00 less 8 hours is
// 04:00 UT, which adds 4/24 = 0.1667. Change this together with the date, time and zone passed to
// the sky manager, or the two sides compute different instants.
constexpr double JulianDateUT = 2459021.6666666665; // 2020-06-21 04:00 UT

ASkyManager* GSky = nullptr;

void BM_SkyManagerCalculateSunMoonAngle(benchmark::State& State)
{
    for (auto _ : State)
    {
        FRotator Moon = GSky->CalculateSunMoonAngle(Latitude, Longitude, TimeZone, false, 2020, 6, 21, 12, 0, 0);
        benchmark::DoNotOptimize(Moon);
    }
}

void BM_LibnovaSunMoonWithRiseSetTransit(benchmark::State& State)
{
    // Longitude comes first in this structure, latitude second.
    ln_lnlat_posn Observer{Longitude, Latitude};
    for (auto _ : State)
    {
        ln_equ_posn Sun{}, Moon{};
        ln_hrz_posn SunHrz{}, MoonHrz{};
        ln_rst_time SunRst{}, MoonRst{};
        // Equatorial coordinates come first for each body, because the horizontal ones are derived
        // from them for the observer.
        ln_get_solar_equ_coords(JulianDateUT, &Sun);
        ln_get_hrz_from_equ(&Sun, &Observer, JulianDateUT, &SunHrz);
        ln_get_solar_rst(JulianDateUT, &Observer, &SunRst);
        ln_get_lunar_equ_coords(JulianDateUT, &Moon);
        ln_get_hrz_from_equ(&Moon, &Observer, JulianDateUT, &MoonHrz);
        ln_get_lunar_rst(JulianDateUT, &Observer, &MoonRst);
        double Lit = ln_get_lunar_disk(JulianDateUT);
        // Each final result is marked as used, since the optimiser could otherwise drop work whose
        // outcome nobody reads.
        benchmark::DoNotOptimize(SunHrz);
        benchmark::DoNotOptimize(MoonHrz);
        benchmark::DoNotOptimize(SunRst);
        benchmark::DoNotOptimize(MoonRst);
        benchmark::DoNotOptimize(Lit);
    }
}

BENCHMARK(BM_SkyManagerCalculateSunMoonAngle);
BENCHMARK(BM_LibnovaSunMoonWithRiseSetTransit);

} // namespace

int main(int argc, char** argv)
{
    FEngineLoop::Init();
    UWorld* World = CreatePlayingWorld();
    // Must be set before the benchmarks run, as they call through GSky unchecked. The actor goes
    // with its world at the end.
    GSky = World->SpawnActor<ASkyManager>(ASkyManager::StaticClass(), FVector(0, 0, 0), FRotator(0, 0, 0));

    benchmark::Initialize(&argc, argv);
    FRunReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    const double Ours = Reporter.Nanoseconds("BM_SkyManagerCalculateSunMoonAngle");
    const double Theirs = Reporter.Nanoseconds("BM_LibnovaSunMoonWithRiseSetTransit");
    // A benchmark that did not run reads as 0 ns, and the ratio is then left out.
    if (Ours > 0 && Theirs > 0)
    {
        std::printf("CalculateSunMoonAngle %.1f us, libnova %.1f us, ratio %.4f (target at most 0.5)\n", Ours / 1e3, Theirs / 1e3, Ours / Theirs);
    }

    UWorld::DestroyWorld(World);
    FEngineLoop::Exit();
    return 0;
}
