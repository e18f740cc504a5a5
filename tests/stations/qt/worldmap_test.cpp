// The chooser's world map must agree with the chooser's arithmetic: a press at
// pixel (x, y) of its 500 x 304 box searches around longitude (x - 250) / 1.4 and
// latitude (149 - y * 300 / 304) / 1.4, so the place drawn under that pixel has to be
// that place, at every pixel density the map is drawn for.
#include <QColor>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "stations/qt/world_map.h"

namespace {

constexpr double kUnitsPerDegree = 1.4;
constexpr double kRowsPerUnit = 304.0 / 300.0;

const QColor kSea(0xad, 0xd8, 0xe6);
const QColor kLand(Qt::white);

// The pixel a user presses to pick a place: the one whose press searches nearest to it.
int ColumnOf(double lonDeg) { return static_cast<int>(std::lround(250 + lonDeg * kUnitsPerDegree)); }
int RowOf(double latDeg) { return static_cast<int>(std::lround((149 - latDeg * kUnitsPerDegree) * kRowsPerUnit)); }

// The drawn map at `ratio` device pixels per map pixel, read back per map pixel
// (the device pixel at the map pixel's centre).
class Map {
 public:
  explicit Map(int ratio) : ratio_(ratio) {
    std::string error;
    image_ = DrawChooserMap(SKY_SOURCE_DIR "/data", ratio, &error).toImage();
    EXPECT_FALSE(image_.isNull()) << error;
  }
  bool Valid() const { return !image_.isNull(); }
  const QImage& Image() const { return image_; }
  QColor At(int x, int y) const { return image_.pixelColor(x * ratio_ + ratio_ / 2, y * ratio_ + ratio_ / 2); }
  bool IsSea(int x, int y) const { return At(x, y).rgb() == kSea.rgb(); }
  // Open water or a lake's shore: both blue.
  bool IsWater(int x, int y) const {
    const QColor c = At(x, y);
    return c.blue() - c.red() > 30;
  }

 private:
  int ratio_;
  QImage image_;
};

class WorldMap : public ::testing::TestWithParam<int> {};

TEST_P(WorldMap, HasTheChoosersSize) {
  const Map map(GetParam());
  ASSERT_TRUE(map.Valid());
  EXPECT_EQ(map.Image().size(), QSize(500 * GetParam(), 304 * GetParam()));
  EXPECT_EQ(map.Image().deviceIndependentSize(), QSizeF(500, 304));
}

TEST_P(WorldMap, SeaAndLandInTheChoosersColours) {
  const Map map(GetParam());
  ASSERT_TRUE(map.Valid());
  int sea = 0, land = 0, other = 0;
  for (int y = 0; y < 304; ++y) {
    for (int x = 0; x < 500; ++x) {
      const QRgb c = map.At(x, y).rgb();
      if (c == kSea.rgb()) ++sea;
      else if (c == kLand.rgb()) ++land;
      else ++other;
    }
  }
  EXPECT_GT(sea, land);  // most of the world is water
  EXPECT_GT(land, other);
  EXPECT_GT(other, 0);   // coasts, borders, cities
}

TEST_P(WorldMap, PlacesFallOnLandOrSeaAsTheyShould) {
  const Map map(GetParam());
  ASSERT_TRUE(map.Valid());
  struct Place {
    const char* name;
    double lat;
    double lon;
    bool sea;
  };
  const Place places[] = {
      {"Bismarck", 46.8, -100.8, false},
      {"Madrid", 40.4, -3.7, false},
      {"Moscow", 55.75, 37.6, false},
      {"Manaus", -3.1, -60.0, false},
      {"Nairobi", -1.3, 36.8, false},
      {"Beijing", 39.9, 116.4, false},
      {"Dubbo", -32.2, 148.6, false},
      {"Chicago's western suburbs", 41.85, -88.2, false},
      {"0N 0E, Gulf of Guinea", 0.0, 0.0, true},
      {"mid-Atlantic", 30.0, -40.0, true},
      {"central Pacific", 0.0, -160.0, true},
      {"north Pacific", 40.0, -150.0, true},
      {"Indian Ocean", -20.0, 80.0, true},
      {"Tasman Sea", -40.0, 160.0, true},
      {"Lake Michigan", 43.8, -87.0, true},
      {"Caspian Sea", 42.0, 50.5, true},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    const int x = ColumnOf(p.lon);
    const int y = RowOf(p.lat);
    if (p.sea) {
      EXPECT_TRUE(map.IsWater(x, y)) << "expected water at (" << x << ", " << y << ")";
    } else {
      // Land is white inside; a border line may run right through a city's pixel.
      EXPECT_FALSE(map.IsSea(x, y)) << "expected land at (" << x << ", " << y << ")";
    }
  }
  // The default station's pixel: the press at (109, 85) searches around 46.51N 100.71W.
  EXPECT_EQ(ColumnOf(-100.8), 109);
  EXPECT_EQ(RowOf(46.8), 85);
}

// Point checks alone would pass a map shifted by a pixel or two; the coasts
// crossed by the equator pin the scale and the origin to within one pixel.
TEST_P(WorldMap, EquatorCrossesCoastsWhereTheScaleSaysItShould) {
  const Map map(GetParam());
  ASSERT_TRUE(map.Valid());
  struct Coast {
    const char* name;
    double lon;
    bool landToTheEast;
  };
  const Coast coasts[] = {
      {"Ecuador, Pacific coast", -80.0, true},
      {"Gabon, Atlantic coast", 9.3, true},
      {"Somalia, Indian Ocean coast", 43.6, false},
      {"Borneo, west coast", 109.0, true},
  };
  const int row = RowOf(0.0);
  for (const Coast& c : coasts) {
    SCOPED_TRACE(c.name);
    const int expected = ColumnOf(c.lon);
    std::optional<int> found;  // the crossing nearest the expected column
    for (int d = 0; d <= 8 && !found; ++d) {
      const int x = expected + (d % 2 ? (d + 1) / 2 : -d / 2);
      const bool westSea = map.IsSea(x - 1, row);
      const bool hereSea = map.IsSea(x, row);
      if (c.landToTheEast ? (westSea && !hereSea) : (!westSea && hereSea)) found = x;
    }
    ASSERT_TRUE(found.has_value()) << "no coast near column " << expected;
    EXPECT_LE(std::abs(*found - expected), 1) << "coast at column " << *found << ", expected " << expected;
  }
}

// Large cities are marked, so a user finds the place to press.
TEST_P(WorldMap, LargeCitiesAreDots) {
  const Map map(GetParam());
  ASSERT_TRUE(map.Valid());
  const QColor dot = ChooserMapStyle().city;
  struct City {
    const char* name;
    double lat, lon;
  };
  for (const City& c : {City{"Chicago", 41.88, -87.63}, City{"London", 51.51, -0.13}, City{"Tokyo", 35.68, 139.69}}) {
    SCOPED_TRACE(c.name);
    const QColor seen = map.At(ColumnOf(c.lon), RowOf(c.lat));
    EXPECT_LT(std::abs(seen.red() - dot.red()) + std::abs(seen.green() - dot.green()) +
                  std::abs(seen.blue() - dot.blue()),
              120)
        << qPrintable(seen.name());
  }
}

// Zoomed in, each place is still drawn under the pixel whose press searches around it,
// at the screen's pixel density.
TEST_P(WorldMap, ZoomedViewsKeepPlacesUnderTheirPixels) {
  const int ratio = GetParam();
  struct Place {
    const char* name;
    double lat, lon;
    bool sea;
  };
  const Place places[] = {
      {"Bismarck", 46.8, -100.8, false},          {"Lake Michigan", 43.8, -87.0, true},
      {"Chicago's western suburbs", 41.85, -88.2, false}, {"Caspian Sea", 42.0, 50.5, true},
      {"Madrid", 40.4, -3.7, false},               {"Tasman Sea", -40.0, 160.0, true},
  };
  for (const double zoom : {4.0, 32.0}) {
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(p.name) + " x" + std::to_string(static_cast<int>(zoom)));
      ChooserView view;
      const MapUnits at = ChooserView::FromDegrees(p.lat, p.lon);
      // Zoomed around a point off the place, so the place does not sit still.
      view.ZoomAt(at.x + 2, at.y * kRowsPerUnit - 1, zoom);
      std::string error;
      const QImage image = DrawChooserMapView(SKY_SOURCE_DIR "/data", view, ratio, &error);
      ASSERT_FALSE(image.isNull()) << error;
      EXPECT_EQ(image.size(), QSize(500 * ratio, 304 * ratio));
      const PixelPoint px = view.ToPixel(at);
      ASSERT_TRUE(px.x >= 0 && px.x < 500 && px.y >= 0 && px.y < 304);
      const QColor c = image.pixelColor(static_cast<int>(px.x * ratio) + ratio / 2,
                                        static_cast<int>(px.y * ratio) + ratio / 2);
      if (p.sea) {
        EXPECT_GT(c.blue() - c.red(), 30) << qPrintable(c.name());
      } else {
        EXPECT_NE(c.rgb(), kSea.rgb());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PixelDensity, WorldMap, ::testing::Values(1, 2),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

}  // namespace
