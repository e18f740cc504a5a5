// Completion handling of the downloader on 100 kB pages: the reply bytes in, the
// delivered text out.  Goal: under 1 ms per completion.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "net/extract.h"

namespace {

constexpr size_t kPageBytes = 100 * 1024;

// HTML filler lines up to about 100 kB, with the report line at the very end so the
// whole page is searched.
std::string ObservationPage(const std::string& reportLine) {
  std::string page = "<html><head><title>Latest observation</title></head><body>\n";
  const std::string filler =
      "<p>KBIS KBIS 2112Z filler text that mentions stations and times 211256 without Z</p>\n";
  while (page.size() + filler.size() + reportLine.size() < kPageBytes) page += filler;
  page += reportLine;
  page += "</body></html>\n";
  return page;
}

// A guidance page whose PRE block holds about 100 kB of MAV bulletin lines.
std::string GuidancePage() {
  std::ifstream in(SKY_FIXTURES "/mav-kbis-12z.txt", std::ios::binary);
  const std::string bulletin{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string page = "<html><body>\n<pre>\n";
  while (page.size() + bulletin.size() < kPageBytes) page += bulletin;
  page += "</pre>\n</body></html>\n";
  return page;
}

void BM_ObservationCompletionFileServer(benchmark::State& state) {
  const std::string page = ObservationPage("KBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n");
  for (auto _ : state) {
    auto d = ExtractDelivery("obs-KBIS4711", page);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ObservationCompletionFileServer)->Unit(benchmark::kMicrosecond);

void BM_ObservationCompletionQueryServer(benchmark::State& state) {
  const std::string page = ObservationPage("\nEGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\n");
  for (auto _ : state) {
    auto d = ExtractDelivery("obs-EGLL4711", page);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ObservationCompletionQueryServer)->Unit(benchmark::kMicrosecond);

void BM_ObservationCompletionNoReport(benchmark::State& state) {
  const std::string page = ObservationPage("");
  for (auto _ : state) {
    auto d = ExtractDelivery("obs-KBIS4711", page);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ObservationCompletionNoReport)->Unit(benchmark::kMicrosecond);

void BM_GuidanceCompletion(benchmark::State& state) {
  const std::string page = GuidancePage();
  for (auto _ : state) {
    auto d = ExtractDelivery("gfs-KBIS4711", page);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GuidanceCompletion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
