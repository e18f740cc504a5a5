#pragma once
// The desktop program's own command-line options (the endpoint options are read
// by ApplyEndpointOptions in config/endpoints.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProgramOptions {
  bool help = false;            // --help, -h
  bool version = false;         // --version
  bool demo = false;            // --demo: fetch from the built-in sample-data server
  int readTimeoutSeconds = 0;   // --read-timeout SECONDS; 0 keeps the reader's default
};

// Takes the options above out of args (also the --read-timeout=SECONDS form) and
// leaves every other argument in place, in order.  Returns an error message for a
// missing or malformed timeout (whole seconds from 1 to 3600).
std::optional<std::string> TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options);

// Takes the toolkit's own standard options (-platform NAME, -style=NAME, -reverse ...,
// with one or two dashes) out of args, so that whatever is left is unknown to both the
// toolkit and the program and can be refused before a display is needed.
void TakeToolkitOptions(std::vector<std::string>& args);

// Whole seconds from 1 to 3600 (digits only, no sign or blank); nullopt for anything else.
std::optional<int> WholeSeconds(std::string_view text);

// The text of an option written as "--name value" or "--name=value" at args[i];
// advances i past the value.  nullopt (and i unchanged) when args[i] is not that
// option, or when it is "--name" with nothing behind it: missingValue is then set.
// "--name=" yields an empty value; "--names" is not "--name".
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name, bool& missingValue);
