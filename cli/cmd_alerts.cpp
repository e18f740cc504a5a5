// skyticker-cli alerts: the weather alerts in force at a station's place, read once
// from the configured alerts service.
#include <QDateTime>
#include <QString>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alerts.h"
#include "cli/command.h"
#include "cli/net_common.h"
#include "config/endpoints.h"
#include "config/file_locations.h"
#include "config/program_options.h"
#include "decode/text_rules.h"
#include "net/qt/url_read.h"
#include "stations/stations.h"

namespace {

constexpr const char* kName = "alerts";
constexpr const char* kUsage =
    "alerts [--station ID | --lat DEG --lon DEG] [--timeout SECONDS] [--endpoints FILE] "
    "[--endpoint KEY=VALUE]...";

constexpr const char* kHelp =
    "Reads the weather alerts in force at a place once from the alerts service\n"
    "(endpoint key alerts) and prints one line per alert, most severe first, then by\n"
    "onset: SEVERITY | EVENT | until YYYY-MM-DD HH:MM UTC | HEADLINE (\"until further\n"
    "notice\" when the alert names no end), or \"no alerts in force\".  The place is the\n"
    "station's position in the station files: --station ID, else the settings file's\n"
    "station; or --lat and --lon in decimal degrees, north and east positive.  Waits at\n"
    "most --timeout seconds (default 30) for each source.  Exit 1 with the reason when\n"
    "the read fails (an HTTP error, a reply that is not a FeatureCollection, one over\n"
    "the size limit); no alert is printed then.\n";

// A decimal number in the C form whatever the locale ("46.77", "-100.75").
std::optional<double> Degrees(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

int RunAlerts(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  Endpoints endpoints;
  if (auto err = ConfigureEndpoints(endpoints, args, EndpointFiles(cli::Files())))
    return cli::UsageError(kName, "alerts: " + *err);

  int timeout = 30;
  std::optional<std::string> station;
  std::optional<double> lat, lon;
  for (size_t i = 0; i < args.size(); ++i) {
    bool missing = false;
    if (auto v = OptionValue(args, i, "--station", missing)) {
      station = UpperAscii(*v);
    } else if (auto la = OptionValue(args, i, "--lat", missing)) {
      lat = Degrees(*la);
      if (!lat || *lat < -90 || *lat > 90) return cli::UsageError(kName, "alerts: --lat wants degrees from -90 to 90");
    } else if (auto lo = OptionValue(args, i, "--lon", missing)) {
      lon = Degrees(*lo);
      if (!lon || *lon < -180 || *lon > 180)
        return cli::UsageError(kName, "alerts: --lon wants degrees from -180 to 180");
    } else if (auto t = OptionValue(args, i, "--timeout", missing)) {
      const auto seconds = WholeSeconds(*t);
      if (!seconds) return cli::UsageError(kName, "alerts: --timeout wants whole seconds from 1 to 3600");
      timeout = *seconds;
    } else if (missing) {
      return cli::UsageError(kName, "alerts: " + args[i] + " needs a value");
    } else {
      return cli::UsageError(kName, "alerts: unexpected argument '" + args[i] + "'");
    }
  }
  if (lat.has_value() != lon.has_value()) return cli::UsageError(kName, "alerts: --lat and --lon go together");
  if (lat && station) return cli::UsageError(kName, "alerts: --station or --lat/--lon, not both");
  if (!lat) {
    if (!station) station = cli::UserSettings(kName).StationId;
    const std::string folder = DataFolder(cli::Files());
    const auto where = FindStationPosition(*station, folder);
    if (!where) {
      std::cerr << "skyticker-cli: alerts: station " << *station << " is not in " << folder << "/"
                << kReportingStationsFile << '\n';
      return 1;
    }
    lat = where->latitude;
    lon = where->longitude;
  }

  const std::vector<std::string> templates = Templates(endpoints.alerts);
  if (templates.empty()) {
    std::cerr << "skyticker-cli: alerts: no alerts source is configured (endpoint key alerts)\n";
    return 1;
  }

  cli::EnsureCoreApplication();
  UrlRead reader;
  cli::SetTransferTimeout(reader, timeout);
  UrlRead::Limits limits = reader.limits();
  limits.maxTextBytes = static_cast<qint64>(kMaxAlertsReplyBytes);
  reader.SetLimits(limits);
  const UrlRead::Headers headers = {
      {"User-Agent", QByteArray::fromStdString(AlertsUserAgent(ProgramVersion(), endpoints.alertsContact))},
      {"Accept", "application/geo+json"}};

  // The sources in order until one delivers a readable reply.
  std::vector<std::string> failures;
  for (size_t k = 0; k < templates.size(); ++k) {
    const auto url = FillAlertsTemplate(templates[k], *lat, *lon);
    if (!url) {
      failures.push_back("no URL for this position");
      continue;
    }
    std::optional<UrlReadResult> result;
    QObject::connect(&reader, &UrlRead::Completed, &reader,
                     [&](const QString&, const UrlReadResult& r) { result = r; });
    reader.Start(QString::fromStdString(*url), UrlRead::ResultKind::RawBytes,
                 QStringLiteral("alr-%1").arg(k), 0, headers);
    cli::RunEventLoopUntil(reader, [&] { return result.has_value(); }, timeout * 1000 + 1000);
    QObject::disconnect(&reader, &UrlRead::Completed, &reader, nullptr);
    if (!result) {
      failures.push_back("no reply from " + *url + " within " + std::to_string(timeout) + " seconds");
      continue;
    }
    if (!result->ok) {
      // The service answers a place it does not cover with a client error.
      const bool notCovered = result->httpStatus >= 400 && result->httpStatus < 500;
      failures.push_back((notCovered ? std::string(kNoAlertService) + ": " : std::string()) + "the read of " +
                         *url + " failed: " + result->error.toStdString());
      continue;
    }
    const AlertsReply reply =
        ReadAlerts(std::string_view(result->bytes.constData(), static_cast<size_t>(result->bytes.size())));
    if (reply.error) {
      failures.push_back("the reply of " + *url + ": " + *reply.error);
      continue;
    }
    if (reply.skipped > 0) {
      std::cerr << "skyticker-cli: alerts: " << reply.skipped
                << " alerts of the reply could not be read and are left out\n";
    }
    const std::vector<Alert> inForce = AlertsInForce(reply.alerts, QDateTime::currentSecsSinceEpoch());
    std::string out;
    for (const Alert& a : inForce) out += AlertCliLine(a) + '\n';
    if (inForce.empty()) out = "no alerts in force\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  std::cerr << "skyticker-cli: alerts: ";
  for (size_t i = 0; i < failures.size(); ++i) std::cerr << (i ? "; " : "") << failures[i];
  std::cerr << '\n';
  return 1;
}

cli::CommandRegistration reg(kName, kUsage, kHelp, RunAlerts);

}  // namespace
