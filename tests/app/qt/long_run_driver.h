#pragma once
// The whole program in one process for long runs: the sample-data server, the
// network components, the main window with its tray, and the radar window, with
// every timer driven by the caller instead of the wall clock.
//
// One cycle is three minutes of the program's time: three observation ticks (one
// observation read; every fifth cycle the guidance read), 36 ticks of each 5-second
// timer, 180 clock seconds (a time read every quarter hour), three radar minutes (one
// quiet radar refresh).  The cycle then lets the event loop run until every read has
// completed and its arrival has been handled.
//
// Every `hostileEvery` cycles the server misbehaves for one cycle (fail, garbage, hang,
// refuse in turn); such a cycle must deliver nothing and leave the panel as it was.
//
// No Q_OBJECT here (the header is not run through moc): everything connects lambdas.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "app/qt/frmmain.h"
#include "app/qt/tray.h"
#include "app/qt/tray_shell.h"
#include "config/settings.h"
#include "demo/qt/demo_server.h"
#include "display/qt/picture_box.h"
#include "display/qt/picture_lists.h"
#include "forecast/mos.h"
#include "net/qt/ucdl.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"
#include "radar/qt/frmradar.h"
#include "radar/qt/ucradar.h"
#include "tests/app/qt/modal_answer.h"
#include "tests/support/hostile_servers.h"

namespace longrun {

// The number of cycles: SKY_LONG_RUN_CYCLES when it holds a positive count, else
// defaultCount.
inline int Cycles(int defaultCount) {
  const char* text = std::getenv("SKY_LONG_RUN_CYCLES");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : defaultCount;
}

struct Sample {
  int cycle = 0;
  long rssKb = 0;
  int fds = 0;
};

class Program {
 public:
  // Returns an empty string when everything is up, or what failed.
  std::string Start() {
    if (!dir_.isValid()) return "no temporary folder";
    server_ = std::make_unique<DemoServer>(QStringLiteral(SKY_SOURCE_DIR "/data/demo"));
    if (!server_->Start()) return "the sample-data server could not listen";
    endpoints_ = server_->endpoints();

    // The program's folder: the shipped pictures and a settings file for Bismarck.
    const QDir shipped(QStringLiteral(SKY_SOURCE_DIR "/data"));
    std::vector<PictureFile> pictures;
    for (const PictureFile& f : SkyPictureFiles()) pictures.push_back(f);
    for (const PictureFile& f : WxPictureFiles()) pictures.push_back(f);
    for (const PictureFile& f : pictures) {
      const QString target = dir_.filePath(QString::fromLatin1(f.file));
      QDir().mkpath(QFileInfo(target).path());
      if (!QFile::copy(shipped.filePath(QString::fromLatin1(f.file)), target))
        return "missing picture " + std::string(f.file);
    }
    Settings s;
    s.StationId = "KBIS";
    s.MosStationId = "KBIS";
    s.StationName = "Bismarck";
    s.UnitSystem = "English";
    s.RadarSiteId = "BIS";
    s.ShowTrayNotice = 0;  // no modal notice when the window goes to the tray
    s.Latitude = 46.77;
    s.Longitude = -100.75;
    if (SaveSettings(s, dir_.filePath(QString::fromLatin1(kSettingsFileName)).toStdString()))
      return "settings file not written";

    reader_ = std::make_unique<UrlRead>();
    UrlRead::Limits limits;
    limits.transferTimeoutMs = 400;  // a hanging server costs one short wait per cycle
    reader_->SetLimits(limits);
    dl_ = std::make_unique<ucDL>(*reader_, endpoints_);
    clock_ = std::make_unique<ucGetNistTime>(*reader_, endpoints_);
    QObject::connect(dl_.get(), &ucDL::GotObsData, [this] { ++observations_; });
    QObject::connect(dl_.get(), &ucDL::GotGFSData, [this] { ++guidance_; });

    // Whatever opens modally is noted and closed, so the run never waits for a user.
    modalWatch_.emplace(20, [this](QWidget* modal) {
      const auto* box = qobject_cast<QMessageBox*>(modal);
      messages_.push_back("modal " + modal->windowTitle().toStdString() +
                          (box ? ": " + box->text().toStdString() : std::string()));
      modal->close();
    });

    NotifyArea::Instance().setAvailabilityCheck([] { return true; });
    window_ = std::make_unique<frmMain>(MainContext{settings_, endpoints_, *reader_, *dl_, *clock_,
                                                    mos_, dir_.path().toStdString(), {}});
    TrayShellContext trayContext;
    trayContext.window = window_.get();
    trayContext.settings = &settings_;
    trayContext.saveSettings = [this] { window_->SaveSettingsNow(); };
    trayContext.forceNistUpdate = [this] { clock_->ForceNistUpdate(); };
    trayContext.maker = endpoints_.maker;
    trayContext.lockPath = dir_.filePath(QStringLiteral("instance.lock"));
    tray_ = std::make_unique<TrayShell>(std::move(trayContext));
    ShellHooks hooks = tray_->Hooks();
    hooks.showSplash = [] {};  // its 3800 ms say nothing here
    hooks.messageBox = [this](QMessageBox::Icon, const QString& title, const QString& text) {
      messages_.push_back((title + ": " + text).toStdString());
    };
    window_->SetHooks(hooks);
    if (!window_->Startup()) return "start-up refused";
    if (!window_->missingPictures().isEmpty()) return "pictures missing at start-up";
    StopWallClockTimers();
    if (!Settle()) return "the first reads did not complete";

    window_->OnRadar();
    radar_ = qobject_cast<frmRadar*>(window_->radarWindow());
    if (!radar_) return "no radar window";
    radarRefresh_ = radar_->findChild<QPushButton*>(QStringLiteral("cmdRefresh"));
    window_->OnSysTray();  // the window lives in the tray, as most of the time
    if (!NotifyArea::Instance().isAdded(window_.get(), 1)) return "no tray icon";
    if (!Settle()) return "the radar read did not complete";
    return {};
  }

  ~Program() {
    radar_ = nullptr;
    window_.reset();
    tray_.reset();
    NotifyArea::Instance().setAvailabilityCheck({});
    clock_.reset();
    dl_.reset();
    reader_.reset();
    server_.reset();
  }

  // One cycle; false with a reason in `failure` when it did not behave.
  bool Cycle(int index, int hostileEvery, std::string& failure) {
    const bool hostile = hostileEvery > 0 && index % hostileEvery == hostileEvery - 1;
    static const DemoServer::Mode kModes[] = {DemoServer::Mode::Fail, DemoServer::Mode::Garbage,
                                              DemoServer::Mode::Hang, DemoServer::Mode::Refuse};
    const int obsBefore = observations_;
    const QString tempBefore = window_->lblTempOut->text();
    const QString tipBefore = window_->picSkyOut->toolTip();
    if (hostile) server_->SetMode(kModes[(index / hostileEvery) % 4]);

    for (int minute = 0; minute < 3; ++minute) {
      window_->OnTmrGetObs();
      if (window_->tmrForecast.isActive()) window_->OnTmrForecast();
      if (radar_) radar_->tmrMinute_Timer();
      for (int i = 0; i < 12; ++i) {
        window_->OnTmr5Sec();
        if (radar_) radar_->tmr5Sec_Timer();
      }
      for (int s = 0; s < 60; ++s) clock_->OnSecondTick();
    }
    // Now and then the user opens the window from the tray, refreshes the radar and
    // sends the window back.
    if (index % 50 == 25) {
      QSystemTrayIcon* icon = NotifyArea::Instance().trayIcon(window_.get(), 1);
      if (!icon) {
        failure = "no tray icon to double-click";
        return false;
      }
      emit icon->activated(QSystemTrayIcon::DoubleClick);
      if (!window_->isVisible() || NotifyArea::Instance().isAdded(window_.get(), 1)) {
        failure = "the double-click did not bring the window back";
        return false;
      }
      if (radarRefresh_) radarRefresh_->click();
      QApplication::processEvents();
      window_->OnSysTray();
    }
    if (!Settle()) {
      failure = "reads still outstanding at cycle " + std::to_string(index);
      return false;
    }
    if (hostile) {
      const DemoServer::Mode mode = server_->mode();
      server_->SetMode(DemoServer::Mode::Normal);
      // A refusing server still answers on a connection the client opened before
      // (and kept), so only the other modes must deliver nothing.
      if (mode != DemoServer::Mode::Refuse && observations_ != obsBefore)
        failure = "a hostile cycle delivered an observation at cycle " + std::to_string(index);
      if (window_->lblTempOut->text() != tempBefore || window_->picSkyOut->toolTip() != tipBefore)
        failure = "a hostile cycle changed the panel at cycle " + std::to_string(index);
    } else if (observations_ != obsBefore + 1) {
      failure = "cycle " + std::to_string(index) + " delivered " +
                std::to_string(observations_ - obsBefore) + " observations";
    }
    if (!NotifyArea::Instance().isAdded(window_.get(), 1)) failure = "the tray icon went away";
    return failure.empty();
  }

  // Runs `cycles` cycles, sampling memory and descriptors every `every` cycles.
  // (A descriptor or two may be on its way to being closed by the network stack's
  // own thread when a sample is taken.)
  bool Run(int cycles, int every, int hostileEvery, std::vector<Sample>& samples, std::string& failure) {
    for (int i = 0; i < cycles; ++i) {
      if (!Cycle(i, hostileEvery, failure)) return false;
      if ((i + 1) % every == 0) samples.push_back({i + 1, hostile::RssKb(), hostile::OpenFds()});
    }
    return true;
  }

  int observations() const { return observations_; }
  int guidance() const { return guidance_; }
  const std::vector<std::string>& messages() const { return messages_; }
  frmMain& window() { return *window_; }

  // The user closes the radar window with its close box; the cycles then run without it.
  void CloseRadar() {
    if (!radar_) return;
    radar_->close();
    radar_ = nullptr;
    radarRefresh_ = nullptr;
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private:
  void StopWallClockTimers() {
    window_->tmrGetObs.stop();
    window_->tmr5Sec.stop();
    window_->tmrForecast.stop();
    clock_->tmrSecond.stop();
    if (radar_) {
      for (QTimer* t : radar_->findChildren<QTimer*>()) t->stop();
    }
  }

  // Lets the event loop run until no read is outstanding, then once more for the
  // objects whose deletion was deferred.
  bool Settle() {
    QElapsedTimer t;
    t.start();
    while (reader_->Outstanding() > 0) {
      if (t.elapsed() > 10000) return false;
      // Every outstanding read has its time-out timer, so the wait always ends.
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StopWallClockTimers();  // a time reply restarts the clock's own timer
    return true;
  }

  QTemporaryDir dir_;
  std::unique_ptr<DemoServer> server_;
  Endpoints endpoints_;
  Settings settings_;
  MosGuidance mos_;
  std::unique_ptr<UrlRead> reader_;
  std::unique_ptr<ucDL> dl_;
  std::unique_ptr<ucGetNistTime> clock_;
  std::unique_ptr<frmMain> window_;
  std::unique_ptr<TrayShell> tray_;
  frmRadar* radar_ = nullptr;
  QPushButton* radarRefresh_ = nullptr;
  int observations_ = 0, guidance_ = 0;
  std::vector<std::string> messages_;
  std::optional<ModalWatcher> modalWatch_;
};

// Growth after the warm-up.  Resident size swings by a few MB from sample to sample
// (allocator trimming, caches filling and emptying), so the highest sample of the
// first half after the warm-up is compared with the highest of the second half: a
// leak lifts the second, a swing lifts neither for good.  Descriptors are compared by
// the lowest count of each half: a socket still closing when a sample is taken lifts
// single samples, while a leaked descriptor lifts every later one.
struct Growth {
  Sample warmStart;        // the first sample after the warm-up
  Sample end;              // the last sample
  long firstHalfPeakKb = 0, secondHalfPeakKb = 0;
  int firstHalfFds = 0, secondHalfFds = 0;  // the lowest counts
  long rssKb() const { return secondHalfPeakKb - firstHalfPeakKb; }
  int fds() const { return secondHalfFds - firstHalfFds; }
};

inline Growth GrowthAfter(const std::vector<Sample>& samples, int warmup) {
  Growth g;
  std::vector<Sample> after;
  for (const Sample& s : samples) {
    if (s.cycle >= warmup) after.push_back(s);
  }
  if (after.size() < 2) return g;
  g.warmStart = after.front();
  g.end = after.back();
  const size_t half = after.size() / 2;
  g.firstHalfFds = g.secondHalfFds = std::numeric_limits<int>::max();
  for (size_t i = 0; i < after.size(); ++i) {
    long& peak = i < half ? g.firstHalfPeakKb : g.secondHalfPeakKb;
    int& fds = i < half ? g.firstHalfFds : g.secondHalfFds;
    peak = std::max(peak, after[i].rssKb);
    fds = std::min(fds, after[i].fds);
  }
  return g;
}

inline void Print(const std::vector<Sample>& samples, std::FILE* out = stdout) {
  std::fprintf(out, "  %8s %10s %5s\n", "cycle", "VmRSS kB", "fds");
  for (const Sample& s : samples) std::fprintf(out, "  %8d %10ld %5d\n", s.cycle, s.rssKb, s.fds);
}

}  // namespace longrun
