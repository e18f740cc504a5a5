#include "net/qt/wake_signals.h"

#include <QDBusConnection>
#include <QNetworkInformation>

WakeSignals::WakeSignals(QObject* parent) : QObject(parent) {
  // Connecting to a bus that is not there fails at once; the connection is made only
  // when the bus answers.
  QDBusConnection bus = QDBusConnection::systemBus();
  if (bus.isConnected()) {
    hearsSleep_ = bus.connect(QStringLiteral("org.freedesktop.login1"),
                              QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"),
                              QStringLiteral("PrepareForSleep"), this,
                              SLOT(OnPrepareForSleep(bool)));
  }
  if (QNetworkInformation::loadDefaultBackend()) {
    if (QNetworkInformation* info = QNetworkInformation::instance();
        info && info->supports(QNetworkInformation::Feature::Reachability)) {
      hearsNetwork_ = true;
      online_ = info->reachability() == QNetworkInformation::Reachability::Online ||
                info->reachability() == QNetworkInformation::Reachability::Unknown;
      connect(info, &QNetworkInformation::reachabilityChanged, this,
              [this](QNetworkInformation::Reachability r) { OnReachability(static_cast<int>(r)); });
    }
  }
}

void WakeSignals::OnPrepareForSleep(bool sleeping) {
  if (!sleeping) emit Woke();
}

void WakeSignals::OnReachability(int reachability) {
  const bool online =
      static_cast<QNetworkInformation::Reachability>(reachability) ==
      QNetworkInformation::Reachability::Online;
  // Only the way back counts: the state at start is no news.
  if (online && !online_) emit NetworkUp();
  online_ = online;
}
