// The core of one arrival: decode the report and build every text of the panel.
// Items per second = arrivals per second; the goal for a whole arrival, painting
// included, is under 2 ms.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "decode/observation.h"
#include "display/panel.h"

namespace {

PanelInputs Inputs(bool english, bool timeServer) {
  PanelInputs in;
  in.unitSystem = english ? "English" : "Metric";
  in.stationName = "Bismarck";
  in.latitude = 46.8;
  in.longitude = -100.8;
  in.mosHigh = "85";
  in.mosLow = "57";
  if (timeServer) {
    in.nistMonth = 8;
    in.nistDay = 21;
    in.nistTime = "1756";
  }
  in.localTime = "12:56:23";
  in.previousSkyTip = "Overcast Sky";
  return in;
}

// One report of the United States with gusts, weather and remarks.
const char* const kReport =
    "KBIS 211756Z 32012G25KT 10SM -RA BR FEW020 BKN045 OVC250 20/10 A2992 RMK AO2 PK WND "
    "31032/1730 SLP128 P0002 T02000100";

void BM_DecodeAndBuildOne(benchmark::State& state) {
  PanelInputs in = Inputs(state.range(0) != 0, true);
  for (auto _ : state) {
    in.obs = MTR_Decode(kReport);
    PanelModel panel = BuildPanel(in);
    benchmark::DoNotOptimize(panel);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndBuildOne)->Arg(1)->Arg(0)->ArgName("english");

void BM_BuildPanelOnly(benchmark::State& state) {
  PanelInputs in = Inputs(true, true);
  in.obs = MTR_Decode(kReport);
  for (auto _ : state) {
    PanelModel panel = BuildPanel(in);
    benchmark::DoNotOptimize(panel);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildPanelOnly);

// Every report of the corpus through decode and panel: the average arrival.
void BM_DecodeAndBuildCorpus(benchmark::State& state) {
  const auto& reports = Corpus();
  if (reports.empty()) {
    state.SkipWithError("corpus not found: " SKY_FIXTURES "/metar-real.txt");
    return;
  }
  PanelInputs in = Inputs(true, false);
  for (auto _ : state) {
    for (const std::string& r : reports) {
      in.obs = MTR_Decode(r);
      PanelModel panel = BuildPanel(in);
      benchmark::DoNotOptimize(panel);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(reports.size()));
}
BENCHMARK(BM_DecodeAndBuildCorpus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
