#pragma once
// Which tray the desktop offers, decided the way Qt decides it for QSystemTrayIcon:
// a StatusNotifierItem tray when the session bus has a StatusNotifierWatcher with a
// registered host, the XEmbed tray otherwise.  Qt asks once, when the program first
// looks for a tray, and keeps the answer; so does this probe.  The question is sent
// without waiting: the answer arrives long before a user can click on an icon that
// is only being added.
#include <QObject>

#include "app/qt/tray.h"

class TrayKindProbe : public QObject {
  Q_OBJECT
 public:
  explicit TrayKindProbe(QObject* parent = nullptr);

  // Sends the question the first time; later calls do nothing.
  void Start();
  TrayKind kind() const { return kind_; }
  // Fixes the answer; Unknown lets the next Start ask again.
  void setKind(TrayKind kind);

 signals:
  void kindKnown(TrayKind kind);

 private:
  void Settle(TrayKind kind);

  TrayKind kind_ = TrayKind::Unknown;
  bool asked_ = false;
};
