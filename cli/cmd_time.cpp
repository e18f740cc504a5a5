// skyticker-cli time: asks one time server (chosen as the clock chooses) and prints
// the UTC date and time its reply sets.
#include <QString>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "config/program_options.h"
#include "cli/command.h"
#include "cli/net_common.h"
#include "net/extract.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"

namespace {

constexpr const char* kName = "time";
constexpr const char* kUsage = "time [--timeout SECONDS] [--endpoints FILE] [--endpoint KEY=VALUE]...";

constexpr const char* kHelp =
    "Asks one of the configured daytime-protocol time servers for the time and prints\n"
    "the UTC date and time it sets as YYYY-MM-DD HH:MM:SS UTC.  Exit 1 with a message\n"
    "when the server cannot be reached, does not answer within the time-out (default\n"
    "15 seconds), sends something that is not a daytime line, or flags its time as\n"
    "not healthy (a health digit other than 0, or no UTC(NIST) mark).  Endpoints come from\n"
    "the defaults, skyticker/skyticker-endpoints.ini in $XDG_CONFIG_DIRS (/etc/xdg) and\n"
    "$XDG_CONFIG_HOME (~/.config), skyticker-endpoints.ini in the current directory, then\n"
    "the options (for example --endpoint time=127.0.0.1:1313).\n";

std::string Server(const HostPort& hp) {
  const bool v6 = hp.host.find(':') != std::string::npos;
  return (v6 ? "[" + hp.host + "]" : hp.host) + ":" + std::to_string(hp.port);
}

int RunTime(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  Endpoints endpoints;
  if (auto err = ConfigureEndpoints(endpoints, args, EndpointFiles(cli::Files())))
    return cli::UsageError(kName, "time: " + *err);
  int timeout = 15;
  for (size_t i = 0; i < args.size(); ++i) {
    bool missing = false;
    if (auto v = OptionValue(args, i, "--timeout", missing)) {
      const auto seconds = WholeSeconds(*v);
      if (!seconds) return cli::UsageError(kName, "time: --timeout wants whole seconds from 1 to 3600");
      timeout = *seconds;
    } else if (missing) {
      return cli::UsageError(kName, "time: --timeout needs a value");
    } else {
      return cli::UsageError(kName, "time: unexpected argument '" + args[i] + "'");
    }
  }
  if (endpoints.timeServers.empty()) {
    std::cerr << "skyticker-cli: time: no time server is configured\n";
    return 1;
  }

  cli::EnsureCoreApplication();
  UrlRead reader;
  cli::SetTransferTimeout(reader, timeout);

  bool completed = false, readOk = false, bad = false;
  std::string error;
  // The clock asks one server as it is created, and handles the completion before
  // the handler below, which is connected after it.
  ucGetNistTime clock(reader, endpoints);
  QObject::connect(&clock, &ucGetNistTime::NistBadResponse, [&] { bad = true; });
  QObject::connect(&reader, &UrlRead::Completed, [&](const QString& tag, const UrlReadResult& r) {
    if (!IsTimeTag(tag.toStdString())) return;
    completed = true;
    readOk = r.ok;
    error = r.error.toStdString();
  });
  const std::string server = Server(clock.LastServer());
  cli::RunEventLoopUntil(reader, [&] { return completed; }, timeout * 1000 + 1000);

  if (!completed) {
    std::cerr << "skyticker-cli: time: no reply from time server " << server << " within "
              << timeout << " seconds\n";
    return 1;
  }
  if (!readOk) {
    std::cerr << "skyticker-cli: time: could not read the time from " << server << ": " << error
              << '\n';
    return 1;
  }
  if (bad) {
    const std::string& problem = clock.clock().LastProblem();
    if (problem != "not a daytime line") {
      // A daytime line the clock does not believe: a flagged or unmarked server.
      std::cerr << "skyticker-cli: time: " << server << ": " << problem
                << "; the clock was not set\n";
      return 1;
    }
    std::cerr << "skyticker-cli: time: the reply of " << server
              << " is not a daytime line with sane fields; the clock was not set\n";
    return 1;
  }
  const NistClock::Fields f = clock.clock().fields();
  std::printf("%04d-%02d-%02d %02d:%02d:%02d UTC\n", f.year, f.month, f.day, f.hour, f.minute,
              f.second);
  return 0;
}

cli::CommandRegistration reg(kName, kUsage, kHelp, RunTime);

}  // namespace
