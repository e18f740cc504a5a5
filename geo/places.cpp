#include "geo/places.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "geo/data_file.h"

namespace {

constexpr std::string_view kMagic = "SKYPLC01";
constexpr std::size_t kFixedPart = 4 + 4 + 4 + 1;  // lon, lat, population, name length
constexpr std::int64_t kMaxLon = 180 * 100000;
constexpr std::int64_t kMaxLat = 90 * 100000;

std::uint32_t U32At(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::int32_t I32At(std::string_view bytes, std::size_t at) {
  const std::uint32_t u = U32At(bytes, at);
  std::int32_t out = 0;
  std::memcpy(&out, &u, sizeof out);
  return out;
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::optional<PlaceList> PlaceList::Parse(std::string_view bytes, std::string* error) {
  if (bytes.size() < kMagic.size() + 4 || bytes.substr(0, kMagic.size()) != kMagic) {
    Fail(error, "not a places file");
    return std::nullopt;
  }
  const std::uint32_t count = U32At(bytes, kMagic.size());
  std::size_t pos = kMagic.size() + 4;
  // Every place takes at least kFixedPart + 1 bytes: a count past that is damage, and
  // must not make us reserve gigabytes.
  if (count > (bytes.size() - pos) / (kFixedPart + 1)) {
    Fail(error, "more places than bytes");
    return std::nullopt;
  }
  PlaceList list;
  list.places_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (bytes.size() - pos < kFixedPart) {
      Fail(error, "cut short in place " + std::to_string(i));
      return std::nullopt;
    }
    Place place;
    place.at = {I32At(bytes, pos), I32At(bytes, pos + 4)};
    place.population = U32At(bytes, pos + 8);
    const std::size_t nameLength = static_cast<unsigned char>(bytes[pos + 12]);
    pos += kFixedPart;
    if (place.at.lon < -kMaxLon || place.at.lon > kMaxLon || place.at.lat < -kMaxLat || place.at.lat > kMaxLat) {
      Fail(error, "place " + std::to_string(i) + " lies off the globe");
      return std::nullopt;
    }
    if (nameLength == 0 || bytes.size() - pos < nameLength) {
      Fail(error, "place " + std::to_string(i) + " has no name or is cut short");
      return std::nullopt;
    }
    place.name.assign(bytes.substr(pos, nameLength));
    pos += nameLength;
    list.places_.push_back(std::move(place));
  }
  if (pos != bytes.size()) {
    Fail(error, "bytes left over after the places");
    return std::nullopt;
  }
  // The file is written largest first; a file that is not still gives the larger place
  // its precedence.
  std::stable_sort(list.places_.begin(), list.places_.end(),
                   [](const Place& a, const Place& b) { return a.population > b.population; });
  if (error) error->clear();
  return list;
}

std::optional<PlaceList> PlaceList::Load(const std::string& path, std::string* error) {
  return geo_file::LoadWhole<PlaceList>(path, error);
}

std::vector<const Place*> PlaceList::In(const GeoBox& box, std::size_t limit) const {
  const MapBox want = ToMapBox(box);
  std::vector<const Place*> found;
  for (const Place& p : places_) {
    if (found.size() >= limit) break;
    if (p.at.lon >= want.west && p.at.lon <= want.east && p.at.lat >= want.south && p.at.lat <= want.north) {
      found.push_back(&p);
    }
  }
  return found;
}

const PlaceList* SharedPlaces(const std::string& folder, std::string* error) {
  return geo_file::Shared<PlaceList>(folder, kPlacesFileName, error);
}
