#include <algorithm>
#include <iostream>

#include "cli/command.h"

namespace cli {

namespace {
FileEnvironment g_files;
}  // namespace

const FileEnvironment& Files() { return g_files; }

std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

Settings UserSettings(const std::string& command) {
  Settings settings = DefaultSettings();
  const std::string file = SettingsFileLocation(Files()).path;
  if (SettingsFileExists(file)) {
    if (auto message = LoadSettings(settings, file))
      std::cerr << "skyticker-cli: " << command << ": " << *message << '\n';
  }
  return settings;
}

int UsageError(const std::string& command, const std::string& message) {
  std::cerr << "skyticker-cli: " << message;
  for (const Command& c : Commands()) {
    if (c.name == command) std::cerr << " (usage: skyticker-cli " << c.usage << ")";
  }
  std::cerr << '\n';
  return 2;
}

}  // namespace cli

static void PrintUsage(std::ostream& out) {
  auto commands = cli::Commands();
  std::sort(commands.begin(), commands.end(),
            [](const cli::Command& a, const cli::Command& b) { return a.name < b.name; });
  out << "usage: skyticker-cli COMMAND [ARGS...] | --help | --version\ncommands:\n";
  for (const cli::Command& c : commands) out << "  skyticker-cli " << c.usage << '\n';
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "skyticker-cli: missing command (try --help)\n";
    return 2;
  }
  const std::string word = argv[1];
  if (word == "--help" || word == "-h" || word == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  if (word == "--version") {
    std::cout << "skyticker-cli " << ProgramVersion() << '\n';
    return 0;
  }
  cli::g_files = FileEnvironmentFromProcess(RunningExecutablePath(argv[0]));
  for (const cli::Command& c : cli::Commands()) {
    if (c.name != word) continue;
    // Help is asked for by the word right after the command; later it may be a value
    // (a station name, a report) that only looks like an option.
    if (argc > 2 && (std::string(argv[2]) == "--help" || std::string(argv[2]) == "-h")) {
      std::cout << "usage: skyticker-cli " << c.usage << '\n' << c.help;
      return 0;
    }
    return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::cerr << "skyticker-cli: unknown command '" << word << "' (try --help)\n";
  return 2;
}
