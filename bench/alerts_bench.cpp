// The alerts reader on the user-interface thread: a real-shaped reply of the service,
// and the largest reply it accepts (2 MiB of features), read and filtered by the clock.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "alerts/alerts.h"

namespace {

constexpr int64_t kMorning = 1797155100;  // 2026-12-13 09:45 UTC

std::string Fixture() {
  std::ifstream in(std::string(SKY_FIXTURES) + "/alerts/bismarck.json", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The fixture's first feature repeated up to the limit of features, then padded with
// description text to just under the size limit.
std::string Largest() {
  const std::string one = Fixture();
  const size_t start = one.find("{\n            \"id\"");
  const size_t end = one.find("\n        },", start) + 10;
  const std::string feature = one.substr(start, end - start);
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (size_t i = 0; i < kMaxAlertFeatures; ++i) {
    if (i) out += ',';
    out += feature;
  }
  out += "],\"title\":\"" + std::string(kMaxAlertsReplyBytes - out.size() - 20, 'x') + "\"}";
  return out;
}

void BM_ReadServiceReply(benchmark::State& state) {
  const std::string reply = Fixture();
  for (auto _ : state) {
    const AlertsReply r = ReadAlerts(reply);
    benchmark::DoNotOptimize(AlertsInForce(r.alerts, kMorning));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ReadServiceReply);

void BM_ReadLargestReply(benchmark::State& state) {
  const std::string reply = Largest();
  for (auto _ : state) {
    const AlertsReply r = ReadAlerts(reply);
    benchmark::DoNotOptimize(AlertsInForce(r.alerts, kMorning));
  }
  state.counters["features"] = static_cast<double>(ReadAlerts(reply).alerts.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ReadLargestReply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
