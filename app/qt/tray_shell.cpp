#include "app/qt/tray_shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include "app/qt/messages.h"
#include "app/qt/small_windows.h"
#include "config/settings.h"
#include "display/panel.h"

namespace {

template <typename Window>
bool AnyShown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<Window*>(w) && w->isVisible()) return true;
  }
  return false;
}

}  // namespace

TrayShell::TrayShell(TrayShellContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)), lock_(context_.lockPath) {
  record_.window = context_.window;
  connect(&NotifyArea::Instance(), &NotifyArea::trayEvent, this, &TrayShell::OnTrayEvent);
  if (context_.window) context_.window->installEventFilter(this);
}

TrayShell::~TrayShell() { RemoveTrayIcon(); }

ShellHooks TrayShell::Hooks() {
  QPointer<TrayShell> self(this);
  ShellHooks hooks;
  hooks.showSplash = [self] {
    if (self) self->ShowSplash();
  };
  hooks.refuseSecondInstance = [self] { return self && self->RefuseSecondInstance(); };
  hooks.showOpening = [self] {
    if (self) self->ShowOpening();
  };
  hooks.fillTrayRecord = [self] {
    if (self) self->FillTrayRecord();
  };
  hooks.minimiseHandling = [self] {
    if (self) self->MinimiseHandling();
  };
  hooks.hideToTray = [self] {
    if (self) self->HideToTray();
  };
  hooks.removeTrayIcon = [self] {
    if (self) self->RemoveTrayIcon();
  };
  hooks.updateTray = [self](const PanelModel& panel) {
    if (self) self->UpdateTray(panel);
  };
  hooks.updateTrayStatus = [self](const std::string& field, const std::string& beside) {
    if (self) self->UpdateTrayStatus(field, beside);
  };
  hooks.showAbout = [self] {
    if (self) self->ShowAbout();
  };
  return hooks;
}

bool TrayShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == context_.window && event->type() == QEvent::Close) {
    const bool ending =
        context_.sessionEnding ? context_.sessionEnding() : qApp && qApp->isSavingSession();
    if (ending) {
      event->accept();
      return true;  // the window's own close handling would refuse it
    }
  }
  return QObject::eventFilter(watched, event);
}

void TrayShell::ShowSplash() {
  frmSplash splash(nullptr, context_.dataFolder);
  splash.exec();
}

bool TrayShell::RefuseSecondInstance() {
  if (lock_.acquire() != InstanceLock::Result::AlreadyRunning) return false;
  ShowPreviousInstanceMessage();
  return true;
}

void TrayShell::ShowOpening() {
  frmOpening opening(context_.window, context_.dataFolder);
  opening.exec();
}

void TrayShell::ShowAbout() {
  frmAbout about(context_.maker, context_.window, context_.dataFolder);
  about.exec();
}

void TrayShell::FillTrayRecord() {
  QIcon icon = context_.window ? context_.window->windowIcon() : QIcon();
  if (icon.isNull()) {
    // A tray entry without a picture cannot be seen or double-clicked; until the
    // first update draws the temperature, an empty tile stands in.
    TrayTilePicture blank;
    icon = MakeTrayIcon(blank.draw(QString()));
  }
  record_ = StartupTrayRecord(context_.window, icon);
}

void TrayShell::HideToTray() {
  QWidget* window = context_.window;
  window->hide();
  if (!Shell_NotifyIcon(kTrayAdd, record_)) {
    // Nothing would bring a hidden window back.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    noTray_.report(window);
    return;
  }
  TrayNoticeCheck();
}

void TrayShell::MinimiseHandling() {
  context_.window->hide();
  if (NotifyArea::Instance().available()) TrayNoticeCheck();
}

void TrayShell::RestoreFromTray() {
  QWidget* window = context_.window;
  const bool blocked = NoticeOrOpeningShown();
  if (!window->isVisible() && !blocked) {
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window->show();
    Shell_NotifyIcon(kTrayDelete, record_);
    if (context_.forceNistUpdate) context_.forceNistUpdate();
  }
  if (window->isVisible() && !blocked) {
    window->raise();
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
  }
}

void TrayShell::RemoveTrayIcon() { Shell_NotifyIcon(kTrayDelete, record_); }

void TrayShell::UpdateTray(const PanelModel& panel) {
  record_.icon = MakeTrayIcon(tile_.draw(QString::fromStdString(panel.trayText)));
  record_.tip = panel.trayTip;  // already the 64-character field
  Shell_NotifyIcon(kTrayModify, record_);
}

void TrayShell::UpdateTrayStatus(const std::string& field, const std::string& beside) {
  record_.tip = field;
  record_.besideTip = beside;
  Shell_NotifyIcon(kTrayModify, record_);
}

bool TrayShell::NoticeOrOpeningShown() { return AnyShown<frmSysTrayShow>() || AnyShown<frmOpening>(); }

void TrayShell::TrayNoticeCheck() {
  Settings* settings = context_.settings;
  if (!settings || settings->ShowTrayNotice == 0) return;
  // Cleared and saved before the notice opens: it is shown once per settings file.
  settings->ShowTrayNotice = 0;
  if (context_.saveSettings) context_.saveSettings();
  frmSysTrayShow notice(context_.window, context_.dataFolder);
  notice.exec();
}

void TrayShell::OnTrayEvent(QWidget* window, quint32 id, int event) {
  if (window != record_.window || id != record_.id) return;
  if (event == kTrayLeftDoubleClick) RestoreFromTray();
}
