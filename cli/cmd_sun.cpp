// skyticker-cli sun MONTH DAY HOUR MINUTE LAT LON: whether the sun counts as up at
// that UTC date and time at a station (degrees, north and east positive).
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command.h"
#include "cli/inputs.h"
#include "forecast/sun.h"

namespace {

constexpr const char* kUsage = "sun MONTH DAY HOUR MINUTE LAT LON";

bool ParseInt16(const std::string& text, int16_t& out) {
  const auto res = std::from_chars(text.data(), text.data() + text.size(), out);
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

int RunSun(const std::vector<std::string>& args) {
  if (args.size() != 6) return cli::UsageError("sun", "sun: expected six arguments");
  int16_t fields[4];
  const char* names[4] = {"MONTH", "DAY", "HOUR", "MINUTE"};
  for (int i = 0; i < 4; ++i) {
    if (!ParseInt16(args[static_cast<std::size_t>(i)], fields[i]))
      return cli::UsageError("sun", std::string("sun: ") + names[i] + " is not a whole number: '" +
                                        args[static_cast<std::size_t>(i)] + "'");
  }
  double lat = 0, lon = 0;
  if (!cli::ParseDegrees(args[4], lat))
    return cli::UsageError("sun", "sun: LAT is not a number: '" + args[4] + "'");
  if (!cli::ParseDegrees(args[5], lon))
    return cli::UsageError("sun", "sun: LON is not a number: '" + args[5] + "'");
  std::puts(SunIsUp(fields[0], fields[1], fields[2], fields[3], lat, lon) ? "true" : "false");
  return 0;
}

cli::CommandRegistration reg("sun", kUsage,
                             "Prints true when the sun counts as up at latitude LAT, longitude LON\n"
                             "(degrees, north and east positive) at the UTC date and time given.\n",
                             RunSun);

}  // namespace
