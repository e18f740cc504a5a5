// skyticker-cli extract obs|gfs STATION FILE|-: what the downloader would hand on for
// a read made for STATION whose reply held exactly the bytes of FILE.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "cli/command.h"
#include "cli/inputs.h"
#include "decode/text_rules.h"
#include "net/extract.h"

namespace {

constexpr const char* kName = "extract";
constexpr const char* kUsage = "extract obs|gfs STATION FILE|-";

constexpr const char* kHelp =
    "FILE (or standard input for -) holds the raw reply bytes exactly as a server sent\n"
      "them.  Runs the downloader's completion handling for an observation (obs) or\n"
      "guidance (gfs) read made for STATION and prints the delivered text and one line\n"
    "feed.  Exit 1 with no output when no notification would be raised.\n";

int RunExtract(const std::vector<std::string>& args) {
  if (args.size() != 3) return cli::UsageError(kName, "extract: expected obs|gfs, STATION and FILE");
  const std::string& kind = args[0];
  if (kind != "obs" && kind != "gfs") {
    return cli::UsageError(kName, "extract: the kind is obs or gfs, not '" + kind + "'");
  }

  const std::optional<std::string> reply = cli::ReadFileOrStdin(args[2]);
  if (!reply) {
    std::cerr << "skyticker-cli: extract: cannot read " << args[2] << '\n';
    return 2;
  }

  // The request upper-cases the identifier; "++++" asks for no guidance at all.
  const std::string station = UpperAscii(args[1]);
  if (kind == "gfs" && station == kNoSite) return 1;

  const std::optional<Delivery> delivery = ExtractDelivery(MakeReadTag(kind + "-", station), *reply);
  if (!delivery) return 1;
  std::string out = delivery->text;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

cli::CommandRegistration reg(kName, kUsage, kHelp, RunExtract);

}  // namespace
