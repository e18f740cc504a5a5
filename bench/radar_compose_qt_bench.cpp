// Composing one radar picture: the base map of the site's box, a 620 x 620 layer over
// it, rings, the towns' names, site mark and name, legend and caption.  The goal is under 20 ms a picture on one
// core, for short and long range at sites of different map density.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <optional>

#include "geo/basemap.h"
#include "geo/places.h"
#include "radar/qt/radar_picture.h"
#include "radar/radar.h"

namespace {

const BaseMap* Map() {
  static const std::optional<BaseMap> map = BaseMap::Load(SKY_SOURCE_DIR "/data/basemap.dat");
  return map ? &*map : nullptr;
}

// A layer like the service's: transparent, with echoes over about a fifth of it.
QImage Layer() {
  QImage layer(620, 620, QImage::Format_ARGB32);
  layer.fill(Qt::transparent);
  QPainter p(&layer);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 12; ++i) {
    p.setBrush(QColor::fromRgb(LegendFor(RadarLegendKind::Reflectivity).steps[static_cast<size_t>(i)].rgb));
    p.drawEllipse(QPointF(80 + 40 * i, 100 + 35 * i), 70 - 4 * i, 50 - 3 * i);
  }
  return layer;
}

struct Site {
  const char* id;
  const char* name;
  GeoPoint at;
};
const Site kSites[] = {
    {"kbis", "BISMARCK ND", {46.770833, -100.76055}},        // counties, few coasts, few towns
    {"kokx", "NEW YORK CITY NY", {40.865528, -72.863917}},   // Long Island: coasts, lakes, dense counties and towns
    {"pahg", "ANCHORAGE AK", {60.725914, -151.35146}},       // long, crinkled coasts
};

void BM_ComposeRadarPicture(benchmark::State& state) {
  if (!Map()) {
    state.SkipWithError("data/basemap.dat not readable");
    return;
  }
  const PlaceList* places = RadarPlaces(SKY_SOURCE_DIR "/data");
  if (!places) {
    state.SkipWithError("data/places.dat not readable");
    return;
  }
  const Site& site = kSites[state.range(0)];
  const int product = static_cast<int>(state.range(1));
  const QImage layer = Layer();
  const RadarFrame frame = FrameFor(product, site.at, 620, 620);
  RadarPictureParts parts;
  parts.productIndex = product;
  parts.site = site.id;
  parts.siteName = site.name;
  parts.places = places;
  parts.layer = &layer;
  parts.imageTime = "2026-12-13 06:58 UTC";
  for (auto _ : state) {
    QImage picture = ComposeRadarPicture(frame, parts, Map());
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.SetLabel(std::string(site.id) + (RadarProducts()[product].rangeKm > 300 ? " long" : " short"));
}
BENCHMARK(BM_ComposeRadarPicture)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
