#pragma once
// The places where the main window hands over to the tray layer, the small windows,
// the station chooser, the radar window and the browser.  Every hook left empty
// gets a plain default when the window is built (see frmMain), so the window works
// on its own and the other layers only fill in what they own.
#include <QColor>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <string>

struct PanelModel;
class QWidget;

struct ShellHooks {
  // Start-up step 1: the splash, shown modally.  Default: nothing.
  std::function<void()> showSplash;
  // Start-up step 2: true when another instance runs; it has told the user and start-up
  // stops (Startup returns false).  Default: false.
  std::function<bool()> refuseSecondInstance;
  // The opening window, modal (first run; Help, "Show &Opening Screen...").  Default: nothing.
  std::function<void()> showOpening;
  // The station chooser, modal.  firstRun: no settings file existed.  Default: frmLocate.
  std::function<void(bool firstRun)> showChooser;
  // Start-up step 7: fill the tray record (icon not added yet).  Default: nothing.
  std::function<void()> fillTrayRecord;
  // The window state became minimised.  Default: hide the window.
  std::function<void()> minimiseHandling;
  // Close request, File "To &System Tray", start-up with TrayOnOpen "yes".
  // Default: hide the window.
  std::function<void()> hideToTray;
  // File "E&xit" and the window's destruction.  Default: nothing.
  std::function<void()> removeTrayIcon;
  // Tray picture, tip and modify request of every display update.  Default: nothing.
  std::function<void(const PanelModel&)> updateTray;
  // The tray tip after a read: the 64-character field and the status shown beside it.
  // Default: nothing.
  std::function<void(const std::string& field, const std::string& beside)> updateTrayStatus;
  // Help, "&Connection...": the per-source status of the program's last reads, modal.
  // Default: a window with the text and an OK button.
  std::function<void(const QString& text)> showConnection;
  // Opens a web or file link in a browser.  Default: QDesktopServices, "ERROR" box on failure.
  std::function<void(const std::string& link)> openLink;
  // Help, "&About...".  Default: nothing.
  std::function<void()> showAbout;
  // A modal message box with an OK button.  Default: QMessageBox on the main window.
  std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)> messageBox;
  // Creates the radar window (once; shown non-modally).  Default: frmRadar.
  std::function<QWidget*(QWidget* parent)> createRadar;
  // A weather alert is in force (colour, event) or none is (invalid colour, empty
  // event): the tray tile's frame and the tip's first line.  Default: nothing.
  std::function<void(const QColor& colour, const QString& event)> updateTrayAlert;
  // The tray icon's own balloon, when no notification server takes a weather alert.
  // Default: nothing.
  std::function<void(const QString& title, const QString& text, bool critical)> showTrayBalloon;
  // Ends the process after File "E&xit".  Default: QCoreApplication::exit(0).
  std::function<void()> endProcess;
};
