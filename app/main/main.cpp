// The desktop program: endpoint options, the network components, the settings and
// guidance stores, and the main window, all living as long as the process.
#include <QApplication>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "config/file_locations.h"
#include "config/program_options.h"
#include "app/qt/app_icon.h"
#include "app/qt/frmmain.h"
#include "app/qt/single_instance.h"
#include "app/qt/small_windows.h"
#include "app/qt/tray_shell.h"
#include "config/settings.h"
#include "alerts/qt/alerts_room.h"
#include "demo/qt/demo_server.h"
#include "forecast/mos.h"
#include "net/qt/ucdl.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"

namespace {

const char* const kUsage =
    "usage: skyticker [--demo] [--read-timeout SECONDS] [--endpoints FILE] [--endpoint KEY=VALUE]...\n"
    "       skyticker --help | --version\n"
    "  Data (station files, pictures, map) come from <program folder>/../share/skyticker,\n"
    "  or $SKYTICKER_DATA_DIR.  Settings are kept in $XDG_CONFIG_HOME/skyticker/skyticker2.ini\n"
    "  (~/.config/skyticker/), or in skyticker2.ini of the current directory when one is\n"
    "  there.  Endpoints come from the built-in defaults, then skyticker/skyticker-endpoints.ini\n"
    "  in $XDG_CONFIG_DIRS and $XDG_CONFIG_HOME, then skyticker-endpoints.ini in the current\n"
    "  directory, then these options.\n"
    "  --demo              fetch everything from a sample-data server started inside\n"
    "                      the program on 127.0.0.1 (no network needed); the endpoint\n"
    "                      files are not read, the endpoint options still apply on top\n"
    "  --read-timeout SECONDS  a web or time-server read that takes longer fails\n"
    "                      (default 60)\n"
    "  --version           print the version\n";

// Help, the version and a wrong option are answered before the toolkit needs a
// display.  The exit code when the program should end here.
std::optional<int> AnswerWithoutDisplay(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ProgramOptions options;
  if (auto error = TakeProgramOptions(args, options)) {
    std::cerr << "skyticker: " << *error << "\n" << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  if (options.version) {
    std::cout << "skyticker " << ProgramVersion() << "\n";
    return 0;
  }
  Endpoints scratch;
  if (auto error = ApplyEndpointOptions(scratch, args)) {
    std::cerr << "skyticker: " << *error << "\n" << kUsage;
    return 2;
  }
  TakeToolkitOptions(args);
  if (!args.empty()) {
    std::cerr << "skyticker: unknown option " << args.front() << "\n" << kUsage;
    return 2;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> code = AnswerWithoutDisplay(argc, argv)) return *code;
  QApplication app(argc, argv);  // takes the Qt options out of argv
  // The names the desktop entry and the tray know the program by.  The display
  // name follows the application name; set on its own it would be appended to
  // every window title.
  QApplication::setApplicationName(QStringLiteral("SkyTicker"));
  QApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion()));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  // The window hides in the tray and small windows come and go: only File, Exit ends.
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<std::string> args(argv + 1, argv + argc);
  ProgramOptions options;
  if (auto error = TakeProgramOptions(args, options)) {
    std::cerr << "skyticker: " << *error << "\n" << kUsage;
    return 2;
  }
  const FileEnvironment files =
      FileEnvironmentFromProcess(QCoreApplication::applicationFilePath().toStdString());
  const std::string dataFolder = DataFolder(files);

  // A copy that already runs is asked for its window before this one starts
  // anything (servers, windows, requests).
  SingleInstance instance;
  if (instance.RefuseSecondInstance()) return 0;

  // The demo only replaces where the data comes from; everything below is the same.
  std::unique_ptr<DemoServer> demo;
  Endpoints endpoints;
  std::optional<std::string> error;
  if (options.demo) {
    demo = std::make_unique<DemoServer>(QString::fromStdString(dataFolder + "/demo"));
    if (!demo->Start()) {
      std::cerr << "skyticker: the demo server cannot listen on 127.0.0.1\n";
      return 1;
    }
    endpoints = demo->endpoints();
    demo->SetServeAlerts(true);
    error = ApplyEndpointOptions(endpoints, args);
  } else {
    error = ConfigureEndpoints(endpoints, args, EndpointFiles(files));
  }
  if (error) {
    std::cerr << "skyticker: " << *error << "\n" << kUsage;
    return 2;
  }
  if (!args.empty()) {
    std::cerr << "skyticker: unknown option " << args.front() << "\n" << kUsage;
    return 2;
  }
  if (demo) {
    std::cout << "skyticker: demo data at http://127.0.0.1:" << demo->httpPort()
              << ", time at 127.0.0.1:" << demo->daytimePort() << std::endl;
  }

  // The splash is the first window, and it goes up before the rest is made (the main
  // window and its menus, the tray, the network reads): nothing it does not need
  // runs before it.  The main window's start-up then waits for it as before.
  frmSplash splash(nullptr, QString::fromStdString(dataFolder));
  splash.setWindowModality(Qt::ApplicationModal);
  splash.show();
  SetApplicationIcon();  // every later window and the tray entry

  UrlRead reader;
  if (options.readTimeoutSeconds > 0) {
    UrlRead::Limits limits = reader.limits();
    limits.transferTimeoutMs = options.readTimeoutSeconds * 1000;
    reader.SetLimits(limits);
  }
  ucDL dl(reader, endpoints);
  ucGetNistTime clock(reader, endpoints);
  Settings settings;
  MosGuidance mos;
  frmMain window(MainContext{settings, endpoints, reader, dl, clock, mos, dataFolder, {}});
  window.SetConfigFiles(
      {SettingsFileLocation(files).path, AutostartFilePath(files), files.executablePath,
       CacheFolder(files)});

  // The tray, the small windows and the single-instance rule.
  TrayShellContext trayContext;
  trayContext.window = &window;
  trayContext.settings = &settings;
  trayContext.saveSettings = [&window] { window.SaveSettingsNow(); };
  trayContext.forceNistUpdate = [&clock] { clock.ForceNistUpdate(); };
  trayContext.updateNow = [&window] { window.mnuToolsUpdate->trigger(); };
  trayContext.exitProgram = [&window] { window.mnuFile_Exit->trigger(); };
  trayContext.maker = endpoints.maker;
  trayContext.dataFolder = QString::fromStdString(dataFolder);
  trayContext.instance = &instance;
  trayContext.splash = &splash;
  TrayShell tray(std::move(trayContext));
  window.SetHooks(tray.Hooks());
  tray.balloonClicked = [&window] { window.alertsRoom()->ShowAlertsWindow(); };

  if (!window.Startup()) return 0;
  return app.exec();
}
