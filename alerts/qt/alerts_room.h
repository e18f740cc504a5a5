#pragma once
// The weather alerts of the station's place, as the main window wires them: the
// reads, the strip, the Alerts window, the desktop notifications and the
// "Notify on Alerts" tick.  The main window only places the strip, adds the tick
// to its Tools menu and calls OnObservationCycle / OnStationChanged.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "alerts/qt/alert_notifier.h"
#include "alerts/qt/frmalerts.h"
#include "alerts/qt/ucalerts.h"

class QAction;
class QWidget;
class UrlRead;
struct Endpoints;

struct AlertsRoomContext {
  UrlRead& reader;
  const Endpoints& endpoints;
  std::function<int64_t()> nowUtc;   // UTC seconds
  std::string optionsFile;           // where "Notify on Alerts" is kept
  AlertNotifier::Fallback balloon;   // the tray's own balloon
};

class AlertsRoom : public QObject {
  Q_OBJECT
 public:
  AlertsRoom(AlertsRoomContext context, QWidget* window);
  ~AlertsRoom() override;

  AlertBanner* banner() const { return banner_; }
  QAction* notifyAction() const { return notifyAction_; }
  const ucAlerts& alerts() const { return *alerts_; }
  const AlertNotifier& notifier() const { return *notifier_; }
  QWidget* alertsWindow() const { return window_; }

  // Where "Notify on Alerts" is kept; the tick is read from there.
  void SetOptionsFile(const std::string& path);
  // Every observation cycle, with the station's position.
  void OnObservationCycle(double lat, double lon);
  // A new station: nothing of the old place stays on screen.
  void OnStationChanged();
  // Opens (or raises) the Alerts window.
  void ShowAlertsWindow();

 signals:
  // The tray's mark: the colour of the most severe alert and its event; an invalid
  // colour and an empty event when nothing is in force.
  void TrayMarkChanged(const QColor& colour, const QString& event);

 private:
  void OnChanged();
  void OnAnnounce(const std::vector<AlertNotice>& notices);
  void OnNotifyToggled(bool on);

  AlertsRoomContext context_;
  QWidget* parentWindow_;
  ucAlerts* alerts_;
  AlertNotifier* notifier_;
  AlertBanner* banner_;
  QAction* notifyAction_;
  QPointer<frmAlerts> window_;
  QColor markColour_;
  QString markEvent_;
  bool markSent_ = false;
};
