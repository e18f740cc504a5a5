// The shipped world map must agree with the chooser's arithmetic: a press at
// pixel (x, y) searches around longitude (x - 250) / 1.4 and latitude
// (149 - y) / 1.4, so the place drawn under that pixel has to be that place.
#include <QColor>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr double kPixelsPerDegree = 1.4;
constexpr int kColumnOfLon0 = 250;
constexpr int kRowOfLat0 = 149;

const QColor kSea(0xad, 0xd8, 0xe6);
const QColor kLand(Qt::white);
const QColor kLine(Qt::black);

QImage LoadMap() { return QImage(QStringLiteral(SKY_SOURCE_DIR "/data/worldmap.png")); }

// The pixel a user presses to pick a place.
int ColumnOf(double lonDeg) { return static_cast<int>(std::lround(kColumnOfLon0 + lonDeg * kPixelsPerDegree)); }
int RowOf(double latDeg) { return static_cast<int>(std::lround(kRowOfLat0 - latDeg * kPixelsPerDegree)); }

bool IsSea(const QImage& map, int x, int y) { return map.pixelColor(x, y).rgb() == kSea.rgb(); }

class WorldMap : public ::testing::Test {
 protected:
  void SetUp() override {
    map_ = LoadMap();
    ASSERT_FALSE(map_.isNull()) << "cannot read data/worldmap.png";
  }
  QImage map_;
};

TEST_F(WorldMap, HasTheChoosersSize) {
  EXPECT_EQ(map_.width(), 500);
  EXPECT_EQ(map_.height(), 300);
}

// Blended edge colours would be neither land nor sea; the map is drawn without them.
TEST_F(WorldMap, HoldsOnlySeaLandAndLineColours) {
  int sea = 0, land = 0, line = 0;
  for (int y = 0; y < map_.height(); ++y) {
    for (int x = 0; x < map_.width(); ++x) {
      const QRgb c = map_.pixelColor(x, y).rgb();
      if (c == kSea.rgb()) ++sea;
      else if (c == kLand.rgb()) ++land;
      else if (c == kLine.rgb()) ++line;
      else FAIL() << "unexpected colour " << qPrintable(QColor(c).name()) << " at (" << x << ", " << y << ")";
    }
  }
  EXPECT_GT(sea, land);  // most of the world is water
  EXPECT_GT(land, line);
  EXPECT_GT(line, 0);
}

TEST_F(WorldMap, BismarckIsLandWhereTheChooserLooksForIt) {
  // 46.8N 100.8W: the point the default station sits on.
  ASSERT_EQ(ColumnOf(-100.8), 109);
  ASSERT_EQ(RowOf(46.8), 83);
  EXPECT_EQ(map_.pixelColor(109, 83).rgb(), kLand.rgb());
}

TEST_F(WorldMap, PlacesFallOnLandOrSeaAsTheyShould) {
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
      {"0N 0E, Gulf of Guinea", 0.0, 0.0, true},
      {"mid-Atlantic", 30.0, -40.0, true},
      {"central Pacific", 0.0, -160.0, true},
      {"north Pacific", 40.0, -150.0, true},
      {"Indian Ocean", -20.0, 80.0, true},
      {"Tasman Sea", -40.0, 160.0, true},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    const int x = ColumnOf(p.lon);
    const int y = RowOf(p.lat);
    ASSERT_TRUE(map_.valid(x, y));
    if (p.sea) {
      EXPECT_TRUE(IsSea(map_, x, y)) << "expected sea at (" << x << ", " << y << ")";
    } else {
      // Land is white inside; a border line may run right through a city's pixel.
      EXPECT_FALSE(IsSea(map_, x, y)) << "expected land at (" << x << ", " << y << ")";
    }
  }
}

// Point checks alone would pass a map shifted by a pixel or two; the coasts
// crossed by the equator pin the scale and the origin to within one pixel.
TEST_F(WorldMap, EquatorCrossesCoastsWhereTheScaleSaysItShould) {
  struct Coast {
    const char* name;
    double lon;
    bool landToTheEast;
  };
  const Coast coasts[] = {
      {"Ecuador, Pacific coast", -80.0, true},
      {"Gabon, Atlantic coast", 9.3, true},
      {"Somalia, Indian Ocean coast", 43.6, false},
      {"Sumatra, west coast", 99.3, true},
  };
  const int row = RowOf(0.0);
  for (const Coast& c : coasts) {
    SCOPED_TRACE(c.name);
    const int expected = ColumnOf(c.lon);
    std::optional<int> found;
    for (int x = expected - 4; x <= expected + 4 && !found; ++x) {
      const bool westSea = IsSea(map_, x - 1, row);
      const bool hereSea = IsSea(map_, x, row);
      if (c.landToTheEast ? (westSea && !hereSea) : (!westSea && hereSea)) found = x;
    }
    ASSERT_TRUE(found.has_value()) << "no coast near column " << expected;
    EXPECT_LE(std::abs(*found - expected), 1) << "coast at column " << *found << ", expected " << expected;
  }
}

}  // namespace
