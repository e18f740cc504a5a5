#include "fuzz/targets.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/settings.h"
#include "decode/observation.h"
#include "forecast/mos.h"
#include "net/extract.h"
#include "net/nist_clock.h"
#include "stations/stations.h"

namespace fuzz {
namespace {

std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A private folder per process: file-based parsers are fed through real files.
const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() /
             ("skyticker-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Splits the input into n parts at the byte 0x1E (record separator), so one input
// can carry several files.
std::vector<std::string_view> SplitParts(std::string_view text, size_t n) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < n) {
    size_t cut = text.find('\x1e');
    if (cut == std::string_view::npos) break;
    parts.push_back(text.substr(0, cut));
    text.remove_prefix(cut + 1);
  }
  parts.push_back(text);
  while (parts.size() < n) parts.emplace_back();
  return parts;
}

}  // namespace

int Decode(const uint8_t* data, size_t size) {
  ObservationRecord r = MTR_Decode(AsText(data, size));
  // Values a display would read must be finite or a sentinel.
  volatile float sink = r.Temp + r.DewPt + r.Vis + r.Altimeter + r.Slp;
  (void)sink;
  return 0;
}

int Guidance(const uint8_t* data, size_t size) {
  MosGuidance mos;
  MOS_Load(mos, AsText(data, size));
  std::string high = MOS_High(mos);
  std::string low = MOS_Low(mos);
  volatile size_t sink = high.size() + low.size();
  (void)sink;
  return 0;
}

int Extract(const uint8_t* data, size_t size) {
  // The first byte picks the read: observation of a K station, of another station,
  // or guidance; the rest is the reply exactly as a server sent it.
  static const char* const tags[] = {"obs-KBIS1234", "obs-EGLL77", "gfs-KBIS9", "tim-5", "obs-"};
  if (size == 0) return 0;
  std::string_view tag = tags[data[0] % (sizeof tags / sizeof tags[0])];
  auto delivery = ExtractDelivery(tag, AsText(data + 1, size - 1));
  if (delivery) {
    volatile size_t sink = delivery->text.size();
    (void)sink;
  }
  return 0;
}

int Daytime(const uint8_t* data, size_t size) {
  NistClock clock;
  clock.ApplyReply(AsText(data, size));
  int requests = 0;
  for (int i = 0; i < 70; ++i) requests += clock.Tick();
  std::string text = clock.GetNistTime(requests);
  volatile size_t sink = text.size() + static_cast<size_t>(requests);
  (void)sink;
  return 0;
}

int SettingsFile(const uint8_t* data, size_t size) {
  const auto path = ScratchFolder() / "skyticker2.ini";
  WriteFile(path, AsText(data, size));
  Settings settings;
  LoadSettings(settings, path.string());
  // What was loaded must save and load back to the same file.
  SaveSettings(settings, path.string());
  Settings again;
  LoadSettings(again, path.string());
  if (SettingsFileText(again) != SettingsFileText(settings)) __builtin_trap();
  return 0;
}

int StationFiles(const uint8_t* data, size_t size) {
  const auto& folder = ScratchFolder();
  auto parts = SplitParts(AsText(data, size), 4);
  WriteFile(folder / kReportingStationsFile, parts[0]);
  WriteFile(folder / kMosStationsFile, parts[1]);
  WriteFile(folder / kRadarSitesFile, parts[2]);
  // The last part names the press point and the station.
  std::string_view tail = parts[3];
  double x = tail.size() > 0 ? static_cast<unsigned char>(tail[0]) * 500.0 / 255 : 250;
  double y = tail.size() > 1 ? static_cast<unsigned char>(tail[1]) * 300.0 / 255 : 149;
  MapSearchResult found = MapSearch(x, y, folder.string());
  Settings settings;
  settings.StationId = std::string(tail.substr(std::min<size_t>(2, tail.size()), 4));
  if (!found.entries.empty()) SelectStation(settings, found.entries.front(), folder.string());
  FindMosStation(settings, folder.string());
  FindRadarSite(settings, folder.string());
  return 0;
}

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {"decode", Decode},     {"guidance", Guidance},          {"extract", Extract},
      {"daytime", Daytime},   {"settings", SettingsFile},      {"stations", StationFiles},
  };
  return targets;
}

}  // namespace fuzz
