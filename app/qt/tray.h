#pragma once
// The notification-area layer: one record per tray icon and three requests on it
// (add, modify, delete), over QSystemTrayIcon.  Mouse events on an icon come back
// as the event numbers of the classic tray callback, so the window code only has
// to look for a left double-click.  A StatusNotifierItem tray (the D-Bus tray of
// most desktops) has no double-click: its host sends an activation on a single
// click, which is that tray's way of opening the program, so it arrives as the
// double-click.
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "display/tray_tip.h"

class QMenu;
class QWidget;
class TrayKindProbe;

// Which tray the desktop offers.  Qt uses a StatusNotifierItem when a host is
// registered with the session bus's watcher, and the XEmbed tray otherwise.
enum class TrayKind { Unknown, XEmbed, StatusNotifier };

// Requests.
inline constexpr int kTrayAdd = 0;
inline constexpr int kTrayModify = 1;
inline constexpr int kTrayDelete = 2;

// Record flags: which of callback message, icon and tip are valid.
inline constexpr uint32_t kTrayFlagMessage = 1;
inline constexpr uint32_t kTrayFlagIcon = 2;
inline constexpr uint32_t kTrayFlagTip = 4;

// Event numbers delivered by the callback.
inline constexpr int kTrayMouseMove = 512;
inline constexpr int kTrayLeftButtonUp = 514;
inline constexpr int kTrayLeftDoubleClick = 515;
inline constexpr int kTrayRightButtonUp = 517;
inline constexpr int kTrayMiddleButtonUp = 520;

struct TrayRecord {
  uint32_t size = 88;
  QWidget* window = nullptr;
  uint32_t id = 1;
  uint32_t flags = kTrayFlagMessage | kTrayFlagIcon | kTrayFlagTip;
  uint32_t callbackMessage = kTrayMouseMove;
  QIcon icon;
  std::string tip = TrayTipField("");  // always 64 characters: text, NUL, blanks
  // What the last reads met, when that is not in the tip: the notification area shows it
  // after the tip's text (it has no 64-character limit).
  std::string besideTip;
};

// The record as the main window fills it at start-up: its own icon and the tip
// "SkyTicker Loading...".
TrayRecord StartupTrayRecord(QWidget* window, const QIcon& windowIcon);

// The event number for a QSystemTrayIcon activation on a tray of the given kind
// (while the kind is not known yet, the XEmbed numbers).
int TrayEventNumber(QSystemTrayIcon::ActivationReason reason,
                    TrayKind kind = TrayKind::XEmbed);

class NotifyArea : public QObject {
  Q_OBJECT
 public:
  // The process-wide layer, created on first use and owned by the application
  // object, so that every icon leaves the tray when the application ends.
  static NotifyArea& Instance();

  // Carries out one request.  add fails when the desktop has no notification
  // area, when the icon cannot be shown or when the record's icon is already
  // there; modify and delete fail when it is not there.
  bool request(int request, const TrayRecord& record);

  bool isAdded(QWidget* window, uint32_t id) const;
  // The icon behind a record while it is added (null otherwise).
  QSystemTrayIcon* trayIcon(QWidget* window, uint32_t id) const;

  // How the layer asks whether a notification area exists; tests and special
  // hosts replace it.  An empty function restores the default check.
  void setAvailabilityCheck(std::function<bool()> check);
  bool available();

  // The kind of tray, as far as known (the question goes to the session bus with
  // the first availability check or add, when Qt asks its own).
  TrayKind trayKind() const;
  // Fixes the kind (tests, special hosts); Unknown asks the session bus again.
  void setTrayKind(TrayKind kind);

  // The right-click menu of the icon of (window, id), set on every later add;
  // null removes it.  The menu must outlive its use here.
  void setContextMenu(QWidget* window, uint32_t id, QMenu* menu);

 signals:
  // The callback: a mouse event on the icon of (window, id).
  void trayEvent(QWidget* window, quint32 id, int event);

 private:
  explicit NotifyArea(QObject* parent);
  static void apply(QSystemTrayIcon& icon, const TrayRecord& record);

  using Key = std::pair<QWidget*, uint32_t>;
  std::map<Key, QPointer<QSystemTrayIcon>> icons_;
  std::map<Key, QPointer<QMenu>> menus_;
  std::function<bool()> availability_;
  TrayKindProbe* kind_ = nullptr;
};

// Shell-style entry point: request is kTrayAdd, kTrayModify or kTrayDelete.
// Returns whether the request succeeded.
bool Shell_NotifyIcon(int request, const TrayRecord& record);

// Tells the user once that there is no tray to hide in.  The main window keeps
// one: report() shows the no-tray message the first time and returns true then;
// later calls show nothing and return false.
class NoTrayReport {
 public:
  bool report(QWidget* parent = nullptr);
  bool reported() const { return reported_; }

 private:
  bool reported_ = false;
};
