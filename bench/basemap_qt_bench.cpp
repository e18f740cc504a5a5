// The base map: reading the shipped file, and drawing it for a radar picture (620 x 620,
// about 460 km or 920 km across, around sites far apart) and for the station chooser.
// Goal: the base map of a radar picture well under the 20 ms the whole picture may take.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "geo/basemap.h"
#include "geo/equirectangular.h"
#include "geo/qt/basemap_painter.h"

namespace {

constexpr int kPicture = 620;
constexpr double kKmPerDegree = 111.2;

struct Site {
  const char* name;
  double lat;
  double lon;
};
const Site kSites[] = {{"Bismarck", 46.77, -100.76}, {"Chicago", 41.60, -88.08}, {"Miami", 25.61, -80.41},
                       {"Anchorage", 60.73, -150.0}, {"San Juan", 18.12, -66.08}};

// A square picture `km` across around the site (degrees of longitude widened by latitude).
class SiteView : public Projection {
 public:
  SiteView(const Site& site, double km)
      : lat_(site.lat), lon_(site.lon), ppd_(kPicture / (km / kKmPerDegree)),
        stretch_(1.0 / std::cos(site.lat * M_PI / 180)) {}
  PixelPoint ToPixel(double lat, double lon) const override {
    return {kPicture / 2.0 + (lon - lon_) * ppd_ / stretch_, kPicture / 2.0 - (lat - lat_) * ppd_};
  }
  GeoBox Bounds() const override {
    const double half = kPicture / 2.0 / ppd_;
    return {lon_ - half * stretch_, lat_ - half, lon_ + half * stretch_, lat_ + half};
  }

 private:
  double lat_, lon_, ppd_, stretch_;
};

const BaseMap& Map() {
  const BaseMap* map = SharedBaseMap(SKY_SOURCE_DIR "/data");
  if (!map) std::abort();
  return *map;
}

void BM_ReadBaseMapFile(benchmark::State& state) {
  std::ifstream file(SKY_SOURCE_DIR "/data/basemap.dat", std::ios::binary);
  std::ostringstream all;
  all << file.rdbuf();
  const std::string bytes = all.str();
  for (auto _ : state) {
    std::optional<BaseMap> map = BaseMap::Parse(bytes);
    benchmark::DoNotOptimize(map);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadBaseMapFile)->Unit(benchmark::kMillisecond);

// range(0): site index; range(1): km across (460 short range with counties, 920 long).
void BM_PaintSiteBaseMap(benchmark::State& state) {
  const Site& site = kSites[state.range(0)];
  const double km = static_cast<double>(state.range(1));
  const SiteView view(site, km);
  BaseMapStyle style;
  style.counties = km < 600;
  style.cities = true;
  const BaseMap& map = Map();
  QImage image(kPicture, kPicture, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    PaintBaseMap(painter, map, view, style);
  }
  state.SetLabel(std::string(site.name) + ", " + std::to_string(state.range(1)) + " km");
}
BENCHMARK(BM_PaintSiteBaseMap)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {460, 920}})
    ->Unit(benchmark::kMillisecond);

// range(0): device pixel ratio (1 or 2).
void BM_PaintChooserMap(benchmark::State& state) {
  const int ratio = static_cast<int>(state.range(0));
  const EquirectangularProjection world = ChooserMapProjection();
  BaseMapStyle style;
  style.cities = true;
  const BaseMap& map = Map();
  QImage image(kChooserMapWidth * ratio, kChooserMapHeight * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  for (auto _ : state) {
    QPainter painter(&image);
    PaintBaseMap(painter, map, world, style);
  }
}
BENCHMARK(BM_PaintChooserMap)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
