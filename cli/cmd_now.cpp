// skyticker-cli now: one fetch of the observation and the guidance through the real
// downloader and the configured endpoints, printed as the main window would show it.
#include <QString>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "config/program_options.h"
#include "config/settings.h"
#include "cli/command.h"
#include "cli/history_file.h"
#include "cli/net_common.h"
#include "decode/observation.h"
#include "decode/text_rules.h"
#include "display/panel.h"
#include "forecast/mos.h"
#include "net/extract.h"
#include "net/qt/ucdl.h"
#include "net/qt/url_read.h"

namespace {

constexpr const char* kName = "now";
constexpr const char* kUsage =
    "now [--station ID] [--mos ID] [--units English|Metric] [--timeout SECONDS] "
    "[--endpoints FILE] [--endpoint KEY=VALUE]...";

constexpr const char* kHelp =
    "Fetches the latest observation and the guidance bulletin once, through the\n"
    "configured endpoints, and prints what the main window would show.  The station,\n"
    "guidance station, units, name and position come from the program's settings file\n"
    "when it exists (it is only read), else KBIS / Bismarck.  Endpoints as for time.\n"
    "--station ID also takes the guidance of ID unless --mos names another one\n"
    "(--mos ++++ skips the guidance).  Waits at most --timeout seconds (default 30).\n"
    "Exit 1 with a message when nothing arrives in time.\n";

// One part (observation or guidance) read over its list of URLs, in list order.
struct Arrival {
  std::vector<std::string> urls;
  std::vector<std::string> failures;  // why each finished try did not deliver
  bool finished = false;              // delivered, or every URL tried
  std::optional<std::string> text;
};

// Why a try did not deliver, in words.
std::string Reason(const UrlReadResult& r, const std::string& url) {
  if (!r.ok) return "the read of " + url + " failed: " + r.error.toStdString();
  return "the reply of " + url + " did not hold what was looked for";
}

// Why a part did not arrive: each URL tried, the one still outstanding last.
std::string Reason(const Arrival& a, int timeout) {
  std::string out;
  for (const std::string& f : a.failures) out += (out.empty() ? "" : "; ") + f;
  if (!a.finished && a.failures.size() < a.urls.size()) {
    out += (out.empty() ? "" : "; ") + std::string("no reply from ") + a.urls[a.failures.size()] +
           " within " + std::to_string(timeout) + " seconds";
  }
  if (out.empty()) out = "no source is configured";
  return out;
}

std::string TrimEnd(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

void Line(std::string& out, const std::string& label, const std::string& value) {
  out += label;
  out += ": ";
  out += value;
  out += '\n';
}

int RunNow(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  Endpoints endpoints;
  if (auto err = ConfigureEndpoints(endpoints, args, EndpointFiles(cli::Files())))
    return cli::UsageError(kName, "now: " + *err);

  Settings settings = cli::UserSettings("now");

  int timeout = 30;
  std::optional<std::string> station, mos;
  for (size_t i = 0; i < args.size(); ++i) {
    bool missing = false;
    if (auto v = OptionValue(args, i, "--station", missing)) {
      station = *v;
    } else if (auto m = OptionValue(args, i, "--mos", missing)) {
      mos = *m;
    } else if (auto u = OptionValue(args, i, "--units", missing)) {
      if (*u != "English" && *u != "Metric") {
        return cli::UsageError(kName, "now: --units is English or Metric");
      }
      settings.UnitSystem = *u;
    } else if (auto t = OptionValue(args, i, "--timeout", missing)) {
      const auto seconds = WholeSeconds(*t);
      if (!seconds) return cli::UsageError(kName, "now: --timeout wants whole seconds from 1 to 3600");
      timeout = *seconds;
    } else if (missing) {
      return cli::UsageError(kName, "now: " + args[i] + " needs a value");
    } else {
      return cli::UsageError(kName, "now: unexpected argument '" + args[i] + "'");
    }
  }
  if (station) {
    const std::string upper = UpperAscii(*station);
    settings.StationId = upper;
    settings.MosStationId = upper;
    settings.StationName = upper;  // the name of a station given by hand is not known
  }
  if (mos) settings.MosStationId = *mos;

  cli::EnsureCoreApplication();
  UrlRead reader;
  cli::SetTransferTimeout(reader, timeout);
  ucDL dl(reader, endpoints);

  Arrival obs, gfs;
  obs.urls = ObservationUrls(endpoints, UpperAscii(settings.StationId));
  gfs.urls = GuidanceUrls(endpoints, UpperAscii(settings.MosStationId));
  QObject::connect(&dl, &ucDL::GotObsData, [&](const std::string& t) { obs.text = t; });
  QObject::connect(&dl, &ucDL::GotGFSData, [&](const std::string& t) { gfs.text = t; });
  // Connected after the downloader's own handler, so it sees what that one raised and
  // whether it went on with the next URL of the list (a fresh downloader tries them in
  // list order).
  QObject::connect(&reader, &UrlRead::Completed, [&](const QString& tag, const UrlReadResult& r) {
    const QByteArray bytes = tag.toLatin1();
    const auto kind = ReadTagKind(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!kind) return;
    const bool isObs = *kind == DeliveryKind::Observation;
    Arrival& a = isObs ? obs : gfs;
    const QString& pending = isObs ? dl.PendingObsTag() : dl.PendingGfsTag();
    if (a.text) {
      a.finished = true;
      return;
    }
    if (a.failures.size() < a.urls.size()) a.failures.push_back(Reason(r, a.urls[a.failures.size()]));
    a.finished = pending.isEmpty() || pending == tag;  // no further try started
  });

  dl.GetObs(settings.StationId);
  dl.GetGFS(settings.MosStationId);
  const bool wantGuidance = settings.MosStationId != kNoSite;
  if (obs.urls.empty()) obs.finished = true;
  if (gfs.urls.empty() || !wantGuidance) gfs.finished = true;
  // Each try has the whole time-out: the wait is bounded by the longer list.
  const size_t tries = std::max<size_t>({1, obs.urls.size(), wantGuidance ? gfs.urls.size() : 0});
  cli::RunEventLoopUntil(reader, [&] { return obs.finished && gfs.finished; },
                         timeout * 1000 * static_cast<int>(tries) + 1000);

  MosGuidance guidance;
  if (gfs.text && !gfs.text->empty()) MOS_Load(guidance, *gfs.text);

  if (!obs.text && !gfs.text) {
    std::cerr << "skyticker-cli: now: nothing arrived for " << settings.StationId << ": "
              << Reason(obs, timeout);
    if (wantGuidance) std::cerr << "; guidance: " << Reason(gfs, timeout);
    std::cerr << '\n';
    return 1;
  }

  std::string out;
  Line(out, "Station", settings.StationId + (settings.StationName != settings.StationId
                                                 ? " (" + settings.StationName + ")"
                                                 : std::string()));
  if (obs.text) {
    cli::KeepInHistory(kName, *obs.text);
    Line(out, "Observation", TrimEnd(*obs.text));
    PanelInputs in = PanelInputsFor(MTR_Decode(*obs.text), guidance, settings);
    in.localTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toStdString();
    const PanelModel p = BuildPanel(in);
    Line(out, p.units.lblTemp, p.lblTempOut);
    Line(out, p.units.lblDP, p.lblDPOut);
    Line(out, p.units.lblVis, p.lblVisOut);
    Line(out, p.units.lblPress, p.lblPressOut);
    Line(out, p.units.lblCig, p.lblCigOut);
    Line(out, "Wind", p.wind.text);
    if (p.wind.gustText) Line(out, "Gusts", *p.wind.gustText);
    Line(out, "Sky", p.skyTip);
    out += p.wxTip;  // already reads "Weather: ..." or "No significant weather"
    out += '\n';
    Line(out, "Forecast high", p.lblFcstHighOut);
    Line(out, "Forecast low", p.lblFcstLowOut);
    Line(out, "Report", p.mnuValid);
  } else {
    std::cerr << "skyticker-cli: now: no observation: " << Reason(obs, timeout) << '\n';
    Line(out, "Forecast high", MOS_High(guidance));
    Line(out, "Forecast low", MOS_Low(guidance));
  }
  if (wantGuidance && !gfs.text) {
    std::cerr << "skyticker-cli: now: no guidance for " << settings.MosStationId << ": "
              << Reason(gfs, timeout) << '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

cli::CommandRegistration reg(kName, kUsage, kHelp, RunNow);

}  // namespace
