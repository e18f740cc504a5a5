#include "geo/qt/basemap_painter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geo/basemap.h"
#include "geo/equirectangular.h"

namespace {

// Every layer in a colour of its own, so a pixel tells which layer drew it.
BaseMapStyle TellingStyle() {
  BaseMapStyle style;
  style.sea = QColor(0, 0, 255);
  style.land = QColor(255, 255, 255);
  style.coast = QColor(0, 0, 0);
  style.lakeShore = QColor(0, 255, 255);
  style.border = QColor(255, 0, 0);
  style.province = QColor(0, 160, 0);
  style.county = QColor(255, 0, 255);
  style.city = QColor(255, 160, 0);
  style.cities = true;
  style.counties = true;
  style.antialias = false;
  return style;
}

// A square view of `spanDeg` degrees around a place, `size` pixels a side.
EquirectangularProjection ViewAround(double lat, double lon, double spanDeg, int size) {
  const double ppd = size / spanDeg;
  return EquirectangularProjection(ppd, size / 2.0 - lon * ppd, size / 2.0 + lat * ppd, size, size);
}

QImage Draw(const Projection& projection, int width, int height, const BaseMapStyle& style) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QPainter painter(&image);
  const BaseMap* map = SharedBaseMap(SKY_SOURCE_DIR "/data");
  EXPECT_NE(map, nullptr);
  if (map) PaintBaseMap(painter, *map, projection, style);
  return image;
}

// Lines thinner than a pixel are blended into what lies under them.
bool Like(const QColor& seen, const QColor& want) {
  return std::abs(seen.red() - want.red()) <= 120 && std::abs(seen.green() - want.green()) <= 120 &&
         std::abs(seen.blue() - want.blue()) <= 120;
}

// Whether `colour` is drawn within `reach` pixels of where (lat, lon) falls.
bool DrawnNear(const QImage& image, const Projection& projection, double lat, double lon, const QColor& colour,
               int reach) {
  const PixelPoint at = projection.ToPixel(lat, lon);
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = static_cast<int>(std::floor(at.x)) + dx, y = static_cast<int>(std::floor(at.y)) + dy;
      if (image.valid(x, y) && Like(image.pixelColor(x, y), colour)) return true;
    }
  }
  return false;
}

QColor At(const QImage& image, const Projection& projection, double lat, double lon) {
  const PixelPoint at = projection.ToPixel(lat, lon);
  return image.pixelColor(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
}

struct Expect {
  const char* what;
  double lat, lon;
  QColor colour;
  int reach;       // 0: exactly that pixel, else within that many pixels
  bool drawn = true;  // false: that colour must not be there
};

void Check(const QImage& image, const Projection& projection, const std::vector<Expect>& expected) {
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.what);
    if (e.reach == 0) {
      EXPECT_EQ(At(image, projection, e.lat, e.lon).name().toStdString(), e.colour.name().toStdString());
    } else {
      EXPECT_EQ(DrawnNear(image, projection, e.lat, e.lon, e.colour, e.reach), e.drawn);
    }
  }
}

TEST(BaseMapPainter, RadarSizedViewsShowShoresBordersAndCounties) {
  const BaseMapStyle s = TellingStyle();
  struct View {
    const char* name;
    double lat, lon, spanDeg;
    bool counties;
    std::vector<Expect> expected;
  };
  const View views[] = {
      {"460 km around Chicago", 42.0, -87.5, 4.2, true,
       {{"Lake Michigan", 42.6, -87.2, s.sea, 0},
        {"Chicago's west side", 41.85, -87.8, s.land, 0},
        {"the lake shore at Chicago", 41.88, -87.62, s.lakeShore, 6},
        {"the Illinois-Indiana line", 40.8, -87.53, s.province, 4},
        {"a county line: Cook / DuPage", 41.9, -87.92, s.county, 6},
        {"Chicago's dot", 41.88, -87.63, s.city, 1}}},
      {"920 km around the Manitoba-North Dakota line", 49.5, -99.0, 8.3, false,
       {{"the US-Canada border on the 49th parallel", 49.0, -98.5, s.border, 2},
        {"the Manitoba-Saskatchewan line", 50.5, -101.45, s.province, 5},
        {"North Dakota", 47.0, -99.0, s.land, 0},
        {"Lake Winnipeg's south basin", 50.5, -96.9, s.sea, 0}}},
      {"Chicago without county lines", 42.0, -87.5, 4.2, false,
       {{"no Cook / DuPage line", 41.9, -87.92, s.county, 6, false},
        {"the Illinois-Indiana line still", 40.8, -87.53, s.province, 4}}},
      {"Miami's coast", 25.8, -80.3, 4.2, true,
       {{"the Atlantic off Miami Beach", 25.8, -80.0, s.sea, 0},
        {"the coast at Miami Beach", 25.8, -80.13, s.coast, 6},
        {"Lake Okeechobee", 26.95, -80.8, s.sea, 0}}},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    BaseMapStyle style = s;
    style.counties = v.counties;
    const EquirectangularProjection view = ViewAround(v.lat, v.lon, v.spanDeg, 620);
    Check(Draw(view, 620, 620, style), view, v.expected);
  }
}

// The chooser's world map is drawn at its geometry: what lies under a pressed pixel
// is the place the chooser searches around.
TEST(BaseMapPainter, WorldMapAtTheChoosersGeometry) {
  const BaseMapStyle s = TellingStyle();
  const EquirectangularProjection world = ChooserMapProjection();
  const QImage image = Draw(world, kChooserMapWidth, kChooserMapHeight, s);
  Check(image, world,
        {{"mid-Atlantic", 30.0, -40.0, s.sea, 0},
         {"Gulf of Guinea at 0N 0E", 0.0, 0.0, s.sea, 0},
         {"central Russia", 60.0, 90.0, s.land, 0},
         {"Sahara", 23.0, 10.0, s.land, 0},
         {"the US-Canada border", 49.0, -105.0, s.border, 1},
         {"Lake Superior", 47.6, -87.5, s.sea, 1},
         {"the Caspian Sea", 42.0, 50.5, s.sea, 0},
         {"Tokyo's dot", 35.68, 139.69, s.city, 1}});
  // The coasts on the equator, where the old picture put them, to within a pixel.
  const int row = static_cast<int>(std::floor(world.ToPixel(0, 0).y));
  struct Coast {
    const char* name;
    double lon;
  };
  for (const Coast& c : {Coast{"Ecuador", -80.0}, Coast{"Gabon", 9.3}, Coast{"Somalia", 43.6}, Coast{"Sumatra", 99.3}}) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(DrawnNear(image, world, 0.0, c.lon, s.coast, 1));
    EXPECT_GE(row, 0);
  }
}

}  // namespace
