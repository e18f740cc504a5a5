#pragma once
// The main window: the current-conditions panel, the menu bar, the three timers
// and the handlers that move observations and guidance from the downloader into
// the decoder, the guidance reader and the display.
#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>

#include "app/qt/shell_hooks.h"
#include "decode/observation.h"
#include "display/panel.h"
#include "display/qt/picture_lists.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class AlertsRoom;
class PictureBox;
class ReadMonitor;
class UrlRead;
class ucDL;
class ucGetNistTime;
struct Endpoints;
struct MosGuidance;
struct Settings;
struct UserMessage;

// What the window works with.  Every reference must outlive the window.
struct MainContext {
  Settings& settings;
  const Endpoints& endpoints;
  UrlRead& reader;
  ucDL& dl;
  ucGetNistTime& clock;
  MosGuidance& mos;
  std::string folder = ".";  // the data: Graphics/, the station files, the map, the help page
  ShellHooks hooks;          // empty hooks take the window's defaults
};

// Where the window keeps what it writes.
struct ConfigFiles {
  std::string settingsFile;   // empty: skyticker2.ini in the data folder
  // The start-at-login entry and the program it starts; an empty entry path leaves
  // "Start at Login" disabled.
  std::string autostartFile;
  std::string programPath;
  // The folder that keeps the last known observation and guidance; empty: none kept.
  std::string cacheFolder;
};

class HistoryRoom;

class frmMain : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the panel, the menus and the timers; tmrGetObs runs from here on.
  explicit frmMain(MainContext context, QWidget* parent = nullptr);
  ~frmMain() override;

  // The load handler: pictures, settings (or the first run), first requests, show,
  // tray record, TrayOnOpen, clock caption timer.  False when a second instance was
  // refused and the process should end.
  bool Startup();

  // The display.
  void UpdateDisplay();
  void SetEnglishLabels();
  void SetMetricLabels();
  void ResetDisplay();

  // Station change (Tools menu and the first run).
  void StationChange(bool firstRun = false);

  // Saves the settings file; tells the user when it could not be written.
  void SaveSettingsNow();

  // Hooks may be replaced after construction (an empty hook gets its default back).
  void SetHooks(const ShellHooks& hooks);
  // Before Startup.
  void SetConfigFiles(ConfigFiles files);

  const ObservationRecord& heldObservation() const { return held_; }
  int16_t observationTickCount() const { return ObservationTickCount; }
  // The panel of the last update; empty before the first one.
  const std::optional<PanelModel>& lastPanel() const { return lastPanel_; }
  QString settingsPath() const;
  QString helpLink() const;
  // Names of picture files that could not be loaded at start-up.
  const QStringList& missingPictures() const { return missingPictures_; }
  QWidget* radarWindow() const { return radar_; }
  // What the program's reads met, source by source.
  const ReadMonitor& readMonitor() const { return *monitor_; }
  // The observation history: the store, the tendency arrow, History and Forecast.
  HistoryRoom& history() const { return *history_; }

  // Fresh data now (the machine woke, the network came back): the time, the observation,
  // the guidance and an open radar window, each unless its read is already outstanding;
  // the three-minute cycle starts again from here.  reason: "resume" or "network".
  void RefreshNow(const char* reason);
  const QString& lastRefreshReason() const { return lastRefreshReason_; }

  // The weather alerts of the station's place: strip, Alerts window, notifications.
  AlertsRoom* alertsRoom() const { return alerts_; }

  // Everything the window shows, as JSON (the state dump).
  QJsonObject StateSnapshot() const;
  QJsonObject MenuGeometry() const;
  // Writes the state dump when SKYTICKER_STATE_FILE names a file (read at construction).
  void WriteStateDump() const;

  // Controls, named as the panel's design names them.
  QLabel *lblTemp = nullptr, *lblTempOut = nullptr, *lblDP = nullptr, *lblDPOut = nullptr;
  QLabel *lblVis = nullptr, *lblVisOut = nullptr, *lblSky = nullptr, *lblWx = nullptr;
  QLabel *lblPress = nullptr, *lblPressOut = nullptr, *lblCig = nullptr, *lblCigOut = nullptr;
  QLabel *lblWind = nullptr, *lblFcstHi = nullptr, *lblFcstHighOut = nullptr;
  QLabel *lblFcstLow = nullptr, *lblFcstLowOut = nullptr;
  PictureBox *picSkyOut = nullptr, *picWxOut = nullptr, *PicWindOut = nullptr;
  QPushButton* cmdRadar = nullptr;

  QMenu *mnuFile = nullptr, *mnuTools = nullptr, *mnuHelp = nullptr;
  QMenu *mnuValid = nullptr, *mnuTime = nullptr;
  QAction *mnuFile_SysTray = nullptr, *mnuFile_Exit = nullptr;
  QAction *mnuTools_Location = nullptr, *mnuToolsUpdate = nullptr, *mnuToolsTray = nullptr;
  QAction* mnuToolsLogin = nullptr;  // "Start at Login"; ticked while the entry exists
  QAction *mnuToolsHistory = nullptr, *mnuToolsForecast = nullptr;  // the two plot windows
  QAction* mnuToolsAlerts = nullptr;  // "&Weather Alerts...": the Alerts window
  QAction *mnuTools_English = nullptr, *mnuTools_Metric = nullptr;
  QAction *mnuHelp_ShowHelp = nullptr, *mnuHelpWeb = nullptr, *mnuHelp_SkyTickerWeb = nullptr;
  QAction *mnuHelp_About = nullptr, *mnuHelp_ShowOpening = nullptr;
  QAction *mnuHelp_ChartNook = nullptr, *mnuHelpDonate = nullptr;
  QAction* mnuHelpConnection = nullptr;
  QAction *mnuValidOb = nullptr, *mnuTimeForce = nullptr;

  QTimer tmrGetObs;    // 60000 ms, always running
  QTimer tmrForecast;  // 1500 ms, stopped by its own tick
  QTimer tmr5Sec;      // 5000 ms, from the end of start-up, while the window is shown
  bool captionTicks_ = false;  // start-up has started the caption tick

  PictureList ilSkyPics;
  PictureList ilWxPics;

 public slots:
  // Timer ticks.
  void OnTmrGetObs();
  void OnTmrForecast();
  void OnTmr5Sec();
  // Arrivals from the downloader.
  void GotObsData(const std::string& text);
  void GotGFSData(const std::string& text);
  // Menu commands and the radar button.
  void OnExit();
  void OnSysTray();
  void OnChooseLocation();
  void OnUpdateNow();
  void OnTrayOnOpen();
  void OnStartAtLogin();
  void OnGoEnglish();
  void OnGoMetric();
  void OnShowHelp();
  void OnWebSupport();
  void OnSkyTickerWeb();
  void OnAbout();
  void OnShowOpening();
  void OnChartNook();
  void OnDonate();
  void OnObservation();
  void OnConnection();
  void OnForceUpdate();
  void OnRadar();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void ApplyDefaultHooks();
  void ApplyUnitCaptions(const UnitCaptions& units);
  // After a unit menu command has set the captions: redraw in the new units, save.
  void RedrawAndSaveUnits();
  void PaintPanel(const PanelModel& panel);
  void PaintObservation(const PanelModel& panel);
  void PaintForecast(const PanelModel& panel);
  void EnableForecastTimer();
  void WriteClockCaption();
  // The panel's status tooltip and the tray tip after a read.
  void ShowReadStatus();
  // The panel's tooltip: the report's age, then the read status.
  QString PanelTip() const;
  // UTC now for ages: the time-server clock, else the computer's.
  int64_t AgeClock() const;
  // Once a minute: repaint when the words of an age would change.
  void RepaintIfAgeChanged();
  // The last known observation and guidance of the chosen stations, shown before any
  // reply; kept on every good arrival.
  void ShowLastKnown();
  void KeepLastKnown(bool observation, const std::string& text);
  void ShowStartAtLoginState();
  void TellUser(QMessageBox::Icon icon, const QString& title, const QString& text);
  void TellUser(const UserMessage& message);

  MainContext context_;
  ShellHooks hooks_;
  ConfigFiles files_;
  ObservationRecord held_;
  int16_t ObservationTickCount = 0;
  std::optional<PanelModel> lastPanel_;
  QFont windFont_;
  QStringList missingPictures_;
  QPointer<QWidget> radar_;
  ReadMonitor* monitor_ = nullptr;  // a child of the window
  HistoryRoom* history_ = nullptr;  // a child of the window
  AlertsRoom* alerts_ = nullptr;     // a child of the window
  QToolBar* tbAlerts_ = nullptr;     // holds the alerts strip, shown while one is in force
  void BuildAlerts();
  void ReadAlertsNow();
  std::optional<QPoint> radarPlace_;  // where the radar window was when last closed
  QString stateFile_;
  int updates_ = 0;
  QString lastRefreshReason_ = QStringLiteral("start");
  std::string keptObs_, keptGfs_;  // what the cache holds, so that a repeat is not rewritten
};
