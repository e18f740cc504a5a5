#include "geo/equirectangular.h"

#include <algorithm>

GeoBox EquirectangularProjection::Bounds() const {
  GeoBox box;
  box.west = std::clamp(-lon0X_ / ppd_, -180.0, 180.0);
  box.east = std::clamp((width_ - lon0X_) / ppd_, -180.0, 180.0);
  box.north = std::clamp(lat0Y_ / ppd_, -90.0, 90.0);
  box.south = std::clamp((lat0Y_ - height_) / ppd_, -90.0, 90.0);
  return box;
}

EquirectangularProjection ChooserMapProjection() {
  return EquirectangularProjection(1.4, 250.5, 149.5, kChooserMapWidth, kChooserMapHeight);
}
