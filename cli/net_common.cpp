#include "cli/net_common.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "net/qt/url_read.h"

namespace cli {

void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "skyticker-cli";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QCoreApplication> app = std::make_unique<QCoreApplication>(argc, argv);
}

void SetTransferTimeout(UrlRead& reader, int seconds) {
  UrlRead::Limits limits = reader.limits();
  limits.transferTimeoutMs = seconds * 1000;
  reader.SetLimits(limits);
}

bool RunEventLoopUntil(UrlRead& reader, const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&reader, &UrlRead::Completed, &loop, [&] {
    if (done()) loop.quit();
  });
  deadline.start(timeoutMs);
  loop.exec();
  return done();
}

}  // namespace cli
