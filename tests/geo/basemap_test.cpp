#include "geo/basemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geo/equirectangular.h"

namespace {

// A small map file written the way tools/make_basemap.js writes one.
struct FixtureFeature {
  std::vector<std::vector<MapPoint>> parts;
};
struct FixtureLayer {
  std::uint8_t layer;
  std::uint8_t detail;
  std::uint8_t kind;
  std::vector<FixtureFeature> features;
};

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutVarint(std::string& out, std::int64_t v) {
  std::uint64_t u = v >= 0 ? static_cast<std::uint64_t>(v) * 2 : static_cast<std::uint64_t>(-v) * 2 - 1;
  while (u >= 0x80) {
    out.push_back(static_cast<char>((u & 0x7f) | 0x80));
    u >>= 7;
  }
  out.push_back(static_cast<char>(u));
}

std::string Body(const FixtureLayer& layer) {
  std::string out;
  for (const FixtureFeature& f : layer.features) {
    MapBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& part : f.parts) {
      for (const MapPoint& p : part) {
        box = {std::min(box.west, p.lon), std::min(box.south, p.lat), std::max(box.east, p.lon),
               std::max(box.north, p.lat)};
      }
    }
    for (std::int32_t v : {box.west, box.south, box.east, box.north}) PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(f.parts.size()));
    for (const auto& part : f.parts) {
      PutU32(out, static_cast<std::uint32_t>(part.size()));
      std::int64_t lon = 0, lat = 0;
      for (const MapPoint& p : part) {
        PutVarint(out, p.lon - lon);
        PutVarint(out, p.lat - lat);
        lon = p.lon;
        lat = p.lat;
      }
    }
  }
  return out;
}

std::string MapFile(const std::vector<FixtureLayer>& layers) {
  std::string head = "SKYMAP01";
  PutU32(head, static_cast<std::uint32_t>(layers.size()));
  std::string bodies;
  std::uint32_t offset = static_cast<std::uint32_t>(head.size() + 16 * layers.size());
  for (const FixtureLayer& l : layers) {
    const std::string body = Body(l);
    head.push_back(static_cast<char>(l.layer));
    head.push_back(static_cast<char>(l.detail));
    head.push_back(static_cast<char>(l.kind));
    head.push_back('\0');
    PutU32(head, static_cast<std::uint32_t>(l.features.size()));
    PutU32(head, offset);
    PutU32(head, static_cast<std::uint32_t>(body.size()));
    offset += static_cast<std::uint32_t>(body.size());
    bodies += body;
  }
  return head + bodies;
}

constexpr std::int32_t D = 100000;  // one degree in map units

// A square island 1..3 E, 1..3 N with a lake hole, a border reaching from the far west
// to the far east (big steps, both signs), and two cities.
std::vector<FixtureLayer> SmallWorld() {
  return {
      {0, 1, 1, {{{{{1 * D, 1 * D}, {3 * D, 1 * D}, {3 * D, 3 * D}, {1 * D, 3 * D}},
                   {{2 * D, 2 * D}, {2 * D + 10, 2 * D}, {2 * D, 2 * D + 10}}}}}},
      {2, 1, 2, {{{{{-179 * D, -89 * D}, {179 * D, 89 * D}, {0, -1}}}}}},
      {5, 0, 3, {{{{{-8765432, 4123456}}}}, {{{{13 * D, 52 * D}}}}}},
  };
}

TEST(BaseMapFile, ReadsLayersAsWritten) {
  std::string error = "unset";
  const std::optional<BaseMap> map = BaseMap::Parse(MapFile(SmallWorld()), &error);
  ASSERT_TRUE(map) << error;
  EXPECT_EQ(error, "");

  const MapLayerData* land = map->Layer(MapLayer::Land, MapDetail::Regional);
  ASSERT_NE(land, nullptr);
  EXPECT_EQ(land->kind, MapFeatureKind::Polygon);
  ASSERT_EQ(land->features.size(), 1u);
  EXPECT_EQ(land->features[0].partCount, 2u);
  EXPECT_EQ(land->features[0].box.west, 1 * D);
  EXPECT_EQ(land->features[0].box.north, 3 * D);
  EXPECT_EQ(land->points.size(), 7u);
  EXPECT_EQ(land->points[5], (MapPoint{2 * D + 10, 2 * D}));

  const MapLayerData* borders = map->Layer(MapLayer::Countries, MapDetail::Regional);
  ASSERT_NE(borders, nullptr);
  EXPECT_EQ(borders->points, (std::vector<MapPoint>{{-179 * D, -89 * D}, {179 * D, 89 * D}, {0, -1}}));

  const MapLayerData* cities = map->Layer(MapLayer::Cities, MapDetail::World);
  ASSERT_NE(cities, nullptr);
  EXPECT_EQ(cities->points, (std::vector<MapPoint>{{-8765432, 4123456}, {13 * D, 52 * D}}));

  // Layers the file does not carry.
  EXPECT_EQ(map->Layer(MapLayer::Land, MapDetail::World), nullptr);
  EXPECT_EQ(map->Layer(MapLayer::Counties, MapDetail::Regional), nullptr);
}

TEST(BaseMapFile, SkipsLayersOfALaterVersion) {
  std::vector<FixtureLayer> layers = SmallWorld();
  layers.push_back({9, 0, 2, {{{{{0, 0}, {D, D}}}}}});
  layers.push_back({1, 0, 7, {{{{{0, 0}, {D, D}}}}}});
  const std::optional<BaseMap> map = BaseMap::Parse(MapFile(layers));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->Layer(MapLayer::Lakes, MapDetail::World), nullptr);
}

// Every cut of a good file is refused with a reason, never read past its end.
TEST(BaseMapFile, RefusesEveryShortenedFile) {
  const std::string good = MapFile(SmallWorld());
  for (std::size_t size = 0; size < good.size(); ++size) {
    std::string error;
    EXPECT_FALSE(BaseMap::Parse(std::string_view(good).substr(0, size), &error)) << "cut to " << size;
    EXPECT_NE(error, "") << "cut to " << size;
  }
}

TEST(BaseMapFile, RefusesDamage) {
  const std::string good = MapFile(SmallWorld());
  const std::size_t body = 12 + 16 * 3;  // the first layer's first feature
  auto withU32 = [&](std::size_t at, std::uint32_t v) {
    std::string bad = good;
    std::string bytes;
    PutU32(bytes, v);
    bad.replace(at, 4, bytes);
    return bad;
  };
  auto withByte = [&](std::size_t at, char v) {
    std::string bad = good;
    bad[at] = v;
    return bad;
  };
  std::vector<FixtureLayer> twice = SmallWorld();
  twice.push_back(twice.front());
  std::vector<FixtureLayer> offGlobe = SmallWorld();
  offGlobe[1].features[0].parts[0][1].lat = 90 * D + 1;
  std::vector<FixtureLayer> twoPointCity = SmallWorld();
  twoPointCity[2].features[0].parts[0].push_back({0, 0});

  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"another magic", withByte(3, 'X'), "not a base map"},
      {"a huge layer count", withU32(8, 1000000), "directory"},
      {"a layer beyond the end", withU32(12 + 8, static_cast<std::uint32_t>(good.size())), "outside"},
      {"a layer inside the directory", withU32(12 + 8, 4), "outside"},
      {"a huge feature count", withU32(12 + 4, 0x7fffffff), "more features"},
      {"a huge part count", withU32(body + 16, 0x7fffffff), "more parts"},
      {"a huge point count", withU32(body + 20, 0x7fffffff), "more points"},
      {"an inverted box", withU32(body, 4 * D), "inverted"},
      {"a layer given twice", MapFile(twice), "twice"},
      {"a point off the globe", MapFile(offGlobe), "off the globe"},
      {"a city of two points", MapFile(twoPointCity), "exactly one point"},
      {"fewer features than bytes", withU32(12 + 4, 0), "left over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(BaseMap::Parse(c.bytes, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// Damage anywhere, of any kind: the reader answers a map or a reason, never reads
// outside the bytes (the sanitizer build checks that).
TEST(BaseMapFile, AnyDamageIsSafe) {
  const std::string good = MapFile(SmallWorld());
  std::mt19937 random(14);
  int refused = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string bad = good;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = random() % bad.size();
      switch (random() % 3) {
        case 0: bad[at] = static_cast<char>(random()); break;
        case 1: bad[at] = static_cast<char>(random() % 2 ? 0xff : 0x00); break;
        default: bad.erase(at, 1 + random() % 8); break;
      }
      if (bad.empty()) bad = "S";
    }
    std::string error;
    const std::optional<BaseMap> map = BaseMap::Parse(bad, &error);
    if (!map) {
      ++refused;
      EXPECT_NE(error, "");
    }
  }
  EXPECT_GT(refused, 2500);
}

TEST(BaseMapFile, EndlessVarintIsRefused) {
  // The same damage as above but with the layer's length covering the bytes.
  std::string file = "SKYMAP01";
  PutU32(file, 1);
  file += std::string("\x02\x01\x02\x00", 4);
  PutU32(file, 1);
  PutU32(file, 28);
  std::string body;
  for (int i = 0; i < 4; ++i) PutU32(body, 0);
  PutU32(body, 1);
  PutU32(body, 1);
  body += std::string(8, '\xff');
  PutU32(file, static_cast<std::uint32_t>(body.size()));
  std::string error;
  EXPECT_FALSE(BaseMap::Parse(file + body, &error));
  EXPECT_NE(error.find("bad or cut point"), std::string::npos) << error;
}

TEST(BaseMapFile, MissingFileSaysWhich) {
  std::string error;
  EXPECT_FALSE(BaseMap::Load("/nonexistent/basemap.dat", &error));
  EXPECT_NE(error.find("/nonexistent/basemap.dat"), std::string::npos);
  EXPECT_EQ(SharedBaseMap("/nonexistent", &error), nullptr);
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST(BaseMapSelect, PicksFeaturesWhoseBoxMeetsTheView) {
  std::vector<FixtureLayer> layers = {{2, 1, 2, {}}};
  // Line pieces: west of 0E, around Chicago, around Sydney, and one along the whole equator.
  layers[0].features = {{{{{-10 * D, 0}, {-5 * D, 1 * D}}}},
                        {{{{-88 * D, 41 * D}, {-87 * D, 42 * D}}}},
                        {{{{151 * D, -34 * D}, {152 * D, -33 * D}}}},
                        {{{{-180 * D, 0}, {180 * D, 0}}}}};
  const std::optional<BaseMap> map = BaseMap::Parse(MapFile(layers));
  ASSERT_TRUE(map);
  struct Case {
    const char* what;
    GeoBox view;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"Chicago area", {-90, 40, -86, 44}, {1}},
      {"touching a box edge counts", {-87, 42, -80, 45}, {1}},
      {"just beside the Chicago piece", {-86.99999, 42.00001, -80, 45}, {}},
      {"Sydney", {150, -35, 153, -30}, {2}},
      {"equator crossing the Atlantic", {-20, -3, -1, 3}, {0, 3}},
      {"whole world", {-180, -90, 180, 90}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(map->Select(MapLayer::Countries, MapDetail::Regional, c.view), c.expected);
  }
  EXPECT_TRUE(map->Select(MapLayer::Land, MapDetail::Regional, {-180, -90, 180, 90}).empty());
}

// Twice the signed area of a ring (positive counterclockwise), to compare cut shapes.
double Area2(const std::vector<MapPoint>& ring) {
  double sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const MapPoint& a = ring[i];
    const MapPoint& b = ring[(i + 1) % ring.size()];
    sum += static_cast<double>(a.lon) * b.lat - static_cast<double>(b.lon) * a.lat;
  }
  return sum;
}

TEST(BaseMapClip, RingsAreCutToTheBox) {
  const MapBox box{0, 0, 10, 10};
  struct Case {
    const char* what;
    std::vector<MapPoint> ring;
    double area2;  // of the cut ring; 0 when nothing is left
  };
  const Case cases[] = {
      {"inside stays as it is", {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, 72},
      {"wholly outside", {{20, 20}, {30, 20}, {30, 30}}, 0},
      {"outside but around a corner of the box's bounds", {{11, -5}, {15, 5}, {11, 15}}, 0},
      {"across the east edge", {{5, 2}, {15, 2}, {15, 8}, {5, 8}}, 60},
      {"covering the whole box", {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, 200},
      {"a diamond over the box's corner", {{-5, 0}, {0, -5}, {5, 0}, {0, 5}}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<MapPoint> cut = ClipRing(c.ring.data(), c.ring.size(), box);
    if (c.area2 == 0) {
      EXPECT_LT(cut.size(), 3u);
      continue;
    }
    ASSERT_GE(cut.size(), 3u);
    EXPECT_NEAR(Area2(cut), c.area2, 2.0);
    for (const MapPoint& p : cut) {
      EXPECT_TRUE(p.lon >= box.west && p.lon <= box.east && p.lat >= box.south && p.lat <= box.north)
          << p.lon << ", " << p.lat;
    }
  }
  const std::vector<MapPoint> inside = {{2, 2}, {8, 2}, {8, 8}};
  EXPECT_EQ(ClipRing(inside.data(), inside.size(), box), inside);
}

TEST(BaseMapClip, LinesKeepOnlyTheRunsNearTheBox) {
  const MapBox box{0, 0, 10, 10};
  // In from the west, out to the east, far away, back in from the north.
  const std::vector<MapPoint> line = {{-20, 5}, {-10, 5}, {5, 5}, {20, 5}, {30, 5}, {40, 40}, {5, 40}, {5, 8}};
  const auto runs = ClipLine(line.data(), line.size(), box);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (std::vector<MapPoint>{{-10, 5}, {5, 5}, {20, 5}}));
  EXPECT_EQ(runs[1], (std::vector<MapPoint>{{5, 40}, {5, 8}}));
  EXPECT_TRUE(ClipLine(line.data(), 1, box).empty());
}

TEST(BaseMapDetail, WorldOutlinesForContinentsRegionalForRadarViews) {
  EXPECT_EQ(DetailFor(ChooserMapProjection().Bounds()), MapDetail::World);
  EXPECT_EQ(DetailFor({-105, 42.6, -96.6, 51}), MapDetail::Regional);      // ~920 km around Bismarck
  EXPECT_EQ(DetailFor({-158.7, 57, -141, 65.4}), MapDetail::Regional);     // ~920 km around Anchorage
  EXPECT_EQ(DetailFor({-130, 20, -60, 55}), MapDetail::World);
}

// The chooser turns a press at pixel (px, py) of its 500 x 304 box into hundredths of a
// degree; each place is drawn inside the pixel whose press searches within a pixel of it.
TEST(ChooserProjection, DrawsEachPlaceWherePressingItSearches) {
  const EquirectangularProjection map = ChooserMapProjection();
  struct Case {
    double lat, lon;
    int column, row;
  };
  const Case cases[] = {{0, 0, 250, 151}, {46.8, -100.8, 109, 85}, {-33.87, 151.21, 462, 199}, {60, -150, 40, 66},
                        {89.9, 179.9, 502, 23}, {-89.9, -179.9, -2, 279}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lat) + ", " + std::to_string(c.lon));
    const PixelPoint p = map.ToPixel(c.lat, c.lon);
    const int px = static_cast<int>(std::floor(p.x)), py = static_cast<int>(std::floor(p.y));
    EXPECT_EQ(px, c.column);
    EXPECT_EQ(py, c.row);
    const double cLat = std::floor((149 - py * 300.0 / 304.0) / 0.014 + 0.5);
    const double cLon = std::floor((px - 250) / 0.014 + 0.5);
    EXPECT_LE(std::abs(cLat - c.lat * 100), 100 / 1.4);
    EXPECT_LE(std::abs(cLon - c.lon * 100), 100 / 1.4);
  }
  const GeoBox box = map.Bounds();
  EXPECT_NEAR(box.west, -250.5 / 1.4, 1e-9);
  EXPECT_NEAR(box.east, 249.5 / 1.4, 1e-9);
  EXPECT_DOUBLE_EQ(box.north, 90);
  EXPECT_DOUBLE_EQ(box.south, -90);
}

}  // namespace

namespace {

bool InsideRing(const MapLayerData& layer, const MapPart& part, double lat, double lon) {
  const MapPoint* p = layer.PartPoints(part);
  const double x = lon * kBaseMapUnitsPerDegree, y = lat * kBaseMapUnitsPerDegree;
  bool inside = false;
  for (std::uint32_t i = 0, j = part.pointCount - 1; i < part.pointCount; j = i++) {
    if ((p[i].lat > y) != (p[j].lat > y) &&
        x < p[j].lon + (y - p[j].lat) * double(p[i].lon - p[j].lon) / double(p[i].lat - p[j].lat)) {
      inside = !inside;
    }
  }
  return inside;
}

// Inside some polygon of the layer (even-odd over the polygon's rings).
bool Covered(const BaseMap& map, MapLayer layer, MapDetail detail, double lat, double lon) {
  const MapLayerData* data = map.Layer(layer, detail);
  for (std::uint32_t index : map.Select(layer, detail, {lon, lat, lon, lat})) {
    const MapFeature& f = data->features[index];
    bool inside = false;
    for (std::uint32_t p = 0; p < f.partCount; ++p) inside ^= InsideRing(*data, data->parts[f.firstPart + p], lat, lon);
    if (inside) return true;
  }
  return false;
}

TEST(ShippedBaseMap, CarriesEveryLayerAndKnownPlaces) {
  std::string error;
  const BaseMap* map = SharedBaseMap(SKY_SOURCE_DIR "/data", &error);
  ASSERT_NE(map, nullptr) << error;
  EXPECT_EQ(SharedBaseMap(SKY_SOURCE_DIR "/data"), map) << "read once, then kept";
  for (MapDetail detail : {MapDetail::World, MapDetail::Regional}) {
    for (MapLayer layer : {MapLayer::Land, MapLayer::Lakes, MapLayer::Countries, MapLayer::Provinces, MapLayer::Cities}) {
      ASSERT_NE(map->Layer(layer, detail), nullptr) << int(layer) << " at detail " << int(detail);
      EXPECT_FALSE(map->Layer(layer, detail)->features.empty());
    }
  }
  ASSERT_NE(map->Layer(MapLayer::Counties, MapDetail::Regional), nullptr);

  struct Place {
    const char* name;
    double lat, lon;
    bool land, lake;
  };
  const Place places[] = {
      {"Bismarck", 46.8, -100.8, true, false},
      {"Chicago", 41.88, -87.7, true, false},
      {"Lake Michigan", 43.5, -87.0, true, true},
      {"Lake Superior", 47.7, -87.5, true, true},
      {"Lake Winnipeg", 52.5, -97.8, true, true},
      {"Lake Victoria", -1.0, 33.0, true, true},
      {"Gulf of Mexico", 26.0, -90.0, false, false},
      {"North Sea", 56.0, 3.0, false, false},
      {"San Juan", 18.42, -66.06, true, false},
  };
  for (MapDetail detail : {MapDetail::World, MapDetail::Regional}) {
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(p.name) + (detail == MapDetail::World ? " (world)" : " (regional)"));
      EXPECT_EQ(Covered(*map, MapLayer::Land, detail, p.lat, p.lon), p.land);
      EXPECT_EQ(Covered(*map, MapLayer::Lakes, detail, p.lat, p.lon), p.lake);
    }
  }
}

}  // namespace
