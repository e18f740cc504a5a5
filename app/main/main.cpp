// The desktop program: endpoint options, the network components, the settings and
// guidance stores, and the main window, all living as long as the process.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/endpoints.h"
#include "app/qt/frmmain.h"
#include "app/qt/tray_shell.h"
#include "app/settings.h"
#include "display/qt/design_font.h"
#include "forecast/mos.h"
#include "net/qt/ucdl.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"

namespace {

const char* const kUsage =
    "usage: skyticker [--endpoints FILE] [--endpoint KEY=VALUE]...\n"
    "  Runs from the current directory, which holds skyticker2.ini, the station files\n"
    "  and Graphics/.  Endpoints come from the built-in defaults, then\n"
    "  skyticker-endpoints.ini in the current directory, then these options.\n";

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes the Qt options out of argv
  // The window hides in the tray and small windows come and go: only File, Exit ends.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallDesignFontSubstitutions();

  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  Endpoints endpoints;
  if (auto error = ConfigureEndpoints(endpoints, args)) {
    std::cerr << "skyticker: " << *error << "\n" << kUsage;
    return 2;
  }
  if (!args.empty()) {
    std::cerr << "skyticker: unknown option " << args.front() << "\n" << kUsage;
    return 2;
  }

  UrlRead reader;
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
  trayContext.maker = endpoints.maker;
  TrayShell tray(std::move(trayContext));
  window.SetHooks(tray.Hooks());

  if (!window.Startup()) return 0;
  return app.exec();
}
