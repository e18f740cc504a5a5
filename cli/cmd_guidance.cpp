// skyticker-cli guidance FILE|-: the next forecast high and low from a guidance
// bulletin as the downloader delivers it (upper case, lines joined by the separator).
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/inputs.h"
#include "cli/json.h"
#include "forecast/mos.h"

namespace {

constexpr const char* kUsage = "guidance FILE|-";
constexpr const char* kHelp =
    "Loads the bulletin text of FILE (or standard input for -) into the guidance\n"
    "reader when it is not empty and prints whether a bulletin is held and its\n"
    "next high and low.\n";

int RunGuidance(const std::vector<std::string>& args) {
  if (args.size() != 1) return cli::UsageError("guidance", "guidance: expected one FILE or -");

  const std::optional<std::string> text = cli::ReadFileOrStdin(args[0]);
  if (!text) {
    std::cerr << "skyticker-cli: guidance: cannot read " << args[0] << '\n';
    return 1;
  }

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
