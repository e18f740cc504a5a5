#pragma once
// The shipped station files, the chooser's map search and the nearest-site lookups.
// Files are read afresh from the given folder every time; nothing is cached.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"

inline constexpr const char* kReportingStationsFile = "repstn.dat";
inline constexpr const char* kMosStationsFile = "mos-out.stn";
inline constexpr const char* kRadarSitesFile = "radar-out.stn";

struct MapSearchResult {
  std::vector<std::string> entries;  // "KBIS - Bismarck", in file order
  std::optional<std::string> error;  // e.g. "repstn.dat not found in /some/folder"
};

// A press at map coordinates x (0..500), y (0..300).
MapSearchResult MapSearch(double x, double y, const std::string& folder = ".");

// The well-formed records of repstn.dat, in file order (names as written, UTF-8).
struct ReportingStationRecord {
  std::string id;
  int32_t lat = 0;  // hundredths of a degree, north positive
  int32_t lon = 0;  // hundredths of a degree, east positive
  std::string name;
};
struct ReportingStationList {
  std::vector<ReportingStationRecord> stations;
  std::optional<std::string> error;  // as MapSearchResult::error
};
ReportingStationList LoadReportingStations(const std::string& folder = ".");

// Guidance station for settings.StationId, or "++++"; sets Latitude and Longitude.
std::string FindMosStation(Settings& settings, const std::string& folder = ".");
// Radar site for settings.StationId, or "++++".
std::string FindRadarSite(const Settings& settings, const std::string& folder = ".");

// The position of a radar site (first exact identifier match in radar-out.stn), in
// degrees with east positive; nullopt when the file or the site is missing.
struct SitePosition {
  double latitude = 0;
  double longitude = 0;
  std::string name;  // as the file writes it ("BISMARCK ND")
};
std::optional<SitePosition> FindRadarSitePosition(const std::string& siteId,
                                                  const std::string& folder = ".");
// The position of a reporting station (first exact identifier match in repstn.dat).
std::optional<SitePosition> FindStationPosition(const std::string& stationId,
                                                const std::string& folder = ".");

// Applies a chosen list entry: StationId, MosStationId (+ position), RadarSiteId,
// StationName, in that order.  An empty entry changes nothing (returns false).
bool SelectStation(Settings& settings, const std::string& entry, const std::string& folder = ".");
