#pragma once
// Plate carree: equal steps of latitude and longitude, north up.
#include "geo/projection.h"

class EquirectangularProjection : public Projection {
 public:
  // `pixelsPerDegree` both ways; longitude 0 falls at x = lon0X, latitude 0 at
  // y = lat0Y; the picture is width x height pixels.
  EquirectangularProjection(double pixelsPerDegree, double lon0X, double lat0Y, double width, double height)
      : ppd_(pixelsPerDegree), lon0X_(lon0X), lat0Y_(lat0Y), width_(width), height_(height) {}

  PixelPoint ToPixel(double lat, double lon) const override {
    return {lon0X_ + lon * ppd_, lat0Y_ - lat * ppd_};
  }
  GeoBox Bounds() const override;

 private:
  double ppd_;
  double lon0X_;
  double lat0Y_;
  double width_;
  double height_;
};

// The station chooser's world map: 500 x 300 pixels, 1.4 pixels per degree, latitude
// 0 on row 149 and longitude 0 on column 250.  A press at (x, y) stands for longitude
// (x - 250) / 1.4 and latitude (149 - y) / 1.4, so the place lies inside the pressed
// pixel: it is drawn at the pixel's centre.
inline constexpr int kChooserMapWidth = 500;
inline constexpr int kChooserMapHeight = 300;
EquirectangularProjection ChooserMapProjection();
