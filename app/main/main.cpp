// The desktop program: endpoint options, the network components, the settings and
// guidance stores, and the main window, all living as long as the process.
#include <QApplication>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "config/program_options.h"
#include "app/qt/app_icon.h"
#include "app/qt/frmmain.h"
#include "app/qt/single_instance.h"
#include "app/qt/tray_shell.h"
#include "config/settings.h"
#include "demo/qt/demo_server.h"
#include "forecast/mos.h"
#include "net/qt/ucdl.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"

namespace {

const char* const kUsage =
    "usage: skyticker [--demo] [--read-timeout SECONDS] [--endpoints FILE] [--endpoint KEY=VALUE]...\n"
    "  Runs from the current directory, which holds skyticker2.ini, the station files\n"
    "  and Graphics/.  Endpoints come from the built-in defaults, then\n"
    "  skyticker-endpoints.ini in the current directory, then these options.\n"
    "  --demo              fetch everything from a sample-data server started inside\n"
    "                      the program on 127.0.0.1 (no network needed; radar pictures\n"
    "                      from demo/ in the current directory); skyticker-endpoints.ini\n"
    "                      is not read, the endpoint options still apply on top\n"
    "  --read-timeout SECONDS  a web or time-server read that takes longer fails\n"
    "                      (default 60)\n";

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes the Qt options out of argv
  // The names the desktop entry and the tray know the program by.  The display
  // name follows the application name; set on its own it would be appended to
  // every window title.
  QApplication::setApplicationName(QStringLiteral("SkyTicker"));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  // The window hides in the tray and small windows come and go: only File, Exit ends.
  QApplication::setQuitOnLastWindowClosed(false);
  SetApplicationIcon();  // every window and the tray entry before the first observation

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

  // A copy that already runs is asked for its window before this one starts
  // anything (servers, windows, requests).
  SingleInstance instance;
  if (instance.RefuseSecondInstance()) return 0;

  // The demo only replaces where the data comes from; everything below is the same.
  std::unique_ptr<DemoServer> demo;
  Endpoints endpoints;
  std::optional<std::string> error;
  if (options.demo) {
    demo = std::make_unique<DemoServer>(QStringLiteral("demo"));
    if (!demo->Start()) {
      std::cerr << "skyticker: the demo server cannot listen on 127.0.0.1\n";
      return 1;
    }
    endpoints = demo->endpoints();
    error = ApplyEndpointOptions(endpoints, args);
  } else {
    error = ConfigureEndpoints(endpoints, args);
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
  frmMain window(MainContext{settings, endpoints, reader, dl, clock, mos, ".", {}});

  // The tray, the small windows and the single-instance rule.
  TrayShellContext trayContext;
  trayContext.window = &window;
  trayContext.settings = &settings;
  trayContext.saveSettings = [&window] { window.SaveSettingsNow(); };
  trayContext.forceNistUpdate = [&clock] { clock.ForceNistUpdate(); };
  trayContext.updateNow = [&window] { window.mnuToolsUpdate->trigger(); };
  trayContext.exitProgram = [&window] { window.mnuFile_Exit->trigger(); };
  trayContext.maker = endpoints.maker;
  trayContext.instance = &instance;
  TrayShell tray(std::move(trayContext));
  window.SetHooks(tray.Hooks());

  if (!window.Startup()) return 0;
  return app.exec();
}
