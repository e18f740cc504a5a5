#pragma once
// Finding a reporting station by typing: its identifier, name, city or country.
// Letters are compared without case and without accents; every word typed must occur;
// the best matches come first.  Works over a station list loaded once, so each
// keystroke costs one pass over memory, not a file read.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "stations/stations.h"

inline constexpr std::size_t kMaxStationMatches = 100;

// The text as the search compares it: lower case, Latin letters without their accents
// ("Zürich" -> "zurich", "Þórshöfn" -> "thorshofn", "ß" -> "ss"), apostrophes dropped,
// every other run of non-letters and non-digits one space, no space at either end.
// Letters of other scripts are kept as they are.
std::string FoldForSearch(std::string_view utf8);

// "KBIS - Bismarck": the entry the chooser lists and Select reads.
std::string StationEntry(const ReportingStationRecord& station);

class StationSearch {
 public:
  StationSearch() = default;
  explicit StationSearch(std::vector<ReportingStationRecord> stations);

  // Indexes into stations() of the stations matching `text`, best first: the station
  // whose identifier is the text, then those whose name begins with it, then those that
  // hold every word of it somewhere in identifier or name; file order within each.
  // At most `limit`; none for a text with no letters or digits.
  std::vector<std::size_t> Find(std::string_view text, std::size_t limit = kMaxStationMatches) const;
  // The same as list entries.
  std::vector<std::string> FindEntries(std::string_view text,
                                       std::size_t limit = kMaxStationMatches) const;

  const std::vector<ReportingStationRecord>& stations() const { return stations_; }
  // The first station with that identifier (exact), or null.
  const ReportingStationRecord* ById(std::string_view id) const;

 private:
  std::vector<ReportingStationRecord> stations_;
  std::vector<std::string> id_;    // folded identifier
  std::vector<std::string> name_;  // folded name
  std::vector<std::string> all_;   // folded identifier, a space, folded name
};
