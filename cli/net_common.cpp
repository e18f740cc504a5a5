#include "cli/net_common.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <charconv>
#include <memory>

namespace cli {

std::optional<int> ParseTimeoutSeconds(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 3600) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> LoadCommandEndpoints(Endpoints& endpoints, std::vector<std::string>& args) {
  return ConfigureEndpoints(endpoints, args);
}

void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "skyticker-cli";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QCoreApplication> app = std::make_unique<QCoreApplication>(argc, argv);
}

bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;  // cheap: the loop only looks at a few flags
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  deadline.start(timeoutMs);
  poll.start(10);
  loop.exec();
  return done();
}

std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i,
                                       const std::string& name, bool& missingValue) {
  const std::string& a = args[i];
  if (a == name) {
    if (i + 1 >= args.size()) {
      missingValue = true;
      return std::nullopt;
    }
    i += 1;
    return args[i];
  }
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    return a.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace cli
