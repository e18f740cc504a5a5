#include "config/program_options.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kReadTimeout = "--read-timeout";

// The toolkit's standard options: those that take a value, then the flags.
constexpr std::string_view kToolkitValueOptions[] = {
    "style", "stylesheet", "qmljsdebugger", "platform", "platformpluginpath", "platformtheme",
    "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
    "dialogs", "fontengine", "name", "title", "visual", "ncols", "cmap", "im"};
constexpr std::string_view kToolkitFlags[] = {"widgetcount", "reverse", "nograb", "dograb", "sync"};

}  // namespace

std::optional<int> WholeSeconds(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 3600) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name, bool& missingValue) {
  const std::string& a = args[i];
  if (a == name) {
    if (i + 1 >= args.size()) {
      missingValue = true;
      return std::nullopt;
    }
    i += 1;
    return args[i];
  }
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    return a.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::optional<std::string> TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options) {
  std::vector<std::string> rest;
  rest.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool missing = false;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--demo") {
      options.demo = true;
    } else if (const std::optional<std::string> value = OptionValue(args, i, kReadTimeout, missing)) {
      const std::optional<int> seconds = WholeSeconds(*value);
      if (!seconds) return "--read-timeout wants whole seconds from 1 to 3600, not \"" + *value + "\"";
      options.readTimeoutSeconds = *seconds;
    } else if (missing) {
      return "--read-timeout wants a number of seconds";
    } else {
      rest.push_back(arg);
    }
  }
  args = std::move(rest);
  return std::nullopt;
}

void TakeToolkitOptions(std::vector<std::string>& args) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg.starts_with("--")) arg.remove_prefix(1);
    if (arg.size() < 2 || arg[0] != '-') {
      rest.push_back(args[i]);
      continue;
    }
    arg.remove_prefix(1);
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    bool taken = false;
    for (std::string_view flag : kToolkitFlags) taken = taken || (eq == std::string_view::npos && name == flag);
    for (std::string_view option : kToolkitValueOptions) {
      if (name != option) continue;
      taken = true;
      if (eq == std::string_view::npos && i + 1 < args.size()) ++i;  // its value
    }
    if (!taken) rest.push_back(args[i]);
  }
  args = std::move(rest);
}
