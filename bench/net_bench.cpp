// Completion handling of the downloader on 100 kB replies of every shape a service
// answers in: the reply bytes in, the delivered text out.  Goal: under 100 µs per
// completion, whatever the shape.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/pages.h"
#include "net/extract.h"

namespace {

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

// The completion of one download tagged tag whose reply is page.
void Complete(benchmark::State& state, const char* tag, const std::string& page) {
  for (auto _ : state) {
    auto d = ExtractDelivery(tag, page);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ObservationCompletionFileServer(benchmark::State& state) {
  Complete(state, "obs-KBIS4711", ObservationPage("KBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n"));
}
BENCHMARK(BM_ObservationCompletionFileServer)->Unit(benchmark::kMicrosecond);

void BM_ObservationCompletionQueryServer(benchmark::State& state) {
  Complete(state, "obs-EGLL4711", ObservationPage("\nEGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\n"));
}
BENCHMARK(BM_ObservationCompletionQueryServer)->Unit(benchmark::kMicrosecond);

void BM_ObservationCompletionNoReport(benchmark::State& state) {
  Complete(state, "obs-KBIS4711", ObservationPage(""));
}
BENCHMARK(BM_ObservationCompletionNoReport)->Unit(benchmark::kMicrosecond);

void BM_GuidanceCompletion(benchmark::State& state) { Complete(state, "gfs-KBIS4711", GuidancePage()); }
BENCHMARK(BM_GuidanceCompletion)->Unit(benchmark::kMicrosecond);

const std::string kReport = "KFAR 211253Z 03005KT 7SM BKN014 OVC034 02/00 A3034 RMK AO2";

void BM_ObservationRawReportsStationLast(benchmark::State& state) {
  Complete(state, "obs-KFAR4711", ManyRawReports(kReport));
}
BENCHMARK(BM_ObservationRawReportsStationLast)->Unit(benchmark::kMicrosecond);

void BM_ObservationRawReportsOtherStationLast(benchmark::State& state) {
  Complete(state, "obs-EGLL4711", ManyRawReports("EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015"));
}
BENCHMARK(BM_ObservationRawReportsOtherStationLast)->Unit(benchmark::kMicrosecond);

void BM_ObservationLongContinuedReport(benchmark::State& state) {
  Complete(state, "obs-KFAR4711", LongContinuedReport(kReport));
}
BENCHMARK(BM_ObservationLongContinuedReport)->Unit(benchmark::kMicrosecond);

void BM_ObservationMovedPage(benchmark::State& state) { Complete(state, "obs-KBIS4711", MovedPage()); }
BENCHMARK(BM_ObservationMovedPage)->Unit(benchmark::kMicrosecond);

void BM_GuidanceMultiStationFile(benchmark::State& state) {
  Complete(state, "gfs-KBIS4711", MultiStationBulletinFile("KBIS"));
}
BENCHMARK(BM_GuidanceMultiStationFile)->Unit(benchmark::kMicrosecond);

void BM_GuidanceLongBulletinPage(benchmark::State& state) {
  Complete(state, "gfs-KBIS4711", LongBulletinPage());
}
BENCHMARK(BM_GuidanceLongBulletinPage)->Unit(benchmark::kMicrosecond);

void BM_GuidanceMovedPage(benchmark::State& state) { Complete(state, "gfs-KBIS4711", MovedPage()); }
BENCHMARK(BM_GuidanceMovedPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
