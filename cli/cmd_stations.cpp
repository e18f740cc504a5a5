// skyticker-cli stations near X Y | stations find TEXT | stations select ID: the station
// chooser's map search, its search by text and selection over the program's station files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command.h"
#include "cli/inputs.h"
#include "cli/json.h"
#include "stations/station_search.h"
#include "stations/stations.h"

namespace {

constexpr const char* kUsage = "stations near X Y | stations find TEXT | stations select ID";

int Near(const std::string& xText, const std::string& yText) {
  double x = 0, y = 0;
  if (!cli::ParseDegrees(xText, x) || !cli::ParseDegrees(yText, y))
    return cli::UsageError("stations", "stations near: X and Y must be numbers");
  const MapSearchResult r = MapSearch(x, y, DataFolder(cli::Files()));
  if (r.error) {
    std::cerr << "skyticker-cli: " << *r.error << '\n';
    return 1;
  }
  std::string out;
  for (const std::string& e : r.entries) out += e + '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// The words of TEXT may come as one argument or several.
int Find(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  const ReportingStationList list = LoadReportingStations(DataFolder(cli::Files()));
  if (list.error) {
    std::cerr << "skyticker-cli: " << *list.error << '\n';
    return 1;
  }
  const StationSearch search(list.stations);
  std::string out;
  for (const std::string& e : search.FindEntries(text)) out += e + '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Select(const std::string& id) {
  const std::string folder = DataFolder(cli::Files());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / kReportingStationsFile, ec)) {
    std::cerr << "skyticker-cli: " << kReportingStationsFile << " not found in "
              << std::filesystem::absolute(folder, ec).string() << '\n';
    return 1;
  }
  Settings s;
  s.StationId = id;
  // The guidance lookup sets the position only when it finds the station.
  s.Latitude = std::numeric_limits<double>::quiet_NaN();
  s.MosStationId = FindMosStation(s, folder);
  s.RadarSiteId = FindRadarSite(s, folder);
  if (std::isnan(s.Latitude)) {
    std::cerr << "skyticker-cli: station " << id << " is not in " << kReportingStationsFile << '\n';
    return 1;
  }
  std::string out = "{";
  cli::json::AppendKey(out, "StationId", true);
  cli::json::AppendString(out, s.StationId);
  cli::json::AppendKey(out, "MosStationId");
  cli::json::AppendString(out, s.MosStationId);
  cli::json::AppendKey(out, "RadarSiteId");
  cli::json::AppendString(out, s.RadarSiteId);
  cli::json::AppendKey(out, "Latitude");
  cli::json::AppendDouble(out, s.Latitude);
  cli::json::AppendKey(out, "Longitude");
  cli::json::AppendDouble(out, s.Longitude);
  out += "}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int RunStations(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "near") return Near(args[1], args[2]);
  if (args.size() == 2 && args[0] == "select") return Select(args[1]);
  if (args.size() >= 2 && args[0] == "find") return Find({args.begin() + 1, args.end()});
  return cli::UsageError("stations", "stations: expected 'near X Y', 'find TEXT' or 'select ID'");
}

cli::CommandRegistration reg(
    "stations", kUsage,
    "near: lists the stations the chooser shows for a press at map coordinates\n"
    "X (0..500) and Y (0..300), one entry per line.\n"
    "find: the stations whose identifier, name, city or country match TEXT, in the\n"
    "chooser's order (identifier, then names beginning with TEXT, then the rest), at most\n"
    "100, one entry per line; letters compared without case or accents, every word required.\n"
    "select: the guidance station, radar site and position chosen for station ID.\n"
    "Both read repstn.dat, mos-out.stn and radar-out.stn of the program's data folder\n"
    "(<program folder>/../share/skyticker, or $SKYTICKER_DATA_DIR).\n",
    RunStations);

}  // namespace
