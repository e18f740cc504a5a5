#include "alerts/qt/alerts_room.h"

#include <QAction>
#include <QWidget>

#include "alerts/alert_options.h"

AlertsRoom::AlertsRoom(AlertsRoomContext context, QWidget* window)
    : QObject(window),
      context_(std::move(context)),
      parentWindow_(window),
      alerts_(new ucAlerts(context_.reader, context_.endpoints, context_.nowUtc, this)),
      notifier_(new AlertNotifier(this)),
      banner_(new AlertBanner(window)),
      notifyAction_(new QAction(QStringLiteral("Notify on &Alerts"), this)) {
  notifyAction_->setObjectName(QStringLiteral("mnuToolsNotifyAlerts"));
  notifyAction_->setCheckable(true);
  notifyAction_->setChecked(ReadNotifyOnAlerts(context_.optionsFile));
  notifier_->SetFallback(context_.balloon);
  connect(notifyAction_, &QAction::triggered, this, &AlertsRoom::OnNotifyToggled);
  connect(alerts_, &ucAlerts::Changed, this, &AlertsRoom::OnChanged);
  connect(alerts_, &ucAlerts::Announce, this, &AlertsRoom::OnAnnounce);
  connect(banner_, &AlertBanner::clicked, this, &AlertsRoom::ShowAlertsWindow);
  connect(notifier_, &AlertNotifier::OpenRequested, this, &AlertsRoom::ShowAlertsWindow);
}

AlertsRoom::~AlertsRoom() { delete window_.data(); }

void AlertsRoom::SetOptionsFile(const std::string& path) {
  context_.optionsFile = path;
  notifyAction_->setChecked(ReadNotifyOnAlerts(path));
}

void AlertsRoom::OnObservationCycle(double lat, double lon) { alerts_->GetAlerts(lat, lon); }

void AlertsRoom::OnStationChanged() { alerts_->Forget(); }

void AlertsRoom::ShowAlertsWindow() {
  if (!window_) {
    // A top-level window of its own: it stays when the main window hides in the tray.
    window_ = new frmAlerts(nullptr);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  window_->SetText(AlertsWindowText(alerts_->inForce(), alerts_->status()));
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void AlertsRoom::OnChanged() {
  const std::vector<Alert>& inForce = alerts_->inForce();
  const AlertBannerModel model = BuildAlertBanner(inForce);
  banner_->Show(model);
  if (window_ && window_->isVisible()) window_->SetText(AlertsWindowText(inForce, alerts_->status()));
  QColor colour;
  QString event;
  if (model.shown) {
    const AlertRgb c = AlertColour(model.severity);
    colour = QColor(c.r, c.g, c.b);
    event = QString::fromStdString(AlertPlainText(inForce.front().event, kBannerEventChars));
  }
  // The tray is redrawn only when its mark changes, not on every status line.
  if (colour == markColour_ && event == markEvent_ && markSent_) return;
  markSent_ = true;
  markColour_ = colour;
  markEvent_ = event;
  emit TrayMarkChanged(colour, event);
}

void AlertsRoom::OnAnnounce(const std::vector<AlertNotice>& notices) {
  if (!notifyAction_->isChecked()) return;
  for (const AlertNotice& n : notices) notifier_->Notify(n);
}

void AlertsRoom::OnNotifyToggled(bool on) {
  // Not worth a message box: the tick shows what holds for this run either way.
  WriteNotifyOnAlerts(context_.optionsFile, on);
}
