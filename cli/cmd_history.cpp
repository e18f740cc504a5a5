// skyticker-cli history: the stored reports of a station, newest first; --import stores
// reports given one a line; --plot draws the History window's picture.
#include <QDateTime>
#include <QImage>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/history_file.h"
#include "cli/inputs.h"
#include "cli/net_common.h"
#include "forecast/guidance_hours.h"
#include "forecast/qt/frmforecast.h"
#include "decode/text_rules.h"
#include "net/utc_time.h"
#include "history/qt/frmhistory.h"
#include "history/qt/history_store.h"
#include "history/stored_observation.h"
#include "net/qt/url_read.h"

namespace cli {

QString HistoryPath(const std::string& dbOption) {
  if (!dbOption.empty()) return QString::fromStdString(dbOption);
  const auto env = [](const char* name) -> std::optional<std::string> {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
  };
  return QString::fromStdString(HistoryFilePath(env("XDG_DATA_HOME"), env("HOME")));
}

std::unique_ptr<QGuiApplication> PictureApplication() {
  if (QCoreApplication::instance()) return nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "skyticker-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

int WriteMeteogram(const std::string& bulletin, const std::string& pngFile, bool metric) {
  const std::unique_ptr<QGuiApplication> app = PictureApplication();
  const GuidanceRead read = ReadGuidanceHours(bulletin);
  const QImage image = RenderMeteogram(bulletin, metric);
  if (!image.save(QString::fromStdString(pngFile), "PNG")) {
    std::cerr << "skyticker-cli: guidance: cannot write " << pngFile << '\n';
    return 1;
  }
  if (!read.columns) {
    std::cerr << "skyticker-cli: guidance: " << read.error << " (the picture says so)\n";
    return 1;
  }
  return 0;
}

void KeepInHistory(const std::string& command, const std::string& report) {
  const std::optional<StoredObservation> row =
      MakeStoredObservation(report, QDateTime::currentSecsSinceEpoch());
  if (!row) return;
  HistoryStore store(HistoryPath({}), 2000);
  if (!store.Store({*row}).ok)
    std::cerr << "skyticker-cli: " << command << ": history not saved: " << store.error().toStdString() << '\n';
}

}  // namespace cli

namespace {

constexpr const char* kName = "history";
constexpr const char* kUsage =
    "history [--station ID] [--hours N] [--db FILE] | history --import FILE|- [--db FILE] | "
    "history --plot FILE.png [--station ID] [--hours N] [--units English|Metric] [--db FILE]";
constexpr const char* kHelp =
    "Prints the stored reports of the station (the settings' station unless --station),\n"
    "newest first, one a line: the UTC report time (YYYY-MM-DDTHH:MMZ) and the report.\n"
    "--hours N keeps the last N hours before now.\n"
    "--import stores the reports of FILE (or standard input), one a line, a METAR or\n"
    "SPECI word allowed, each for the station it names, and prints how many were new.\n"
    "--plot draws the History window's picture (24 hours unless --hours) into FILE.png.\n"
    "--db FILE reads and writes that database instead of the user's history.\n";

std::optional<int> WholeHours(const std::string& text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > kHistoryDays * 24) return std::nullopt;
  return v;
}

int RunHistory(const std::vector<std::string>& args) {
  std::optional<std::string> station, importFile, plotFile, units, db;
  std::optional<int> hours;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "--station") {
      if (!value(station)) return cli::UsageError(kName, "history: --station needs an identifier");
    } else if (a == "--import") {
      if (!value(importFile)) return cli::UsageError(kName, "history: --import needs FILE or -");
    } else if (a == "--plot") {
      if (!value(plotFile)) return cli::UsageError(kName, "history: --plot needs FILE.png");
    } else if (a == "--units") {
      if (!value(units) || (*units != "English" && *units != "Metric"))
        return cli::UsageError(kName, "history: --units is English or Metric");
    } else if (a == "--db") {
      if (!value(db)) return cli::UsageError(kName, "history: --db needs FILE");
    } else if (a == "--hours") {
      std::optional<std::string> text;
      if (!value(text) || !(hours = WholeHours(*text)))
        return cli::UsageError(kName, "history: --hours wants whole hours from 1 to 9600");
    } else {
      return cli::UsageError(kName, "history: unexpected argument '" + a + "'");
    }
  }
  if (importFile && (plotFile || station || hours))
    return cli::UsageError(kName, "history: --import takes no --station, --hours or --plot");

  const std::unique_ptr<QGuiApplication> app = plotFile ? cli::PictureApplication() : nullptr;
  if (!plotFile) cli::EnsureCoreApplication();
  const int64_t now = QDateTime::currentSecsSinceEpoch();
  HistoryStore store(cli::HistoryPath(db.value_or("")), 5000);

  if (importFile) {
    const std::optional<std::string> text = cli::ReadFileOrStdin(*importFile);
    if (!text) {
      std::cerr << "skyticker-cli: history: cannot read " << *importFile << '\n';
      return 1;
    }
    std::vector<StoredObservation> rows;
    int skipped = 0;
    for (const std::string& line : ReportLines(*text)) {
      if (std::optional<StoredObservation> row = MakeStoredObservation(line, now)) rows.push_back(std::move(*row));
      else ++skipped;
    }
    const HistoryStore::Written w = store.Store(rows);
    if (!w.ok) {
      std::cerr << "skyticker-cli: history: " << store.error().toStdString() << '\n';
      return 1;
    }
    store.Prune(now);  // as the program does once a day
    if (skipped > 0)
      std::cerr << "skyticker-cli: history: " << skipped
                << " line(s) without a station and report time (or older than "
                << kHistoryDays << " days) were skipped\n";
    std::printf("%d\n", w.added);
    return 0;
  }

  const Settings settings = cli::UserSettings(kName);
  const std::string id = UpperAscii(station.value_or(settings.StationId));
  const int64_t from = hours ? now - int64_t{*hours} * 3600 : 0;
  const std::vector<StoredObservation> rows = store.Rows(id, from, now + kClockSlackSeconds);
  if (!store.error().isEmpty()) {
    std::cerr << "skyticker-cli: history: " << store.error().toStdString() << '\n';
    return 1;
  }
  if (plotFile) {
    const QImage image = RenderHistory(id, rows, now, hours.value_or(24),
                                       units.value_or(settings.UnitSystem) == "Metric");
    if (!image.save(QString::fromStdString(*plotFile), "PNG")) {
      std::cerr << "skyticker-cli: history: cannot write " << *plotFile << '\n';
      return 1;
    }
    return 0;
  }
  std::string out;
  for (const StoredObservation& r : rows) out += utc::IsoMinute(r.time) + " " + r.report + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

cli::CommandRegistration reg(kName, kUsage, kHelp, RunHistory);

}  // namespace
