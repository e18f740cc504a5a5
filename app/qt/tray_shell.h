#pragma once
// The tray behaviour of the main window and the small windows it opens: hiding to
// the tray, the one-time tray notice, the double-click (a single click on a
// StatusNotifierItem tray) and the icon's menu that bring the window back, the tray
// picture of every display update, and the splash / second-instance / opening /
// About steps.  It works on any window, so the main window only forwards
// its close, minimise, exit and update moments here.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "app/qt/shell_hooks.h"
#include "app/qt/single_instance.h"
#include "app/qt/tray.h"
#include "display/qt/tray_tile.h"

class QDialog;
class QMenu;
class QWidget;
struct PanelModel;
struct Settings;

struct TrayShellContext {
  QWidget* window = nullptr;                // the main window
  Settings* settings = nullptr;             // ShowTrayNotice is read and cleared here
  std::function<void()> saveSettings;       // writes the settings file (tells the user on failure)
  std::function<void()> forceNistUpdate;    // ucGetNistTime1.ForceNistUpdate
  std::function<void()> updateNow;          // the window's "Update Now" (tray menu)
  std::function<void()> exitProgram;        // the window's "Exit" (tray menu)
  std::string maker;                        // the maker's web server root (About box)
  QString dataFolder;                       // the small windows' artwork; empty: current directory
  QString lockPath = InstanceLock::DefaultLockPath();
  // The splash when the program put it on screen before making anything else (it
  // must outlive the shell); none: ShowSplash makes one.
  QDialog* splash = nullptr;
  // The single-instance check when the program made it before anything else (it
  // must outlive the shell); none: the shell keeps its own at lockPath.
  SingleInstance* instance = nullptr;
  // Whether the desktop session is ending (log-off, shut-down); empty: ask the
  // application.  Such a close is accepted instead of hiding to the tray, which
  // would cancel the log-off.
  std::function<bool()> sessionEnding;
};

class TrayShell : public QObject {
  Q_OBJECT
 public:
  explicit TrayShell(TrayShellContext context, QObject* parent = nullptr);
  ~TrayShell() override;  // removes the icon, so none is left behind

  // Start-up step 1: the splash, modally, for its 3800 ms (counted from when it
  // went on screen).
  void ShowSplash();
  // Start-up step 2: true when another instance of this user runs; it has been
  // asked to bring its window back, the user has been told ("Previous Instance")
  // and the process should end.  The lock taken otherwise is held as long as the
  // single-instance object lives.
  bool RefuseSecondInstance();
  // The opening window and the About box, modally on the main window.
  void ShowOpening();
  void ShowAbout();

  // Start-up step 7: the record with the window's icon and the start-up tip.
  void FillTrayRecord();
  // Close request, "To System Tray", start-up with TrayOnOpen: hide, add the icon,
  // then the tray notice check.  Without a notification area the window stays
  // (or comes back) and the user is told once; the notice is kept for later.
  void HideToTray();
  // The window became minimised: hide it to the tray like a close request, or,
  // without a tray, leave it minimised on the taskbar.
  void MinimiseHandling();
  // Event 515 on the icon, and the icon menu's "Restore".
  void RestoreFromTray();
  // A later start of the program asked for the window: the modal window that
  // start-up or the tray shows comes forward, else the window comes back.
  void RestoreRequest();
  // Exit and the window's end.
  void RemoveTrayIcon();
  // Every display update: the tile of the temperature caption, its icon and the
  // tip go into the record, followed by a modify request.
  void UpdateTray(const PanelModel& panel);
  // After a read: the tip field and the status beside it, followed by a modify request.
  void UpdateTrayStatus(const std::string& field, const std::string& beside);
  // A weather alert in force: the tile's frame colour and the event on the tip's first
  // line (invalid colour, empty event: none), followed by a modify request.
  void UpdateTrayAlert(const QColor& colour, const QString& event);
  // The icon's own balloon (when no notification server takes an alert); a click on
  // it calls balloonClicked.
  void ShowBalloon(const QString& title, const QString& text, bool critical);
  std::function<void()> balloonClicked;

  // The main window's hooks for everything above; the hooks are safe to call
  // after this object is gone (they then do nothing).
  ShellHooks Hooks();

  const TrayRecord& record() const { return record_; }
  // The 16-pixel tile (the icon holds every size of tiles()).
  const TrayTilePicture& tile() const { return tiles_.picture(kTrayTileSize); }
  const TrayTileSet& tiles() const { return tiles_; }
  // The icon's right-click menu: "Restore", "Update Now", "Exit".
  QMenu* trayMenu() const { return menu_.get(); }
  // Whether the tray notice or the opening window is on screen (looked up, never
  // created).
  static bool NoticeOrOpeningShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TrayNoticeCheck();
  void OnTrayEvent(QWidget* window, quint32 id, int event);

  void BuildTrayMenu();

  TrayShellContext context_;
  TrayRecord record_;
  TrayTileSet tiles_;
  QString trayText_;          // the temperature caption of the last update
  bool trayStale_ = false;    // ...and whether its report was old
  std::string tipField_;      // the tip without the alert line
  std::string alertEvent_;
  QPointer<QSystemTrayIcon> balloonIcon_;
  NoTrayReport noTray_;
  std::unique_ptr<SingleInstance> ownInstance_;
  SingleInstance* instance_ = nullptr;
  std::unique_ptr<QMenu> menu_;
};
