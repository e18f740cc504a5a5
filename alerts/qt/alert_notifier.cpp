/*
 * Shows AlertNotice values as desktop notifications through the session bus's freedesktop
 * Notifications service. When the bus is missing or a call fails, it hands them to the fallback_
 * callback. Notify queues each notice in waiting_ and starts a GetCapabilities call, whose reply
 * sends the whole queue and decides whether bodies need markup escaping. Send makes an
 * asynchronous Notify call and records the returned id in ours_. ActionInvoked and
 * NotificationClosed signals for ids outside ours_ are ignored.
 */
#include "alerts/qt/alert_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "config/file_locations.h"

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

AlertNotifier::AlertNotifier(QObject* parent) : QObject(parent) {}

void AlertNotifier::Notify(const AlertNotice& notice) {
  EnsureConnected();
  if (!QDBusConnection::sessionBus().isConnected()) return ToFallback(notice);
  waiting_.push_back(notice);
  // The server's capabilities are asked once per notice batch: a server that started
  // or stopped since the last one is noticed.
  AskCapabilities();
}

void AlertNotifier::EnsureConnected() {
  // connected_ is set before the bus check, so the signal hookup is attempted only on the first
  // Notify, whether or not a bus is there.
  if (connected_) return;
  connected_ = true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  bus.connect(QString(), QLatin1String(kPath), QLatin1String(kInterface), QStringLiteral("ActionInvoked"), this,
              SLOT(OnActionInvoked(uint, QString)));
  bus.connect(QString(), QLatin1String(kPath), QLatin1String(kInterface), QStringLiteral("NotificationClosed"),
              this, SLOT(OnNotificationClosed(uint, uint)));
}

void AlertNotifier::AskCapabilities() {
  // While a query is pending, new notices wait in waiting_ and go out with its reply.
  if (asking_) return;
  asking_ = true;
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface), QStringLiteral("GetCapabilities"));
  // The timeout is 5000 ms. The watcher is parented to this object and deleted once it has
  // reported.
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    asking_ = false;
    QDBusPendingReply<QStringList> reply = *w;
    std::vector<AlertNotice> batch;
    // The queue is swapped out first, so notices that arrive later start a new batch and a new
    // query.
    batch.swap(waiting_);
    // A failed capability query sends the whole batch to the fallback.
    if (reply.isError()) {
      for (const AlertNotice& n : batch) ToFallback(n);
      return;
    }
    // Bodies are escaped only when the server advertises body-markup; otherwise they go out as
    // written.
    markup_ = reply.value().contains(QStringLiteral("body-markup"));
    for (const AlertNotice& n : batch) Send(n);
  });
}

void AlertNotifier::Send(const AlertNotice& notice) {
  QVariantMap hints;
  // In the notification spec, urgency 2 is critical and 1 is normal.
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(notice.critical ? 2 : 1));
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kApplicationId));
  hints.insert(QStringLiteral("category"), QStringLiteral("weather.alert"));
  const std::string body = markup_ ? EscapeNoticeMarkup(notice.body) : notice.body;
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface), QStringLiteral("Notify"));
  // Arguments follow Notify's order: app name, replaces-id 0 for a new notification, icon,
  // summary, body, and action key/label pairs where "default" is a click on the notification.
  // Hints follow, then -1 for the server's own timeout.
  call << QStringLiteral("SkyTicker") << uint(0) << QString::fromLatin1(kApplicationId) << Q(notice.summary)
       << Q(body) << QStringList{QStringLiteral("default"), QStringLiteral("Open Alerts")} << hints
       << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
  // The notice is captured by value, so it is still at hand for the fallback when the call fails
  // after Send has returned.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notice](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) return ToFallback(notice);
    ours_.insert(reply.value());
    ++sentToServer_;
  });
}

void AlertNotifier::ToFallback(const AlertNotice& notice) {
  // Counted even when no fallback_ is set.
  ++sentToFallback_;
  if (fallback_) fallback_(Q(notice.summary), Q(notice.body), notice.critical);
}

void AlertNotifier::OnActionInvoked(uint id, const QString& action) {
  if (!ours_.contains(id)) return;
  // Only the default action, a click on the notification, emits OpenRequested.
  if (action == QLatin1String("default")) emit OpenRequested();
}

// The close reason is ignored. Dropping the id keeps ours_ from growing and stops later actions on
// that id.
void AlertNotifier::OnNotificationClosed(uint id, uint) { ours_.remove(id); }
