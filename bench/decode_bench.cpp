// Decoding speed over the real report corpus: items per second = reports per second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "decode/observation.h"

namespace {

void BM_DecodeCorpus(benchmark::State& state) {
  const auto& reports = Corpus();
  if (reports.empty()) {
    state.SkipWithError("corpus not found: " SKY_FIXTURES "/metar-real.txt");
    return;
  }
  for (auto _ : state) {
    for (const std::string& r : reports) {
      ObservationRecord rec = MTR_Decode(r);
      benchmark::DoNotOptimize(rec);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(reports.size()));
}
BENCHMARK(BM_DecodeCorpus)->Unit(benchmark::kMillisecond);

// One typical report from the United States with remarks, the longest common kind.
void BM_DecodeOne(benchmark::State& state) {
  const std::string report =
      "KORD 221551Z 27015G25KT 10SM -SHRA BKN035 OVC080 12/08 A2992 RMK AO2 PK WND 28032/1520 "
      "SLP132 P0001 T01220083";
  for (auto _ : state) {
    ObservationRecord rec = MTR_Decode(report);
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeOne);

}  // namespace

BENCHMARK_MAIN();
