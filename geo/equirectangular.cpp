#include "geo/equirectangular.h"

#include <algorithm>

GeoBox EquirectangularProjection::Bounds() const {
  GeoBox box;
  box.west = std::clamp(-lon0X_ / ppdX_, -180.0, 180.0);
  box.east = std::clamp((width_ - lon0X_) / ppdX_, -180.0, 180.0);
  box.north = std::clamp(lat0Y_ / ppdY_, -90.0, 90.0);
  box.south = std::clamp((lat0Y_ - height_) / ppdY_, -90.0, 90.0);
  return box;
}

EquirectangularProjection ChooserMapProjection() {
  constexpr double kUnitsPerDegree = 1.4;
  constexpr double kRowsPerUnit = kChooserMapHeight / kChooserMapUnitsDown;
  return EquirectangularProjection(kUnitsPerDegree, kUnitsPerDegree * kRowsPerUnit, 250 + 0.5,
                                   149 * kRowsPerUnit + 0.5, kChooserMapWidth, kChooserMapHeight);
}
