#include "radar/radar_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Web Mercator written out again, as a map-layer server computes it from a BBOX.
PixelPoint ServerPixel(const std::string& bbox, int width, int height, double lat, double lon) {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  EXPECT_EQ(std::sscanf(bbox.c_str(), "%lf,%lf,%lf,%lf", &minX, &minY, &maxX, &maxY), 4);
  const double r = 6378137.0, rad = std::numbers::pi / 180;
  const double x = r * lon * rad;
  const double y = r * std::log(std::tan(std::numbers::pi / 4 + lat * rad / 2));
  return {(x - minX) / (maxX - minX) * width, (maxY - y) / (maxY - minY) * height};
}

struct Site {
  const char* name;
  GeoPoint at;
};

const Site kSites[] = {
    {"Bismarck", {46.770833, -100.76055}},  {"Miami", {25.611083, -80.412667}},
    {"Anchorage", {60.725914, -151.35146}}, {"San Juan", {18.115667, -66.078167}},
    {"Guam", {13.455833, 144.811111}},      {"Nome", {64.511389, -165.295}},
};

TEST(SiteProjection, TheBoxAndThePixelsAgreeWithTheServersReading) {
  for (const Site& site : kSites) {
    for (double range : {230.0, 460.0}) {
      SCOPED_TRACE(std::string(site.name) + " " + std::to_string(range));
      const RadarFrame frame{site.at, range, 620, 620};
      const SiteProjection map(frame);
      // The site sits in the middle.
      const PixelPoint centre = map.ToPixel(site.at.lat, site.at.lon);
      EXPECT_NEAR(centre.x, 310, 1e-6);
      EXPECT_NEAR(centre.y, 310, 1e-6);
      // Any point lands where a server that reads our BBOX puts it.
      for (const auto& [north, east] : {std::pair{1.2, -0.7}, {-0.9, 1.6}, {0.0, -2.5}, {2.0, 2.0}}) {
        const PixelPoint ours = map.ToPixel(site.at.lat + north, site.at.lon + east);
        const PixelPoint theirs = ServerPixel(map.BboxText(), 620, 620, site.at.lat + north, site.at.lon + east);
        EXPECT_NEAR(ours.x, theirs.x, 0.01);
        EXPECT_NEAR(ours.y, theirs.y, 0.01);
      }
      // The range reaches the edges: the point that far due east is at the right edge
      // (a great circle bends a little off the parallel, not off the edge).
      const GeoPoint east = Destination(site.at, 90, range);
      EXPECT_NEAR(map.ToPixel(east.lat, east.lon).x, 620, 3.0);
      const GeoPoint north = Destination(site.at, 0, range);
      // Mercator grows northwards: the northern edge is a little nearer than the range.
      EXPECT_LT(map.ToPixel(north.lat, north.lon).y, 0.5);
      EXPECT_GT(map.ToPixel(north.lat, north.lon).y, -0.15 * 620);
      const GeoBox b = map.Bounds();
      EXPECT_LT(b.west, site.at.lon);
      EXPECT_GT(b.east, site.at.lon);
      EXPECT_LT(b.south, site.at.lat);
      EXPECT_GT(b.north, site.at.lat);
    }
  }
}

TEST(SiteProjection, NonSquarePictureKeepsTheRangeOnTheShorterSide) {
  const RadarFrame frame{{46.77, -100.76}, 230, 800, 400};
  const SiteProjection map(frame);
  const GeoPoint north = Destination(frame.site, 0, 230);
  const GeoPoint east = Destination(frame.site, 90, 230);
  EXPECT_NEAR(map.ToPixel(north.lat, north.lon).y, 0, 12);
  EXPECT_NEAR(map.ToPixel(east.lat, east.lon).x, 400 + 200, 1);
  EXPECT_NEAR(map.metresPerPixel() * 400, 2 * 230000 / std::cos(46.77 * std::numbers::pi / 180), 1e-6);
}

TEST(Destination, KnownDistances) {
  // One degree of a great circle is 111.195 km on the mean earth sphere.
  const GeoPoint e = Destination({0, 0}, 90, 111.19508);
  EXPECT_NEAR(e.lat, 0, 1e-9);
  EXPECT_NEAR(e.lon, 1, 1e-5);
  const GeoPoint n = Destination({45, 10}, 0, 111.19508 * 2);
  EXPECT_NEAR(n.lat, 47, 1e-5);
  EXPECT_NEAR(n.lon, 10, 1e-9);
}

TEST(RangeRings, RadiiAndShape) {
  const struct {
    double range;
    std::vector<double> radii;
  } cases[] = {
      {230, {50, 100, 150, 200}},
      {460, {100, 200, 300, 400}},
      {300, {50, 100, 150, 200, 250}},
      {400, {100, 200, 300}},
      {40, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(RangeRingRadiiKm(c.range), c.radii) << c.range;

  const SiteProjection map({{60.73, -151.35}, 230, 620, 620});
  const std::vector<PixelPoint> ring = RangeRing(map, 100, 64);
  ASSERT_EQ(ring.size(), 65u);
  EXPECT_NEAR(ring.front().x, ring.back().x, 1e-6);
  EXPECT_NEAR(ring.front().y, ring.back().y, 1e-6);
  const double pxPerKm = 310.0 / 230;
  for (const PixelPoint& p : ring) {
    // Near enough a circle in Mercator this close to the site, even this far north.
    EXPECT_NEAR(std::hypot(p.x - 310, p.y - 310), 100 * pxPerKm, 100 * pxPerKm * 0.03);
  }
}

TEST(LegendColour, StepsByLowerBound) {
  const RadarLegend& dbz = LegendFor(RadarLegendKind::Reflectivity);
  const RadarLegend& inches = LegendFor(RadarLegendKind::Precipitation);
  EXPECT_EQ(dbz.steps.size(), inches.steps.size());
  const struct {
    const RadarLegend* legend;
    double value;
    std::optional<uint32_t> colour;
  } cases[] = {
      {&dbz, 4.99, std::nullopt},  {&dbz, 5, 0x04E9E7},   {&dbz, 42, 0xE5BC00},
      {&dbz, 80, 0xFDFDFD},        {&inches, 0.05, std::nullopt}, {&inches, 0.25, 0x019FF4},
      {&inches, 1.2, 0x01C501},    {&inches, 30, 0xFDFDFD},
  };
  for (const auto& c : cases) EXPECT_EQ(LegendColour(*c.legend, c.value), c.colour) << c.value;
}

}  // namespace
