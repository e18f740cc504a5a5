// The chooser's map search over the shipped repstn.dat: read once per press, then the
// square grows until it holds fifteen stations.  Goal: under 5 ms per press.
#include <benchmark/benchmark.h>

#include <string>

#include "stations/stations.h"

namespace {

const std::string kData = std::string(SKY_SOURCE_DIR) + "/data";

// Map coordinates: x = 250 + 1.4 x longitude, y = 149 - 1.4 x latitude.
void BM_MapSearch(benchmark::State& state, double x, double y) {
  std::size_t entries = 0;
  for (auto _ : state) {
    const MapSearchResult r = MapSearch(x, y, kData);
    entries = r.entries.size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}

// Bismarck: fifteen stations inside a couple of degrees.
BENCHMARK_CAPTURE(BM_MapSearch, bismarck, 109.0, 83.5)->Unit(benchmark::kMillisecond);
// The middle of the South Pacific (40 S, 120 W): the square grows some 20 degrees.
BENCHMARK_CAPTURE(BM_MapSearch, south_pacific, 82.0, 205.0)->Unit(benchmark::kMillisecond);
// Off the map: nothing comes in reach and the square grows to its limit.
BENCHMARK_CAPTURE(BM_MapSearch, off_the_map, 100000.0, 100000.0)->Unit(benchmark::kMillisecond);

void BM_SelectStation(benchmark::State& state) {
  for (auto _ : state) {
    Settings s;
    benchmark::DoNotOptimize(SelectStation(s, "KBIS - Bismarck", kData));
  }
}
BENCHMARK(BM_SelectStation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
