// Town and city names on composed radar pictures, offscreen: where a name shows, which
// of two crowded names wins, and what is never covered.
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geo/basemap.h"
#include "geo/places.h"
#include "radar/qt/radar_picture.h"
#include "radar/radar_map.h"

namespace {

const GeoPoint kBismarckSite{46.770833, -100.76055};

struct FixturePlace {
  std::string name;
  GeoPoint at;
  std::uint32_t population;
};

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

PlaceList Places(const std::vector<FixturePlace>& places) {
  std::string out = "SKYPLC01";
  PutU32(out, static_cast<std::uint32_t>(places.size()));
  for (const FixturePlace& p : places) {
    PutU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(p.at.lon * 1e5))));
    PutU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(p.at.lat * 1e5))));
    PutU32(out, p.population);
    out.push_back(static_cast<char>(p.name.size()));
    out += p.name;
  }
  std::optional<PlaceList> list = PlaceList::Parse(out);
  EXPECT_TRUE(list);
  return list ? std::move(*list) : PlaceList();
}

const BaseMap* SourceBaseMap() {
  static const std::optional<BaseMap> map = BaseMap::Load(SKY_SOURCE_DIR "/data/basemap.dat");
  return map ? &*map : nullptr;
}

RadarFrame Frame() { return RadarFrame{kBismarckSite, 230, 620, 620}; }

QImage Compose(const PlaceList* places, const std::string& siteName = "BISMARCK ND") {
  RadarPictureParts parts;
  parts.site = "kbis";
  parts.siteName = siteName;
  parts.places = places;
  return ComposeRadarPicture(Frame(), parts, SourceBaseMap());
}

// The pixels where two pictures differ: how many, and the box around them.
struct Difference {
  int count = 0;
  QRect box;
};

Difference Differ(const QImage& a, const QImage& b, const QRect& within = QRect(0, 0, 620, 620)) {
  Difference d;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    for (int x = within.left(); x <= within.right(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      ++d.count;
      d.box |= QRect(x, y, 1, 1);
    }
  }
  return d;
}

PixelPoint PixelOf(const GeoPoint& p) { return SiteProjection(Frame()).ToPixel(p.lat, p.lon); }

TEST(RadarPlacesTest, ALoneTownIsNamedRightOfItsDot) {
  ASSERT_NE(SourceBaseMap(), nullptr);
  const GeoPoint at = Destination(kBismarckSite, 0, 100);
  const PlaceList places = Places({{"Testville", at, 50000}});
  const Difference d = Differ(Compose(nullptr), Compose(&places));
  const PixelPoint p = PixelOf(at);
  EXPECT_GT(d.count, 100);
  // The dot at the place, the name to its right, nothing anywhere else.
  EXPECT_NEAR(d.box.left(), p.x - 3, 2);
  EXPECT_NEAR(d.box.center().y(), p.y, 3);
  EXPECT_GT(d.box.right(), p.x + 40);
  EXPECT_LT(d.box.right(), p.x + 90);
  EXPECT_LT(d.box.height(), 20);
}

// Places whose names must not show: the picture is the same as without them.
TEST(RadarPlacesTest, NamesThatWouldMeetSomethingAreLeftOut) {
  ASSERT_NE(SourceBaseMap(), nullptr);
  const SiteProjection projection(Frame());
  auto AtPixel = [&](double x, double y) {
    // Inverse of the projection by search: near enough for a town's place.
    GeoPoint best = kBismarckSite;
    double bestDistance = 1e9;
    for (double lat = 44; lat <= 49.5; lat += 0.01) {
      for (double lon = -104.5; lon <= -97; lon += 0.01) {
        const PixelPoint p = projection.ToPixel(lat, lon);
        const double dist = std::hypot(p.x - x, p.y - y);
        if (dist < bestDistance) bestDistance = dist, best = {lat, lon};
      }
    }
    return best;
  };
  const struct {
    const char* what;
    std::vector<FixturePlace> places;
  } cases[] = {
      {"on the station's name", {{"Underneath", AtPixel(340, 320), 900000}}},
      {"on the station's mark", {{"Crossing", AtPixel(306, 306), 900000}}},
      {"the station's own town, off its name", {{"Bismarck", AtPixel(285, 295), 900000}}},
      {"in the caption band", {{"Captionville", AtPixel(200, 25), 900000}}},
      {"in the legend band", {{"Legendtown", AtPixel(200, 600), 900000}}},
      {"name running off the right edge", {{"Farawayfield Junction", AtPixel(600, 200), 900000}}},
      {"outside the picture", {{"Fargo", {46.88, -96.79}, 125000}}},
      {"on a ring's distance", {{"Fiftyville", Destination(kBismarckSite, 90, 50), 900000}}},
  };
  const QImage without = Compose(nullptr);
  for (const auto& c : cases) {
    const PlaceList places = Places(c.places);
    const Difference d = Differ(without, Compose(&places));
    EXPECT_EQ(d.count, 0) << c.what << ": drawn at " << d.box.x() << "," << d.box.y();
  }
}

// Two towns a few kilometres apart: only one name fits, and the larger town's shows,
// whichever comes first in the file.
TEST(RadarPlacesTest, TheLargerOfTwoCrowdedTownsIsNamed) {
  ASSERT_NE(SourceBaseMap(), nullptr);
  const GeoPoint west = Destination(kBismarckSite, 0, 100);
  const GeoPoint east = Destination(west, 90, 6);
  const struct {
    std::uint32_t westPopulation, eastPopulation;
    const char* winner;
  } cases[] = {{60000, 9000, "Westburg"}, {9000, 60000, "Eastham"}};
  for (const auto& c : cases) {
    const PlaceList both = Places({{"Westburg", west, c.westPopulation}, {"Eastham", east, c.eastPopulation}});
    const bool westWins = std::string(c.winner) == "Westburg";
    const PlaceList alone = Places({{c.winner, westWins ? west : east, 1}});
    EXPECT_EQ(Compose(&both), Compose(&alone)) << c.winner;
  }
}

// The shipped places: Minot is named on the Bismarck picture, and no name covers the
// station's own.
TEST(RadarPlacesTest, TheShippedPlacesNameKnownTownsAndLeaveTheStationsNameClear) {
  const PlaceList* shipped = RadarPlaces(SKY_SOURCE_DIR "/data");
  ASSERT_NE(shipped, nullptr);
  const QImage without = Compose(nullptr);
  const QImage with = Compose(shipped);
  const PixelPoint minot = PixelOf({48.23251, -101.29627});
  const Difference name = Differ(without, with, QRect(int(minot.x) + 3, int(minot.y) - 6, 30, 12));
  EXPECT_GT(name.count, 40) << "Minot is named";
  // "Bismarck ND" below right of the mark at the centre.
  EXPECT_EQ(Differ(without, with, QRect(316, 312, 90, 16)).count, 0);
  EXPECT_GT(Differ(without, with).count, 3000) << "many towns are named";
}

}  // namespace
