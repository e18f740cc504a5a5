// skyticker-demo-server: serves the offline demo's sample data on 127.0.0.1.
//   skyticker-demo-server [--http-port N] [--daytime-port N] [--pictures DIR] [--alerts]
//   (--alerts: the alerts path serves the demo's weather alert)
// DIR defaults to demo/ of the program's data folder.
// Prints "http PORT" and "daytime PORT" on standard output once listening, then reads
// commands from standard input, one a line: normal | fail | hang | garbage | refuse | quit,
// and answers each mode change with "mode NAME".  Every request is printed as a line
// "http MODE GET TARGET STATUS" or "daytime MODE".
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

#include "config/file_locations.h"
#include "demo/qt/demo_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  quint16 httpPort = 0, daytimePort = 0;
  bool alerts = false;
  QString pictures = QString::fromStdString(
      DataFolder(FileEnvironmentFromProcess(app.applicationFilePath().toStdString())) + "/demo");
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    bool ok = i + 1 < args.size();
    if (a == "--http-port" && ok) {
      httpPort = static_cast<quint16>(args[++i].toUInt(&ok));
    } else if (a == "--daytime-port" && ok) {
      daytimePort = static_cast<quint16>(args[++i].toUInt(&ok));
    } else if (a == "--pictures" && ok) {
      pictures = args[++i];
    } else if (a == "--alerts") {
      alerts = true;
      ok = true;
    } else {
      ok = false;
    }
    if (!ok) {
      std::cerr << "usage: skyticker-demo-server [--http-port N] [--daytime-port N] [--pictures DIR] [--alerts]\n";
      return 2;
    }
  }
  DemoServer server(pictures);
  server.SetServeAlerts(alerts);
  if (!server.Start(httpPort, daytimePort)) {
    std::cerr << "skyticker-demo-server: cannot listen on 127.0.0.1\n";
    return 1;
  }
  std::cout << "http " << server.httpPort() << "\ndaytime " << server.daytimePort() << std::endl;

  // Every request on standard output, so that a test can wait for the one it caused.
  QObject::connect(&server, &DemoServer::Served,
                   [](const QString& line) { std::cout << line.toStdString() << std::endl; });

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;  // a command may arrive in pieces
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char chunk[256];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {  // standard input closed: keep serving until killed
      input.setEnabled(false);
      return;
    }
    pending.append(chunk, static_cast<size_t>(n));
    if (pending.size() > 4096) pending.clear();  // no command is that long
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const QString word = QString::fromLatin1(pending.data(), static_cast<qsizetype>(end)).trimmed();
      pending.erase(0, end + 1);
      DemoServer::Mode mode;
      if (word.isEmpty()) {
        continue;
      } else if (word == "quit") {
        app.quit();
      } else if (DemoServer::ParseMode(word, mode)) {
        if (server.SetMode(mode)) {
          std::cout << "mode " << DemoServer::ModeName(mode).toStdString() << std::endl;
        } else {
          std::cout << "mode " << DemoServer::ModeName(mode).toStdString()
                    << " failed: the ports are taken" << std::endl;
        }
      } else {
        std::cerr << "unknown command: " << word.toStdString() << std::endl;
      }
    }
  });
  return app.exec();
}
