#include "app/qt/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTime>
#include <QUrl>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <QToolBar>

#include "alerts/alert_options.h"
#include "alerts/qt/alerts_room.h"
#include "config/endpoints.h"
#include "config/file_locations.h"
#include "config/last_known.h"
#include "app/links.h"
#include "app/qt/connection_window.h"
#include "app/qt/memory.h"
#include "app/qt/messages.h"
#include "app/qt/open_link.h"
#include "app/qt/read_monitor.h"
#include "app/qt/placement.h"
#include "config/settings.h"
#include "display/qt/design_font.h"
#include "decode/text_rules.h"
#include "display/ages.h"
#include "display/read_status.h"
#include "display/steps.h"
#include "display/qt/picture_box.h"
#include "display/qt/wind_painter.h"
#include "forecast/mos.h"
#include "history/qt/history_room.h"
#include "net/qt/ucdl.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/wake_signals.h"
#include "radar/qt/frmradar.h"
#include "stations/qt/frmlocate.h"

namespace {

constexpr int kClientWidth = 441;
constexpr int kClientHeight = 209;
const char* const kGetting = "Getting...";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Menu captions show report text literally: a "&" must not become an access letter.
QString LiteralMenuText(const std::string& text) {
  return Q(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString UnescapeMenuText(QString text) { return text.replace(QStringLiteral("&&"), QStringLiteral("&")); }

QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(x, y, w, h);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QLabel* CaptionLabel(QWidget* parent, const char* name, int x, int y, int w, int h,
                     const char* caption, QColor colour) {
  QLabel* label = MakeLabel(parent, name, x, y, w, h);
  label->setText(QLatin1String(caption));
  label->setFont(ComicFont(9));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  return label;
}

QLabel* ValueLabel(QWidget* parent, const char* name, int x, int y, int w, int h,
                   const char* tooltip) {
  QLabel* label = MakeLabel(parent, name, x, y, w, h);
  label->setText(QLatin1String(kGetting));
  label->setToolTip(QLatin1String(tooltip));
  label->setFont(ComicFont(12));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setLineWidth(1);
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(pal);
  return label;
}

PictureBox* MakePicture(QWidget* parent, const char* name, int x, int y, int w, int h,
                        const char* tooltip) {
  auto* box = new PictureBox(parent, 2);
  box->setObjectName(QLatin1String(name));
  box->setGeometry(x, y, w, h);
  box->setToolTip(QLatin1String(tooltip));
  return box;
}

QAction* MenuItem(QMenu* menu, const char* name, const char* caption,
                  const QKeySequence& shortcut = QKeySequence()) {
  QAction* action = menu->addAction(QLatin1String(caption));
  action->setObjectName(QLatin1String(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

}  // namespace

frmMain::frmMain(MainContext context, QWidget* parent)
    : QMainWindow(parent), context_(std::move(context)), hooks_(std::move(context_.hooks)) {
  setObjectName(QStringLiteral("frmMain"));
  // Fixed single border, a minimise box (it hides the window in the tray like the
  // close box), no maximise box, a taskbar button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QStringLiteral("SkyTicker - Sky Ticker"));
  windFont_ = ComicFont(8.25);
  stateFile_ = qEnvironmentVariable("SKYTICKER_STATE_FILE");

  BuildControls();
  BuildMenus();
  ApplyDefaultHooks();
  BuildAlerts();

  connect(&context_.dl, &ucDL::GotObsData, this, &frmMain::GotObsData);
  connect(&context_.dl, &ucDL::GotGFSData, this, &frmMain::GotGFSData);
  connect(&context_.clock, &ucGetNistTime::Resumed, this, [this] { RefreshNow("resume"); });
  // Connected after the downloader's own handler, so a read that delivered has updated
  // the display by the time its status is shown.
  monitor_ = new ReadMonitor(context_.reader, context_.endpoints, context_.settings, this);
  connect(monitor_, &ReadMonitor::Changed, this, &frmMain::ShowReadStatus);
  // Opens its database on the first report, after the window is up.
  history_ = new HistoryRoom(context_.settings, context_.endpoints, context_.reader, this);
  history_->AttachTendency(lblPressOut);
  // Reports are dated, and gaps found, on the same clock the ages are shown with.
  history_->SetClock([this] { return AgeClock(); });
  connect(history_, &HistoryRoom::ProblemChanged, this, &frmMain::ShowReadStatus);
  connect(mnuToolsHistory, &QAction::triggered, history_, &HistoryRoom::ShowHistory);
  connect(mnuToolsForecast, &QAction::triggered, this,
          [this] { history_->ShowForecast(context_.mos.MosAvailable ? context_.mos.MosText : std::string()); });

  tmrGetObs.setInterval(60000);
  tmrForecast.setInterval(1500);
  tmr5Sec.setInterval(5000);
  connect(&tmrGetObs, &QTimer::timeout, this, &frmMain::OnTmrGetObs);
  connect(&tmrForecast, &QTimer::timeout, this, &frmMain::OnTmrForecast);
  connect(&tmr5Sec, &QTimer::timeout, this, &frmMain::OnTmr5Sec);
  tmrGetObs.start();
  // The radar picture and the window buffers come and go for as long as the program runs.
  KeepLargeBlocksApart();
}

frmMain::~frmMain() {
  if (hooks_.removeTrayIcon) hooks_.removeTrayIcon();
  delete radar_.data();
}

void frmMain::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  lblTemp = CaptionLabel(client, "lblTemp", 8, 8, 89, 25, "Temp. (F)", QColor(192, 0, 0));
  lblTempOut = ValueLabel(client, "lblTempOut", 8, 32, 89, 25, "Current temperature");
  lblDP = CaptionLabel(client, "lblDP", 104, 8, 89, 25, "Dew Point (F)", QColor(0, 192, 0));
  lblDPOut = ValueLabel(client, "lblDPOut", 104, 32, 89, 25, "Current dew point");
  lblVis = CaptionLabel(client, "lblVis", 200, 8, 89, 25, "Visibility (sm)", QColor(128, 128, 0));
  lblVisOut = ValueLabel(client, "lblVisOut", 200, 32, 89, 25, "Current visibility, in miles");
  lblSky = CaptionLabel(client, "lblSky", 8, 64, 89, 25, "Sky Cond.", QColor(0, 192, 192));
  picSkyOut = MakePicture(client, "picSkyOut", 8, 88, 89, 81, kSkyDesignTip);
  lblWx = CaptionLabel(client, "lblWx", 104, 64, 89, 25, "Weather", QColor(0, 0, 192));
  picWxOut = MakePicture(client, "picWxOut", 104, 88, 89, 81, "Current weather");
  lblPress = CaptionLabel(client, "lblPress", 200, 64, 89, 25, "Pressure (in)", QColor(192, 0, 192));
  lblPressOut = ValueLabel(client, "lblPressOut", 200, 88, 89, 25,
                           "Current station pressure, in inches of Mercury");
  lblCig = CaptionLabel(client, "lblCig", 200, 120, 89, 25, "Ceiling (ft)", QColor(0, 128, 128));
  lblCigOut = ValueLabel(client, "lblCigOut", 200, 144, 89, 25,
                         "Significant cloud layer height. Fair means no significant cloud layer");
  lblWind = CaptionLabel(client, "lblWind", 296, 8, 137, 25, "Wind Information", QColor(0, 0, 0));
  PicWindOut = MakePicture(client, "PicWindOut", 296, 32, 137, 137,
                           "Current wind information. Arrow points in the direction the wind is going");
  lblFcstHi = CaptionLabel(client, "lblFcstHi", 8, 176, 81, 25, "Fcst. High", QColor(192, 64, 0));
  lblFcstHighOut = ValueLabel(client, "lblFcstHighOut", 96, 176, 81, 25,
                              "The next high temperature, at least 12 hours into the future");
  lblFcstLow = CaptionLabel(client, "lblFcstLow", 192, 176, 81, 25, "Fcst. Low", QColor(192, 64, 0));
  lblFcstLowOut = ValueLabel(client, "lblFcstLowOut", 280, 176, 81, 25,
                             "The next low temperature, at least 12 hours into the future");

  cmdRadar = new QPushButton(QStringLiteral("&Radar..."), client);
  cmdRadar->setObjectName(QStringLiteral("cmdRadar"));
  cmdRadar->setGeometry(368, 176, 65, 25);
  cmdRadar->setToolTip(QStringLiteral("Shows current radar closest to station"));
  connect(cmdRadar, &QPushButton::clicked, this, &frmMain::OnRadar);
}

void frmMain::BuildMenus() {
  QMenuBar* bar = menuBar();

  mnuFile = bar->addMenu(QStringLiteral("&File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFile_SysTray = MenuItem(mnuFile, "mnuFile_SysTray", "To &System Tray", QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuFile->addSeparator();
  mnuFile_Exit = MenuItem(mnuFile, "mnuFile_Exit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));

  mnuTools = bar->addMenu(QStringLiteral("&Tools"));
  mnuTools->setObjectName(QStringLiteral("mnuTools"));
  mnuTools_Location = MenuItem(mnuTools, "mnuTools_Location", "&Choose Location..", QKeySequence(Qt::CTRL | Qt::Key_C));
  mnuToolsUpdate = MenuItem(mnuTools, "mnuToolsUpdate", "&Update Now", QKeySequence(Qt::CTRL | Qt::Key_U));
  mnuToolsHistory = MenuItem(mnuTools, "mnuToolsHistory", "&History...", QKeySequence(Qt::CTRL | Qt::Key_H));
  mnuToolsForecast = MenuItem(mnuTools, "mnuToolsForecast", "&Forecast...");
  mnuTools->addSeparator();
  mnuToolsTray = MenuItem(mnuTools, "mnuToolsTray", "To Tray on Open");
  mnuToolsTray->setCheckable(true);
  mnuToolsLogin = MenuItem(mnuTools, "mnuToolsLogin", "Start at Login");
  mnuToolsLogin->setCheckable(true);
  mnuToolsLogin->setEnabled(false);
  mnuTools->addSeparator();
  mnuTools_English = MenuItem(mnuTools, "mnuTools_English", "Go &English", QKeySequence(Qt::CTRL | Qt::Key_E));
  mnuTools_Metric = MenuItem(mnuTools, "mnuTools_Metric", "Go &Metric", QKeySequence(Qt::CTRL | Qt::Key_M));

  mnuHelp = bar->addMenu(QStringLiteral("&Help"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelp_ShowHelp = MenuItem(mnuHelp, "mnuHelp_ShowHelp", "Show Help...", QKeySequence(Qt::Key_F1));
  mnuHelpWeb = MenuItem(mnuHelp, "mnuHelpWeb", "&Web Support...", QKeySequence(Qt::CTRL | Qt::Key_W));
  mnuHelp_SkyTickerWeb = MenuItem(mnuHelp, "mnuHelp_SkyTickerWeb", "Sky Ticker Website...");
  mnuHelp->addSeparator();
  mnuHelp_About = MenuItem(mnuHelp, "mnuHelp_About", "&About...");
  mnuHelp_ShowOpening = MenuItem(mnuHelp, "mnuHelp_ShowOpening", "Show &Opening Screen...", QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuHelp_ChartNook = MenuItem(mnuHelp, "mnuHelp_ChartNook", "Chart Nook Website...");
  mnuHelpDonate = MenuItem(mnuHelp, "mnuHelpDonate", "Make a PayPal &Donation...");
  mnuHelp->addSeparator();
  mnuHelpConnection = MenuItem(mnuHelp, "mnuHelpConnection", "&Connection...");

  mnuValid = bar->addMenu(QStringLiteral("Valid"));
  mnuValid->setObjectName(QStringLiteral("mnuValid"));
  mnuValidOb = MenuItem(mnuValid, "mnuValidOb", "Observation");

  mnuTime = bar->addMenu(QStringLiteral("Currently:"));
  mnuTime->setObjectName(QStringLiteral("mnuTime"));
  mnuTimeForce = MenuItem(mnuTime, "mnuTimeForce", "&Force Update", QKeySequence(Qt::CTRL | Qt::Key_F5));

  connect(mnuFile_SysTray, &QAction::triggered, this, &frmMain::OnSysTray);
  connect(mnuFile_Exit, &QAction::triggered, this, &frmMain::OnExit);
  connect(mnuTools_Location, &QAction::triggered, this, &frmMain::OnChooseLocation);
  connect(mnuToolsUpdate, &QAction::triggered, this, &frmMain::OnUpdateNow);
  connect(mnuToolsTray, &QAction::triggered, this, &frmMain::OnTrayOnOpen);
  connect(mnuToolsLogin, &QAction::triggered, this, &frmMain::OnStartAtLogin);
  // The entry may be added or removed outside the program: the tick shows the file.
  connect(mnuTools, &QMenu::aboutToShow, this, [this] {
    ShowStartAtLoginState();
    // Once the menu is on screen, so that the dump holds where its items are.
    QTimer::singleShot(0, this, [this] { WriteStateDump(); });
  });
  connect(mnuTools_English, &QAction::triggered, this, &frmMain::OnGoEnglish);
  connect(mnuTools_Metric, &QAction::triggered, this, &frmMain::OnGoMetric);
  connect(mnuHelp_ShowHelp, &QAction::triggered, this, &frmMain::OnShowHelp);
  connect(mnuHelpWeb, &QAction::triggered, this, &frmMain::OnWebSupport);
  connect(mnuHelp_SkyTickerWeb, &QAction::triggered, this, &frmMain::OnSkyTickerWeb);
  connect(mnuHelp_About, &QAction::triggered, this, &frmMain::OnAbout);
  connect(mnuHelp_ShowOpening, &QAction::triggered, this, &frmMain::OnShowOpening);
  connect(mnuHelp_ChartNook, &QAction::triggered, this, &frmMain::OnChartNook);
  connect(mnuHelpDonate, &QAction::triggered, this, &frmMain::OnDonate);
  connect(mnuHelpConnection, &QAction::triggered, this, &frmMain::OnConnection);
  connect(mnuValidOb, &QAction::triggered, this, &frmMain::OnObservation);
  connect(mnuTimeForce, &QAction::triggered, this, &frmMain::OnForceUpdate);
}

void frmMain::SetConfigFiles(ConfigFiles files) {
  files_ = std::move(files);
  mnuToolsLogin->setEnabled(!files_.autostartFile.empty());
  ShowStartAtLoginState();
}

void frmMain::SetHooks(const ShellHooks& hooks) {
  hooks_ = hooks;
  ApplyDefaultHooks();
}

void frmMain::ApplyDefaultHooks() {
  if (!hooks_.showSplash) hooks_.showSplash = [] {};
  if (!hooks_.refuseSecondInstance) hooks_.refuseSecondInstance = [] { return false; };
  if (!hooks_.showOpening) hooks_.showOpening = [] {};
  if (!hooks_.showChooser)
    hooks_.showChooser = [this](bool) {
      frmLocate chooser(context_.settings, this, context_.folder, settingsPath().toStdString());
      // On a first run this window is not shown yet: the chooser would go to a corner.
      CentreOnOwner(&chooser);
      chooser.exec();
    };
  if (!hooks_.fillTrayRecord) hooks_.fillTrayRecord = [] {};
  if (!hooks_.minimiseHandling) hooks_.minimiseHandling = [this] { hide(); };
  if (!hooks_.hideToTray) hooks_.hideToTray = [this] { hide(); };
  if (!hooks_.removeTrayIcon) hooks_.removeTrayIcon = [] {};
  if (!hooks_.updateTray) hooks_.updateTray = [](const PanelModel&) {};
  if (!hooks_.openLink)
    hooks_.openLink = [this](const std::string& link) { OpenLink(link, this); };
  if (!hooks_.updateTrayStatus) hooks_.updateTrayStatus = [](const std::string&, const std::string&) {};
  if (!hooks_.showConnection)
    hooks_.showConnection = [this](const QString&) {
      ShowConnectionWindow(this, PanelTip(), ConnectionRows(monitor_->status(), AgeClock()));
    };
  if (!hooks_.showAbout) hooks_.showAbout = [] {};
  if (!hooks_.updateTrayAlert) hooks_.updateTrayAlert = [](const QColor&, const QString&) {};
  if (!hooks_.showTrayBalloon) hooks_.showTrayBalloon = [](const QString&, const QString&, bool) {};
  if (!hooks_.messageBox)
    hooks_.messageBox = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
      ShowMessage(icon, title, text, isVisible() ? this : nullptr);
    };
  if (!hooks_.createRadar)
    hooks_.createRadar = [this](QWidget* parent) -> QWidget* {
      auto* radar = new frmRadar(context_.settings, context_.endpoints, context_.reader,
                                 context_.clock, parent, context_.folder);
      radar->setWindowFlag(Qt::Window, true);
      return radar;
    };
  if (!hooks_.endProcess) hooks_.endProcess = [] { QCoreApplication::exit(0); };
}

void frmMain::TellUser(QMessageBox::Icon icon, const QString& title, const QString& text) {
  hooks_.messageBox(icon, title, text);
}

void frmMain::TellUser(const UserMessage& message) {
  hooks_.messageBox(message.icon, QString::fromUtf8(message.title), QString::fromUtf8(message.text));
}

QString frmMain::settingsPath() const {
  if (!files_.settingsFile.empty()) return Q(files_.settingsFile);
  const QString name = QString::fromLatin1(kSettingsFileName);
  if (context_.folder.empty() || context_.folder == ".") return name;
  return QDir(Q(context_.folder)).filePath(name);
}

void frmMain::SaveSettingsNow() {
  const std::string path = settingsPath().toStdString();
  // The settings folder is made by the first save.
  if (auto message = MakeFolderFor(path)) {
    TellUser(QMessageBox::Warning, QStringLiteral("Settings"), Q(*message));
    return;
  }
  if (auto message = SaveSettings(context_.settings, path))
    TellUser(QMessageBox::Warning, QStringLiteral("Settings"), Q(*message));
}

// ---------------------------------------------------------------- start-up

bool frmMain::Startup() {
  hooks_.showSplash();
  if (hooks_.refuseSecondInstance()) return false;

  context_.settings.RadarSiteId = kNoSite;

  PictureLists lists = LoadPictureLists(Q(context_.folder));
  ilSkyPics = std::move(lists.sky);
  ilWxPics = std::move(lists.wx);
  missingPictures_ = lists.missing;
  if (!missingPictures_.isEmpty()) {
    // Start anyway: the display shows an empty picture where one is missing.
    TellUser(QMessageBox::Warning, QStringLiteral("Missing Pictures"),
             QStringLiteral("These picture files are missing or cannot be read:\r\n   ") +
                 missingPictures_.join(QStringLiteral("\r\n   ")) +
                 QStringLiteral("\r\nSkyTicker shows an empty picture in their place."));
  }

  const std::string path = settingsPath().toStdString();
  alerts_->SetOptionsFile(AlertOptionsPath(path));
  if (SettingsFileExists(path)) {
    if (auto message = LoadSettings(context_.settings, path))
      TellUser(QMessageBox::Warning, QStringLiteral("Settings"), Q(*message));
    lastRefreshReason_ = QStringLiteral("start");
    context_.dl.GetObs(context_.settings.StationId);
    EnableForecastTimer();
    ReadAlertsNow();
  } else {
    hooks_.showOpening();
    context_.settings.UnitSystem = "English";
    context_.settings.ShowTrayNotice = -1;
    StationChange(true);
  }

  // Centred on the screen (on Wayland the compositor places it).
  adjustSize();
  setFixedSize(size());
  if (QScreen* where = screen())
    PlaceWindow(this, where->availableGeometry().center() - rect().center());
  show();

  hooks_.fillTrayRecord();
  if (updates_ == 0) ShowLastKnown();
  // The system's word on a wake-up or a network that came back, where it is heard.
  auto* wake = new WakeSignals(this);
  connect(wake, &WakeSignals::Woke, this, [this] { RefreshNow("resume"); });
  connect(wake, &WakeSignals::NetworkUp, this, [this] { RefreshNow("network"); });
  // Reads that ended during the splash are said in the fresh record too.
  if (!monitor_->status().empty()) ShowReadStatus();

  if (context_.settings.TrayOnOpen == "yes") {
    mnuToolsTray->setChecked(true);
    setWindowState(windowState() | Qt::WindowMinimized);  // runs the minimise handling
    hooks_.hideToTray();
  } else {
    mnuToolsTray->setChecked(false);
  }

  // The clock caption ticks only while it can be seen (hidden in the tray it would
  // only wake the program, and without a network retry the time servers).
  captionTicks_ = true;
  if (isVisible()) tmr5Sec.start();
  WriteStateDump();
  return true;
}

// ---------------------------------------------------------------- timers and arrivals

void frmMain::EnableForecastTimer() {
  // Enabling a running timer leaves its countdown as it is.
  if (!tmrForecast.isActive()) tmrForecast.start();
}

void frmMain::BuildAlerts() {
  AlertsRoomContext ctx{context_.reader, context_.endpoints,
                        [this] { return AgeClock(); },  // the clock everything shown is aged by
                        std::string(),
                        [this](const QString& title, const QString& text, bool critical) {
                          hooks_.showTrayBalloon(title, text, critical);
                        }};
  alerts_ = new AlertsRoom(std::move(ctx), this);
  tbAlerts_ = new QToolBar(QStringLiteral("Weather Alerts"), this);
  tbAlerts_->setObjectName(QStringLiteral("tbAlerts"));
  tbAlerts_->setMovable(false);
  tbAlerts_->setFloatable(false);
  tbAlerts_->toggleViewAction()->setVisible(false);
  tbAlerts_->setContentsMargins(0, 0, 0, 0);
  tbAlerts_->layout()->setContentsMargins(0, 0, 0, 0);
  tbAlerts_->setFixedHeight(AlertBanner::kHeight);
  tbAlerts_->setStyleSheet(QStringLiteral("QToolBar#tbAlerts { border: 0px; padding: 0px; spacing: 0px; }"));
  tbAlerts_->addWidget(alerts_->banner());
  alerts_->banner()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tbAlerts_->hide();
  addToolBar(Qt::TopToolBarArea, tbAlerts_);
  mnuTools->addSeparator();
  mnuTools->addAction(alerts_->notifyAction());
  mnuToolsAlerts = mnuTools->addAction(QStringLiteral("&Weather Alerts..."));
  mnuToolsAlerts->setObjectName(QStringLiteral("mnuToolsAlerts"));
  connect(mnuToolsAlerts, &QAction::triggered, alerts_, &AlertsRoom::ShowAlertsWindow);
  // Trouble with the alerts (no service for this place, a failed read) is told with the reads.
  connect(&alerts_->alerts(), &ucAlerts::Changed, this, &frmMain::ShowReadStatus);
  connect(alerts_, &AlertsRoom::TrayMarkChanged, this, [this](const QColor& colour, const QString& event) {
    const bool shown = colour.isValid();
    if (tbAlerts_->isHidden() == shown) {
      // The window has a fixed size: it grows and shrinks by the strip, the panel
      // keeps its size and place below it.
      const int strip = shown ? AlertBanner::kHeight : -AlertBanner::kHeight;
      const QSize next(width(), height() + strip);
      tbAlerts_->setVisible(shown);
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      setFixedSize(next);
    }
    hooks_.updateTrayAlert(colour, event);
  });
}

void frmMain::ReadAlertsNow() {
  alerts_->OnObservationCycle(context_.settings.Latitude, context_.settings.Longitude);
}

void frmMain::OnTmrGetObs() {
  ++ObservationTickCount;
  if (ObservationTickCount % 3 == 0) {
    lastRefreshReason_ = QStringLiteral("cycle");
    context_.dl.GetObs(context_.settings.StationId);
    ReadAlertsNow();
  } else {
    RepaintIfAgeChanged();
  }
  if (ObservationTickCount % 15 == 0) {
    EnableForecastTimer();
    ObservationTickCount = 0;
  }
}

void frmMain::OnTmrForecast() {
  tmrForecast.stop();
  context_.dl.GetGFS(context_.settings.MosStationId);
}

void frmMain::WriteClockCaption() {
  mnuTime->setTitle(QStringLiteral("Currently: ") + LiteralMenuText(context_.clock.GetNistTime()) +
                    QStringLiteral("UTC"));
}

void frmMain::OnTmr5Sec() {
  WriteClockCaption();
  WriteStateDump();
}

void frmMain::GotObsData(const std::string& text) {
  // A report that upsets the decoder or the drawing must not end the program: the
  // display keeps what it showed and the next tick asks again.
  try {
    held_ = MTR_Decode(text);
    UpdateDisplay();
    history_->Received(text);
    if (held_.DTG > 0) KeepLastKnown(true, text);
  } catch (...) {
  }
}

void frmMain::GotGFSData(const std::string& text) {
  try {
    if (!text.empty()) MOS_Load(context_.mos, text);
    UpdateDisplay();
    if (!text.empty() && context_.mos.MosAvailable != 0) KeepLastKnown(false, text);
  } catch (...) {
  }
}

void frmMain::RefreshNow(const char* reason) {
  lastRefreshReason_ = QString::fromLatin1(reason);
  context_.clock.RefreshNow();
  // The downloader keeps one read of each kind; one already under way is not doubled.
  if (context_.dl.PendingObsTag().isEmpty()) context_.dl.GetObs(context_.settings.StationId);
  if (context_.dl.PendingGfsTag().isEmpty()) {
    tmrForecast.stop();
    context_.dl.GetGFS(context_.settings.MosStationId);
  }
  if (auto* radar = qobject_cast<frmRadar*>(radar_.data()); radar && radar->isVisible())
    radar->RefreshNow();
  // The cycle starts again from here: the next observation read is three minutes on.
  ObservationTickCount = 0;
  tmrGetObs.start();
  WriteClockCaption();
  WriteStateDump();
}

int64_t frmMain::AgeClock() const {
  if (const std::optional<int64_t> now = context_.clock.UtcNow()) return *now;
  return QDateTime::currentSecsSinceEpoch();
}

void frmMain::RepaintIfAgeChanged() {
  if (!lastPanel_ || held_.DTG <= 0) return;
  const std::optional<int> age = ObservationAgeMinutes(held_.DTG, AgeClock());
  const auto words = [](std::optional<int> minutes) {
    return minutes ? AgeWords(*minutes) + (IsStale(minutes, kObservationStaleMinutes) ? "!" : "")
                   : std::string();
  };
  if (words(age) == words(lastPanel_->observationAgeMinutes)) return;
  try {
    UpdateDisplay();
  } catch (...) {
  }
}

void frmMain::KeepLastKnown(bool observation, const std::string& text) {
  if (files_.cacheFolder.empty()) return;
  std::string& kept = observation ? keptObs_ : keptGfs_;
  if (kept == text) return;
  const LastKnownStore store(files_.cacheFolder);
  const std::string station =
      UpperAscii(observation ? context_.settings.StationId : context_.settings.MosStationId);
  // Only the chosen station's own report or bulletin is kept under its name (a read
  // started before a station change may still arrive).
  const size_t start = text.find_first_not_of(" \r\n");
  if (station.empty() || start == std::string::npos || text.compare(start, station.size(), station) != 0 ||
      (observation && !text.starts_with(station + " ")))
    return;
  if (store.Save(observation ? LastKnownKind::Observation : LastKnownKind::Guidance, station, text))
    kept = text;
}

void frmMain::ShowLastKnown() {
  if (files_.cacheFolder.empty()) return;
  const LastKnownStore store(files_.cacheFolder);
  const std::string station = UpperAscii(context_.settings.StationId);
  const std::string mosStation = UpperAscii(context_.settings.MosStationId);
  // Without a report of this station there is nothing to show the guidance beside.
  const std::optional<std::string> obs = store.Load(LastKnownKind::Observation, station);
  if (!obs || !obs->starts_with(station + " ")) return;
  held_ = MTR_Decode(*obs);
  keptObs_ = *obs;
  if (const std::optional<std::string> gfs = store.Load(LastKnownKind::Guidance, mosStation)) {
    MosGuidance cached;
    MOS_Load(cached, *gfs);
    if (cached.MosAvailable != 0) {
      context_.mos = cached;
      keptGfs_ = *gfs;
    }
  }
  try {
    UpdateDisplay();
  } catch (...) {
  }
}

// ---------------------------------------------------------------- display

void frmMain::ApplyUnitCaptions(const UnitCaptions& units) {
  lblTemp->setText(Q(units.lblTemp));
  lblDP->setText(Q(units.lblDP));
  lblVis->setText(Q(units.lblVis));
  lblVisOut->setToolTip(Q(units.lblVisOutTip));
  lblPress->setText(Q(units.lblPress));
  lblPressOut->setToolTip(Q(units.lblPressOutTip));
  lblCig->setText(Q(units.lblCig));
  context_.settings.UnitSystem = units.unitSystem;
}

void frmMain::SetEnglishLabels() { ApplyUnitCaptions(EnglishLabels()); }

void frmMain::SetMetricLabels() { ApplyUnitCaptions(MetricLabels()); }

void frmMain::UpdateDisplay() {
  ucGetNistTime& clock = context_.clock;
  PanelInputs in = PanelInputsFor(held_, context_.mos, context_.settings);
  in.nowUtc = AgeClock();
  in.nistMonth = clock.GetNistMonth();
  // Reading the time may start a time request, so read it only when the day/night
  // test will use it.
  if (PanelReadsNistTime(in)) {
    in.nistDay = clock.GetNistDay();
    in.nistTime = clock.GetNistTime();
  }
  in.localTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toStdString();
  in.previousSkyTip = picSkyOut->toolTip().toStdString();

  PaintPanel(BuildPanel(in));
}

void frmMain::PaintPanel(const PanelModel& panel) {
  // Step order as the update defines it; later steps may read earlier results.
  ApplyUnitCaptions(panel.units);
  // Before the station's first report only the forecast is news: the observation's
  // fields keep "Getting..." and the tray its icon, rather than show the empty record.
  if (panel.reportHeld) PaintObservation(panel);
  PaintForecast(panel);
  setWindowTitle(Q(panel.caption));
  if (panel.reportHeld) lastPanel_ = panel;
  centralWidget()->setToolTip(PanelTip());
  ++updates_;
  if (panel.reportHeld) hooks_.updateTray(panel);
  if (history_) history_->Refresh(context_.mos.MosAvailable ? context_.mos.MosText : std::string());
  WriteStateDump();
}

void frmMain::PaintObservation(const PanelModel& panel) {
  lblTempOut->setText(Q(panel.lblTempOut));
  lblDPOut->setText(Q(panel.lblDPOut));
  mnuValid->setTitle(LiteralMenuText(panel.mnuValid));
  mnuValidOb->setText(LiteralMenuText(panel.mnuValidOb));
  lblVisOut->setText(Q(panel.lblVisOut));
  lblPressOut->setText(Q(panel.lblPressOut));
  lblCigOut->setText(Q(panel.lblCigOut));

  PicWindOut->SetDrawing(WindPicture(panel.wind, windFont_, PicWindOut->devicePixelRatioF()));

  switch (panel.skyStep) {
    case SkyStep::Missing:
      picSkyOut->SetDrawing(
          MissingMark(picSkyOut->areaSize(), picSkyOut->font(), picSkyOut->devicePixelRatioF()));
      picSkyOut->setToolTip(Q(panel.skyTip));
      break;
    case SkyStep::Keep:
      break;
    case SkyStep::Picture: {
      const QString key = Q(panel.skyKey);
      picSkyOut->SetPicture(ilSkyPics.value(key), key);
      picSkyOut->setToolTip(Q(panel.skyTip));
      break;
    }
  }

  const QString wxKey = Q(panel.wxKey);
  picWxOut->SetPicture(ilWxPics.value(wxKey), wxKey);
  picWxOut->setToolTip(Q(panel.wxTip));
  mnuValidOb->setToolTip(Q(panel.observationAgeTip));
}

void frmMain::PaintForecast(const PanelModel& panel) {
  lblFcstHighOut->setText(Q(panel.lblFcstHighOut));
  lblFcstLowOut->setText(Q(panel.lblFcstLowOut));
  const QString ageLine =
      panel.guidanceAgeTip.empty() ? QString() : QStringLiteral("\n") + Q(panel.guidanceAgeTip);
  lblFcstHighOut->setToolTip(QStringLiteral("The next high temperature, at least 12 hours into the future") + ageLine);
  lblFcstLowOut->setToolTip(QStringLiteral("The next low temperature, at least 12 hours into the future") + ageLine);
}

void frmMain::ResetDisplay() {
  for (QLabel* label : {lblTempOut, lblDPOut, lblVisOut, lblPressOut, lblCigOut, lblFcstHighOut,
                        lblFcstLowOut})
    label->setText(QLatin1String(kGetting));
  picWxOut->ClearDrawing();
  PicWindOut->ClearDrawing();
  picSkyOut->ClearDrawing();
}

// ---------------------------------------------------------------- station change and commands

void frmMain::StationChange(bool firstRun) {
  ResetDisplay();
  // The previous station's report must never be painted under the new one's name
  // (a guidance arrival repaints the whole panel).
  held_ = ObservationRecord{};
  lastPanel_.reset();
  const std::string before = context_.settings.StationId;
  keptObs_.clear();
  keptGfs_.clear();
  alerts_->OnStationChanged();
  hooks_.showChooser(firstRun);
  if (context_.settings.StationId != before) history_->StationChanged();
  // A first chooser closed without a choice (its title-bar close box) must not save
  // an empty station that no request could ever be made for.
  if (firstRun && context_.settings.StationId.empty()) ApplyDefaultStation(context_.settings);
  SaveSettingsNow();
  QCoreApplication::processEvents();
  MOS_Reset(context_.mos);
  // The new station's last known report, if there is one, shows until its first reply.
  ShowLastKnown();
  lastRefreshReason_ = QStringLiteral("user");
  EnableForecastTimer();
  context_.dl.GetObs(context_.settings.StationId);
  ReadAlertsNow();
}

void frmMain::OnExit() {
  hooks_.removeTrayIcon();
  hooks_.endProcess();
}

void frmMain::OnSysTray() { hooks_.hideToTray(); }

void frmMain::OnChooseLocation() { StationChange(false); }

void frmMain::OnUpdateNow() {
  lastRefreshReason_ = QStringLiteral("user");
  context_.dl.GetObs(context_.settings.StationId);
  ReadAlertsNow();
  EnableForecastTimer();
}

void frmMain::OnTrayOnOpen() {
  // The action has already inverted its tick.
  context_.settings.TrayOnOpen = mnuToolsTray->isChecked() ? "yes" : "no";
  SaveSettingsNow();
}

void frmMain::ShowStartAtLoginState() {
  mnuToolsLogin->setChecked(AutostartEntryExists(files_.autostartFile));
}

void frmMain::OnStartAtLogin() {
  // The action has already inverted its tick: that is what the user asked for.
  const std::optional<std::string> problem =
      mnuToolsLogin->isChecked() ? WriteAutostartEntry(files_.autostartFile, files_.programPath)
                                 : RemoveAutostartEntry(files_.autostartFile);
  ShowStartAtLoginState();
  if (problem) TellUser(QMessageBox::Warning, QStringLiteral("Start at Login"), Q(*problem));
  WriteStateDump();
}

void frmMain::OnGoEnglish() {
  SetEnglishLabels();
  RedrawAndSaveUnits();
}

void frmMain::OnGoMetric() {
  SetMetricLabels();
  RedrawAndSaveUnits();
}

void frmMain::RedrawAndSaveUnits() {
  try {
    UpdateDisplay();
  } catch (...) {
  }
  SaveSettingsNow();
}

QString frmMain::helpLink() const {
  // The help page is one of the data files.
  return Q(HelpLink(QDir::cleanPath(QDir(Q(context_.folder)).absolutePath()).toStdString()));
}

void frmMain::OnShowHelp() { hooks_.openLink(helpLink().toStdString()); }

void frmMain::OnWebSupport() { hooks_.openLink(SupportLink(context_.endpoints.maker)); }

void frmMain::OnSkyTickerWeb() {
  hooks_.openLink(ProductLink(context_.endpoints.maker));
}

void frmMain::OnAbout() { hooks_.showAbout(); }

void frmMain::OnShowOpening() { hooks_.showOpening(); }

void frmMain::OnChartNook() { hooks_.openLink(HomeLink(context_.endpoints.maker)); }

void frmMain::OnDonate() {
  TellUser(kDonateMessage);
  hooks_.openLink(SupportLink(context_.endpoints.maker));
}

void frmMain::OnObservation() {
  TellUser(kObservationMessage);
}

void frmMain::OnConnection() {
  const ReadStatus& status = monitor_->status();
  QString text = PanelTip() + QStringLiteral("\n\n") +
                 Q(ConnectionTableText(ConnectionRows(status, AgeClock())));
  hooks_.showConnection(text);
}

QString frmMain::PanelTip() const {
  const QString status = Q(PanelStatusTip(monitor_->status()));
  if (!lastPanel_ || lastPanel_->observationAgeTip.empty()) return status;
  return Q(lastPanel_->observationAgeTip) + QStringLiteral("\n") + status;
}

void frmMain::ShowReadStatus() {
  const ReadStatus& status = monitor_->status();
  QString panelTip = PanelTip();
  if (history_ && !history_->problem().isEmpty()) panelTip += QStringLiteral("\n") + history_->problem();
  if (alerts_ && alerts_->alerts().statusIsTrouble())
    panelTip += QStringLiteral("\n") + Q(alerts_->alerts().status());
  centralWidget()->setToolTip(panelTip);
  const std::optional<std::string> dataTip =
      lastPanel_ ? std::optional(TrayTipText(lastPanel_->trayTip)) : std::nullopt;
  const TrayStatusTip tip = TrayTipWithStatus(dataTip, status);
  // No state dump here: reads complete from the very start (even in an instance that is
  // then refused); the next clock tick writes the status with everything else.
  hooks_.updateTrayStatus(tip.field, tip.beside);
}

void frmMain::OnForceUpdate() {
  context_.clock.ForceNistUpdate();
  TellUser(kTimeserverMessage);
  WriteClockCaption();
}

void frmMain::OnRadar() {
  if (!radar_) {
    radar_ = hooks_.createRadar(this);
    if (!radar_) return;
    // Closing the radar window frees it with its pictures, the largest memory the
    // program holds; the next opening makes it anew (it loads afresh either way) at
    // the place where it was.
    radar_->setAttribute(Qt::WA_DeleteOnClose);
    radar_->installEventFilter(this);
    connect(radar_, &QObject::destroyed, this, [] { ReturnFreedMemoryLater(); });
    if (radarPlace_) PlaceWindow(radar_, *radarPlace_);
  }
  radar_->show();
  radar_->raise();
  radar_->activateWindow();
}

// ---------------------------------------------------------------- window events

void frmMain::closeEvent(QCloseEvent* event) {
  // Closing only hides the window in the tray; File, Exit ends the program.
  event->ignore();
  hooks_.hideToTray();
}

void frmMain::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // Off to the tray, most likely for a long time.
  if (!event->spontaneous()) {
    tmr5Sec.stop();
    ReturnFreedMemoryLater();
    // No caption tick writes the dump while hidden: say it now, once the hide is done.
    QTimer::singleShot(0, this, [this] { WriteStateDump(); });
  }
}

void frmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window system's late word on a window hidden since is no showing.
  if (captionTicks_ && isVisible() && !tmr5Sec.isActive()) {
    WriteClockCaption();
    tmr5Sec.start();
    WriteStateDump();
  }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == radar_ && event->type() == QEvent::Close) radarPlace_ = radar_->pos();
  return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool wasMinimised = change->oldState() & Qt::WindowMinimized;
  if ((windowState() & Qt::WindowMinimized) && !wasMinimised) hooks_.minimiseHandling();
}

bool frmMain::event(QEvent* event) {
  // The window took the focus: make sure it is not minimised.  An activation that
  // reaches a hidden window is a late one (a menu that closes hands the focus back
  // after its command hid the window in the tray) and must not show it again.
  if (event->type() == QEvent::WindowActivate && isVisible() &&
      (windowState() & Qt::WindowMinimized))
    setWindowState(windowState() & ~Qt::WindowMinimized);
  return QMainWindow::event(event);
}

// ---------------------------------------------------------------- state dump

namespace {

QJsonArray ScreenRect(const QWidget* widget, QRect rect) {
  const QPoint at = widget->mapToGlobal(rect.topLeft());
  return QJsonArray{at.x(), at.y(), rect.width(), rect.height()};
}

}  // namespace

// Where the Tools menu and its login item are on screen (the item only while the
// menu is open), so that a test can use the mouse on them.
QJsonObject frmMain::MenuGeometry() const {
  QJsonObject where;
  if (isVisible())
    where.insert("mnuTools", ScreenRect(menuBar(), menuBar()->actionGeometry(mnuTools->menuAction())));
  if (mnuTools->isVisible())
    where.insert("mnuToolsLogin", ScreenRect(mnuTools, mnuTools->actionGeometry(mnuToolsLogin)));
  return where;
}

QJsonObject frmMain::StateSnapshot() const {
  QJsonObject labels;
  for (const QLabel* label : {lblTemp, lblTempOut, lblDP, lblDPOut, lblVis, lblVisOut, lblSky, lblWx,
                              lblPress, lblPressOut, lblCig, lblCigOut, lblWind, lblFcstHi,
                              lblFcstHighOut, lblFcstLow, lblFcstLowOut}) {
    labels.insert(label->objectName(),
                  QJsonObject{{"text", label->text()}, {"toolTip", label->toolTip()}});
  }

  const bool windShown = PicWindOut->hasDrawing();
  QJsonObject wind{{"toolTip", PicWindOut->toolTip()}, {"drawn", windShown}};
  if (windShown && lastPanel_) {
    const WindDrawing& w = lastPanel_->wind;
    wind.insert("unavailable", w.unavailable);
    wind.insert("arrow", w.arrow);
    wind.insert("text", Q(w.text));
    wind.insert("gustText", w.gustText ? QJsonValue(Q(*w.gustText)) : QJsonValue());
  }
  QJsonObject pictures{
      {"picSkyOut", QJsonObject{{"key", picSkyOut->pictureKey()},
                                {"toolTip", picSkyOut->toolTip()},
                                {"missingMark", picSkyOut->hasDrawing()},
                                {"loaded", !picSkyOut->picture().isNull()}}},
      {"picWxOut", QJsonObject{{"key", picWxOut->pictureKey()},
                               {"toolTip", picWxOut->toolTip()},
                               {"loaded", !picWxOut->picture().isNull()}}},
      {"PicWindOut", wind}};

  QJsonObject menus;
  for (const QMenu* menu : {mnuFile, mnuTools, mnuHelp, mnuValid, mnuTime})
    menus.insert(menu->objectName(), UnescapeMenuText(menu->title()));
  for (const QAction* item :
       {mnuFile_SysTray, mnuFile_Exit, mnuTools_Location, mnuToolsUpdate, mnuToolsTray,
        mnuToolsLogin, mnuTools_English, mnuTools_Metric, mnuHelp_ShowHelp, mnuHelpWeb,
        mnuHelp_SkyTickerWeb, mnuHelp_About, mnuHelp_ShowOpening, mnuHelp_ChartNook, mnuHelpDonate,
        mnuHelpConnection, mnuValidOb, mnuTimeForce})
    menus.insert(item->objectName(), UnescapeMenuText(item->text()));

  const Settings& s = context_.settings;
  const std::optional<int64_t> clockUtc = context_.clock.UtcNow();
  const int64_t now = AgeClock();
  const std::optional<int> obsAge = ObservationAgeMinutes(held_.DTG, now);
  const std::optional<int64_t> issued =
      context_.mos.MosAvailable != 0 ? GuidanceIssued(context_.mos.MosText) : std::nullopt;
  const int gfsAge = issued ? MinutesBetween(*issued, now) : -1;
  return QJsonObject{
      {"clockUtc", clockUtc ? QJsonValue(Q(IsoUtc(*clockUtc))) : QJsonValue()},
      {"observationAgeMinutes", obsAge ? QJsonValue(*obsAge) : QJsonValue()},
      {"observationStale", IsStale(obsAge, kObservationStaleMinutes)},
      {"guidanceAgeMinutes", gfsAge >= 0 ? QJsonValue(gfsAge) : QJsonValue()},
      {"lastRefreshReason", lastRefreshReason_},
      {"caption", windowTitle()},
      {"visible", isVisible()},
      {"minimized", bool(windowState() & Qt::WindowMinimized)},
      // Whether the window system shows the window (mapped and not covered away).
      {"exposed", windowHandle() && windowHandle()->isExposed()},
      {"platform", QGuiApplication::platformName()},
      {"devicePixelRatio", devicePixelRatioF()},
      {"updates", updates_},
      {"labels", labels},
      {"pictures", pictures},
      {"cmdRadar", QJsonObject{{"text", cmdRadar->text()}, {"toolTip", cmdRadar->toolTip()}}},
      {"menus", menus},
      {"trayOnOpenTicked", mnuToolsTray->isChecked()},
      {"startAtLoginTicked", mnuToolsLogin->isChecked()},
      {"geometry", MenuGeometry()},
      {"trayTip", lastPanel_ ? Q(TrayTipText(lastPanel_->trayTip)) : QString()},
      {"radarOpen", radar_ && radar_->isVisible()},
      {"readStatus", centralWidget()->toolTip()},
      {"missingPictures", QJsonArray::fromStringList(missingPictures_)},
      {"alerts", QJsonObject{{"strip", tbAlerts_->isHidden() ? QString() : alerts_->banner()->text()},
                             {"status", Q(alerts_->alerts().status())},
                             {"reads", alerts_->alerts().readsCompleted()},
                             {"notified", alerts_->notifier().sentToServer()},
                             {"balloons", alerts_->notifier().sentToFallback()},
                             {"notifyTicked", alerts_->notifyAction()->isChecked()},
                             {"windowOpen", alerts_->alertsWindow() && alerts_->alertsWindow()->isVisible()}}},
      {"settings", QJsonObject{{"StationId", Q(s.StationId)},
                               {"MosStationId", Q(s.MosStationId)},
                               {"RadarSiteId", Q(s.RadarSiteId)},
                               {"StationName", Q(s.StationName)},
                               {"UnitSystem", Q(s.UnitSystem)},
                               {"TrayOnOpen", Q(s.TrayOnOpen)}}},
  };
}

void frmMain::WriteStateDump() const {
  if (stateFile_.isEmpty()) return;
  QSaveFile file(stateFile_);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QJsonDocument(StateSnapshot()).toJson(QJsonDocument::Indented));
  file.commit();
}
