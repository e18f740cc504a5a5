// skyticker-cli check: one read of every configured source (each observation, guidance
// and radar template, the seven time servers), all at once,
// and one line per source saying what it gave.
#include <QDateTime>
#include <QString>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/net_common.h"
#include "config/endpoints.h"
#include "config/program_options.h"
#include "config/settings.h"
#include "decode/text_rules.h"
#include "display/read_status.h"
#include "net/extract.h"
#include "net/qt/completed_read.h"
#include "net/qt/url_read.h"
#include "radar/qt/ucradar.h"
#include "radar/radar.h"
#include "stations/stations.h"

namespace {

constexpr const char* kName = "check";
constexpr const char* kUsage =
    "check [--station ID] [--timeout SECONDS] [--endpoints FILE] [--endpoint KEY=VALUE]...";

constexpr const char* kHelp =
    "Tries every configured source once, all at the same time: each observation and\n"
    "guidance template for the station and its guidance station, each template of\n"
    "radar products 0 to 5 for its radar site and each of the seven time servers.\n"
    "Prints one line per source: the endpoint key, the URL, then either \"ok\" with the\n"
    "bytes, the milliseconds and what it found, or \"failed:\" and why.  The station,\n"
    "guidance station and radar site come from skyticker2.ini in the current directory\n"
    "when it exists (else KBIS); --station ID takes the guidance station and radar site\n"
    "of ID from the station files in the current directory when they are there.  After\n"
    "the templates of a radar product of map layers, a line \"radarN layer NAME: ...\"\n"
    "names the layer the radar window asks for: the first candidate its service's\n"
    "capabilities list (\"-\" when none is).  Each\n"
    "read may take --timeout seconds (default 15).  Exit 0 when an observation and a\n"
    "time were obtained, 1 otherwise.\n";

struct Source {
  SourceKind kind;
  std::string key;
  std::string url;
  QString tag;
  std::string skipped;  // not read, and why
  std::optional<ReadOutcome> outcome;
};

std::string UtcMinute() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm")).toStdString();
}

ReadOutcome OutcomeOf(const Source& s, const UrlReadResult& r) {
  return OutcomeOfRead(CompletedReadOf(s.kind, s.key, s.url, s.tag.toStdString(), r, UtcMinute()));
}

// A map layer is asked for the box the radar window would show; nullopt when the
// site's place is unknown.
std::optional<RadarFrame> CheckRadarFrame(int index, const std::string& site, const std::string& folder) {
  const auto position = FindRadarSitePosition(site, folder);
  if (!position) return std::nullopt;
  return FrameFor(index, GeoPoint{position->latitude, position->longitude}, ucRadar::kPictureSize,
                  ucRadar::kPictureSize);
}

int RunCheck(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  Endpoints endpoints;
  if (auto err = ConfigureEndpoints(endpoints, args, EndpointFiles(cli::Files())))
    return cli::UsageError(kName, "check: " + *err);

  Settings settings = cli::UserSettings("check");

  int timeout = 15;
  std::optional<std::string> stationArg;
  for (size_t i = 0; i < args.size(); ++i) {
    bool missing = false;
    if (auto v = OptionValue(args, i, "--station", missing)) {
      stationArg = *v;
    } else if (auto t = OptionValue(args, i, "--timeout", missing)) {
      const auto seconds = WholeSeconds(*t);
      if (!seconds) return cli::UsageError(kName, "check: --timeout wants whole seconds from 1 to 3600");
      timeout = *seconds;
    } else if (missing) {
      return cli::UsageError(kName, "check: " + args[i] + " needs a value");
    } else {
      return cli::UsageError(kName, "check: unexpected argument '" + args[i] + "'");
    }
  }

  const std::string folder = DataFolder(cli::Files());
  std::string station = UpperAscii(settings.StationId);
  std::string mos = UpperAscii(settings.MosStationId);
  std::string radarSite = settings.RadarSiteId;
  bool siteUnknown = false;  // looked up without the station files to look in
  if (stationArg && UpperAscii(*stationArg) != station) {
    station = UpperAscii(*stationArg);
    Settings probe = settings;
    probe.StationId = station;
    const bool stationFiles = std::filesystem::exists(folder + "/" + kMosStationsFile);
    mos = stationFiles ? FindMosStation(probe, folder) : station;
    radarSite = FindRadarSite(probe, folder);
    siteUnknown = !std::filesystem::exists(folder + "/" + kRadarSitesFile);
  }
  if (!IsUsableStation(station)) return cli::UsageError(kName, "check: not a station identifier");

  std::vector<Source> sources;
  int serial = 0;
  auto add = [&](SourceKind kind, std::string key, std::string url, std::string tag) {
    sources.push_back({kind, std::move(key), std::move(url),
                       QString::fromLatin1(tag + std::to_string(serial++)), {}, {}});
  };
  const std::string obsKey = !station.empty() && station.front() == 'K' ? "observation_file"
                                                                         : "observation_query";
  for (const std::string& url : ObservationUrls(endpoints, station)) {
    add(SourceKind::Observation, obsKey, url, "obs-" + station);
  }
  if (mos == kNoSite) {
    sources.push_back({SourceKind::Guidance, "guidance", "-", {}, "no guidance station near " + station, {}});
  } else {
    for (const std::string& url : GuidanceUrls(endpoints, mos)) {
      add(SourceKind::Guidance, "guidance", url, "gfs-" + mos);
    }
  }
  // The layer each radar product would ask for, from its service's capabilities.
  struct Candidate {
    std::string layer, capabilitiesUrl;
  };
  struct Capabilities {
    QString tag;
    bool done = false;
    std::optional<std::string> doc;  // nullopt: not read
    std::string error;
  };
  std::map<std::string, std::vector<Candidate>> candidates;
  std::map<std::string, Capabilities> capabilities;
  for (int i = 0; i < kRadarProductCount; ++i) {
    const std::string key = "radar" + std::to_string(i);
    if (radarSite.empty() || radarSite == kNoSite) {
      sources.push_back({SourceKind::Radar, key, "-", {},
                         !siteUnknown ? "no radar site near " + station
                               : "radar site of " + station + " unknown (no " + folder + "/" +
                                     kRadarSitesFile + ")",
                         {}});
      continue;
    }
    const std::vector<std::string> templates = RadarTemplates(endpoints, i);
    if (templates.empty()) {
      sources.push_back({SourceKind::Radar, key, "-", {}, "not served by the configured radar server", {}});
      continue;
    }
    const std::optional<RadarFrame> frame = CheckRadarFrame(i, radarSite, folder);
    for (const std::string& tmpl : templates) {
      if (const auto url = RadarTemplateUrl(tmpl, i, radarSite, frame ? &*frame : nullptr)) {
        add(SourceKind::Radar, key, *url, "Radar");
        if (const auto query = IsLayerTemplate(tmpl) ? LayerTimeQueryFor(*url) : std::nullopt) {
          candidates[key].push_back({query->layer, query->url});
          capabilities.emplace(query->url, Capabilities{});
        }
      } else {
        sources.push_back({SourceKind::Radar, key, "-", {},
                           "radar site " + radarSite + " not in " + folder + "/" + kRadarSitesFile, {}});
      }
    }
  }
  for (size_t i = 0; i < endpoints.timeServers.size(); ++i) {
    const HostPort& hp = endpoints.timeServers[i];
    add(SourceKind::Time, "time" + std::to_string(i + 1), DaytimeUrl(hp.host, hp.port), "tim-");
  }

  cli::EnsureCoreApplication();
  UrlRead reader;
  cli::SetTransferTimeout(reader, timeout);
  int pending = 0;
  QObject::connect(&reader, &UrlRead::Completed, [&](const QString& tag, const UrlReadResult& r) {
    for (auto& [url, c] : capabilities) {
      if (c.tag != tag || c.done) continue;
      c.done = true;
      --pending;
      const std::string_view bytes(r.bytes.constData(), static_cast<size_t>(r.bytes.size()));
      if (r.ok && bytes.find("Capabilities") != std::string_view::npos) {
        c.doc = std::string(bytes);
      } else {
        c.error = r.ok ? "no capabilities document" : r.error.toStdString();
      }
    }
    for (Source& s : sources) {
      if (s.tag != tag || s.outcome) continue;
      s.outcome = OutcomeOf(s, r);
      --pending;
    }
  });
  for (const Source& s : sources) {
    if (!s.skipped.empty()) continue;
    ++pending;
    const bool picture = s.kind == SourceKind::Radar;
    reader.Start(QString::fromStdString(s.url),
                 picture ? UrlRead::ResultKind::Picture : UrlRead::ResultKind::RawBytes, s.tag);
  }
  for (auto& [url, c] : capabilities) {
    ++pending;
    c.tag = QString::fromLatin1("caps-" + std::to_string(serial++));
    reader.Start(QString::fromStdString(url), UrlRead::ResultKind::RawBytes, c.tag);
  }
  cli::RunEventLoopUntil(reader, [&] { return pending == 0; }, timeout * 1000 + 2000);

  // "radar0 layer kbis_bref_raw: the first of kbis_sr_bref, kbis_bref_raw, kbis_bref the service lists"
  auto layerLine = [&](const std::string& key) {
    const auto it = candidates.find(key);
    if (it == candidates.end()) return std::string();
    std::string names;
    for (const Candidate& c : it->second) names += (names.empty() ? "" : ", ") + c.layer;
    for (const Candidate& c : it->second) {
      const Capabilities& caps = capabilities[c.capabilitiesUrl];
      if (!caps.doc) {
        return key + " layer " + c.layer + ": capabilities not read (" +
               (caps.done ? caps.error : "no answer within " + std::to_string(timeout) + " s") +
               "); the candidates " + names + " are tried in order";
      }
      if (CapabilitiesListLayer(*caps.doc, c.layer)) {
        return key + " layer " + c.layer + ": the first of " + names + " the service lists";
      }
    }
    return key + " layer -: the service lists none of " + names;
  };

  bool observation = false, time = false;
  for (const Source& s : sources) {
    if (!s.skipped.empty()) {
      std::cout << s.key << " - not tried: " << s.skipped << '\n';
      continue;
    }
    ReadOutcome o;
    if (s.outcome) {
      o = *s.outcome;
    } else {
      o.key = s.key;
      o.url = s.url;
      o.failure = "no answer within " + std::to_string(timeout) + " s";
    }
    std::cout << CheckLine(o) << '\n';
    // After a radar product's last template, the layer it would ask for.
    const size_t index = static_cast<size_t>(&s - sources.data());
    if (s.kind == SourceKind::Radar && (index + 1 == sources.size() || sources[index + 1].key != s.key)) {
      if (const std::string line = layerLine(s.key); !line.empty()) std::cout << line << '\n';
    }
    if (o.ok && s.kind == SourceKind::Observation) observation = true;
    if (o.ok && s.kind == SourceKind::Time) time = true;
  }
  std::cout.flush();
  return observation && time ? 0 : 1;
}

cli::CommandRegistration reg(kName, kUsage, kHelp, RunCheck);

}  // namespace
