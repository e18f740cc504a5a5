#pragma once
// Map projections: latitude and longitude in degrees (north and east positive) to
// picture pixels (x right, y down).  The base map and every overlay drawn on it go
// through the same projection, so what the map shows and what a layer shows line up.

struct PixelPoint {
  double x = 0;
  double y = 0;
};

// A latitude/longitude box in degrees; west > east never occurs (boxes that would
// cross the date line are split by whoever builds them).
struct GeoBox {
  double west = 0;
  double south = 0;
  double east = 0;
  double north = 0;
};

class Projection {
 public:
  virtual ~Projection() = default;
  virtual PixelPoint ToPixel(double lat, double lon) const = 0;
  // The box the picture covers, for choosing and clipping map features.
  virtual GeoBox Bounds() const = 0;
};
