#include "radar/radar_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kEarthRadiusKm = 6371.0088;

double ClampLat(double lat) { return std::clamp(lat, -kMercatorMaxLat, kMercatorMaxLat); }

}  // namespace

double MercatorX(double lon) { return kMercatorRadius * lon * kDegToRad; }

double MercatorY(double lat) {
  return kMercatorRadius * std::log(std::tan(std::numbers::pi / 4 + ClampLat(lat) * kDegToRad / 2));
}

double MercatorLon(double x) { return x / kMercatorRadius / kDegToRad; }

double MercatorLat(double y) {
  return (2 * std::atan(std::exp(y / kMercatorRadius)) - std::numbers::pi / 2) / kDegToRad;
}

SiteProjection::SiteProjection(const RadarFrame& frame) : frame_(frame) {
  frame_.width = std::max(1, frame_.width);
  frame_.height = std::max(1, frame_.height);
  const double lat = ClampLat(frame_.site.lat);
  // Mercator stretches distances by 1 / cos(latitude): the box keeps the true range
  // at the site's latitude.
  const double halfMetres =
      std::max(1.0, frame_.rangeKm) * 1000.0 / std::max(1e-6, std::cos(lat * kDegToRad));
  scale_ = 2 * halfMetres / std::min(frame_.width, frame_.height);
  const double cx = MercatorX(frame_.site.lon);
  const double cy = MercatorY(lat);
  minX_ = cx - scale_ * frame_.width / 2;
  maxX_ = cx + scale_ * frame_.width / 2;
  minY_ = cy - scale_ * frame_.height / 2;
  maxY_ = cy + scale_ * frame_.height / 2;
}

PixelPoint SiteProjection::ToPixel(double lat, double lon) const {
  // The longitude nearest the site, so a box near the date line stays in one piece.
  double dl = lon - frame_.site.lon;
  dl -= 360.0 * std::round(dl / 360.0);
  const double x = MercatorX(frame_.site.lon + dl);
  return {(x - minX_) / scale_, (maxY_ - MercatorY(lat)) / scale_};
}

GeoBox SiteProjection::Bounds() const {
  GeoBox box;
  box.west = std::max(-180.0, MercatorLon(minX_));
  box.east = std::min(180.0, MercatorLon(maxX_));
  box.south = MercatorLat(minY_);
  box.north = MercatorLat(maxY_);
  return box;
}

std::string SiteProjection::BboxText() const {
  char text[128];
  std::snprintf(text, sizeof text, "%.2f,%.2f,%.2f,%.2f", minX_, minY_, maxX_, maxY_);
  return text;
}

GeoPoint Destination(const GeoPoint& start, double bearingDeg, double distanceKm) {
  const double d = distanceKm / kEarthRadiusKm;
  const double t = bearingDeg * kDegToRad;
  const double p1 = start.lat * kDegToRad;
  const double l1 = start.lon * kDegToRad;
  const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(t));
  const double l2 = l1 + std::atan2(std::sin(t) * std::sin(d) * std::cos(p1),
                                    std::cos(d) - std::sin(p1) * std::sin(p2));
  return {p2 / kDegToRad, l2 / kDegToRad};
}

std::vector<double> RangeRingRadiiKm(double rangeKm) {
  const double step = rangeKm <= 300 ? 50 : 100;
  std::vector<double> radii;
  for (double r = step; r < rangeKm - 1e-9; r += step) radii.push_back(r);
  return radii;
}

std::vector<PixelPoint> RangeRing(const SiteProjection& projection, double radiusKm, int points) {
  points = std::max(8, points);
  std::vector<PixelPoint> ring;
  ring.reserve(static_cast<size_t>(points) + 1);
  for (int i = 0; i <= points; ++i) {
    const GeoPoint p = Destination(projection.frame().site, 360.0 * i / points, radiusKm);
    ring.push_back(projection.ToPixel(p.lat, p.lon));
  }
  return ring;
}

const RadarLegend& LegendFor(RadarLegendKind kind) {
  static const RadarLegend reflectivity = {
      "dBZ",
      {{"5", 0x04E9E7},  {"10", 0x019FF4}, {"15", 0x0300F4}, {"20", 0x02FD02}, {"25", 0x01C501},
       {"30", 0x008E00}, {"35", 0xFDF802}, {"40", 0xE5BC00}, {"45", 0xFD9500}, {"50", 0xFD0000},
       {"55", 0xD40000}, {"60", 0xBC0000}, {"65", 0xF800FD}, {"70", 0x9854C6}, {"75", 0xFDFDFD}}};
  static const RadarLegend precipitation = {
      "inches",
      {{"0.1", 0x04E9E7}, {"0.25", 0x019FF4}, {"0.5", 0x0300F4}, {"0.75", 0x02FD02},
       {"1", 0x01C501},   {"1.5", 0x008E00},  {"2", 0xFDF802},   {"2.5", 0xE5BC00},
       {"3", 0xFD9500},   {"4", 0xFD0000},    {"5", 0xD40000},   {"6", 0xBC0000},
       {"8", 0xF800FD},   {"10", 0x9854C6},   {"12", 0xFDFDFD}}};
  return kind == RadarLegendKind::Reflectivity ? reflectivity : precipitation;
}

std::optional<uint32_t> LegendColour(const RadarLegend& legend, double value) {
  std::optional<uint32_t> colour;
  for (const LegendStep& step : legend.steps) {
    if (value < std::strtod(step.label, nullptr)) break;
    colour = step.rgb;
  }
  return colour;
}
