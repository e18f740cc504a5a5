#pragma once
// The base map: land, lakes, borders, county lines and cities read from the vector
// file shipped beside the program (basemap.dat, written by tools/make_basemap.js).
// Coordinates are held as 32-bit integers in 1e-5 degree, (lon, lat) pairs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/projection.h"

inline constexpr const char* kBaseMapFileName = "basemap.dat";
inline constexpr double kBaseMapUnitsPerDegree = 1e5;

enum class MapLayer : std::uint8_t { Land = 0, Lakes = 1, Countries = 2, Provinces = 3, Counties = 4, Cities = 5 };
inline constexpr int kMapLayerCount = 6;

// World: coarse outlines for views of a continent or more.  Regional: the finer
// outlines (and county lines) for views of a few hundred kilometres.
enum class MapDetail : std::uint8_t { World = 0, Regional = 1 };
inline constexpr int kMapDetailCount = 2;

enum class MapFeatureKind : std::uint8_t { Polygon = 1, Line = 2, Point = 3 };

struct MapPoint {
  std::int32_t lon = 0;  // 1e-5 degree, east positive
  std::int32_t lat = 0;  // 1e-5 degree, north positive
  friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

struct MapBox {  // 1e-5 degree, inclusive
  std::int32_t west = 0;
  std::int32_t south = 0;
  std::int32_t east = 0;
  std::int32_t north = 0;
};

// One polygon (its parts are rings, filled together even-odd), one line piece or
// one point.  Parts index into the layer's points.
struct MapFeature {
  MapBox box;
  std::uint32_t firstPart = 0;
  std::uint32_t partCount = 0;
};

struct MapPart {
  std::uint32_t firstPoint = 0;
  std::uint32_t pointCount = 0;
};

struct MapLayerData {
  MapFeatureKind kind = MapFeatureKind::Line;
  std::vector<MapFeature> features;
  std::vector<MapPart> parts;
  std::vector<MapPoint> points;

  const MapPoint* PartPoints(const MapPart& part) const { return points.data() + part.firstPoint; }
};

class BaseMap {
 public:
  // The file's bytes; a damaged or short file gives nothing and says why in *error.
  static std::optional<BaseMap> Parse(std::string_view bytes, std::string* error = nullptr);
  static std::optional<BaseMap> Load(const std::string& path, std::string* error = nullptr);

  // The layer at that detail, or null when the file does not carry it.
  const MapLayerData* Layer(MapLayer layer, MapDetail detail) const;

  // Indexes (into Layer(...)->features) of the features whose box meets `box`.
  std::vector<std::uint32_t> Select(MapLayer layer, MapDetail detail, const GeoBox& box) const;

 private:
  std::optional<MapLayerData> layers_[kMapLayerCount][kMapDetailCount];
};

// The map file in `folder`, read once per process and kept; null (and the reason in
// *error) when it cannot be read.
const BaseMap* SharedBaseMap(const std::string& folder, std::string* error = nullptr);

// The detail that suits a view of that box: World for views wider than a continent.
MapDetail DetailFor(const GeoBox& view);

// The box in map units, grown on every side by `margin` degrees (clamped to the globe).
MapBox ToMapBox(const GeoBox& box, double margin = 0);
bool BoxesMeet(const MapBox& a, const MapBox& b);

// A ring cut to `box` (Sutherland-Hodgman): the part of the polygon inside the box,
// with stretches along the box's edges where the ring ran outside.  Fewer than three
// points when nothing of it lies inside.  Filled even-odd together with the other
// rings of its polygon (each cut the same way) it covers what the polygon covers
// inside the box.
std::vector<MapPoint> ClipRing(const MapPoint* points, std::size_t count, const MapBox& box);

// The stretches of a line that may show inside `box`: runs of points, each run
// carrying one point on either side beyond the box so its ends reach the edge.
std::vector<std::vector<MapPoint>> ClipLine(const MapPoint* points, std::size_t count, const MapBox& box);
