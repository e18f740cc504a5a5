// The radar loop.  When the replies of a loop's frames come in together, the window
// decodes and composes them one after the other: the loop is ready that long after the
// last reply (goal: under 1 s for ten frames).  The end-to-end run reads a ten-frame
// loop from the demo's map-layer server in this process and reports the resident
// memory with the loop open and after it is dropped (the window closed).
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "app/qt/memory.h"
#include "config/settings.h"
#include "demo/qt/demo_server.h"
#include "geo/basemap.h"
#include "net/qt/url_read.h"
#include "radar/qt/radar_picture.h"
#include "radar/qt/ucradar.h"
#include "radar/radar.h"
#include "tests/support/hostile_servers.h"

namespace {

const BaseMap* Map() {
  static const std::optional<BaseMap> map = BaseMap::Load(SKY_SOURCE_DIR "/data/basemap.dat");
  return map ? &*map : nullptr;
}

// Ten PNG layers like the service's, the echoes a little further east in each.
std::vector<QByteArray> LayerReplies() {
  std::vector<QByteArray> replies;
  for (int f = 0; f < 10; ++f) {
    QImage layer(620, 620, QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
      p.setBrush(QColor::fromRgb(LegendFor(RadarLegendKind::Reflectivity).steps[static_cast<size_t>(i)].rgb));
      p.drawEllipse(QPointF(80 + 40 * i + 6 * f, 100 + 35 * i), 70 - 4 * i, 50 - 3 * i);
    }
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    layer.save(&buffer, "PNG");
    replies.push_back(png);
  }
  return replies;
}

// All ten replies at once: decode and compose each, as the radar control does.
void BM_LoopReadyAfterTheLastReply(benchmark::State& state) {
  if (!Map()) {
    state.SkipWithError("data/basemap.dat not readable");
    return;
  }
  const std::vector<QByteArray> replies = LayerReplies();
  const RadarFrame frame = FrameFor(static_cast<int>(state.range(0)), {40.865528, -72.863917}, 620, 620);
  for (auto _ : state) {
    std::vector<QImage> loop;
    for (const QByteArray& reply : replies) {
      const QImage layer = QImage::fromData(reply, "PNG");
      RadarPictureParts parts;
      parts.productIndex = static_cast<int>(state.range(0));
      parts.site = "kokx";
      parts.siteName = "NEW YORK CITY NY";
      parts.places = RadarPlaces(SKY_SOURCE_DIR "/data");
      parts.layer = &layer;
      parts.imageTime = "Image time 2026-12-13 06:58 UTC";
      loop.push_back(ComposeRadarPicture(frame, parts, Map()));
    }
    benchmark::DoNotOptimize(loop.back().constBits());
  }
  state.SetLabel(state.range(0) == 0 ? "kokx short, 10 frames" : "kokx long, 10 frames");
}
BENCHMARK(BM_LoopReadyAfterTheLastReply)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// From the refresh to the loop on hand, against the demo server in this process (its
// own drawing of the sample layers included); memory with the loop and after.
void BM_LoopFromTheDemoServer(benchmark::State& state) {
  DemoServer demo(SKY_SOURCE_DIR "/data/demo");
  if (!demo.Start()) {
    state.SkipWithError("demo server did not start");
    return;
  }
  const Endpoints endpoints = demo.endpoints();
  Settings settings;
  settings.RadarSiteId = "kokx";
  UrlRead reader;
  long withLoop = 0, afterDrop = 0, before = 0;
  for (auto _ : state) {
    ucRadar radar(settings, endpoints, reader, nullptr, SKY_SOURCE_DIR "/data");
    ReturnFreedMemory();
    before = hostile::RssKb();
    radar.RefreshNow(0);
    QElapsedTimer timer;
    timer.start();
    while (radar.loopFrames().size() < 10 && timer.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (radar.loopFrames().size() < 10) {
      state.SkipWithError("no ten-frame loop within 20 s");
      return;
    }
    state.PauseTiming();
    withLoop = hostile::RssKb();
    radar.DropLoop();
    ReturnFreedMemory();
    afterDrop = hostile::RssKb();
    state.ResumeTiming();
  }
  state.counters["rss_before_kb"] = double(before);
  state.counters["rss_loop_kb"] = double(withLoop);
  state.counters["rss_dropped_kb"] = double(afterDrop);
}
BENCHMARK(BM_LoopFromTheDemoServer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
