// The long run at full length: 10,000 cycles of the whole program against the
// sample-data server (three minutes of program time each: observation, guidance every
// fifth, time reads, tray update, quiet radar refresh; a misbehaving server every
// twentieth).  Reports resident memory and open descriptors after the warm-up and at
// the end; fails when either kept growing.
//
//   build/bench/bench_long_run_qt [--benchmark_counters_tabular=true]
//   SKY_LONG_RUN_CYCLES=N changes the count (the table of samples goes to stderr).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/qt/long_run_driver.h"

namespace {

void BM_LongRun(benchmark::State& state) {
  const int cycles = longrun::Cycles(10000);
  const int warmup = std::max(1, cycles / 10);
  for (auto _ : state) {
    longrun::Program program;
    const std::string problem = program.Start();
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      return;
    }
    std::vector<longrun::Sample> samples{{0, hostile::RssKb(), hostile::OpenFds()}};
    std::string failure;
    if (!program.Run(cycles, std::max(1, cycles / 40), 20, samples, failure)) {
      state.SkipWithError(failure.c_str());
      return;
    }
    longrun::Print(samples, stderr);
    const longrun::Growth g = longrun::GrowthAfter(samples, warmup);
    state.counters["cycles"] = cycles;
    state.counters["rss_start_kB"] = static_cast<double>(samples.front().rssKb);
    state.counters["rss_warm_kB"] = static_cast<double>(g.warmStart.rssKb);
    state.counters["rss_end_kB"] = static_cast<double>(g.end.rssKb);
    state.counters["rss_peak_1st_half_kB"] = static_cast<double>(g.firstHalfPeakKb);
    state.counters["rss_peak_2nd_half_kB"] = static_cast<double>(g.secondHalfPeakKb);
    state.counters["fds_warm"] = g.warmStart.fds;
    state.counters["fds_end"] = g.end.fds;
    state.counters["observations"] = program.observations();
    state.counters["guidance"] = program.guidance();
    // 1 MB plus a quarter kB a cycle after the warm-up: over 9,000 cycles anything that
    // keeps a kilobyte a cycle lifts the second half's peak past it.
    const long allowed = 1024 + (g.end.cycle - g.warmStart.cycle) / 4;
    if (g.rssKb() >= allowed || g.fds() > 2) {
      const std::string why = "still growing: " + std::to_string(g.rssKb()) + " kB, " +
                              std::to_string(g.fds()) + " descriptors";
      state.SkipWithError(why.c_str());
    }
  }
}
BENCHMARK(BM_LongRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
