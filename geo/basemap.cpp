#include "geo/basemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "geo/data_file.h"

namespace {

constexpr std::string_view kMagic = "SKYMAP01";
constexpr std::int64_t kMaxLon = 180 * 100000;
constexpr std::int64_t kMaxLat = 90 * 100000;
constexpr std::uint32_t kMaxLayers = 64;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::size_t kSmallestFeature = 16 + 4;  // a box and a part count of 0
constexpr std::size_t kSmallestPart = 4;           // a point count of 0
constexpr std::size_t kSmallestPoint = 2;          // two one-byte varints

// Reads little-endian numbers and varints from a byte range, never past its end.
class Reader {
 public:
  Reader(std::string_view bytes, std::size_t begin, std::size_t end) : bytes_(bytes), pos_(begin), end_(end) {}

  std::size_t Left() const { return end_ - pos_; }
  std::size_t Pos() const { return pos_; }

  bool U32(std::uint32_t& out) {
    if (Left() < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
    out = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    pos_ += 4;
    return true;
  }
  bool I32(std::int32_t& out) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    std::memcpy(&out, &u, sizeof out);
    return true;
  }
  bool U8(std::uint8_t& out) {
    if (Left() < 1) return false;
    out = static_cast<std::uint8_t>(bytes_[pos_++]);
    return true;
  }
  // A zigzag varint of at most five bytes.
  bool Signed(std::int64_t& out) {
    std::uint64_t u = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      std::uint8_t b = 0;
      if (!U8(b)) return false;
      u |= std::uint64_t{b & 0x7fu} << shift;
      if ((b & 0x80u) == 0) {
        out = (u & 1) ? -static_cast<std::int64_t>(u >> 1) - 1 : static_cast<std::int64_t>(u >> 1);
        return true;
      }
    }
    return false;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_;
  std::size_t end_;
};

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::string LayerName(unsigned layer, unsigned detail) {
  return "layer " + std::to_string(layer) + " (detail " + std::to_string(detail) + ")";
}

bool ParseLayer(std::string_view bytes, std::size_t begin, std::size_t end, std::uint32_t featureCount,
                MapLayerData& out, const std::string& name, std::string* error) {
  Reader in(bytes, begin, end);
  if (featureCount > in.Left() / kSmallestFeature) return Fail(error, name + ": more features than bytes");
  out.features.reserve(featureCount);
  for (std::uint32_t f = 0; f < featureCount; ++f) {
    MapFeature feature;
    std::uint32_t partCount = 0;
    if (!in.I32(feature.box.west) || !in.I32(feature.box.south) || !in.I32(feature.box.east) ||
        !in.I32(feature.box.north) || !in.U32(partCount)) {
      return Fail(error, name + ": cut short in feature " + std::to_string(f));
    }
    if (feature.box.west > feature.box.east || feature.box.south > feature.box.north) {
      return Fail(error, name + ": feature " + std::to_string(f) + " has an inverted box");
    }
    if (partCount > in.Left() / kSmallestPart) return Fail(error, name + ": more parts than bytes");
    if (out.kind == MapFeatureKind::Point && partCount != 1) {
      return Fail(error, name + ": point feature " + std::to_string(f) + " without exactly one point");
    }
    feature.firstPart = static_cast<std::uint32_t>(out.parts.size());
    feature.partCount = partCount;
    for (std::uint32_t p = 0; p < partCount; ++p) {
      MapPart part;
      if (!in.U32(part.pointCount)) return Fail(error, name + ": cut short in feature " + std::to_string(f));
      if (part.pointCount > in.Left() / kSmallestPoint) return Fail(error, name + ": more points than bytes");
      if (out.kind == MapFeatureKind::Point && part.pointCount != 1) {
        return Fail(error, name + ": point feature " + std::to_string(f) + " without exactly one point");
      }
      part.firstPoint = static_cast<std::uint32_t>(out.points.size());
      std::int64_t lon = 0, lat = 0;
      for (std::uint32_t i = 0; i < part.pointCount; ++i) {
        std::int64_t dLon = 0, dLat = 0;
        if (!in.Signed(dLon) || !in.Signed(dLat)) {
          return Fail(error, name + ": bad or cut point in feature " + std::to_string(f));
        }
        lon += dLon;
        lat += dLat;
        if (lon < -kMaxLon || lon > kMaxLon || lat < -kMaxLat || lat > kMaxLat) {
          return Fail(error, name + ": point off the globe in feature " + std::to_string(f));
        }
        out.points.push_back({static_cast<std::int32_t>(lon), static_cast<std::int32_t>(lat)});
      }
      out.parts.push_back(part);
    }
    out.features.push_back(feature);
  }
  if (in.Left() != 0) return Fail(error, name + ": bytes left over after its features");
  return true;
}

}  // namespace

std::optional<BaseMap> BaseMap::Parse(std::string_view bytes, std::string* error) {
  if (bytes.size() < kMagic.size() + 4 || bytes.substr(0, kMagic.size()) != kMagic) {
    Fail(error, "not a base map file");
    return std::nullopt;
  }
  Reader head(bytes, kMagic.size(), bytes.size());
  std::uint32_t layerCount = 0;
  head.U32(layerCount);
  if (layerCount > kMaxLayers || layerCount * kDirectoryEntrySize > head.Left()) {
    Fail(error, "the layer directory is damaged or cut short");
    return std::nullopt;
  }
  BaseMap map;
  for (std::uint32_t i = 0; i < layerCount; ++i) {
    std::uint8_t layer = 0, detail = 0, kind = 0, spare = 0;
    std::uint32_t featureCount = 0, offset = 0, length = 0;
    head.U8(layer);
    head.U8(detail);
    head.U8(kind);
    head.U8(spare);
    head.U32(featureCount);
    head.U32(offset);
    head.U32(length);
    if (layer >= kMapLayerCount || detail >= kMapDetailCount || kind < 1 || kind > 3) {
      // A later version may add layers; what this program does not know it skips.
      continue;
    }
    const std::string name = LayerName(layer, detail);
    if (std::uint64_t{offset} + length > bytes.size() || offset < head.Pos()) {
      Fail(error, name + " lies outside the file (cut short?)");
      return std::nullopt;
    }
    if (map.layers_[layer][detail]) {
      Fail(error, name + " appears twice");
      return std::nullopt;
    }
    MapLayerData data;
    data.kind = static_cast<MapFeatureKind>(kind);
    if (!ParseLayer(bytes, offset, std::size_t{offset} + length, featureCount, data, name, error)) {
      return std::nullopt;
    }
    map.layers_[layer][detail] = std::move(data);
  }
  if (error) error->clear();
  return map;
}

std::optional<BaseMap> BaseMap::Load(const std::string& path, std::string* error) {
  return geo_file::LoadWhole<BaseMap>(path, error);
}

const MapLayerData* BaseMap::Layer(MapLayer layer, MapDetail detail) const {
  const auto& slot = layers_[static_cast<int>(layer)][static_cast<int>(detail)];
  return slot ? &*slot : nullptr;
}

std::vector<std::uint32_t> BaseMap::Select(MapLayer layer, MapDetail detail, const GeoBox& box) const {
  std::vector<std::uint32_t> found;
  const MapLayerData* data = Layer(layer, detail);
  if (!data) return found;
  const MapBox want = ToMapBox(box);
  for (std::uint32_t i = 0; i < data->features.size(); ++i) {
    if (BoxesMeet(data->features[i].box, want)) found.push_back(i);
  }
  return found;
}

const BaseMap* SharedBaseMap(const std::string& folder, std::string* error) {
  return geo_file::Shared<BaseMap>(folder, kBaseMapFileName, error);
}

MapDetail DetailFor(const GeoBox& view) {
  return (view.east - view.west > 40 || view.north - view.south > 30) ? MapDetail::World : MapDetail::Regional;
}

MapBox ToMapBox(const GeoBox& box, double margin) {
  auto units = [](double degrees, double limit) {
    return static_cast<std::int32_t>(std::lround(std::clamp(degrees, -limit, limit) * kBaseMapUnitsPerDegree));
  };
  return {units(box.west - margin, 180), units(box.south - margin, 90), units(box.east + margin, 180),
          units(box.north + margin, 90)};
}

bool BoxesMeet(const MapBox& a, const MapBox& b) {
  return a.west <= b.east && b.west <= a.east && a.south <= b.north && b.south <= a.north;
}

namespace {

// One edge of the clip box: which side is inside and where a crossing lies.
struct ClipEdge {
  enum Side { West, East, South, North } side;
  std::int32_t at;

  bool Inside(const MapPoint& p) const {
    switch (side) {
      case West: return p.lon >= at;
      case East: return p.lon <= at;
      case South: return p.lat >= at;
      case North: return p.lat <= at;
    }
    return false;
  }
  MapPoint Crossing(const MapPoint& a, const MapPoint& b) const {
    const bool vertical = side == West || side == East;
    const double a0 = vertical ? a.lon : a.lat, b0 = vertical ? b.lon : b.lat;
    const double a1 = vertical ? a.lat : a.lon, b1 = vertical ? b.lat : b.lon;
    const double t = (at - a0) / (b0 - a0);
    const auto other = static_cast<std::int32_t>(std::lround(a1 + t * (b1 - a1)));
    return vertical ? MapPoint{at, other} : MapPoint{other, at};
  }
};

}  // namespace

std::vector<MapPoint> ClipRing(const MapPoint* points, std::size_t count, const MapBox& box) {
  std::vector<MapPoint> ring(points, points + count);
  // Most rings lie wholly inside or wholly outside; those need no cutting.
  MapBox own{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const MapPoint& p : ring) {
    own.west = std::min(own.west, p.lon);
    own.east = std::max(own.east, p.lon);
    own.south = std::min(own.south, p.lat);
    own.north = std::max(own.north, p.lat);
  }
  if (ring.empty() || !BoxesMeet(own, box)) return {};
  if (own.west >= box.west && own.east <= box.east && own.south >= box.south && own.north <= box.north) {
    return ring;
  }
  const ClipEdge edges[] = {{ClipEdge::West, box.west}, {ClipEdge::East, box.east},
                            {ClipEdge::South, box.south}, {ClipEdge::North, box.north}};
  std::vector<MapPoint> next;
  for (const ClipEdge& edge : edges) {
    next.clear();
    next.reserve(ring.size() + 4);
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const MapPoint& cur = ring[i];
      const MapPoint& prev = ring[(i + ring.size() - 1) % ring.size()];
      const bool curIn = edge.Inside(cur), prevIn = edge.Inside(prev);
      if (curIn != prevIn) next.push_back(edge.Crossing(prev, cur));
      if (curIn) next.push_back(cur);
    }
    ring.swap(next);
    if (ring.size() < 3) return {};
  }
  return ring;
}

std::vector<std::vector<MapPoint>> ClipLine(const MapPoint* points, std::size_t count, const MapBox& box) {
  std::vector<std::vector<MapPoint>> runs;
  std::vector<MapPoint> run;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const MapPoint& a = points[i];
    const MapPoint& b = points[i + 1];
    const MapBox segment{std::min(a.lon, b.lon), std::min(a.lat, b.lat), std::max(a.lon, b.lon),
                         std::max(a.lat, b.lat)};
    if (BoxesMeet(segment, box)) {
      if (run.empty()) run.push_back(a);
      run.push_back(b);
    } else if (!run.empty()) {
      runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(std::move(run));
  return runs;
}
