// skyticker-cli radar: fetches one radar product through the radar window's own
// control and writes the picture it would show.
#include <QApplication>
#include <QImage>
#include <QString>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/net_common.h"
#include "config/endpoints.h"
#include "config/program_options.h"
#include "config/settings.h"
#include "decode/text_rules.h"
#include "geo/basemap.h"
#include "net/qt/url_read.h"
#include "radar/qt/ucradar.h"
#include "radar/radar.h"

namespace {

constexpr const char* kName = "radar";
constexpr const char* kUsage =
    "radar [--site ID] [--product N] [--out FILE.png] [--frames N] [--timeout SECONDS] "
    "[--endpoints FILE] [--endpoint KEY=VALUE]...";

constexpr const char* kHelp =
    "Fetches radar product N (0 to 5, default 0, in the order of the radar window's\n"
    "options) of radar site ID once and writes the picture the radar window would show\n"
    "to FILE.png (default radar.png), as a 620 x 620 PNG.  The site defaults to the\n"
    "one in skyticker2.ini in the current directory (only read), else kbis; sites are\n"
    "named as in radar-out.stn (lower case), which is read from the current directory,\n"
    "and so is basemap.dat.  Waits at most --timeout seconds (default 30).  Exit 0 when\n"
    "the picture holds what the server sent; exit 1 with the reason when it shows a\n"
    "message instead (the picture is written all the same).  --frames N (1 to 10)\n"
    "writes the N latest pictures of the loop the radar window plays, each asked for\n"
    "with its time, as FILE-01.png ... FILE-NN.png (oldest first), one line each; a\n"
    "service that lists no times gives the one picture as FILE-01.png.\n";

// Widgets need an application object; the command never opens a window, so it draws
// offscreen unless told otherwise.  It lives until the command ends, after everything
// the command made with it.
std::unique_ptr<QApplication> WidgetApplication() {
  if (QCoreApplication::instance()) return nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "skyticker-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

int RunRadar(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  Endpoints endpoints;
  if (auto err = ConfigureEndpoints(endpoints, args, EndpointFiles(cli::Files())))
    return cli::UsageError(kName, "radar: " + *err);
  Settings settings = cli::UserSettings("radar");
  int product = 0;
  int timeout = 30;
  int frames = 0;  // 0: the one picture, as FILE
  std::string out = "radar.png";
  for (size_t i = 0; i < args.size(); ++i) {
    bool missing = false;
    if (auto v = OptionValue(args, i, "--site", missing)) {
      if (v->empty()) return cli::UsageError(kName, "radar: --site needs a radar site");
      settings.RadarSiteId = *v == kNoSite ? *v : LowerAscii(*v);
    } else if (auto p = OptionValue(args, i, "--product", missing)) {
      if (p->size() != 1 || (*p)[0] < '0' || (*p)[0] > '5') {
        return cli::UsageError(kName, "radar: --product is a number from 0 to 5");
      }
      product = (*p)[0] - '0';
    } else if (auto o = OptionValue(args, i, "--out", missing)) {
      if (o->empty()) return cli::UsageError(kName, "radar: --out needs a file name");
      out = *o;
    } else if (auto f = OptionValue(args, i, "--frames", missing)) {
      const auto n = WholeSeconds(*f);
      if (!n || *n > 10) return cli::UsageError(kName, "radar: --frames is a number from 1 to 10");
      frames = *n;
    } else if (auto t = OptionValue(args, i, "--timeout", missing)) {
      const auto seconds = WholeSeconds(*t);
      if (!seconds) return cli::UsageError(kName, "radar: --timeout wants whole seconds from 1 to 3600");
      timeout = *seconds;
    } else if (missing) {
      return cli::UsageError(kName, "radar: " + args[i] + " needs a value");
    } else {
      return cli::UsageError(kName, "radar: unexpected argument '" + args[i] + "'");
    }
  }

  const std::unique_ptr<QApplication> app = WidgetApplication();
  UrlRead reader;
  cli::SetTransferTimeout(reader, timeout);
  const std::string folder = DataFolder(cli::Files());
  ucRadar radar(settings, endpoints, reader, nullptr, folder);
  // The loop's frames are read only when asked for.
  radar.SetLoopLength(frames);
  std::string mapError;
  if (!SharedBaseMap(folder, &mapError)) {
    std::cerr << "skyticker-cli: radar: " << mapError << "; composed pictures show no map\n";
  }
  radar.RefreshNow(static_cast<int16_t>(product));
  // The picture and, for a map layer, the capabilities that tell its time (and the loop).
  cli::RunEventLoopUntil(
      reader, [&] { return !radar.waiting() && reader.Outstanding() == 0; }, timeout * 1000 + 1000);

  // FILE.png -> FILE-01.png ...
  std::string stem = out;
  if (frames > 0 && stem.size() > 4 && LowerAscii(stem.substr(stem.size() - 4)) == ".png") stem.resize(stem.size() - 4);
  auto frameFile = [&](int n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%02d", n);
    return stem + number + ".png";
  };
  const std::string first = frames > 0 ? frameFile(1) : out;
  if (!radar.canvas().save(QString::fromStdString(first), "PNG")) {
    std::cerr << "skyticker-cli: radar: cannot write " << first << '\n';
    return 1;
  }
  const std::string what = std::string(RadarProducts()[product].caption) + ", " + settings.RadarSiteId;
  if (radar.waiting()) {
    std::cerr << "skyticker-cli: radar: no reply from the radar server within " << timeout
              << " seconds; " << first << " shows the wait text (" << what << ")\n";
    return 1;
  }
  if (!radar.showsPicture()) {
    std::cerr << "skyticker-cli: radar: " << first << " shows \""
              << radar.printedLines().join(" ").trimmed().toStdString() << "\" (" << what << ")\n";
    return 1;
  }
  const auto& loop = radar.loopFrames();
  if (frames > 1 && loop.size() >= 2) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const std::string file = frameFile(static_cast<int>(i) + 1);
      if (!loop[i].picture.save(QString::fromStdString(file), "PNG")) {
        std::cerr << "skyticker-cli: radar: cannot write " << file << '\n';
        return 1;
      }
      std::cout << file << ": " << what << ", " << loop[i].imageTime.toStdString() << '\n';
    }
    return 0;
  }
  std::cout << first << ": " << what;
  if (!radar.imageTime().isEmpty()) std::cout << ", " << radar.imageTime().toStdString();
  std::cout << '\n';
  return 0;
}

cli::CommandRegistration reg(kName, kUsage, kHelp, RunRadar);

}  // namespace
