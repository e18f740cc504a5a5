// skyticker-cli decode [REPORT ...]: one JSON line per decoded report; with no
// report argument, every line of standard input is a report.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "cli/observation_json.h"
#include "decode/observation.h"

namespace {

constexpr const char* kUsage = "decode [REPORT ...]";

class Output {
 public:
  ~Output() { Flush(); }
  void Report(std::string_view report) {
    cli::AppendObservationJson(buffer_, MTR_Decode(report));
    buffer_ += '\n';
    if (buffer_.size() >= 1 << 16) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
    std::fflush(stdout);
  }

 private:
  std::string buffer_;
};

int RunDecode(const std::vector<std::string>& args) {
  std::vector<std::string_view> reports;
  bool options = true;
  for (const std::string& a : args) {
    if (options && a == "--") {
      options = false;
    } else if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // Quoted and escaped, so the message stays on one line whatever the bytes.
      return cli::UsageError("decode", "decode: unknown option " + cli::json::String(a));
    } else {
      reports.push_back(a);
    }
  }

  Output out;
  if (!reports.empty()) {
    for (std::string_view r : reports) out.Report(r);
    return 0;
  }
  // Only the line feed ends a line: a carriage return stays part of the report.
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) out.Report(line);
  return 0;
}

cli::CommandRegistration reg("decode", kUsage,
                             "Decodes each METAR REPORT (or each line of standard input when none is\n"
                             "given) and prints one JSON object per report.\n",
                             RunDecode);

}  // namespace
