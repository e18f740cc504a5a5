// The chooser's map search over the shipped repstn.dat: read once per press, then the
// square grows until it holds fifteen stations.  Goal: under 5 ms per press.
// The search by text over the same list, loaded once: goal under 2 ms per keystroke.
#include <benchmark/benchmark.h>

#include <string>

#include "stations/station_search.h"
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

// One keystroke: the text typed so far searched over all 5,636 stations.  The
// iterations type the text a letter at a time, over and over, so the time of one
// iteration is that of an average keystroke.
void BM_SearchKeystroke(benchmark::State& state, std::string text) {
  static const StationSearch search(LoadReportingStations(kData).stations);
  std::size_t typed = 0, found = 0;
  for (auto _ : state) {
    typed = typed % text.size() + 1;
    found = search.Find(std::string_view(text).substr(0, typed)).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["stations"] = static_cast<double>(search.stations().size());
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, london_heathrow, std::string("london heathrow"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, accented, std::string("Z\xc3\xbcrich-Kloten"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, identifier, std::string("KBIS"))->Unit(benchmark::kMillisecond);
// Common letters: every rank fills and the hundred are cut from thousands.
BENCHMARK_CAPTURE(BM_SearchKeystroke, broad, std::string("a"))->Unit(benchmark::kMillisecond);

// Loading the list and folding every name, once per chooser.
void BM_LoadAndIndex(benchmark::State& state) {
  for (auto _ : state) {
    const StationSearch search(LoadReportingStations(kData).stations);
    benchmark::DoNotOptimize(search.stations().size());
  }
}
BENCHMARK(BM_LoadAndIndex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
