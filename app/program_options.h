#pragma once
// The desktop program's own command-line options (the endpoint options are read
// by ApplyEndpointOptions in app/endpoints.h).
#include <optional>
#include <string>
#include <vector>

struct ProgramOptions {
  bool help = false;            // --help, -h
  bool demo = false;            // --demo: fetch from the built-in sample-data server
  int readTimeoutSeconds = 0;   // --read-timeout SECONDS; 0 keeps the reader's default
};

// Takes the options above out of args (also the --read-timeout=SECONDS form) and
// leaves every other argument in place, in order.  Returns an error message for a
// missing or malformed timeout (whole seconds from 1 to 3600).
std::optional<std::string> TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options);
