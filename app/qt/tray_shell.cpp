#include "app/qt/tray_shell.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "app/qt/messages.h"
#include "app/qt/small_windows.h"
#include "config/settings.h"
#include "display/panel.h"

namespace {

// Keys held down since before the window came back (Ctrl+S that sent it to the tray,
// still down as a tray click brings it back) reach it as fresh presses, which the
// keyboard's repeat makes of a held key, and would run their shortcut again at once.
// Until the held modifier keys are let go, key presses do nothing.
class HeldKeysGuard : public QObject {
 public:
  HeldKeysGuard(QObject* parent, Qt::KeyboardModifiers held) : QObject(parent), held_(held) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
      return false;
    if (!(QGuiApplication::queryKeyboardModifiers() & held_)) {
      qApp->removeEventFilter(this);
      deleteLater();
      return false;
    }
    if (type == QEvent::ShortcutOverride) event->accept();  // taken: no shortcut runs
    return type != QEvent::KeyRelease;
  }

 private:
  Qt::KeyboardModifiers held_;
};

void IgnoreKeysHeldSinceBefore(QObject* owner) {
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers() &
                                     (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (held) new HeldKeysGuard(owner, held);
}

template <typename Window>
bool AnyShown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<Window*>(w) && w->isVisible()) return true;
  }
  return false;
}

}  // namespace

TrayShell::TrayShell(TrayShellContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {
  record_.window = context_.window;
  instance_ = context_.instance;
  if (!instance_) {
    ownInstance_ = std::make_unique<SingleInstance>(context_.lockPath);
    instance_ = ownInstance_.get();
  }
  connect(instance_, &SingleInstance::restoreRequested, this, &TrayShell::RestoreRequest);
  // What a later start's message is put in front of: what the restore brought forward.
  instance_->setShownArea([window = QPointer<QWidget>(context_.window)]() -> QRect {
    QWidget* front = QApplication::activeModalWidget();
    if (!front || !front->isVisible()) front = window;
    return front && front->isVisible() ? front->frameGeometry() : QRect();
  });
  connect(&NotifyArea::Instance(), &NotifyArea::trayEvent, this, &TrayShell::OnTrayEvent);
  if (context_.window) context_.window->installEventFilter(this);
  BuildTrayMenu();
}

TrayShell::~TrayShell() {
  RemoveTrayIcon();
  NotifyArea::Instance().setContextMenu(record_.window, record_.id, nullptr);
}

void TrayShell::BuildTrayMenu() {
  menu_ = std::make_unique<QMenu>();
  menu_->setObjectName(QStringLiteral("trayMenu"));
  QAction* restore = menu_->addAction(QStringLiteral("Restore"));
  restore->setObjectName(QStringLiteral("trayRestore"));
  connect(restore, &QAction::triggered, this, &TrayShell::RestoreFromTray);
  QAction* update = menu_->addAction(QStringLiteral("Update Now"));
  update->setObjectName(QStringLiteral("trayUpdateNow"));
  connect(update, &QAction::triggered, this, [this] {
    if (context_.updateNow) context_.updateNow();
  });
  menu_->addSeparator();
  QAction* exit = menu_->addAction(QStringLiteral("Exit"));
  exit->setObjectName(QStringLiteral("trayExit"));
  connect(exit, &QAction::triggered, this, [this] {
    if (context_.exitProgram) context_.exitProgram();
  });
  NotifyArea::Instance().setContextMenu(record_.window, record_.id, menu_.get());
}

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
  hooks.updateTrayAlert = [self](const QColor& colour, const QString& event) {
    if (self) self->UpdateTrayAlert(colour, event);
  };
  hooks.showTrayBalloon = [self](const QString& title, const QString& text, bool critical) {
    if (self) self->ShowBalloon(title, text, critical);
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
  if (context_.splash) {
    context_.splash->exec();
    return;
  }
  frmSplash splash(nullptr, context_.dataFolder);
  splash.exec();
}

bool TrayShell::RefuseSecondInstance() { return instance_->RefuseSecondInstance(); }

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
  // An icon that is still there is kept: it proves there is a tray.
  const bool iconThere = NotifyArea::Instance().isAdded(record_.window, record_.id);
  if (!iconThere && !Shell_NotifyIcon(kTrayAdd, record_)) {
    // Nothing would bring a hidden window back.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    noTray_.report(window);
    return;
  }
  TrayNoticeCheck();
}

void TrayShell::MinimiseHandling() {
  // Hidden without an icon nothing would bring the window back: with a tray it goes
  // there like on a close request, without one it stays on the taskbar.
  if (!NotifyArea::Instance().available()) return;
  HideToTray();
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
    // An icon left while the window is shown (it came back some other way) goes too:
    // the icon stands for the hidden window.
    Shell_NotifyIcon(kTrayDelete, record_);
    window->raise();
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    IgnoreKeysHeldSinceBefore(this);
  }
}

void TrayShell::RestoreRequest() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // The splash, the opening window, the chooser, the tray notice or a message:
    // it has to be answered first, so it is what comes forward.
    modal->raise();
    modal->activateWindow();
    return;
  }
  QWidget* window = context_.window;
  if (window->isVisible() && window->isMinimized())
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  RestoreFromTray();
}

void TrayShell::RemoveTrayIcon() { Shell_NotifyIcon(kTrayDelete, record_); }

void TrayShell::UpdateTray(const PanelModel& panel) {
  trayText_ = QString::fromStdString(panel.trayText);
  trayStale_ = panel.observationStale;
  record_.icon = tiles_.draw(trayText_, trayStale_);
  tipField_ = panel.trayTip;  // already the 64-character field
  record_.tip = TrayTipWithAlert(tipField_, alertEvent_);
  Shell_NotifyIcon(kTrayModify, record_);
}

void TrayShell::UpdateTrayStatus(const std::string& field, const std::string& beside) {
  tipField_ = field;
  record_.tip = TrayTipWithAlert(tipField_, alertEvent_);
  record_.besideTip = beside;
  Shell_NotifyIcon(kTrayModify, record_);
}

void TrayShell::UpdateTrayAlert(const QColor& colour, const QString& event) {
  tiles_.setAlertColour(colour);
  alertEvent_ = event.toStdString();
  // Before the first display update the record keeps the window's own icon.
  if (!trayText_.isNull()) record_.icon = tiles_.draw(trayText_, trayStale_);
  if (tipField_.empty()) tipField_ = record_.tip;  // the start-up tip
  record_.tip = TrayTipWithAlert(tipField_, alertEvent_);
  Shell_NotifyIcon(kTrayModify, record_);
}

void TrayShell::ShowBalloon(const QString& title, const QString& text, bool critical) {
  QSystemTrayIcon* icon = NotifyArea::Instance().trayIcon(record_.window, record_.id);
  if (!icon) return;
  icon->showMessage(title, text, critical ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information, 15000);
  if (balloonIcon_ != icon) {  // an icon added anew is another object
    balloonIcon_ = icon;
    connect(icon, &QSystemTrayIcon::messageClicked, this, [this] {
      if (balloonClicked) balloonClicked();
    });
  }
}

bool TrayShell::NoticeOrOpeningShown() { return AnyShown<frmSysTrayShow>() || AnyShown<frmOpening>(); }

void TrayShell::TrayNoticeCheck() {
  Settings* settings = context_.settings;
  if (!settings || settings->ShowTrayNotice == 0) return;
  // Cleared and saved before the notice opens: it is shown once per settings file.
  settings->ShowTrayNotice = 0;
  if (context_.saveSettings) context_.saveSettings();
  // One click opens the program on a StatusNotifierItem tray, a double-click on XEmbed.
  frmSysTrayShow notice(context_.window, context_.dataFolder,
                        NotifyArea::Instance().trayKind() == TrayKind::StatusNotifier);
  notice.exec();
}

void TrayShell::OnTrayEvent(QWidget* window, quint32 id, int event) {
  if (window != record_.window || id != record_.id) return;
  if (event == kTrayLeftDoubleClick) RestoreFromTray();
}
