#include "app/program_options.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kReadTimeout = "--read-timeout";

std::optional<int> WholeSeconds(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 3600) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::string> TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options) {
  std::vector<std::string> rest;
  rest.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--demo") {
      options.demo = true;
    } else if (arg == kReadTimeout || arg.starts_with(std::string(kReadTimeout) + "=")) {
      std::string_view value;
      if (arg == kReadTimeout) {
        if (i + 1 >= args.size()) return "--read-timeout wants a number of seconds";
        value = args[++i];
      } else {
        value = std::string_view(arg).substr(kReadTimeout.size() + 1);
      }
      const std::optional<int> seconds = WholeSeconds(value);
      if (!seconds) return "--read-timeout wants whole seconds from 1 to 3600, not \"" + std::string(value) + "\"";
      options.readTimeoutSeconds = *seconds;
    } else {
      rest.push_back(arg);
    }
  }
  args = std::move(rest);
  return std::nullopt;
}
