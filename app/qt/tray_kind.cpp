#include "app/qt/tray_kind.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const char* const kWatcherService = "org.kde.StatusNotifierWatcher";
const char* const kWatcherPath = "/StatusNotifierWatcher";
const char* const kPropertiesInterface = "org.freedesktop.DBus.Properties";
const char* const kHostProperty = "IsStatusNotifierHostRegistered";

}  // namespace

TrayKindProbe::TrayKindProbe(QObject* parent) : QObject(parent) {}

void TrayKindProbe::setKind(TrayKind kind) {
  kind_ = kind;
  asked_ = kind != TrayKind::Unknown;
}

void TrayKindProbe::Settle(TrayKind kind) {
  if (kind_ != TrayKind::Unknown) return;  // fixed meanwhile
  kind_ = kind;
  emit kindKnown(kind);
}

void TrayKindProbe::Start() {
  if (asked_) return;
  asked_ = true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    Settle(TrayKind::XEmbed);
    return;
  }
  QDBusMessage get = QDBusMessage::createMethodCall(
      QLatin1String(kWatcherService), QLatin1String(kWatcherPath),
      QLatin1String(kPropertiesInterface), QStringLiteral("Get"));
  get << QLatin1String(kWatcherService) << QLatin1String(kHostProperty);
  auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher* call) {
            // No watcher, no host, or no answer: Qt uses the XEmbed tray then.
            const QDBusPendingReply<QDBusVariant> reply = *call;
            const bool host = reply.isValid() && reply.value().variant().toBool();
            Settle(host ? TrayKind::StatusNotifier : TrayKind::XEmbed);
            call->deleteLater();
          });
}
