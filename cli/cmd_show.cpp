// skyticker-cli show: decodes one report and prints the texts one display update
// would show for it, as one JSON object.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/panel_fields.h"
#include "decode/observation.h"
#include "display/panel.h"

namespace {

constexpr const char* kName = "show";
constexpr const char* kUsage =
    "show [--units English|Metric] [--high TEXT] [--low TEXT] [--nist M/D/HHMM] "
    "[--local HH:MM:SS] [--lat DEG] [--lon DEG] [--name NAME] REPORT";

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A one- or two-digit day or month.
std::optional<int16_t> SmallNumber(std::string_view s) {
  if (s.size() > 2 || !AllDigits(s)) return std::nullopt;
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return static_cast<int16_t>(v);
}

std::optional<double> Degrees(const std::string& s, double limit) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v) || std::fabs(v) > limit) return std::nullopt;
  return v;
}

// M/D/HHMM: the clock's month, day and four-digit time.
bool ReadNistClock(std::string_view s, PanelInputs& in) {
  const size_t a = s.find('/');
  if (a == std::string_view::npos) return false;
  const size_t b = s.find('/', a + 1);
  if (b == std::string_view::npos) return false;
  const auto month = SmallNumber(s.substr(0, a));
  const auto day = SmallNumber(s.substr(a + 1, b - a - 1));
  const std::string_view time = s.substr(b + 1);
  if (!month || !day || time.size() != 4 || !AllDigits(time)) return false;
  in.nistMonth = *month;
  in.nistDay = *day;
  in.nistTime = std::string(time);
  return true;
}

bool IsLocalTime(std::string_view s) {
  return s.size() == 8 && s[2] == ':' && s[5] == ':' && AllDigits(s.substr(0, 2)) &&
         AllDigits(s.substr(3, 2)) && AllDigits(s.substr(6, 2));
}

constexpr const char* kHelp =
    "Decodes the METAR REPORT and prints, as one JSON object, the captions, tooltips,\n"
    "picture keys, wind texts, tray tip and window caption of one display update.\n"
    "Defaults: --units English, --high and --low Missing, time-server clock not set\n"
    "(so the local time decides day or night), --local 12:00:00, --lat 46.8,\n"
    "--lon -100.8, --name Bismarck.  --nist 8/21/1756 sets the time-server clock's\n"
    "month, day and UTC time.  Several REPORT words are joined with blanks.\n";

int RunShow(const std::vector<std::string>& args) {
  PanelInputs in;
  in.unitSystem = "English";
  in.stationName = "Bismarck";
  in.latitude = 46.8;
  in.longitude = -100.8;
  in.localTime = "12:00:00";
  in.mosHigh = "Missing";
  in.mosLow = "Missing";

  std::string report;
  bool haveReport = false;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string value;
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return cli::UsageError(kName, "show: option " + arg + " needs a value");
      }
      if (arg == "--units") {
        in.unitSystem = value;  // the display's own rule: only "English" is English
      } else if (arg == "--high") {
        in.mosHigh = value;
      } else if (arg == "--low") {
        in.mosLow = value;
      } else if (arg == "--name") {
        in.stationName = value;
      } else if (arg == "--nist") {
        if (!ReadNistClock(value, in)) {
          return cli::UsageError(kName, "show: --nist wants M/D/HHMM, for example 8/21/1756");
        }
      } else if (arg == "--local") {
        if (!IsLocalTime(value)) {
          return cli::UsageError(kName, "show: --local wants HH:MM:SS, for example 18:59:00");
        }
        in.localTime = value;
      } else if (arg == "--lat") {
        const auto v = Degrees(value, 90);
        if (!v) return cli::UsageError(kName, "show: --lat wants degrees from -90 to 90");
        in.latitude = *v;
      } else if (arg == "--lon") {
        const auto v = Degrees(value, 180);
        if (!v) return cli::UsageError(kName, "show: --lon wants degrees from -180 to 180");
        in.longitude = *v;
      } else {
        return cli::UsageError(kName, "show: unknown option '" + arg + "'");
      }
      continue;
    }
    if (haveReport) report += ' ';
    report += arg;
    haveReport = true;
  }
  if (!haveReport) return cli::UsageError(kName, "show: missing REPORT");

  in.obs = MTR_Decode(report);
  std::string out;
  cli::AppendPanelJson(out, BuildPanel(in));
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

cli::CommandRegistration reg(kName, kUsage, kHelp, RunShow);

}  // namespace
