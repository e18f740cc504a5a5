#pragma once
// Plate carree: equal steps of latitude and longitude, north up.
#include "geo/projection.h"

class EquirectangularProjection : public Projection {
 public:
  // `pixelsPerDegree` both ways; longitude 0 falls at x = lon0X, latitude 0 at
  // y = lat0Y; the picture is width x height pixels.
  EquirectangularProjection(double pixelsPerDegree, double lon0X, double lat0Y, double width, double height)
      : EquirectangularProjection(pixelsPerDegree, pixelsPerDegree, lon0X, lat0Y, width, height) {}
  // Different steps across (per degree of longitude) and down (per degree of latitude).
  EquirectangularProjection(double pixelsPerDegreeX, double pixelsPerDegreeY, double lon0X, double lat0Y,
                            double width, double height)
      : ppdX_(pixelsPerDegreeX), ppdY_(pixelsPerDegreeY), lon0X_(lon0X), lat0Y_(lat0Y), width_(width),
        height_(height) {}

  PixelPoint ToPixel(double lat, double lon) const override {
    return {lon0X_ + lon * ppdX_, lat0Y_ - lat * ppdY_};
  }
  GeoBox Bounds() const override;

 private:
  double ppdX_;
  double ppdY_;
  double lon0X_;
  double lat0Y_;
  double width_;
  double height_;
};

// The station chooser's world map.  Its box is 500 x 304 pixels whose coordinate scale
// runs 0..500 across and 0..300 down; in those map units the map is 1.4 units per
// degree with latitude 0 at y = 149 and longitude 0 at x = 250, so a press at pixel
// (px, py) stands for longitude (px - 250) / 1.4 and latitude (149 - py * 300 / 304) / 1.4.
// The map is drawn to the same arithmetic over the box's whole 304 rows, each place at
// the centre of the pixel whose press searches around it.
inline constexpr int kChooserMapWidth = 500;
inline constexpr int kChooserMapHeight = 304;
inline constexpr double kChooserMapUnitsDown = 300;
EquirectangularProjection ChooserMapProjection();
