#include "app/qt/tray.h"

#include <QCoreApplication>
#include <QMenu>

#include "app/qt/messages.h"
#include "app/qt/tray_kind.h"

TrayRecord StartupTrayRecord(QWidget* window, const QIcon& windowIcon) {
  TrayRecord record;
  record.window = window;
  record.icon = windowIcon;
  record.tip = TrayTipField("SkyTicker Loading...");
  return record;
}

int TrayEventNumber(QSystemTrayIcon::ActivationReason reason, TrayKind kind) {
  switch (reason) {
    case QSystemTrayIcon::DoubleClick: return kTrayLeftDoubleClick;
    case QSystemTrayIcon::Trigger:
      return kind == TrayKind::StatusNotifier ? kTrayLeftDoubleClick : kTrayLeftButtonUp;
    case QSystemTrayIcon::Context: return kTrayRightButtonUp;
    case QSystemTrayIcon::MiddleClick: return kTrayMiddleButtonUp;
    case QSystemTrayIcon::Unknown: break;
  }
  return kTrayMouseMove;
}

NotifyArea& NotifyArea::Instance() {
  static QPointer<NotifyArea> instance;
  if (!instance) instance = new NotifyArea(QCoreApplication::instance());
  return *instance;
}

NotifyArea::NotifyArea(QObject* parent) : QObject(parent), kind_(new TrayKindProbe(this)) {}

void NotifyArea::setAvailabilityCheck(std::function<bool()> check) {
  availability_ = std::move(check);
}

bool NotifyArea::available() {
  kind_->Start();
  return availability_ ? availability_() : QSystemTrayIcon::isSystemTrayAvailable();
}

TrayKind NotifyArea::trayKind() const { return kind_->kind(); }

void NotifyArea::setTrayKind(TrayKind kind) { kind_->setKind(kind); }

void NotifyArea::setContextMenu(QWidget* window, uint32_t id, QMenu* menu) {
  const Key key(window, id);
  if (menu) {
    menus_[key] = menu;
  } else {
    menus_.erase(key);
  }
  if (QSystemTrayIcon* icon = trayIcon(window, id)) icon->setContextMenu(menu);
}

void NotifyArea::apply(QSystemTrayIcon& icon, const TrayRecord& record) {
  if (record.flags & kTrayFlagIcon) icon.setIcon(record.icon);
  if (record.flags & kTrayFlagTip) {
    QString tip = QString::fromLatin1(TrayTipToolTip(record.tip));
    if (!record.besideTip.empty()) tip += QLatin1Char('\n') + QString::fromUtf8(record.besideTip);
    icon.setToolTip(tip);
  }
}

bool NotifyArea::isAdded(QWidget* window, uint32_t id) const {
  return trayIcon(window, id) != nullptr;
}

QSystemTrayIcon* NotifyArea::trayIcon(QWidget* window, uint32_t id) const {
  auto it = icons_.find(Key(window, id));
  return it == icons_.end() ? nullptr : it->second.data();
}

bool NotifyArea::request(int request, const TrayRecord& record) {
  const Key key(record.window, record.id);
  auto it = icons_.find(key);
  if (it != icons_.end() && !it->second) {
    icons_.erase(it);
    it = icons_.end();
  }
  switch (request) {
    case kTrayAdd: {
      if (it != icons_.end() || !available()) return false;
      auto* icon = new QSystemTrayIcon(this);
      apply(*icon, record);
      if (auto menu = menus_.find(key); menu != menus_.end() && menu->second)
        icon->setContextMenu(menu->second);
      QWidget* window = record.window;
      const quint32 id = record.id;
      connect(icon, &QSystemTrayIcon::activated, this,
              [this, window, id](QSystemTrayIcon::ActivationReason reason) {
                emit trayEvent(window, id, TrayEventNumber(reason, trayKind()));
              });
      icon->show();
      if (!icon->isVisible()) {
        delete icon;
        return false;
      }
      icons_[key] = icon;
      return true;
    }
    case kTrayModify:
      if (it == icons_.end()) return false;
      apply(*it->second, record);
      return true;
    case kTrayDelete:
      if (it == icons_.end()) return false;
      it->second->hide();
      // The delete may come from inside this icon's own activated signal (a double-click
      // restores the window), so the object goes once that signal has returned.
      it->second->deleteLater();
      icons_.erase(it);
      return true;
    default:
      return false;
  }
}

bool Shell_NotifyIcon(int request, const TrayRecord& record) {
  return NotifyArea::Instance().request(request, record);
}

bool NoTrayReport::report(QWidget* parent) {
  if (reported_) return false;
  reported_ = true;
  ShowNoTrayMessage(parent);
  return true;
}
