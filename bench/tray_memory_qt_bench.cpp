// Resident memory of the whole program while it sits in the tray after the radar
// window has been opened: with the radar window closed again (the usual case) and
// with it left open.  Each runs in a fresh process (a benchmark argument picks the
// case) so that neither inherits the other's memory.  The program first runs 100
// cycles of the long run (three minutes of program time each, with a restore from the
// tray every fiftieth) so that every path has been taken once.
//
//   build/bench/bench_tray_memory_qt --benchmark_filter=RadarClosed
//   build/bench/bench_tray_memory_qt --benchmark_filter=RadarOpen
//   SKY_LONG_RUN_CYCLES=N changes the number of cycles (memory is sampled every fifth).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/qt/long_run_driver.h"

namespace {

void InTray(benchmark::State& state, bool closeRadar) {
  const int cycles = longrun::Cycles(100);
  for (auto _ : state) {
    longrun::Program program;
    const std::string problem = program.Start();
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      return;
    }
    if (closeRadar) program.CloseRadar();
    std::vector<longrun::Sample> samples;
    std::string failure;
    if (!program.Run(cycles, 5, 20, samples, failure)) {
      state.SkipWithError(failure.c_str());
      return;
    }
    long peak = 0;
    for (const longrun::Sample& s : samples) peak = std::max(peak, s.rssKb);
    state.counters["rss_end_kB"] = static_cast<double>(samples.back().rssKb);
    state.counters["rss_peak_kB"] = static_cast<double>(peak);
    state.counters["cycles"] = cycles;
  }
}

void BM_InTray_RadarClosed(benchmark::State& state) { InTray(state, true); }
void BM_InTray_RadarOpen(benchmark::State& state) { InTray(state, false); }
BENCHMARK(BM_InTray_RadarClosed)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_InTray_RadarOpen)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
