#pragma once
// The map a composed radar picture is drawn on: a Web Mercator (EPSG:3857) square
// centred on the radar site, the box a map-layer request asks for, the range rings and
// the colour legends of the products.  No Qt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/projection.h"

struct GeoPoint {
  double lat = 0;  // degrees, north positive
  double lon = 0;  // degrees, east positive
};

// What one composed picture shows: the site at the centre, rangeKm from the site to
// the nearer pair of edges, width x height pixels.
struct RadarFrame {
  GeoPoint site;
  double rangeKm = 230;
  int width = 620;
  int height = 620;
};

// Spherical Web Mercator as map-layer services use it (EPSG:3857, radius 6378137 m).
inline constexpr double kMercatorRadius = 6378137.0;
// Web Mercator stops here; the poles are infinitely far away.
inline constexpr double kMercatorMaxLat = 85.0511287798;

double MercatorX(double lon);
double MercatorY(double lat);
double MercatorLon(double x);
double MercatorLat(double y);

class SiteProjection : public Projection {
 public:
  explicit SiteProjection(const RadarFrame& frame);

  PixelPoint ToPixel(double lat, double lon) const override;
  GeoBox Bounds() const override;

  // The picture's edges in EPSG:3857 metres (x east, y north) and metres per pixel.
  double minX() const { return minX_; }
  double minY() const { return minY_; }
  double maxX() const { return maxX_; }
  double maxY() const { return maxY_; }
  double metresPerPixel() const { return scale_; }
  const RadarFrame& frame() const { return frame_; }

  // "minx,miny,maxx,maxy" in EPSG:3857 metres, two decimals: the BBOX of a map-layer
  // request in that CRS (easting first in WMS 1.1.1 and 1.3.0 alike).
  std::string BboxText() const;

 private:
  RadarFrame frame_;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0, scale_ = 1;
};

// The point at distanceKm from start along the initial bearing (degrees clockwise from
// north), on a sphere of the mean earth radius.
GeoPoint Destination(const GeoPoint& start, double bearingDeg, double distanceKm);

// Ring radii for a picture of this range: every 50 km up to 300 km ranges, every 100 km
// beyond, each ring inside the range.
std::vector<double> RangeRingRadiiKm(double rangeKm);

// One ring as a closed polyline of picture pixels (the ring is a true distance from the
// site, so it is drawn through the projection rather than as a circle).
std::vector<PixelPoint> RangeRing(const SiteProjection& projection, double radiusKm,
                                  int points = 96);

// ---- colour legends ----

enum class RadarLegendKind { Reflectivity, Precipitation };

struct LegendStep {
  const char* label;  // the lower bound of the step as printed
  uint32_t rgb;       // 0xRRGGBB
};

struct RadarLegend {
  const char* title;  // the unit line printed beside the steps
  std::vector<LegendStep> steps;
};

// The usual US radar palettes: reflectivity in dBZ, accumulated rain in inches.
const RadarLegend& LegendFor(RadarLegendKind kind);

// The colour of a value: the last step whose lower bound it reaches; nullopt below the
// first step.
std::optional<uint32_t> LegendColour(const RadarLegend& legend, double value);
