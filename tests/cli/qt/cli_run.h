#pragma once
// Runs the built skyticker-cli in a folder while this test process's event loop keeps
// its servers on 127.0.0.1 answering.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

#include "tests/support/net_test_servers.h"

namespace cli_test {

struct CliRun {
  int exitCode = -1;
  std::string out, err;
};

// Its configuration folders are dir/config (the user's) and dir/xdg (system-wide), its
// data folder (the observation history) dir/data, so
// that no file of the machine or of the user running the tests takes part.
inline CliRun RunCliIn(const QString& dir, const QStringList& args, int timeoutMs = 20000) {
  QProcess p;
  p.setWorkingDirectory(dir);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(dir).filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QDir(dir).filePath(QStringLiteral("xdg")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(dir).filePath(QStringLiteral("data")));
  p.setProcessEnvironment(env);
  p.start(QString::fromLatin1(SKY_CLI), args);
  CliRun r;
  if (!p.waitForStarted(5000)) {
    r.err = "cannot start " + std::string(SKY_CLI);
    return r;
  }
  if (!testnet::WaitUntil([&] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
    p.kill();
    p.waitForFinished();
    r.err = "still running after the time limit";
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

}  // namespace cli_test
