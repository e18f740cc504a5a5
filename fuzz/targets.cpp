#include "fuzz/targets.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "alerts/alerts.h"
#include "config/endpoints.h"
#include "config/settings.h"
#include "decode/observation.h"
#include "display/panel.h"
#include "forecast/mos.h"
#include "geo/places.h"
#include "net/extract.h"
#include "net/nist_clock.h"
#include "stations/station_search.h"
#include "stations/stations.h"

namespace fuzz {
namespace {

std::string_view AsText(const uint8_t* data, size_t size) {
  // An empty input may come with a null pointer; a view of it must still be valid.
  if (size == 0) return {};
  return {reinterpret_cast<const char*>(data), size};
}

// A broken invariant is a finding: stop the way a crash would, so libFuzzer keeps
// the input and the regression test fails on it.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::fflush(stderr);
  __builtin_trap();
}

// A private folder per process: file-based parsers are fed through real files.  It is
// removed at a normal exit.
class Scratch {
 public:
  Scratch()
      : path_(std::filesystem::temp_directory_path() /
              ("skyticker-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& ScratchFolder() {
  static const Scratch scratch;
  return scratch.path();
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

bool IsDecimalInteger(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// What the main window does with a held record and guidance answers: one display
// update in each unit system.  Decoded values reach number formatting and the sun
// test here, so a value the decoder lets through must be safe for them too.
void Display(const ObservationRecord& obs, const std::string& high, const std::string& low,
             double latitude = 46.8, double longitude = -100.8, int16_t month = 8,
             int16_t day = 21, const std::string& nistTime = "1256") {
  PanelInputs in;
  in.obs = obs;
  in.mosHigh = high;
  in.mosLow = low;
  in.stationName = "Bismarck";
  in.latitude = latitude;
  in.longitude = longitude;
  in.nistMonth = month;
  in.nistDay = day;
  in.nistTime = nistTime;
  for (const char* units : {"English", "Metric"}) {
    in.unitSystem = units;
    const PanelModel m = BuildPanel(in);
    Check(m.trayTip.size() == 64, "the tray tip field is 64 characters");
    volatile size_t sink = TrayTipText(m.trayTip).size() + m.lblTempOut.size();
    (void)sink;
  }
}

// A record as the decoder returns it for an ordinary report.
const ObservationRecord& OrdinaryRecord() {
  static const ObservationRecord r = MTR_Decode("KBIS 211256Z 00000KT 10SM CLR 14/11 A3004");
  return r;
}

void CheckGuidanceAnswers(const std::string& high, const std::string& low) {
  const bool highMissing = high == "Missing", lowMissing = low == "Missing";
  Check(highMissing == lowMissing, "high and low are missing together");
  if (highMissing) return;
  Check(IsDecimalInteger(high) && IsDecimalInteger(low), "answers are whole numbers");
  Check(std::stoi(high) >= std::stoi(low), "the high is not below the low");
}

// Scheme and host of a URL: everything before the first '/', '?' or '#' after "://".
std::string_view Authority(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return url;
  const size_t end = url.find_first_of("/?#", scheme + 3);
  return url.substr(0, end);
}

}  // namespace

int Decode(const uint8_t* data, size_t size) {
  const ObservationRecord r = MTR_Decode(AsText(data, size));
  for (float v : {r.Temp, r.DewPt, r.Vis, r.Altimeter, r.Slp}) {
    Check(std::isfinite(v), "decoded values are finite");
  }
  Display(r, "Missing", "Missing");
  return 0;
}

int Guidance(const uint8_t* data, size_t size) {
  MosGuidance mos;
  MOS_Load(mos, AsText(data, size));
  const std::string high = MOS_High(mos);
  const std::string low = MOS_Low(mos);
  CheckGuidanceAnswers(high, low);
  Display(OrdinaryRecord(), high, low);
  return 0;
}

int Extract(const uint8_t* data, size_t size) {
  // Byte 1 picks the kind of read, bytes 2 to 5 are the station of its tag; the rest is
  // the reply exactly as a server sent it (its own first byte is not used).
  static const char* const kinds[] = {"obs-", "gfs-", "tim-"};
  if (size < 5) return 0;
  std::string tag = kinds[data[0] % 3];
  tag.append(reinterpret_cast<const char*>(data + 1), 4);
  tag += "1234";
  const auto delivery = ExtractDelivery(tag, AsText(data + 5, size - 5));
  if (!delivery) return 0;
  const std::string& text = delivery->text;
  if (delivery->kind == DeliveryKind::Observation) {
    // A report is one line that begins with the tag's station and a blank.
    Check(text.find('\n') == std::string::npos, "a delivered report holds no line feed");
    Check(text.compare(0, 5, tag.substr(4, 4) + " ") == 0, "a report begins with its station");
  } else {
    Check(text.empty() || (text.front() != ' ' && text.back() != ' '), "a bulletin is trimmed");
  }
  // The rest of the road: the report to the decoder, the bulletin to the guidance reader.
  if (delivery->kind == DeliveryKind::Observation) {
    Display(MTR_Decode(delivery->text), "Missing", "Missing");
  } else if (!delivery->text.empty()) {
    MosGuidance mos;
    MOS_Load(mos, delivery->text);
    const std::string high = MOS_High(mos), low = MOS_Low(mos);
    CheckGuidanceAnswers(high, low);
    Display(OrdinaryRecord(), high, low);
  }
  return 0;
}

int Daytime(const uint8_t* data, size_t size) {
  NistClock clock;
  const NistClock::Fields before = clock.fields();
  const bool good = clock.ApplyReply(AsText(data, size));
  const NistClock::Fields f = clock.fields();
  if (!good) {
    Check(f.second == before.second && f.minute == before.minute && f.hour == before.hour &&
              f.day == before.day && f.month == before.month && f.year == before.year,
          "a bad reply leaves the clock as it was");
  }
  int requests = 0;
  for (int i = 0; i < 70; ++i) requests += clock.Tick();
  int asked = 0;
  const std::string text = clock.GetNistTime(asked);
  Check(text == "Searching... " ||
            (text.size() == 4 && std::all_of(text.begin(), text.end(),
                                             [](char c) { return c >= '0' && c <= '9'; })),
        "the clock text is HHMM or Searching... ");
  // The clock feeds the sun test of the display.
  Display(OrdinaryRecord(), "Missing", "Missing", 46.8, -100.8, clock.fields().month,
          clock.fields().day, text);
  volatile int sink = requests + asked;
  (void)sink;
  return 0;
}

int SettingsFile(const uint8_t* data, size_t size) {
  const auto path = ScratchFolder() / "skyticker2.ini";
  WriteFile(path, AsText(data, size));
  Settings settings;
  LoadSettings(settings, path.string());
  // What was loaded must save and load back to the same file.
  Check(!SaveSettings(settings, path.string()), "the settings file can be saved");
  Settings again;
  Check(!LoadSettings(again, path.string()), "a saved file loads without complaint");
  Check(SettingsFileText(again) == SettingsFileText(settings), "save and load round trip");
  // The loaded position and unit system reach the display's sun test and captions.
  PanelInputs in;
  in.obs = OrdinaryRecord();
  in.unitSystem = settings.UnitSystem;
  in.stationName = settings.StationName;
  in.latitude = settings.Latitude;
  in.longitude = settings.Longitude;
  in.nistMonth = 8;
  in.nistDay = 21;
  in.nistTime = "1256";
  volatile size_t sink = BuildPanel(in).caption.size();
  (void)sink;
  return 0;
}

int StationFiles(const uint8_t* data, size_t size) {
  const auto& folder = ScratchFolder();
  const std::string_view input = AsText(data, size);
  auto parts = SplitParts(input, 4);
  // A file the input does not reach (fewer separators) is missing altogether.
  const size_t files = std::min<size_t>(3, std::count(input.begin(), input.end(), '\x1e') + 1);
  const char* const names[] = {kReportingStationsFile, kMosStationsFile, kRadarSitesFile};
  for (size_t i = 0; i < 3; ++i) {
    std::error_code ec;
    if (i < files) WriteFile(folder / names[i], parts[i]);
    else std::filesystem::remove(folder / names[i], ec);
  }
  // The last part names the press point and the station.
  std::string_view tail = parts[3];
  double x = tail.size() > 0 ? static_cast<unsigned char>(tail[0]) * 500.0 / 255 : 250;
  double y = tail.size() > 1 ? static_cast<unsigned char>(tail[1]) * 300.0 / 255 : 149;
  MapSearchResult found = MapSearch(x, y, folder.string());
  for (const std::string& entry : found.entries) {
    Check(entry.size() >= 7 && entry.compare(4, 3, " - ") == 0, "entries read \"XXXX - name\"");
  }
  Settings settings;
  settings.StationId = std::string(tail.substr(std::min<size_t>(2, tail.size()), 4));
  if (!found.entries.empty()) SelectStation(settings, found.entries.front(), folder.string());
  FindMosStation(settings, folder.string());
  FindRadarSite(settings, folder.string());
  // The chosen position is what the settings file and the sun test receive.
  Check(std::isfinite(settings.Latitude) && std::isfinite(settings.Longitude),
        "station positions are finite");

  // The search by text over the same list; the rest of the tail is what was typed.
  const StationSearch search(LoadReportingStations(folder.string()).stations);
  const std::string_view typed = tail.substr(std::min<size_t>(6, tail.size()));
  const std::string folded = FoldForSearch(typed);
  Check(folded.find("  ") == std::string::npos && (folded.empty() || (folded.front() != ' ' && folded.back() != ' ')),
        "folded text is single-spaced and trimmed");
  Check(FoldForSearch(folded) == folded, "folding twice changes nothing");
  const std::vector<std::size_t> matches = search.Find(typed);
  Check(matches.size() <= kMaxStationMatches, "at most a hundred matches");
  for (const std::size_t i : matches) {
    const ReportingStationRecord& st = search.stations().at(i);
    const std::string haystack = FoldForSearch(st.id) + ' ' + FoldForSearch(st.name);
    for (std::size_t start = 0; start < folded.size();) {
      const std::size_t end = std::min(folded.find(' ', start), folded.size());
      Check(haystack.find(folded.substr(start, end - start)) != std::string::npos, "a match holds every word");
      start = end + 1;
    }
  }
  return 0;
}

int EndpointFile(const uint8_t* data, size_t size) {
  // Part 1 is the endpoint file, part 2 the station identifier the URLs are built for.
  const auto parts = SplitParts(AsText(data, size), 2);
  const auto path = ScratchFolder() / kEndpointsFileName;
  WriteFile(path, parts[0]);
  Endpoints e = DefaultEndpoints();
  ApplyEndpointFile(e, path.string());
  const std::string_view id = parts[1];
  // Whatever the identifier holds, it never chooses the server and never brings a blank
  // or control character into the request.
  auto checkUrl = [](const std::string& tmpl, const std::string& url) {
    if (tmpl.empty()) return;
    Check(Authority(url) == Authority(tmpl), "the identifier leaves scheme and host alone");
    for (unsigned char c : url) Check(c > 32 && c != 127, "no blank or control character");
  };
  // Every template of every list, and the URLs the downloader builds from the lists.
  auto checkList = [&](const std::string& list, const std::vector<std::string>& urls) {
    const std::vector<std::string> templates = Templates(list);
    Check(urls.size() == templates.size(), "one URL per template");
    for (size_t i = 0; i < templates.size() && i < urls.size(); ++i) checkUrl(templates[i], urls[i]);
  };
  checkList(ObservationTemplates(e, id), ObservationUrls(e, id));
  checkList(e.guidance, GuidanceUrls(e, id));
  for (const std::string& radar : e.radar) {
    for (const std::string& tmpl : Templates(radar)) checkUrl(tmpl, FillUrlTemplate(tmpl, id, id));
  }
  return 0;
}

int AlertsReplyBody(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const AlertsReply reply = ReadAlerts(bytes);
  Check(!reply.error || reply.alerts.empty(), "a refused reply brings no alerts");
  Check(reply.alerts.size() <= kMaxAlertFeatures, "no more alerts than the limit");
  // Every text shown is plain, bounded UTF-8 without control characters.
  auto plainLine = [](const std::string& text, size_t maxChars) {
    size_t chars = 0;
    for (unsigned char c : text) {
      Check(c >= 32 && c != 127, "no control character in a line");
      if ((c & 0xC0) != 0x80) ++chars;
    }
    Check(chars <= maxChars, "a line within its length");
  };
  for (const int64_t now : {int64_t{0}, int64_t{1797000000}}) {
    const std::vector<Alert> inForce = AlertsInForce(reply.alerts, now);
    for (const Alert& a : inForce) {
      Check(a.status == "Actual" && a.messageType != "Cancel", "only actual alerts, never a cancel");
      const auto end = AlertEnd(a);
      Check(!end || *end > now, "no alert past its end");
      plainLine(AlertCliLine(a), 20 + 200 + 400 + 64);
      const AlertNotice n = NoticeFor(a);
      plainLine(n.summary, kNoticeSummaryChars);
      plainLine(n.body, kNoticeBodyChars);
    }
    const AlertBannerModel banner = BuildAlertBanner(inForce);
    Check(banner.shown == !inForce.empty(), "a banner exactly while alerts are in force");
    plainLine(banner.text, kBannerEventChars + 40);
    AlertAnnouncer announcer;
    announcer.Due(inForce);
    Check(announcer.Due(inForce).empty(), "never the same notice twice");
    (void)AlertsWindowText(inForce, "");
  }
  return 0;
}

int PlacesFile(const uint8_t* data, size_t size) {
  const std::optional<PlaceList> list = PlaceList::Parse(AsText(data, size));
  if (!list) return 0;
  const std::vector<Place>& places = list->places();
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    Check(!p.name.empty() && p.name.size() <= 255, "a place has a name of 1 to 255 bytes");
    Check(p.at.lon >= -18000000 && p.at.lon <= 18000000 && p.at.lat >= -9000000 && p.at.lat <= 9000000,
          "a place lies on the globe");
    Check(i == 0 || places[i - 1].population >= p.population, "places come largest first");
  }
  Check(list->In({-180, -90, 180, 90}, places.size()).size() == places.size(), "the world holds every place");
  return 0;
}

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {"decode", Decode},     {"guidance", Guidance},     {"extract", Extract},
      {"daytime", Daytime},   {"settings", SettingsFile}, {"stations", StationFiles},
      {"endpoints", EndpointFile}, {"alerts", AlertsReplyBody}, {"places", PlacesFile},
  };
  return targets;
}

}  // namespace fuzz
