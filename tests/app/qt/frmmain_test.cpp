// The main window against recording stand-ins for the downloader, the clock and
// every hook: panel layout and design texts, start-up paths, the refresh schedule
// (timer handlers called directly), arrivals, menu commands and failure handling.
#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "app/qt/frmmain.h"
#include "config/file_locations.h"
#include "config/settings.h"
#include "display/qt/picture_box.h"
#include "display/qt/picture_lists.h"
#include "forecast/mos.h"
#include "history/qt/history_room.h"
#include "history/qt/history_store.h"
#include "net/qt/ucdl.h"
#include "config/last_known.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"
#include "alerts/qt/alerts_room.h"
#include "tests/support/net_test_servers.h"

namespace {

using Events = std::vector<std::string>;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Records requests instead of reading anything; upper-cases like the real one.
class RecordingDL : public ucDL {
 public:
  explicit RecordingDL(Events& events) : ucDL(static_cast<QObject*>(nullptr)), events_(events) {}
  void GetObs(std::string& station) override {
    station = Upper(station);
    events_.push_back("obs:" + station);
  }
  void GetGFS(std::string& station) override {
    station = Upper(station);
    events_.push_back("gfs:" + station);
  }

 private:
  Events& events_;
};

class FixedClock : public ucGetNistTime {
 public:
  FixedClock() : ucGetNistTime(static_cast<QObject*>(nullptr)) {}
  void ForceNistUpdate() override { ++forced; }
  std::string GetNistTime() override {
    ++timeReads;
    return time;
  }
  int16_t GetNistDay() const override { return day; }
  int16_t GetNistMonth() const override { return month; }
  int16_t GetNistYear() const override { return month > 0 ? 2005 : 0; }
  // The time "HHMM" of the given day, or no time while the clock is not set.
  std::optional<int64_t> UtcNow() const override {
    if (month <= 0 || time.size() != 4) return std::nullopt;
    return UtcSecondsOf(2005, month, day, std::stoi(time.substr(0, 2)), std::stoi(time.substr(2, 2)), 0);
  }

  std::string time = "Searching... ";
  int16_t month = 0, day = 0;
  int forced = 0, timeReads = 0;
};

// 21 August, 18:00 UTC: noon at Bismarck, so the day pictures are chosen.
void SetDaytimeClock(FixedClock& clock) {
  clock.month = 8;
  clock.day = 21;
  clock.time = "1800";
}

const std::string kReport = "KBIS 211756Z 32012G25KT 10SM -RA BR BKN025 21/15 A2992";

// The first two values of the N/X row are the next high and low.
std::string Bulletin(int high, int low) {
  char row[128];
  std::snprintf(row, sizeof row, " N/X                    %2d          %2d          %2d          %2d    %2d\n",
                high, low, high + 2, low - 1, high - 3);
  return std::string("KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC\n") +
         " DT /AUG  21            /AUG  22                /AUG  23          /\n"
         " HR   18 21 00 03 06 09 12 15 18 21 00 03 06 09 12 15 18 21 00 06 12 \n" + row +
         " TMP  78 82 80 70 64 60 58 71 80 84 81 72 65 62 60 72 80 82 79 64 60 \n";
}

void WriteJpeg(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(85, 77, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  image.save(path, "JPG");
}

struct Message {
  QMessageBox::Icon icon;
  QString title, text;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldCwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (const PictureFile& f : SkyPictureFiles()) WriteJpeg(f.file);
    for (const PictureFile& f : WxPictureFiles()) WriteJpeg(f.file);
  }

  void TearDown() override {
    win.reset();
    QDir::setCurrent(oldCwd);
  }

  // A settings file for Bismarck.
  void WriteSettings(const std::string& units = "English", const std::string& trayOnOpen = "") {
    Settings s;
    s.StationId = "KBIS";
    s.MosStationId = "KBIS";
    s.StationName = "Bismarck";
    s.UnitSystem = units;
    s.ShowTrayNotice = 0;
    s.TrayOnOpen = trayOnOpen;
    s.RadarSiteId = "BIS";
    s.Latitude = 46.8;
    s.Longitude = -100.8;
    ASSERT_FALSE(SaveSettings(s, kSettingsFileName).has_value());
  }

  ShellHooks RecordingHooks() {
    ShellHooks h;
    h.showSplash = [this] { events.push_back("splash"); };
    h.showOpening = [this] { events.push_back("opening"); };
    h.showChooser = [this](bool firstRun) {
      events.push_back(firstRun ? "chooser:first" : "chooser");
      captionWhileChoosing = win ? win->lblTempOut->text().toStdString() : "";
      if (!chooseStation.empty()) {
        settings.StationId = chooseStation;
        settings.MosStationId = chooseStation;
        settings.StationName = "Fargo";
      }
    };
    h.fillTrayRecord = [this] { events.push_back(std::string("fillTray:") + (win && win->isVisible() ? "shown" : "hidden")); };
    h.minimiseHandling = [this] { events.push_back("minimise"); };
    h.hideToTray = [this] { events.push_back("hideToTray"); };
    h.removeTrayIcon = [this] { events.push_back("removeTrayIcon"); };
    h.updateTray = [this](const PanelModel& panel) {
      trayPanels.push_back(panel);
      if (throwInTray) {
        throwInTray = false;
        throw std::runtime_error("drawing failed");
      }
    };
    h.openLink = [this](const std::string& link) { links.push_back(link); };
    h.showAbout = [this] { events.push_back("about"); };
    h.updateTrayStatus = [this](const std::string& field, const std::string& beside) {
      trayStatus.push_back({field, beside});
    };
    h.showConnection = [this](const QString& text) { connectionTexts.push_back(text); };
    h.messageBox = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
      messages.push_back({icon, title, text});
    };
    h.createRadar = [this](QWidget* parent) -> QWidget* {
      ++radarsCreated;
      auto* w = new QWidget(parent, Qt::Window);
      return w;
    };
    h.endProcess = [this] { events.push_back("endProcess"); };
    h.updateTrayAlert = [this](const QColor& colour, const QString& event) {
      events.push_back("trayAlert:" + colour.name().toStdString() + ":" + event.toStdString());
    };
    return h;
  }

  frmMain& Make() {
    win = std::make_unique<frmMain>(
        MainContext{settings, endpoints, reader, dl, clock, mos, ".", RecordingHooks()});
    return *win;
  }

  frmMain& Start() {
    Make();
    EXPECT_TRUE(win->Startup());
    return *win;
  }

  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.rfind("obs:", 0) == 0 || e.rfind("gfs:", 0) == 0) out.push_back(e);
    return out;
  }

  QStringList SettingsLines() const {
    QFile f(QString::fromLatin1(kSettingsFileName));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
  }

  static QString Unquoted(QString s) {
    if (s.size() >= 2 && s.startsWith('"') && s.endsWith('"')) s = s.mid(1, s.size() - 2);
    return s;
  }

  QTemporaryDir dir;
  QString oldCwd;
  Events events;
  std::vector<Message> messages;
  std::vector<std::string> links;
  std::vector<PanelModel> trayPanels;
  std::vector<std::pair<std::string, std::string>> trayStatus;  // field, beside
  std::vector<QString> connectionTexts;
  std::string chooseStation;
  std::string captionWhileChoosing;
  bool throwInTray = false;
  int radarsCreated = 0;

  Settings settings;
  Endpoints endpoints = ClassicEndpoints("http://127.0.0.1:9");
  UrlRead reader;
  RecordingDL dl{events};
  FixedClock clock;
  MosGuidance mos;
  std::unique_ptr<frmMain> win;
};

// ---------------------------------------------------------------- panel and menus

TEST_F(MainWindowTest, PanelControlsStandAtTheirDesignPlaces) {
  frmMain& w = Make();
  EXPECT_EQ(w.centralWidget()->size(), QSize(441, 209));
  struct Place {
    QWidget* control;
    QRect rect;
  };
  const Place places[] = {
      {w.lblTemp, {8, 8, 89, 25}},         {w.lblTempOut, {8, 32, 89, 25}},
      {w.lblDP, {104, 8, 89, 25}},         {w.lblDPOut, {104, 32, 89, 25}},
      {w.lblVis, {200, 8, 89, 25}},        {w.lblVisOut, {200, 32, 89, 25}},
      {w.lblSky, {8, 64, 89, 25}},         {w.picSkyOut, {8, 88, 89, 81}},
      {w.lblWx, {104, 64, 89, 25}},        {w.picWxOut, {104, 88, 89, 81}},
      {w.lblPress, {200, 64, 89, 25}},     {w.lblPressOut, {200, 88, 89, 25}},
      {w.lblCig, {200, 120, 89, 25}},      {w.lblCigOut, {200, 144, 89, 25}},
      {w.lblWind, {296, 8, 137, 25}},      {w.PicWindOut, {296, 32, 137, 137}},
      {w.lblFcstHi, {8, 176, 81, 25}},     {w.lblFcstHighOut, {96, 176, 81, 25}},
      {w.lblFcstLow, {192, 176, 81, 25}},  {w.lblFcstLowOut, {280, 176, 81, 25}},
      {w.cmdRadar, {368, 176, 65, 25}},
  };
  for (const Place& p : places) EXPECT_EQ(p.control->geometry(), p.rect) << p.control->objectName().toStdString();
  EXPECT_EQ(w.picSkyOut->areaSize(), QSize(85, 77));
  EXPECT_EQ(w.picWxOut->areaSize(), QSize(85, 77));
  EXPECT_EQ(w.PicWindOut->areaSize(), QSize(133, 133));
}

TEST_F(MainWindowTest, DesignCaptionsColoursAndFontsBeforeTheFirstUpdate) {
  frmMain& w = Make();
  struct Caption {
    QLabel* label;
    const char* text;
    QColor colour;
  };
  const Caption captions[] = {
      {w.lblTemp, "Temp. (F)", {192, 0, 0}},        {w.lblDP, "Dew Point (F)", {0, 192, 0}},
      {w.lblVis, "Visibility (sm)", {128, 128, 0}}, {w.lblSky, "Sky Cond.", {0, 192, 192}},
      {w.lblWx, "Weather", {0, 0, 192}},            {w.lblPress, "Pressure (in)", {192, 0, 192}},
      {w.lblCig, "Ceiling (ft)", {0, 128, 128}},    {w.lblWind, "Wind Information", {0, 0, 0}},
      {w.lblFcstHi, "Fcst. High", {192, 64, 0}},    {w.lblFcstLow, "Fcst. Low", {192, 64, 0}},
  };
  for (const Caption& c : captions) {
    EXPECT_EQ(c.label->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(c.label->palette().color(QPalette::WindowText), c.colour) << c.text;
    EXPECT_EQ(QFontInfo(c.label->font()).family(), QStringLiteral("Comic Neue")) << c.text;
    EXPECT_EQ(c.label->font().pointSizeF(), 9.0) << c.text;
  }
  struct Value {
    QWidget* control;
    const char* tip;
  };
  const Value values[] = {
      {w.lblTempOut, "Current temperature"},
      {w.lblDPOut, "Current dew point"},
      {w.lblVisOut, "Current visibility, in miles"},
      {w.lblPressOut, "Current station pressure, in inches of Mercury"},
      {w.lblCigOut, "Significant cloud layer height. Fair means no significant cloud layer"},
      {w.lblFcstHighOut, "The next high temperature, at least 12 hours into the future"},
      {w.lblFcstLowOut, "The next low temperature, at least 12 hours into the future"},
      {w.picSkyOut, "Current sky condition, amount of cloudiness"},
      {w.picWxOut, "Current weather"},
      {w.PicWindOut, "Current wind information. Arrow points in the direction the wind is going"},
      {w.cmdRadar, "Shows current radar closest to station"},
  };
  for (const Value& v : values) EXPECT_EQ(v.control->toolTip(), QString::fromLatin1(v.tip));
  for (QLabel* label : {w.lblTempOut, w.lblDPOut, w.lblVisOut, w.lblPressOut, w.lblCigOut,
                        w.lblFcstHighOut, w.lblFcstLowOut}) {
    EXPECT_EQ(label->text(), QStringLiteral("Getting..."));
    EXPECT_EQ(label->font().pointSizeF(), 12.0);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::white));
  }
  EXPECT_EQ(w.cmdRadar->text(), QStringLiteral("&Radar..."));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("SkyTicker - Sky Ticker"));
  // Minimising hides the window in the tray (or keeps it on the taskbar), so the
  // box is offered; there is nothing to maximise.
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Captions of a menu in order, separators as "-", shortcuts after a tab.
QStringList MenuRows(QMenu* menu) {
  QStringList rows;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) {
      rows << "-";
      continue;
    }
    QString row = a->text();
    if (!a->shortcut().isEmpty()) row += "\t" + a->shortcut().toString();
    rows << row;
  }
  return rows;
}

TEST_F(MainWindowTest, MenuBarHoldsEveryMenuAndItemInOrder) {
  frmMain& w = Make();
  QStringList tops;
  for (QAction* a : w.menuBar()->actions()) tops << a->text();
  EXPECT_EQ(tops, (QStringList{"&File", "&Tools", "&Help", "Valid", "Currently:"}));
  EXPECT_EQ(MenuRows(w.mnuFile), (QStringList{"To &System Tray\tCtrl+S", "-", "E&xit\tCtrl+X"}));
  EXPECT_EQ(MenuRows(w.mnuTools),
            (QStringList{"&Choose Location..\tCtrl+C", "&Update Now\tCtrl+U", "&History...\tCtrl+H",
                         "&Forecast...", "-", "To Tray on Open",
                         "Start at Login", "-", "Go &English\tCtrl+E", "Go &Metric\tCtrl+M", "-",
                         "Notify on &Alerts", "&Weather Alerts..."}));
  EXPECT_EQ(MenuRows(w.mnuHelp),
            (QStringList{"Show Help...\tF1", "&Web Support...\tCtrl+W", "Sky Ticker Website...", "-",
                         "&About...", "Show &Opening Screen...\tCtrl+O", "Chart Nook Website...",
                         "Make a PayPal &Donation...", "-", "&Connection..."}));
  EXPECT_EQ(MenuRows(w.mnuValid), (QStringList{"Observation"}));
  EXPECT_EQ(MenuRows(w.mnuTime), (QStringList{"&Force Update\tCtrl+F5"}));
  EXPECT_TRUE(w.mnuToolsTray->isCheckable());
  EXPECT_FALSE(w.mnuTools_English->isCheckable());
  EXPECT_FALSE(w.mnuTools_Metric->isCheckable());
}

// ---------------------------------------------------------------- start-up

TEST_F(MainWindowTest, StartWithSettingsRequestsTheObservationAndGuidanceSoon) {
  WriteSettings();
  frmMain& w = Start();
  EXPECT_EQ(events.front(), "splash");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"obs:KBIS"}));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.tmrForecast.isActive());
  EXPECT_EQ(w.tmrForecast.interval(), 1500);
  EXPECT_TRUE(w.tmrGetObs.isActive());
  EXPECT_EQ(w.tmrGetObs.interval(), 60000);
  EXPECT_TRUE(w.tmr5Sec.isActive());
  EXPECT_EQ(w.tmr5Sec.interval(), 5000);
  EXPECT_FALSE(w.mnuToolsTray->isChecked());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(settings.StationName, "Bismarck");
  EXPECT_EQ(w.ilSkyPics.size(), 10);
  EXPECT_EQ(w.ilWxPics.size(), 20);

  w.OnTmrForecast();  // 1.5 s later
  EXPECT_EQ(Requests(), (std::vector<std::string>{"obs:KBIS", "gfs:KBIS"}));
  EXPECT_FALSE(w.tmrForecast.isActive());
}

TEST_F(MainWindowTest, TimersOnlyStartAtTheirMoments) {
  frmMain& w = Make();
  EXPECT_TRUE(w.tmrGetObs.isActive());
  EXPECT_FALSE(w.tmrForecast.isActive());
  EXPECT_FALSE(w.tmr5Sec.isActive());
}

TEST_F(MainWindowTest, FirstRunShowsOpeningThenChooserAndSavesTheChoice) {
  chooseStation = "kfar";
  frmMain& w = Start();
  EXPECT_EQ(events, (Events{"splash", "opening", "chooser:first", "obs:KFAR", "fillTray:shown"}));
  EXPECT_EQ(settings.UnitSystem, "English");
  EXPECT_EQ(settings.ShowTrayNotice, -1);
  const QStringList lines = SettingsLines();
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(Unquoted(lines[0]).toUpper(), QStringLiteral("KFAR"));
  EXPECT_EQ(Unquoted(lines[3]), QStringLiteral("English"));
  EXPECT_EQ(lines[4], QStringLiteral("#TRUE#"));
  EXPECT_EQ(Unquoted(lines[5]), QString());
  EXPECT_TRUE(w.tmrForecast.isActive());
  EXPECT_FALSE(w.mnuToolsTray->isChecked());
}

TEST_F(MainWindowTest, RadarSiteIsNoSiteUntilTheFileSaysOtherwise) {
  settings.RadarSiteId = "XYZ";
  chooseStation = "kfar";
  Start();  // first run; the stand-in chooser leaves the radar site alone
  EXPECT_EQ(settings.RadarSiteId, "++++");
}

TEST_F(MainWindowTest, FirstRunLeftWithoutAChoiceKeepsTheDefaultStation) {
  // The chooser closed by its title-bar close box: nothing chosen.
  frmMain& w = Start();
  EXPECT_EQ(events, (Events{"splash", "opening", "chooser:first", "obs:KBIS", "fillTray:shown"}));
  const Settings defaults = DefaultSettings();
  EXPECT_EQ(settings.StationId, "KBIS");
  EXPECT_EQ(settings.MosStationId, defaults.MosStationId);
  EXPECT_EQ(settings.StationName, defaults.StationName);
  EXPECT_EQ(settings.RadarSiteId, defaults.RadarSiteId);
  EXPECT_EQ(settings.Latitude, defaults.Latitude);
  EXPECT_EQ(settings.Longitude, defaults.Longitude);
  const QStringList lines = SettingsLines();
  ASSERT_GE(lines.size(), 9);
  EXPECT_EQ(lines[0], QStringLiteral("\"KBIS\""));
  EXPECT_EQ(lines[2], QStringLiteral("\"Bismarck\""));
  EXPECT_EQ(lines[4], QStringLiteral("#TRUE#")) << "still a first run for the tray notice";
  EXPECT_TRUE(w.tmrForecast.isActive());

  // A later change of station that is cancelled leaves the station as it is.
  settings.StationId = "KFAR";
  w.StationChange(false);
  EXPECT_EQ(settings.StationId, "KFAR");
}

TEST_F(MainWindowTest, TrayOnOpenHidesTheWindowRightAfterStartUp) {
  WriteSettings("English", "yes");
  frmMain& w = Start();
  const Events expected{"splash", "obs:KBIS", "fillTray:shown", "minimise", "hideToTray"};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(w.mnuToolsTray->isChecked());
  EXPECT_TRUE(w.tmr5Sec.isActive());
}

TEST_F(MainWindowTest, TheClockCaptionTicksOnlyWhileTheWindowIsShown) {
  // Hidden in the tray the tick would only wake the program (and, without a network,
  // retry the time servers every five seconds).
  WriteSettings("English", "yes");
  frmMain& w = Make();
  ShellHooks hooks = RecordingHooks();
  hooks.hideToTray = [&w] { w.hide(); };
  hooks.minimiseHandling = [] {};
  w.SetHooks(hooks);
  ASSERT_TRUE(w.Startup());
  ASSERT_FALSE(w.isVisible());
  EXPECT_FALSE(w.tmr5Sec.isActive()) << "started hidden in the tray";
  QTest::qWait(50);  // the window system's late show of the window hidden since
  EXPECT_FALSE(w.tmr5Sec.isActive());

  w.show();
  EXPECT_TRUE(w.tmr5Sec.isActive());
  EXPECT_TRUE(w.mnuTime->title().startsWith(QStringLiteral("Currently: "))) << "written at once";
  w.hide();
  EXPECT_FALSE(w.tmr5Sec.isActive());
}

TEST_F(MainWindowTest, TrayOnOpenIsCaseSensitive) {
  WriteSettings("English", "Yes");
  frmMain& w = Start();
  EXPECT_FALSE(w.mnuToolsTray->isChecked());
  EXPECT_EQ(std::count(events.begin(), events.end(), "hideToTray"), 0);
}

TEST_F(MainWindowTest, SecondInstanceStopsStartUpBeforeAnythingIsRead) {
  WriteSettings();
  ShellHooks h = RecordingHooks();
  h.refuseSecondInstance = [] { return true; };
  win = std::make_unique<frmMain>(MainContext{settings, endpoints, reader, dl, clock, mos, ".", h});
  EXPECT_FALSE(win->Startup());
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(settings.StationId.empty());
  EXPECT_FALSE(win->isVisible());
}

// ---------------------------------------------------------------- refresh schedule

TEST_F(MainWindowTest, ObservationEveryThirdTickGuidanceAfterEveryFifteenth) {
  WriteSettings();
  frmMain& w = Start();
  w.OnTmrForecast();
  events.clear();
  std::vector<int> obsTicks, forecastTicks;
  for (int tick = 1; tick <= 31; ++tick) {
    const size_t before = Requests().size();
    w.OnTmrGetObs();
    if (Requests().size() > before) obsTicks.push_back(tick);
    if (w.tmrForecast.isActive()) {
      forecastTicks.push_back(tick);
      w.OnTmrForecast();
    }
    EXPECT_LE(w.observationTickCount(), 15);
  }
  EXPECT_EQ(obsTicks, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
  EXPECT_EQ(forecastTicks, (std::vector<int>{15, 30}));
  EXPECT_EQ(w.observationTickCount(), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "gfs:KBIS"), 2);
}

TEST_F(MainWindowTest, UpdateNowDoesNotMoveTheNextTimedRequest) {
  WriteSettings();
  frmMain& w = Start();
  w.OnTmrForecast();
  events.clear();
  w.OnTmrGetObs();
  w.OnTmrGetObs();
  w.mnuToolsUpdate->trigger();  // at minute 2
  EXPECT_EQ(Requests(), (std::vector<std::string>{"obs:KBIS"}));
  EXPECT_TRUE(w.tmrForecast.isActive());
  EXPECT_EQ(w.observationTickCount(), 2);
  w.OnTmrForecast();
  w.OnTmrGetObs();  // minute 3 still asks
  EXPECT_EQ(Requests(), (std::vector<std::string>{"obs:KBIS", "gfs:KBIS", "obs:KBIS"}));
}

TEST_F(MainWindowTest, ReportsGoToTheHistoryAndToolsOpensHistoryAndForecast) {
  WriteSettings();
  frmMain& w = Start();
  w.GotGFSData(Bulletin(45, 28));
  const std::string report = "KBIS 211856Z 32012KT 10SM CLR 21/15 A2992 RMK AO2 51012";
  w.GotObsData(report);
  const std::vector<StoredObservation> rows = w.history().store()->Rows("KBIS", 0, 4102444800);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().report, report);
  auto* trend = w.findChild<QLabel*>(QStringLiteral("lblPressTrend"));
  ASSERT_TRUE(trend);
  EXPECT_TRUE(trend->isVisibleTo(&w));
  EXPECT_EQ(trend->toolTip(), QStringLiteral("rising 0.04 inHg in 3 h"));
  w.mnuTools_Metric->trigger();
  EXPECT_EQ(trend->toolTip(), QStringLiteral("rising 1.2 hPa in 3 h"));

  w.mnuToolsHistory->trigger();
  w.mnuToolsForecast->trigger();
  for (const char* name : {"frmHistory", "frmForecast"}) {
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == QLatin1String(name)) window = top;
    ASSERT_TRUE(window) << name;
    EXPECT_TRUE(window->isVisible()) << name;
  }
}

TEST_F(MainWindowTest, StationChangeResetsChoosesSavesAndAsksAgain) {
  WriteSettings();
  frmMain& w = Start();
  w.GotGFSData(Bulletin(45, 28));
  w.GotObsData(kReport);
  w.OnTmrForecast();
  w.OnTmrGetObs();
  events.clear();
  chooseStation = "kfar";
  w.mnuTools_Location->trigger();
  EXPECT_EQ(captionWhileChoosing, "Getting...");
  EXPECT_EQ(events, (Events{"chooser", "obs:KFAR"}));
  EXPECT_EQ(mos.MosAvailable, 0);
  EXPECT_TRUE(w.tmrForecast.isActive());
  EXPECT_EQ(w.observationTickCount(), 1);
  EXPECT_EQ(Unquoted(SettingsLines()[0]).toUpper(), QStringLiteral("KFAR"));
  for (QLabel* label : {w.lblTempOut, w.lblDPOut, w.lblVisOut, w.lblPressOut, w.lblCigOut,
                        w.lblFcstHighOut, w.lblFcstLowOut})
    EXPECT_EQ(label->text(), QStringLiteral("Getting...")) << label->objectName().toStdString();
  EXPECT_FALSE(w.PicWindOut->hasDrawing());
  w.OnTmrForecast();
  EXPECT_EQ(Requests().back(), "gfs:KFAR");
}

TEST_F(MainWindowTest, LastKnownWeatherShowsAtStartAndNeverUnderAnotherStation) {
  const std::string cache = dir.filePath("cache/skyticker").toStdString();
  const LastKnownStore store(cache);
  ASSERT_TRUE(store.Save(LastKnownKind::Observation, "KBIS", kReport));
  ASSERT_TRUE(store.Save(LastKnownKind::Guidance, "KBIS", Bulletin(45, 28)));
  WriteSettings();
  SetDaytimeClock(clock);
  frmMain& w = Make();
  w.SetConfigFiles({"", "", "", cache});
  ASSERT_TRUE(w.Startup());
  // Before any reply: the last known values, with their age.
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("70"));
  EXPECT_EQ(w.lblFcstHighOut->text(), QStringLiteral("45"));
  ASSERT_FALSE(trayPanels.empty());
  EXPECT_TRUE(TrayTipText(trayPanels.back().trayTip).starts_with("Valid: 1756Z (4 min ago)\r\n"));

  // Another station shows its own last known report or none, never this one's.
  chooseStation = "kfar";
  w.mnuTools_Location->trigger();
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("Getting..."));
  // Its first report is kept under its own name; the first station's file stays, and
  // a late reply of the first station is not kept under the new one's name.
  const std::string fargo = "KFAR 211756Z 18005KT 10SM CLR 25/10 A3001";
  w.GotObsData(fargo);
  EXPECT_EQ(store.Load(LastKnownKind::Observation, "KFAR"), fargo);
  EXPECT_EQ(store.Load(LastKnownKind::Observation, "KBIS"), kReport);
  w.GotGFSData(Bulletin(50, 30));
  EXPECT_EQ(store.Load(LastKnownKind::Guidance, "KFAR"), std::nullopt);
  EXPECT_EQ(store.Load(LastKnownKind::Guidance, "KBIS"), Bulletin(45, 28));
}

TEST_F(MainWindowTest, WakeUpAsksForEverythingAtOnceAndRestartsTheCycle) {
  WriteSettings();
  frmMain& w = Start();
  w.OnTmrGetObs();
  w.OnTmrGetObs();
  events.clear();
  emit clock.Resumed();
  EXPECT_EQ(Requests(), (std::vector<std::string>{"obs:KBIS", "gfs:KBIS"}));
  EXPECT_EQ(w.lastRefreshReason(), QStringLiteral("resume"));
  EXPECT_EQ(w.observationTickCount(), 0);  // the next read is three minutes on
  EXPECT_FALSE(w.tmrForecast.isActive());
  w.RefreshNow("network");
  EXPECT_EQ(w.lastRefreshReason(), QStringLiteral("network"));
  w.OnTmrGetObs();
  w.OnTmrGetObs();
  w.OnTmrGetObs();
  EXPECT_EQ(w.lastRefreshReason(), QStringLiteral("cycle"));
}

TEST_F(MainWindowTest, CancelledStationChangeStillSavesAndAsksAgain) {
  WriteSettings();
  frmMain& w = Start();
  QFile::remove(QString::fromLatin1(kSettingsFileName));
  events.clear();
  w.OnChooseLocation();
  EXPECT_EQ(events, (Events{"chooser", "obs:KBIS"}));
  EXPECT_TRUE(QFile::exists(QString::fromLatin1(kSettingsFileName)));
}

// ---------------------------------------------------------------- arrivals and the display

TEST_F(MainWindowTest, ObservationArrivalFillsThePanel) {
  WriteSettings();
  SetDaytimeClock(clock);
  frmMain& w = Start();
  w.GotGFSData(Bulletin(45, 28));
  w.GotObsData(kReport);

  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("70"));
  EXPECT_EQ(w.lblDPOut->text(), QStringLiteral("59"));
  EXPECT_EQ(w.lblVisOut->text(), QStringLiteral("10.0"));
  EXPECT_EQ(w.lblPressOut->text(), QStringLiteral("29.92"));
  EXPECT_EQ(w.lblCigOut->text(), QStringLiteral("2,500"));
  EXPECT_EQ(w.lblFcstHighOut->text(), QStringLiteral("45"));
  EXPECT_EQ(w.lblFcstLowOut->text(), QStringLiteral("28"));
  EXPECT_EQ(w.lblVis->text(), QStringLiteral("Visibility (mi)"));
  EXPECT_EQ(w.lblPress->text(), QStringLiteral("Press. (in Hg)"));
  EXPECT_EQ(w.lblVisOut->toolTip(), QStringLiteral("Current visibility (miles)"));
  EXPECT_EQ(w.mnuValid->title(), QStringLiteral("Valid: 1756UTC"));
  EXPECT_EQ(w.mnuValidOb->text().toStdString(), w.heldObservation().RawOb);
  EXPECT_EQ(w.picSkyOut->pictureKey(), QStringLiteral("MCD"));
  EXPECT_EQ(w.picSkyOut->toolTip(), QStringLiteral("Mostly Cloudy"));
  EXPECT_FALSE(w.picSkyOut->picture().isNull());
  EXPECT_EQ(w.picWxOut->pictureKey(), QStringLiteral("RA"));
  EXPECT_EQ(w.picWxOut->toolTip(), QStringLiteral("Weather: mist, rain"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Bismarck - Sky Ticker Lite"));
  ASSERT_TRUE(w.lastPanel().has_value());
  EXPECT_EQ(w.lastPanel()->wind.text, "From the NW @ 14MPH");
  EXPECT_EQ(w.lastPanel()->wind.gustText, std::optional<std::string>("Gusting to 29MPH"));
  EXPECT_TRUE(w.PicWindOut->hasDrawing());
  EXPECT_EQ(w.PicWindOut->drawing().size(), QSize(133, 133));

  ASSERT_FALSE(trayPanels.empty());
  // The report of 17:56 read at 18:00 by the time-server clock.
  EXPECT_EQ(TrayTipText(trayPanels.back().trayTip),
            "Valid: 1756Z (4 min ago)\r\nMostly Cloudy\r\nTemp: 70\r\nDP: 59");
  EXPECT_EQ(trayPanels.back().trayText, "70");
}

TEST_F(MainWindowTest, NightPictureWhenTheClockSaysNight) {
  WriteSettings();
  SetDaytimeClock(clock);
  clock.time = "0600";  // midnight at Bismarck
  frmMain& w = Start();
  w.GotObsData(kReport);
  EXPECT_EQ(w.picSkyOut->pictureKey(), QStringLiteral("MCN"));
}

TEST_F(MainWindowTest, TimeServerTimeIsReadOnlyWhenTheClockIsSetAndTheSkyIsKnown) {
  WriteSettings();
  frmMain& w = Start();
  w.GotObsData(kReport);
  EXPECT_EQ(clock.timeReads, 0);  // not set: the local clock decides
  SetDaytimeClock(clock);
  w.GotObsData("KBIS 211756Z 32012KT 10SM 21/15 A2992");  // no sky group
  EXPECT_EQ(clock.timeReads, 0);
  w.GotObsData(kReport);
  EXPECT_EQ(clock.timeReads, 1);
}

TEST_F(MainWindowTest, MetricUpdateUsesMetricCaptionsAndValues) {
  WriteSettings("Metric");
  SetDaytimeClock(clock);
  frmMain& w = Start();
  w.GotGFSData(Bulletin(45, -4));
  w.GotObsData(kReport);
  EXPECT_EQ(w.lblTemp->text(), QStringLiteral("Temp. (C)"));
  EXPECT_EQ(w.lblCig->text(), QStringLiteral("Ceiling (m)"));
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("21"));
  EXPECT_EQ(w.lblVisOut->text(), QStringLiteral("16"));
  EXPECT_EQ(w.lblPressOut->text(), QStringLiteral("1013"));
  EXPECT_EQ(w.lblCigOut->text(), QStringLiteral("762"));
  EXPECT_EQ(w.lblFcstHighOut->text(), QStringLiteral("7"));
  EXPECT_EQ(w.lblFcstLowOut->text(), QStringLiteral("-20"));
  EXPECT_EQ(w.lblPressOut->toolTip(), QStringLiteral("Current pressure (millibars)"));
}

TEST_F(MainWindowTest, GuidanceBeforeAnyReportShowsOnlyTheForecast) {
  WriteSettings();
  SetDaytimeClock(clock);
  frmMain& w = Start();
  const size_t trayUpdates = trayPanels.size();
  w.GotGFSData(Bulletin(45, 28));
  // No report yet: the empty record's zeros (32 F, calm, clear) are not a report.
  for (QLabel* label : {w.lblTempOut, w.lblDPOut, w.lblVisOut, w.lblPressOut, w.lblCigOut})
    EXPECT_EQ(label->text(), QStringLiteral("Getting...")) << label->objectName().toStdString();
  EXPECT_FALSE(w.PicWindOut->hasDrawing());
  EXPECT_EQ(w.lblFcstHighOut->text(), QStringLiteral("45"));
  EXPECT_EQ(w.lblFcstLowOut->text(), QStringLiteral("28"));
  EXPECT_FALSE(w.lastPanel().has_value());
  EXPECT_EQ(trayPanels.size(), trayUpdates);

  w.GotObsData(kReport);
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("70"));
  EXPECT_EQ(w.lblFcstHighOut->text(), QStringLiteral("45"));
  EXPECT_EQ(trayPanels.size(), trayUpdates + 1);
}

TEST_F(MainWindowTest, AfterAStationChangeTheGuidanceNeverRepaintsTheOldStationsReport) {
  WriteSettings();
  frmMain& w = Start();
  w.GotObsData(kReport);
  ASSERT_EQ(w.lblTempOut->text(), QStringLiteral("70"));
  chooseStation = "kfar";
  w.mnuTools_Location->trigger();
  w.GotGFSData(Bulletin(50, 30));
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("Getting..."));
  EXPECT_EQ(w.lblFcstHighOut->text(), QStringLiteral("50"));
  EXPECT_TRUE(w.heldObservation().RawOb.empty());
}

TEST_F(MainWindowTest, EmptyGuidanceRedrawsAndKeepsTheForecast) {
  WriteSettings();
  frmMain& w = Start();
  w.GotObsData(kReport);
  w.GotGFSData(Bulletin(45, 28));
  const size_t updates = trayPanels.size();
  w.GotGFSData("");
  EXPECT_EQ(trayPanels.size(), updates + 1);
  EXPECT_EQ(w.lblFcstHighOut->text(), QStringLiteral("45"));
  EXPECT_EQ(w.lblFcstLowOut->text(), QStringLiteral("28"));
}

TEST_F(MainWindowTest, MissingSkyGroupCoversThePictureUntilReset) {
  WriteSettings();
  SetDaytimeClock(clock);
  frmMain& w = Start();
  w.GotObsData(kReport);
  w.GotObsData("KBIS 211856Z 32012KT 10SM 21/15 A2992");
  EXPECT_TRUE(w.picSkyOut->hasDrawing());
  EXPECT_EQ(w.picSkyOut->toolTip(), QStringLiteral("Missing"));
  EXPECT_EQ(w.picSkyOut->Rendered().pixel(80, 70), qRgb(255, 255, 255));
  EXPECT_NE(TrayTipText(trayPanels.back().trayTip).find("Z\r\nMissing\r\n"), std::string::npos);
  w.ResetDisplay();
  EXPECT_FALSE(w.picSkyOut->hasDrawing());
  EXPECT_EQ(w.picSkyOut->pictureKey(), QStringLiteral("MCD"));  // the list picture stays
  EXPECT_EQ(w.picSkyOut->toolTip(), QStringLiteral("Missing"));
  w.GotObsData(kReport);
  EXPECT_FALSE(w.picSkyOut->hasDrawing());
}

TEST_F(MainWindowTest, ReportTextWithAmpersandIsShownLiterally) {
  WriteSettings();
  frmMain& w = Start();
  w.GotObsData("KBIS 211756Z 32012KT 10SM CLR 21/15 A2992 RMK A&B");
  EXPECT_TRUE(w.mnuValidOb->text().contains("A&&B"));
  EXPECT_TRUE(w.StateSnapshot()["menus"].toObject()["mnuValidOb"].toString().contains("A&B"));
}

// ---------------------------------------------------------------- menu commands

TEST_F(MainWindowTest, GoMetricRedrawsAndWritesTheUnitIntoTheFile) {
  WriteSettings();
  frmMain& w = Start();
  w.GotObsData(kReport);
  w.mnuTools_Metric->trigger();
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("21"));
  EXPECT_EQ(w.lblTemp->text(), QStringLiteral("Temp. (C)"));
  EXPECT_EQ(settings.UnitSystem, "Metric");
  EXPECT_EQ(Unquoted(SettingsLines().value(3)), QStringLiteral("Metric"));

  w.mnuTools_English->trigger();
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("70"));
  EXPECT_EQ(Unquoted(SettingsLines().value(3)), QStringLiteral("English"));
}

TEST_F(MainWindowTest, LowerCaseEnglishBecomesMetric) {
  WriteSettings("english");
  frmMain& w = Start();
  w.GotObsData(kReport);
  EXPECT_EQ(settings.UnitSystem, "Metric");
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("21"));
}

TEST_F(MainWindowTest, TrayOnOpenTogglesTheTickAndSavesEachTime) {
  WriteSettings();
  frmMain& w = Start();
  w.mnuToolsTray->trigger();
  EXPECT_TRUE(w.mnuToolsTray->isChecked());
  EXPECT_EQ(settings.TrayOnOpen, "yes");
  EXPECT_EQ(Unquoted(SettingsLines().value(5)), QStringLiteral("yes"));
  w.mnuToolsTray->trigger();
  EXPECT_FALSE(w.mnuToolsTray->isChecked());
  EXPECT_EQ(Unquoted(SettingsLines().value(5)), QStringLiteral("no"));
  EXPECT_TRUE(w.isVisible());  // takes effect at the next start
}

TEST_F(MainWindowTest, StartAtLoginWritesAndRemovesTheEntryAndItsTickShowsTheFile) {
  WriteSettings();
  const QByteArray settingsBefore = [] {
    QFile f(QString::fromLatin1(kSettingsFileName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const std::string entry = QDir(dir.path()).filePath("cfg/autostart/app.desktop").toStdString();
  frmMain& w = Make();
  EXPECT_FALSE(w.mnuToolsLogin->isEnabled());  // until it knows where the entry goes
  w.SetConfigFiles({"", entry, "/opt/sky ticker/skyticker", ""});
  ASSERT_TRUE(w.Startup());
  EXPECT_TRUE(w.mnuToolsLogin->isEnabled());
  EXPECT_FALSE(w.mnuToolsLogin->isChecked());
  // Placed right after "To Tray on Open".
  const QList<QAction*> items = w.mnuTools->actions();
  ASSERT_EQ(items.indexOf(w.mnuToolsLogin), items.indexOf(w.mnuToolsTray) + 1);

  w.mnuToolsLogin->trigger();
  EXPECT_TRUE(w.mnuToolsLogin->isChecked());
  QFile file(QString::fromStdString(entry));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("\nExec=\"/opt/sky ticker/skyticker\"\n"));
  file.close();
  w.mnuToolsLogin->trigger();
  EXPECT_FALSE(w.mnuToolsLogin->isChecked());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(entry)));

  // An entry made or removed outside the program shows when the menu opens.
  ASSERT_EQ(WriteAutostartEntry(entry, "/elsewhere/skyticker"), std::nullopt);
  emit w.mnuTools->aboutToShow();
  EXPECT_TRUE(w.mnuToolsLogin->isChecked());
  EXPECT_TRUE(w.StateSnapshot()["startAtLoginTicked"].toBool());
  QFile::remove(QString::fromStdString(entry));
  emit w.mnuTools->aboutToShow();
  EXPECT_FALSE(w.mnuToolsLogin->isChecked());

  // The settings are not touched, and nothing failed.
  QFile after(QString::fromLatin1(kSettingsFileName));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), settingsBefore);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, StartAtLoginThatCannotBeWrittenIsToldAndStaysUnticked) {
  WriteSettings();
  QFile blocker(QStringLiteral("blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  frmMain& w = Make();
  w.SetConfigFiles(
      {"", QDir(dir.path()).filePath("blocked/autostart/app.desktop").toStdString(), "/usr/bin/skyticker", ""});
  ASSERT_TRUE(w.Startup());
  w.mnuToolsLogin->trigger();
  EXPECT_FALSE(w.mnuToolsLogin->isChecked());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Start at Login"));
}

TEST_F(MainWindowTest, FirstSaveMakesTheFolderOfASettingsFileKeptApartFromTheData) {
  const QString settingsFile = QDir(dir.path()).filePath("config/skyticker/skyticker2.ini");
  Make().SetConfigFiles({settingsFile.toStdString(), "", "", ""});
  ASSERT_TRUE(win->Startup());  // a first run: no settings file yet
  EXPECT_EQ(events[1], "opening");
  QFile saved(settingsFile);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray::fromStdString(SettingsFileText(settings)));
  EXPECT_FALSE(QFile::exists(QString::fromLatin1(kSettingsFileName)));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(win->settingsPath(), settingsFile);
}

TEST_F(MainWindowTest, ClockCaptionEveryFiveSecondsAndAfterForceUpdate) {
  WriteSettings();
  frmMain& w = Start();
  EXPECT_EQ(w.mnuTime->title(), QStringLiteral("Currently:"));
  w.OnTmr5Sec();
  EXPECT_EQ(w.mnuTime->title(), QStringLiteral("Currently: Searching... UTC"));
  clock.time = "1256";
  w.mnuTimeForce->trigger();
  EXPECT_EQ(clock.forced, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Timeserver"));
  EXPECT_EQ(messages[0].icon, QMessageBox::Information);
  EXPECT_EQ(messages[0].text, QStringLiteral("A request has been set to an Internet timeserver.\r\n"
                                             "Please allow 10-15 seconds to synchronize."));
  EXPECT_EQ(w.mnuTime->title(), QStringLiteral("Currently: 1256UTC"));
}

TEST_F(MainWindowTest, ObservationItemExplainsTheRawReport) {
  WriteSettings();
  frmMain& w = Start();
  w.mnuValidOb->trigger();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("METAR Observation"));
  EXPECT_TRUE(messages[0].text.startsWith("This is the raw METAR observation for the station.\r\n"));
}

TEST_F(MainWindowTest, HelpCommandsOpenTheirLinks) {
  endpoints.maker = "http://maker.example";
  WriteSettings();
  frmMain& w = Start();
  w.mnuHelpWeb->trigger();
  w.mnuHelp_SkyTickerWeb->trigger();
  w.mnuHelp_ChartNook->trigger();
  w.mnuHelpDonate->trigger();
  w.mnuHelp_ShowHelp->trigger();
  ASSERT_EQ(links.size(), 5u);
  EXPECT_EQ(links[0], "http://maker.example/support.php");
  EXPECT_EQ(links[1], "http://maker.example/software_skytickerlt.php");
  EXPECT_EQ(links[2], "http://maker.example/index.php");
  EXPECT_EQ(links[3], "http://maker.example/support.php");
  EXPECT_EQ(links[4].rfind("file:///", 0), 0u);
  EXPECT_NE(links[4].find("/help-skytickerlt.html"), std::string::npos);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Donate"));

  w.mnuHelp_About->trigger();
  w.mnuHelp_ShowOpening->trigger();
  w.mnuFile_SysTray->trigger();
  EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
            (std::vector<std::string>{"about", "opening", "hideToTray"}));
}

TEST_F(MainWindowTest, HelpPageInTheDataFolderIsFoundWhenNotBesideTheProgram) {
  QFile help(QStringLiteral("help-skytickerlt.html"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  frmMain& w = Make();
  const QString expected = QDir(dir.path()).absoluteFilePath("help-skytickerlt.html");
  EXPECT_EQ(QUrl(w.helpLink()).toLocalFile(), QDir::cleanPath(expected));
}

TEST_F(MainWindowTest, CloseHidesAndExitRemovesTheIconFirst) {
  WriteSettings();
  frmMain& w = Start();
  events.clear();
  EXPECT_FALSE(w.close());
  EXPECT_EQ(events, (Events{"hideToTray"}));
  events.clear();
  w.mnuFile_Exit->trigger();
  EXPECT_EQ(events, (Events{"removeTrayIcon", "endProcess"}));
  events.clear();
  win.reset();
  EXPECT_EQ(events, (Events{"removeTrayIcon"}));
}

TEST_F(MainWindowTest, RadarButtonShowsOneWindow) {
  WriteSettings();
  frmMain& w = Start();
  w.cmdRadar->click();
  ASSERT_NE(w.radarWindow(), nullptr);
  EXPECT_TRUE(w.radarWindow()->isVisible());
  w.radarWindow()->hide();
  w.cmdRadar->click();
  EXPECT_EQ(radarsCreated, 1);
  EXPECT_TRUE(w.radarWindow()->isVisible());
}

TEST_F(MainWindowTest, AClosedRadarWindowIsFreedAndOpensAgainWhereItWas) {
  WriteSettings();
  frmMain& w = Start();
  w.cmdRadar->click();
  QPointer<QWidget> first = w.radarWindow();
  ASSERT_TRUE(first);
  first->move(123, 45);
  const QPoint place = first->pos();
  first->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "the closed window is freed with its pictures";
  EXPECT_EQ(w.radarWindow(), nullptr);

  w.cmdRadar->click();
  ASSERT_NE(w.radarWindow(), nullptr);
  EXPECT_EQ(radarsCreated, 2);
  EXPECT_TRUE(w.radarWindow()->isVisible());
  EXPECT_EQ(w.radarWindow()->pos(), place);
}

TEST_F(MainWindowTest, TakingTheFocusRestoresAMinimisedWindowButNeverShowsAHiddenOne) {
  WriteSettings();
  frmMain& w = Start();
  w.setWindowState(Qt::WindowMinimized);
  EXPECT_EQ(events.back(), "minimise");
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&w, &activate);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);

  // A menu command hid the window in the tray; the menu, closing, hands the focus
  // back to the window late.  The window stays in the tray.
  w.hide();
  QApplication::sendEvent(&w, &activate);
  EXPECT_FALSE(w.isVisible());
}

// ---------------------------------------------------------------- failure handling

TEST_F(MainWindowTest, MissingPicturesAreNamedOnceAndStartGoesOn) {
  WriteSettings();
  SetDaytimeClock(clock);
  QFile::remove("Graphics/85x77_blueback-mcldy.jpg");
  QFile::remove("Graphics/RA.jpg");
  frmMain& w = Start();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
  EXPECT_TRUE(messages[0].text.contains("Graphics/85x77_blueback-mcldy.jpg"));
  EXPECT_TRUE(messages[0].text.contains("Graphics/RA.jpg"));
  EXPECT_EQ(w.missingPictures().size(), 2);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Requests(), (std::vector<std::string>{"obs:KBIS"}));

  w.GotObsData(kReport);
  w.GotObsData(kReport);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(w.picSkyOut->pictureKey(), QStringLiteral("MCD"));
  EXPECT_TRUE(w.picSkyOut->picture().isNull());
  EXPECT_EQ(w.picSkyOut->Rendered().pixel(40, 40), qRgb(255, 255, 255));
  EXPECT_EQ(w.picWxOut->toolTip(), QStringLiteral("Weather: mist, rain"));
}

TEST_F(MainWindowTest, DamagedSettingsFileIsReportedOnceAndWhatWasReadIsUsed) {
  QFile f(QString::fromLatin1(kSettingsFileName));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\"KFAR\"\r\n\"KFAR\"\r\n\"Fargo\"\r\n");
  f.close();
  frmMain& w = Start();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Settings"));
  EXPECT_EQ(Requests(), (std::vector<std::string>{"obs:KFAR"}));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.tmr5Sec.isActive());
}

TEST_F(MainWindowTest, FailedDrawingLeavesTheProgramRunning) {
  WriteSettings();
  frmMain& w = Start();
  throwInTray = true;
  EXPECT_NO_THROW(w.GotObsData(kReport));
  EXPECT_NO_THROW(w.GotGFSData(Bulletin(45, 28)));
  EXPECT_EQ(w.lblFcstHighOut->text(), QStringLiteral("45"));
  EXPECT_TRUE(w.tmrGetObs.isActive());
  events.clear();
  w.OnTmrGetObs();
  w.OnTmrGetObs();
  w.OnTmrGetObs();
  EXPECT_EQ(Requests(), (std::vector<std::string>{"obs:KBIS"}));
}

TEST_F(MainWindowTest, ArbitraryArrivalTextsNeverStopTheWindow) {
  WriteSettings();
  frmMain& w = Start();
  const std::string texts[] = {"", std::string(1, '\0'), "\xff\xfe\x01", std::string(5000, 'K'),
                               "KBIS 999999Z 99999G999KT 9999SM M999/M999 A9999 OVC999",
                               "GFS MOS", std::string(100, '\n')};
  for (const std::string& t : texts) {
    EXPECT_NO_THROW(w.GotObsData(t));
    EXPECT_NO_THROW(w.GotGFSData(t));
  }
  EXPECT_TRUE(w.isVisible());
}

// ---------------------------------------------------------------- state dump

TEST_F(MainWindowTest, StateDumpAfterEveryUpdateAndClockTick) {
  const QString path = dir.filePath("state.json");
  qputenv("SKYTICKER_STATE_FILE", path.toLocal8Bit());
  WriteSettings();
  SetDaytimeClock(clock);
  frmMain& w = Start();
  qunsetenv("SKYTICKER_STATE_FILE");

  auto read = [&] {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
  };
  EXPECT_EQ(read()["labels"].toObject()["lblTempOut"].toObject()["text"].toString(), QStringLiteral("Getting..."));

  w.GotObsData(kReport);
  QJsonObject state = read();
  EXPECT_EQ(state["caption"].toString(), QStringLiteral("Bismarck - Sky Ticker Lite"));
  EXPECT_TRUE(state["visible"].toBool());
  EXPECT_EQ(state["labels"].toObject()["lblTempOut"].toObject()["text"].toString(), QStringLiteral("70"));
  EXPECT_EQ(state["labels"].toObject()["lblVisOut"].toObject()["toolTip"].toString(),
            QStringLiteral("Current visibility (miles)"));
  EXPECT_EQ(state["menus"].toObject()["mnuValid"].toString(), QStringLiteral("Valid: 1756UTC"));
  EXPECT_EQ(state["pictures"].toObject()["picSkyOut"].toObject()["key"].toString(), QStringLiteral("MCD"));
  EXPECT_EQ(state["pictures"].toObject()["picWxOut"].toObject()["toolTip"].toString(),
            QStringLiteral("Weather: mist, rain"));
  EXPECT_EQ(state["pictures"].toObject()["PicWindOut"].toObject()["gustText"].toString(),
            QStringLiteral("Gusting to 29MPH"));
  EXPECT_EQ(state["trayTip"].toString(),
            QStringLiteral("Valid: 1756Z (4 min ago)\r\nMostly Cloudy\r\nTemp: 70\r\nDP: 59"));
  EXPECT_EQ(state["updates"].toInt(), 1);
  EXPECT_EQ(state["clockUtc"].toString(), QStringLiteral("2005-08-21T18:00:00Z"));
  EXPECT_EQ(state["observationAgeMinutes"].toInt(-1), 4);
  EXPECT_EQ(state["observationStale"].toBool(true), false);
  EXPECT_TRUE(state["guidanceAgeMinutes"].isNull());
  EXPECT_EQ(state["lastRefreshReason"].toString(), QStringLiteral("start"));

  clock.time = "1801";
  w.OnTmr5Sec();
  EXPECT_EQ(read()["menus"].toObject()["mnuTime"].toString(), QStringLiteral("Currently: 1801UTC"));
}

TEST_F(MainWindowTest, NoStateDumpUnlessAsked) {
  WriteSettings();
  frmMain& w = Start();
  w.GotObsData(kReport);
  w.OnTmr5Sec();
  EXPECT_FALSE(QFile::exists("state.json"));
  EXPECT_EQ(QDir(".").entryList({"*.json"}, QDir::Files).size(), 0);
}

// ---------------------------------------------------------------- read status

// A completion as the reader reports it, without a network.
UrlReadResult Completion(const QString& url, bool ok, const QByteArray& bytes, const QString& error = {}) {
  UrlReadResult r;
  r.ok = ok;
  r.url = url;
  r.error = error;
  if (ok) r.bytes = bytes;
  r.size = bytes.size();
  r.elapsedMs = 40;
  return r;
}

TEST_F(MainWindowTest, WithoutANetworkThePanelAndTheTraySayWhyThereIsNoData) {
  WriteSettings();
  frmMain& w = Start();
  const QString obsUrl = QStringLiteral("http://127.0.0.1:9/data/METAR/KBIS.1.txt");
  emit reader.Completed("obs-KBIS17", Completion(obsUrl, false, {}, "Host 127.0.0.1 not found"));
  emit reader.Completed("tim-5", Completion("daytime://time-a-g.nist.gov:13/", false, {},
                                            "Host time-a-g.nist.gov not found"));
  emit reader.Completed("Radar00042", Completion("http://127.0.0.1:9/x.gif", false, {}, "Connection refused"));
  emit reader.Completed("something-else", Completion("http://x/", false, {}, "ignored"));

  // The display rules stand: the values still read "Getting...".
  EXPECT_EQ(w.lblTempOut->text(), QStringLiteral("Getting..."));
  const QString tip = w.centralWidget()->toolTip();
  EXPECT_TRUE(tip.startsWith("Observation: no answer from 127.0.0.1 since ")) << tip.toStdString();
  EXPECT_TRUE(tip.contains(" UTC: host not found\nTime: no answer from time-a-g.nist.gov since "))
      << tip.toStdString();
  EXPECT_TRUE(tip.contains("\nRadar: no answer from 127.0.0.1 since ")) << tip.toStdString();
  // The caption labels have no tooltip of their own, so they show the panel's.
  EXPECT_TRUE(w.lblTemp->toolTip().isEmpty());

  ASSERT_EQ(trayStatus.size(), 3u);
  const std::string field = trayStatus.back().first;
  EXPECT_EQ(field.size(), kTrayTipSize);
  EXPECT_TRUE(TrayTipText(field).starts_with("SkyTicker\r\nReport: no answer since ")) << field;
  EXPECT_NE(trayStatus.back().second.find("Time: no answer from time-a-g.nist.gov"), std::string::npos);

  w.mnuHelpConnection->trigger();
  ASSERT_EQ(connectionTexts.size(), 1u);
  const QString list = connectionTexts.back();
  // A table: kind, source, last good read, its age, last failure and why.
  const auto row = [](const char* pattern) { return QRegularExpression(QLatin1String(pattern)); };
  EXPECT_TRUE(list.contains(row("\\n\\nKind +Source +Last good read +Age +Last failure\\n"))) << list.toStdString();
  EXPECT_TRUE(list.contains(row("\\nObservation +127\\.0\\.0\\.1:9 +never +\\d\\d:\\d\\d UTC: host not found\\n")))
      << list.toStdString();
  EXPECT_TRUE(list.contains(row("\\nTime +time-a-g\\.nist\\.gov:13 +never +\\d\\d:\\d\\d UTC: host not found\\n")))
      << list.toStdString();
  EXPECT_TRUE(list.contains(row("\\nRadar +127\\.0\\.0\\.1:9 +never +\\d\\d:\\d\\d UTC: connection refused\\n")))
      << list.toStdString();
  EXPECT_FALSE(list.contains("ignored"));
}

TEST_F(MainWindowTest, AReadThatDeliversClearsItsKindsProblem) {
  WriteSettings();
  frmMain& w = Start();
  const QString obsUrl = QStringLiteral("http://127.0.0.1:9/data/METAR/KBIS.1.txt");
  emit reader.Completed("obs-KBIS17", Completion(obsUrl, false, {}, "Connection refused"));
  // The recording downloader delivers nothing itself: the arrival is handed in as the
  // real one would hand it before the completion reaches the status.
  w.GotObsData(kReport);
  emit reader.Completed("obs-KBIS18", Completion(obsUrl, true, ("x\n" + kReport + "\n").c_str()));
  // The report's age first (by the computer's clock here: no time server answered).
  const QStringList tip = w.centralWidget()->toolTip().split('\n');
  ASSERT_EQ(tip.size(), 2) << tip.join('|').toStdString();
  EXPECT_TRUE(tip[0].startsWith("Report of 1756Z: ")) << tip[0].toStdString();
  EXPECT_TRUE(tip[1].startsWith("Observation: ok from 127.0.0.1 at ")) << tip[1].toStdString();
  ASSERT_FALSE(trayStatus.empty());
  EXPECT_TRUE(TrayTipText(trayStatus.back().first).ends_with("Z\r\nMostly Cloudy\r\nTemp: 70\r\nDP: 59"))
      << TrayTipText(trayStatus.back().first);
  EXPECT_EQ(trayStatus.back().second, "");
}

TEST_F(MainWindowTest, ConnectionWindowShowsTheListAndClosesWithOk) {
  WriteSettings();
  frmMain& w = Start();
  ShellHooks hooks = RecordingHooks();
  hooks.showConnection = nullptr;  // the window's own
  w.SetHooks(hooks);
  emit reader.Completed("gfs-KBIS3", Completion("http://127.0.0.1:9/cgi-bin/mos/getmav.pl?sta=KBIS", false,
                                                {}, "Connection refused"));
  QString shown;
  QStringList rows;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() != "frmConnection" || !top->isVisible()) continue;
      EXPECT_EQ(top->windowTitle(), QStringLiteral("Connection"));
      if (auto* status = top->findChild<QLabel*>("lblConnectionStatus")) shown = status->text();
      if (auto* table = top->findChild<QTableWidget*>("tblConnection")) {
        // The table fits the window: nothing to scroll sideways.
        EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        for (int r = 0; r < table->rowCount(); ++r) {
          QStringList cells;
          for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
          rows << cells.join(" | ");
        }
      }
      static_cast<QDialog*>(top)->accept();
    }
  });
  w.mnuHelpConnection->trigger();  // returns once the window is closed
  EXPECT_TRUE(shown.startsWith("Guidance: no answer from 127.0.0.1 since ")) << shown.toStdString();
  ASSERT_EQ(rows.size(), 1) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows[0].startsWith("Guidance | 127.0.0.1:9 | never |  | ")) << rows[0].toStdString();
  EXPECT_TRUE(rows[0].endsWith(" UTC: connection refused")) << rows[0].toStdString();
}

TEST_F(MainWindowTest, AReadThatEndedDuringTheSplashIsSaidInTheFreshTrayRecord) {
  WriteSettings();
  Make();
  ShellHooks hooks = RecordingHooks();
  hooks.showSplash = [this] {
    emit reader.Completed("tim-1", Completion("daytime://time.nist.gov:13/", false, {}, "Connection refused"));
  };
  hooks.updateTrayStatus = [this](const std::string& field, const std::string&) {
    events.push_back("trayStatus:" + TrayTipText(field));
  };
  win->SetHooks(hooks);
  ASSERT_TRUE(win->Startup());
  const std::string said = "trayStatus:SkyTicker\r\nTime: no answer since ";
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[events.size() - 2], "fillTray:shown");
  EXPECT_EQ(events.back().substr(0, said.size()), said);
}

}  // namespace

namespace {

// The weather alerts of the station's place: the strip above the panel while one is
// in force, the tray's mark, and nothing of the old place after a station change.
TEST_F(MainWindowTest, AlertStripAndTrayMarkFollowTheAlertsInForce) {
  testnet::HttpServer http;
  ASSERT_TRUE(http.Listen());
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QByteArray ends = now.addSecs(3 * 3600).toString(Qt::ISODate).toLatin1();
  // The settings file's position of Bismarck.
  http.Serve("/alerts/active?point=46.8000,-100.8000",
             testnet::HttpResponse::Ok("{\"type\":\"FeatureCollection\",\"features\":[{\"properties\":{"
                                       "\"id\":\"t1\",\"event\":\"Tornado Warning\",\"severity\":\"Extreme\","
                                       "\"status\":\"Actual\",\"messageType\":\"Alert\",\"ends\":\"" +
                                       ends + "\"}}]}"));
  endpoints.alerts = (http.BaseUrl() + QStringLiteral("/alerts/active?point={lat},{lon}")).toStdString();
  WriteSettings();
  frmMain& w = Start();
  auto* strip = w.findChild<QToolBar*>(QStringLiteral("tbAlerts"));
  ASSERT_NE(strip, nullptr);
  const QRect clientBefore = w.centralWidget()->geometry();
  const QSize sizeBefore = w.size();
  ASSERT_TRUE(testnet::WaitUntil([&] { return !strip->isHidden(); }))
      << w.alertsRoom()->alerts().status() << " " << (http.Requests().isEmpty() ? "" : http.Requests()[0].target.toStdString());
  EXPECT_EQ(w.alertsRoom()->banner()->text(),
            "Tornado Warning until " + now.addSecs(3 * 3600).toString(QStringLiteral("HH:mm")) + " UTC");
  // The window grows by the strip; the panel keeps its size.
  EXPECT_EQ(w.height(), sizeBefore.height() + AlertBanner::kHeight);
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(w.centralWidget()->size(), clientBefore.size());
  EXPECT_EQ(std::count(events.begin(), events.end(), "trayAlert:#cc0000:Tornado Warning"), 1);

  // A station change takes the strip and the mark away before anything is read.
  chooseStation = "KJFK - New York";
  w.OnChooseLocation();
  EXPECT_TRUE(strip->isHidden());
  const auto lastMark = std::find_if(events.rbegin(), events.rend(),
                                    [](const std::string& e) { return e.rfind("trayAlert:", 0) == 0; });
  ASSERT_NE(lastMark, events.rend());
  EXPECT_EQ(*lastMark, "trayAlert:#000000:");  // an invalid colour: no mark
  EXPECT_EQ(w.size(), sizeBefore);
}

// A place the service does not cover is said where the other reads' trouble is.
TEST_F(MainWindowTest, APlaceWithoutAnAlertServiceIsSaidInThePanelsTooltip) {
  testnet::HttpServer http;  // serves nothing: every place is not found
  ASSERT_TRUE(http.Listen());
  endpoints.alerts = (http.BaseUrl() + QStringLiteral("/alerts/active?point={lat},{lon}")).toStdString();
  WriteSettings();
  frmMain& w = Start();
  ASSERT_TRUE(testnet::WaitUntil([&] { return w.alertsRoom()->alerts().readsCompleted() > 0; }));
  EXPECT_TRUE(w.centralWidget()->toolTip().endsWith(QStringLiteral("\nno alert service for this place")))
      << w.centralWidget()->toolTip().toStdString();
  EXPECT_TRUE(w.findChild<QToolBar*>(QStringLiteral("tbAlerts"))->isHidden());
}

}  // namespace
