#pragma once
// Desktop notifications of weather alerts through org.freedesktop.Notifications on
// the session bus.  Nothing touches the bus before the first notification is due;
// all calls are asynchronous.  Without a notification server the fallback (the
// tray's own balloon) shows the notice instead.
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

#include "alerts/alerts.h"

class QDBusPendingCallWatcher;

class AlertNotifier : public QObject {
  Q_OBJECT
 public:
  using Fallback = std::function<void(const QString& summary, const QString& body, bool critical)>;

  explicit AlertNotifier(QObject* parent = nullptr);

  // Shows the notice.
  void Notify(const AlertNotice& notice);
  void SetFallback(Fallback fallback) { fallback_ = std::move(fallback); }

  // How many notices went to the server and to the fallback (for the state dump).
  int sentToServer() const { return sentToServer_; }
  int sentToFallback() const { return sentToFallback_; }

 signals:
  // The user chose the notification's action (or clicked it): open the Alerts window.
  void OpenRequested();

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnNotificationClosed(uint id, uint reason);

 private:
  void EnsureConnected();
  void AskCapabilities();
  void Send(const AlertNotice& notice);
  void ToFallback(const AlertNotice& notice);

  bool connected_ = false;
  bool asking_ = false;
  bool markup_ = false;
  std::vector<AlertNotice> waiting_;  // until the server's capabilities are known
  QSet<uint> ours_;                   // ids of the notifications this program raised
  Fallback fallback_;
  int sentToServer_ = 0;
  int sentToFallback_ = 0;
};
