#pragma once
// Shared pieces of the commands that talk to the network (now, time): the
// endpoint options, the time-out option and the Qt event loop they run on.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/endpoints.h"

namespace cli {

// Whole seconds from 1 to 3600; nullopt for anything else.
std::optional<int> ParseTimeoutSeconds(const std::string& text);

// Defaults, then skyticker-endpoints.ini of the current directory, then the
// --endpoints / --endpoint options, which are removed from args.
std::optional<std::string> LoadCommandEndpoints(Endpoints& endpoints, std::vector<std::string>& args);

// The process's Qt core application, created on first use (the network classes
// need one for their event loop).
void EnsureCoreApplication();

// Runs the event loop until done() holds or timeoutMs pass; returns done().
bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs);

// The text of an option written as "--name value" or "--name=value" at args[i];
// advances i past the value.  nullopt (and i unchanged) when args[i] is not that option.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i,
                                       const std::string& name, bool& missingValue);

}  // namespace cli
