#include "stations/stations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>

#include "decode/text_rules.h"

namespace fs = std::filesystem;

namespace {

// ---- reading a station file ----

enum class FileState { Ok, Missing, Unreadable };

FileState ReadWholeFile(const std::string& folder, const char* name, std::string& content) {
  const fs::path path = fs::path(folder) / name;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) return FileState::Missing;
  if (!fs::is_regular_file(st)) return FileState::Unreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileState::Unreadable;
  content.clear();
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    content.append(buf, static_cast<std::size_t>(in.gcount()));
  return in.bad() ? FileState::Unreadable : FileState::Ok;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Comma-separated fields; a line end separates fields like a comma, so only the number
// and order of fields per record matter.  A quoted field keeps commas inside it.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : s_(text) {}

  // false at the end of the text.  `quoted` tells a text from a number; `bad` is set for
  // a quote that is never closed on its line.  `start` is where the field begins.
  bool Next(std::string_view& field, bool& quoted, bool& bad, std::size_t& start) {
    quoted = false;
    bad = false;
    while (pos_ < s_.size() && (IsBlank(s_[pos_]) || IsLineEnd(s_[pos_]))) ++pos_;
    if (pos_ >= s_.size()) return false;
    start = pos_;
    if (s_[pos_] == '"') {
      quoted = true;
      std::size_t close = pos_ + 1;
      while (close < s_.size() && s_[close] != '"' && !IsLineEnd(s_[close])) ++close;
      if (close >= s_.size() || s_[close] != '"') {
        bad = true;
        pos_ = close;
        return true;
      }
      field = s_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      while (pos_ < s_.size() && s_[pos_] != ',' && !IsLineEnd(s_[pos_])) ++pos_;
    } else {
      const std::size_t begin = pos_;
      while (pos_ < s_.size() && s_[pos_] != ',' && !IsLineEnd(s_[pos_])) ++pos_;
      std::size_t end = pos_;
      while (end > begin && IsBlank(s_[end - 1])) --end;
      field = s_.substr(begin, end - begin);
    }
    if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
    return true;
  }

  // After a malformed record: go on at the line after the one the record began on, so
  // a record that lacks a field costs only itself, not the record it ran into.
  void SkipPastLineOf(std::size_t recordStart) {
    pos_ = recordStart;
    while (pos_ < s_.size() && !IsLineEnd(s_[pos_])) ++pos_;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

// Decimal number: optional sign, digits with an optional fraction, optional exponent.
template <typename T>
bool ParseNumber(std::string_view t, T& out) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  const std::size_t bodyStart = (!t.empty() && t[0] == '+') ? 1 : 0;
  int digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    int expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  T v{};
  const auto res = std::from_chars(t.data() + bodyStart, t.data() + t.size(), v);
  if (res.ec != std::errc() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Views into the file's text, which outlives them.
struct ReportingStation {
  std::string_view id;
  int32_t lat = 0;  // hundredths of a degree, north positive
  int32_t lon = 0;  // hundredths of a degree, east positive
  std::string_view name;
};

struct Site {
  std::string_view id;
  std::string_view name;
  int32_t lat = 0;  // converted: hundredths, east positive
  int32_t lon = 0;
  float latDeg = 0;      // as written in the file
  float lonWestDeg = 0;
};

bool ParseHundredths(std::string_view t, int32_t& out) {
  double v = 0;
  if (!ParseNumber(t, v) || std::fabs(v) > 2147483647.0) return false;
  out = RoundToInt32(v);
  return true;
}

// Next well-formed repstn.dat record; a malformed one is skipped.  Numbers are never
// quoted, which helps the reader find its footing again after a record that lacks a
// field.  False at the end of the file (a truncated last record is dropped).
bool NextReportingStation(FieldReader& r, ReportingStation& st) {
  std::string_view f[4];
  bool quoted = false, bad = false;
  std::size_t start = 0, recordStart = 0;
  for (;;) {
    int got = 0;
    for (; got < 4; ++got) {
      if (!r.Next(f[got], quoted, bad, got == 0 ? recordStart : start)) return false;
      if (bad) break;
      if (got == 0 && f[0].size() != 4) break;  // identifiers are exactly four characters
      if (got == 1 && (quoted || !ParseHundredths(f[1], st.lat))) break;
      if (got == 2 && (quoted || !ParseHundredths(f[2], st.lon))) break;
    }
    if (got == 4) {
      st.id = f[0];
      st.name = f[3];
      return true;
    }
    r.SkipPastLineOf(recordStart);
  }
}

// Next well-formed record of a guidance or radar file, position converted to east
// positive hundredths (nearest, halves to even).
bool NextSite(FieldReader& r, Site& site) {
  std::string_view f[5];
  bool quoted = false, bad = false;
  std::size_t start = 0, recordStart = 0;
  for (;;) {
    int got = 0;
    float lat = 0, lonWest = 0;
    for (; got < 5; ++got) {
      if (!r.Next(f[got], quoted, bad, got == 0 ? recordStart : start)) return false;
      if (bad) break;
      if (got == 1 && f[1].empty()) break;
      if (got == 3 && (quoted || !ParseNumber(f[3], lat))) break;
      if (got == 4 && (quoted || !ParseNumber(f[4], lonWest))) break;
    }
    if (got == 5) {
      site.id = f[1];
      site.name = f[2];
      site.lat = RoundToInt32(static_cast<double>(lat) * 100);
      site.lon = RoundToInt32(static_cast<double>(lonWest) * -100);
      site.latDeg = lat;
      site.lonWestDeg = lonWest;
      return true;
    }
    r.SkipPastLineOf(recordStart);
  }
}

struct StationPosition {
  std::string id;
  int32_t lat = 0;
  int32_t lon = 0;
};

// The station's record in repstn.dat (first exact, case-sensitive identifier match).
std::optional<StationPosition> FindReportingStation(const std::string& stationId,
                                                    const std::string& folder) {
  std::string content;
  if (ReadWholeFile(folder, kReportingStationsFile, content) != FileState::Ok) return std::nullopt;
  FieldReader r(content);
  ReportingStation st;
  while (NextReportingStation(r, st)) {
    if (st.id == stationId) return StationPosition{std::string(st.id), st.lat, st.lon};
  }
  return std::nullopt;
}

// Identifier match first; otherwise the nearest site inside the square of half-width
// w around the station, compared with the best so far starting from (0, 0); ties keep
// the earlier record.
std::string NearestSite(const StationPosition& st, const char* fileName, int64_t w,
                        const std::string& folder) {
  std::string result(kNoSite);
  std::string content;
  if (ReadWholeFile(folder, fileName, content) != FileState::Ok) return result;
  // 64-bit arithmetic: a damaged file may hold positions far beyond the globe.
  const int64_t sLat = st.lat, sLon = st.lon;
  int64_t bLat = 0, bLon = 0;
  FieldReader r(content);
  Site site;
  while (NextSite(r, site)) {
    if (site.id == st.id) return std::string(site.id);
    const int64_t dLat = sLat - site.lat, dLon = sLon - site.lon;
    if (dLat >= w || dLat <= -w || dLon >= w || dLon <= -w) continue;
    const int64_t candidate = dLat * dLat + dLon * dLon;
    const int64_t best = (sLat - bLat) * (sLat - bLat) + (sLon - bLon) * (sLon - bLon);
    if (candidate < best) {
      result.assign(site.id);
      bLat = site.lat;
      bLon = site.lon;
    }
  }
  return result;
}

std::string FolderForMessage(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) return folder;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::optional<std::string> ReadStationList(const std::string& folder, std::string& content) {
  switch (ReadWholeFile(folder, kReportingStationsFile, content)) {
    case FileState::Ok: return std::nullopt;
    case FileState::Missing:
      return std::string(kReportingStationsFile) + " not found in " + FolderForMessage(folder);
    case FileState::Unreadable:
      return std::string(kReportingStationsFile) + " could not be read in " + FolderForMessage(folder);
  }
  return std::nullopt;
}

}  // namespace

std::optional<SitePosition> FindRadarSitePosition(const std::string& siteId,
                                                  const std::string& folder) {
  std::string content;
  if (ReadWholeFile(folder, kRadarSitesFile, content) != FileState::Ok) return std::nullopt;
  FieldReader r(content);
  Site site;
  while (NextSite(r, site)) {
    if (site.id == siteId) {
      return SitePosition{static_cast<double>(site.latDeg), -static_cast<double>(site.lonWestDeg),
                          std::string(site.name)};
    }
  }
  return std::nullopt;
}

ReportingStationList LoadReportingStations(const std::string& folder) {
  ReportingStationList list;
  std::string content;
  list.error = ReadStationList(folder, content);
  if (list.error) return list;
  FieldReader r(content);
  ReportingStation st;
  while (NextReportingStation(r, st))
    list.stations.push_back({std::string(st.id), st.lat, st.lon, std::string(st.name)});
  return list;
}

MapSearchResult MapSearch(double x, double y, const std::string& folder) {
  MapSearchResult result;
  std::string content;
  result.error = ReadStationList(folder, content);
  if (result.error) return result;

  // The pressed point in hundredths of a degree, halves upwards (1.4 pixels a degree).
  const double cLat = std::floor((149 - y) / 0.014 + 0.5);
  const double cLon = std::floor((x - 250) / 0.014 + 0.5);

  // The file is read once per search; the square grows over the records in memory.
  std::vector<ReportingStation> stations;  // views into `content`
  std::vector<double> reach;               // larger of the latitude and longitude distance
  {
    FieldReader r(content);
    ReportingStation st;
    while (NextReportingStation(r, st)) {
      const double dLat = std::fabs(st.lat - cLat);
      const double dLon = std::fabs(st.lon - cLon);
      // A NaN press matches nothing.
      reach.push_back((std::isnan(dLat) || std::isnan(dLon))
                          ? std::numeric_limits<double>::infinity()
                          : (dLat > dLon ? dLat : dLon));
      stations.push_back(st);
    }
  }

  // The half-width W starts at half a degree and grows by half a degree until the
  // square holds fifteen stations.  That is the first multiple of 50 above the
  // fifteenth smallest reach, found here in one pass instead of one pass per step.
  // Once W passes 360 degrees (36050) the square covers every position, so growing
  // stops there and the list shows what was found (a short or damaged file).
  constexpr std::size_t kWanted = 15;
  constexpr double kStep = 50;
  constexpr double kLastWidth = 36050;
  double w = kLastWidth;
  if (reach.size() >= kWanted) {
    std::vector<double> sorted = reach;
    std::nth_element(sorted.begin(), sorted.begin() + (kWanted - 1), sorted.end());
    const double fifteenth = sorted[kWanted - 1];
    if (fifteenth < kLastWidth)
      w = std::min((std::floor(fifteenth / kStep) + 1) * kStep, kLastWidth);
  }

  for (std::size_t i = 0; i < stations.size(); ++i) {
    if (reach[i] < w) {
      std::string entry;
      entry.reserve(stations[i].id.size() + 3 + stations[i].name.size());
      entry.append(stations[i].id).append(" - ").append(stations[i].name);
      result.entries.push_back(std::move(entry));
    }
  }
  return result;
}

std::optional<SitePosition> FindStationPosition(const std::string& stationId, const std::string& folder) {
  const std::optional<StationPosition> st = FindReportingStation(stationId, folder);
  if (!st) return std::nullopt;
  return SitePosition{st->lat / 100.0, st->lon / 100.0, {}};
}

std::string FindMosStation(Settings& settings, const std::string& folder) {
  const std::optional<StationPosition> st = FindReportingStation(settings.StationId, folder);
  if (!st) return std::string(kNoSite);
  settings.Latitude = st->lat / 100.0;
  settings.Longitude = st->lon / 100.0;
  return NearestSite(*st, kMosStationsFile, 200, folder);
}

std::string FindRadarSite(const Settings& settings, const std::string& folder) {
  const std::optional<StationPosition> st = FindReportingStation(settings.StationId, folder);
  if (!st) return std::string(kNoSite);
  return NearestSite(*st, kRadarSitesFile, 500, folder);
}

bool SelectStation(Settings& settings, const std::string& entry, const std::string& folder) {
  if (entry.empty()) return false;
  // The lookups read the new identifier, so it is set first.
  settings.StationId = entry.substr(0, 4);
  settings.MosStationId = FindMosStation(settings, folder);
  settings.RadarSiteId = FindRadarSite(settings, folder);
  settings.StationName = entry.size() > 7 ? entry.substr(7) : std::string();
  return true;
}
