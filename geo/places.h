#pragma once
// Towns and cities with their names and populations, for the place names on the radar
// pictures: read from places.dat beside the program (written by tools/make_places.js).
//
// File layout, little-endian:
//   "SKYPLC01"              8 bytes
//   u32 place count
//   per place: i32 lon, i32 lat (1e-5 degree, east and north positive),
//              u32 population, u8 name length (1-255), the name in UTF-8
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/basemap.h"
#include "geo/projection.h"

inline constexpr const char* kPlacesFileName = "places.dat";

struct Place {
  std::string name;  // UTF-8
  MapPoint at;
  std::uint32_t population = 0;
};

class PlaceList {
 public:
  // The file's bytes; a damaged or short file gives nothing and says why in *error.
  static std::optional<PlaceList> Parse(std::string_view bytes, std::string* error = nullptr);
  static std::optional<PlaceList> Load(const std::string& path, std::string* error = nullptr);

  // Largest population first (equal ones in the file's order).
  const std::vector<Place>& places() const { return places_; }

  // The places inside `box`, largest first, at most `limit` of them.
  std::vector<const Place*> In(const GeoBox& box, std::size_t limit) const;

 private:
  std::vector<Place> places_;
};

// The places file in `folder`, read once per process and kept; null (and the reason in
// *error) when it cannot be read.
const PlaceList* SharedPlaces(const std::string& folder, std::string* error = nullptr);
