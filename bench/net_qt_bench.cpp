// A whole completion in the Qt shell: the reader's completion signal for a 100 kB
// reply through the downloader's handler to its notification.  Goal: under 1 ms.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "config/endpoints.h"
#include "bench/pages.h"
#include "net/qt/ucdl.h"
#include "net/qt/url_read.h"

namespace {

QByteArray ObservationReply() {
  QByteArray page = "<html><body>\n";
  const QByteArray filler = "<p>KBIS KBIS 2112Z filler text about stations and times 211256</p>\n";
  while (page.size() + filler.size() < static_cast<qsizetype>(kPageBytes)) page += filler;
  page += "KBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n</body></html>\n";
  return page;
}

void Run(benchmark::State& state, const QString& tag, const QByteArray& reply) {
  const Endpoints endpoints = DefaultEndpoints();
  UrlRead reader;
  ucDL dl(reader, endpoints);
  size_t delivered = 0;
  QObject::connect(&dl, &ucDL::GotObsData, [&](const std::string& t) { delivered += t.size(); });
  QObject::connect(&dl, &ucDL::GotGFSData, [&](const std::string& t) { delivered += t.size(); });
  UrlReadResult result;
  result.ok = true;
  result.bytes = reply;
  for (auto _ : state) emit reader.Completed(tag, result);
  if (delivered == 0) state.SkipWithError("nothing was delivered");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply.size());
}

void BM_ObservationCompletionSignal(benchmark::State& state) {
  Run(state, QStringLiteral("obs-KBIS4711"), ObservationReply());
}
BENCHMARK(BM_ObservationCompletionSignal)->Unit(benchmark::kMicrosecond);

void BM_GuidanceCompletionSignal(benchmark::State& state) {
  Run(state, QStringLiteral("gfs-KBIS4711"), QByteArray::fromStdString(GuidancePage()));
}
BENCHMARK(BM_GuidanceCompletionSignal)->Unit(benchmark::kMicrosecond);

}  // namespace
