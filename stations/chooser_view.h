#pragma once
// Which part of the chooser's world map its box shows: the whole map at zoom 1, a
// part of it magnified up to 32 times.  Map units are those of the press arithmetic
// (0..500 across, 0..300 down, 1.4 a degree, latitude 0 at 149, longitude 0 at 250);
// box pixels run 0..500 across and 0..304 down.  At zoom 1 a box pixel stands for the
// map units it always did, so presses there search exactly where they used to.
#include <cstddef>
#include <vector>

#include "geo/equirectangular.h"
#include "stations/stations.h"

struct MapUnits {
  double x = 0;
  double y = 0;
};

class ChooserView {
 public:
  static constexpr double kMinZoom = 1;
  static constexpr double kMaxZoom = 32;
  static constexpr double kBoxWidth = 500;   // pixels, and map units across
  static constexpr double kBoxHeight = 304;  // pixels
  static constexpr double kUnitsDown = 300;  // map units down

  double zoom() const { return zoom_; }
  MapUnits origin() const { return origin_; }  // map units at the box's top left

  // The map units under box pixel (px, py).
  MapUnits ToMap(double px, double py) const;
  // The box pixel of map units (its top left corner, like ToMap's input).
  PixelPoint ToPixel(MapUnits m) const;
  static MapUnits FromDegrees(double lat, double lon);

  // Magnifies by `factor` (the zoom stays within 1..32) keeping the place under box
  // pixel (px, py) under it, as far as the map's edges allow.
  void ZoomAt(double px, double py, double factor);
  // Moves the map by (dx, dy) box pixels, as a drag does; the map's edges stop it.
  void PanBy(double dx, double dy);

  // The base map's projection for this view, each place at the centre of the pixel
  // whose press searches around it.
  EquirectangularProjection Projection() const;

 private:
  void Clamp();
  double zoom_ = 1;
  MapUnits origin_;
};

// Stations far enough apart to be told apart as dots: the indexes of the stations
// inside the view when most of them (three in four) stand alone in their square of
// `spacing` pixels; none when they would crowd, and none at zoom 1 (the map then shows
// what it always showed).
std::vector<std::size_t> StationDots(const ChooserView& view,
                                     const std::vector<ReportingStationRecord>& stations,
                                     double spacing = 8);
