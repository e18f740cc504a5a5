#pragma once
// A skyticker-cli subcommand.  Each cmd_*.cpp defines one and registers it with a
// static CommandRegistration, so adding a command never touches main.cpp.
#include <functional>
#include <string>
#include <vector>

#include "config/file_locations.h"
#include "config/settings.h"

namespace cli {

// args excludes the program name and the command word.  Returns the exit code.
using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
  std::string name;
  std::string usage;  // one line, shown by --help and on usage errors
  std::string help;   // what the command does, shown under the usage by --help
  CommandFn run;
};

std::vector<Command>& Commands();

struct CommandRegistration {
  CommandRegistration(std::string name, std::string usage, std::string help, CommandFn run) {
    Commands().push_back({std::move(name), std::move(usage), std::move(help), std::move(run)});
  }
};

// Where this run finds the data and the configuration (as the desktop program does).
const FileEnvironment& Files();

// The settings the desktop program would use: its settings file when there is one (a
// damaged one is reported on stderr under the command's name and the rest read), else
// the defaults.
Settings UserSettings(const std::string& command);

// Prints "skyticker-cli: <message>" and the command's usage to stderr; returns 2.
int UsageError(const std::string& command, const std::string& message);

}  // namespace cli
