// skyticker-cli guidance FILE|-: the next forecast high and low from a guidance
// bulletin as the downloader delivers it (upper case, lines joined by the separator).
// guidance --hours FILE|-: the bulletin's columns, one JSON line per forecast hour.
// guidance --meteogram FILE.png FILE|-: the Forecast window's picture of the bulletin.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/history_file.h"
#include "cli/inputs.h"
#include "cli/json.h"
#include "forecast/guidance_hours.h"
#include "forecast/mos.h"
#include "net/utc_time.h"

namespace {

constexpr const char* kUsage = "guidance [--hours | --meteogram FILE.png] FILE|-";
constexpr const char* kHelp =
    "Loads the bulletin text of FILE (or standard input for -) into the guidance\n"
    "reader when it is not empty and prints whether a bulletin is held and its\n"
    "next high and low.\n"
    "--hours prints the bulletin's columns instead, one JSON line per forecast hour\n"
    "in time order (time, tmp, dpt, cld, wdr in degrees, wsp, p06, p12, pos, typ;\n"
    "null for a blank cell or an absent row); exit 1 when the text holds no bulletin.\n"
    "--meteogram FILE.png draws the Forecast window's picture of the bulletin.\n";

void AppendNumber(std::string& out, const char* key, const std::optional<int>& v) {
  cli::json::AppendKey(out, key);
  if (v) cli::json::AppendInteger(out, *v);
  else out += "null";
}

void AppendText(std::string& out, const char* key, const std::optional<std::string>& v) {
  cli::json::AppendKey(out, key);
  if (v) cli::json::AppendString(out, *v);
  else out += "null";
}

int PrintHours(const std::string& text, const std::string& source) {
  const GuidanceRead read = ReadGuidanceHours(text);
  if (!read.columns) {
    std::cerr << "skyticker-cli: guidance: " << source << ": " << read.error << '\n';
    return 1;
  }
  std::string out;
  for (const GuidanceHour& h : read.columns->hours) {
    out += "{";
    cli::json::AppendKey(out, "time", true);
    cli::json::AppendString(out, utc::IsoMinute(h.time));
    AppendNumber(out, "tmp", h.tmp);
    AppendNumber(out, "dpt", h.dpt);
    AppendText(out, "cld", h.cld);
    AppendNumber(out, "wdr", h.wdr);
    AppendNumber(out, "wsp", h.wsp);
    AppendNumber(out, "p06", h.p06);
    AppendNumber(out, "p12", h.p12);
    AppendNumber(out, "pos", h.pos);
    AppendText(out, "typ", h.typ);
    out += "}\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int RunGuidance(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  bool hours = false;
  std::string picture;
  if (!args.empty() && args[0] == "--hours") {
    hours = true;
    args.erase(args.begin());
  } else if (!args.empty() && args[0] == "--meteogram") {
    if (args.size() < 2) return cli::UsageError("guidance", "guidance: --meteogram needs FILE.png");
    picture = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 1) return cli::UsageError("guidance", "guidance: expected one FILE or -");

  const std::optional<std::string> text = cli::ReadFileOrStdin(args[0]);
  if (!text) {
    std::cerr << "skyticker-cli: guidance: cannot read " << args[0] << '\n';
    return 1;
  }

  if (hours) return PrintHours(*text, args[0]);
  if (!picture.empty())
    return cli::WriteMeteogram(*text, picture, cli::UserSettings("guidance").UnitSystem == "Metric");

  MosGuidance mos;
  // As the main window does: an empty delivery leaves the reader as it was.
  if (!text->empty()) MOS_Load(mos, *text);

  std::string out = "{";
  cli::json::AppendKey(out, "available", true);
  out += mos.MosAvailable != 0 ? "true" : "false";
  cli::json::AppendKey(out, "high");
  cli::json::AppendString(out, MOS_High(mos));
  cli::json::AppendKey(out, "low");
  cli::json::AppendString(out, MOS_Low(mos));
  out += "}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

cli::CommandRegistration reg("guidance", kUsage, kHelp, RunGuidance);

}  // namespace
